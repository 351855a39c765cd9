/* The Music folder's scan into a playlist: the five extensions in any
 * case and nothing else, eight folders down and not nine, the 4,096
 * entries and 256 tracks that end it, links left alone, files already in
 * the catalog reported without a second copy. */
#include "custom_test_support.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using Library = std::unique_ptr<MusicLibrary, LibraryCloser>;

namespace
{

struct ScanDir {
    FakeOptions options;
    FixtureTempDir dir;
    std::string settings = dir.file("options.ini");
    std::string music = dir.file("Music");
    Library library{music_library_create(settings.c_str())};
    int32_t catalog = music_library_catalog_index(library.get());

    /* the catalog's paths below the Music folder, sorted */
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        const MusicPlaylist *list = music_library_playlist(library.get(), catalog);
        for (int32_t t = 0; list && t < list->count; t++) {
            std::string path = list->tracks[t].path;
            std::replace(path.begin(), path.end(), '\\', '/');
            std::string base = music;
            std::replace(base.begin(), base.end(), '\\', '/');
            out.insert(path.compare(0, base.size(), base) == 0 ? path.substr(base.size() + 1) : path);
        }
        return out;
    }
    int32_t scan(int32_t *entries)
    {
        *entries = 0;
        return music_library_scan_folder(library.get(), catalog, music.c_str(), 0, entries);
    }
};

std::string levels(int n)
{
    std::string s;
    for (int i = 1; i <= n; i++)
        s += "L" + std::to_string(i) + "/";
    return s;
}

} // namespace

TEST(CustomScan, ExtensionsAndDepth)
{
    ScanDir d;
    ASSERT_TRUE(d.library);
    struct Case {
        std::string file;
        bool added;
    } cases[] = {
        {"a.wav", true},
        {"b.MP3", true},
        {"c.Flac", true},
        {"d.ogg", true},
        {"e.m4a", true},
        {"Band/Live/x.mp3", true},
        {".mp3", true},
        {"f.wma", false},
        {"noextension", false},
        {"g.wav.txt", false},
        {"h.mp", false},
        {"i.mp33", false},
        {levels(8) + "deep8.wav", true},
        {levels(9) + "deep9.wav", false},
    };
    for (const Case &c : cases)
        d.dir.write("Music/" + c.file, std::string("x"));
    int32_t entries = 0;
    int32_t found = d.scan(&entries);
    std::set<std::string> expected;
    for (const Case &c : cases)
        if (c.added)
            expected.insert(c.file);
    EXPECT_EQ(d.names(), expected);
    EXPECT_EQ(found, (int32_t)expected.size());
    /* files and folders counted, "." and ".." not: 11 files, "Band" and
     * "L1" at the top, "Live" and x.mp3 below Band, one folder in each of
     * L1..L7, deep8.wav and L9 in L8; L9 itself is not listed */
    EXPECT_EQ(entries, 13 + 2 + 7 + 2);

    /* a second scan finds the same files already there */
    int32_t again = d.scan(&entries);
    EXPECT_EQ(again, found);
    EXPECT_EQ(d.names(), expected);
}

TEST(CustomScan, EntryAndTrackLimits)
{
    {
        ScanDir d;
        ASSERT_TRUE(d.library);
        for (int i = 0; i < 5000; i++)
            d.dir.write("Music/n" + std::to_string(i) + ".txt", std::string());
        int32_t entries = 0;
        EXPECT_EQ(d.scan(&entries), 0);
        EXPECT_EQ(entries, 4096) << "the listing stops after 4,096 entries";
    }
    {
        ScanDir d;
        ASSERT_TRUE(d.library);
        for (int i = 0; i < 300; i++)
            d.dir.write("Music/s" + std::to_string(i) + ".wav", std::string("x"));
        int32_t entries = 0;
        EXPECT_EQ(d.scan(&entries), MUSIC_TRACKS);
        EXPECT_EQ(music_library_playlist(d.library.get(), d.catalog)->count, MUSIC_TRACKS);
        EXPECT_EQ(entries, MUSIC_TRACKS) << "a full playlist ends the listing";
    }
    {
        ScanDir d;
        ASSERT_TRUE(d.library);
        int32_t entries = 0;
        EXPECT_EQ(d.scan(&entries), 0) << "no Music folder";
        EXPECT_EQ(music_library_scan_folder(d.library.get(), 7, d.music.c_str(), 0, &entries), 0) << "no playlist";
        d.dir.write("Music/a.wav", std::string("x"));
        EXPECT_EQ(music_library_scan_folder(d.library.get(), d.catalog, d.music.c_str(), 9, &entries), 0)
            << "a folder nine levels down is not listed";
    }
}

#ifndef _WIN32
TEST(CustomScan, LinksAreNotFollowed)
{
    ScanDir d;
    ASSERT_TRUE(d.library);
    d.dir.write("Elsewhere/away.wav", std::string("x"));
    d.dir.write("Music/here.wav", std::string("x"));
    ASSERT_EQ(symlink(d.dir.file("Elsewhere").c_str(), (d.music + "/linked").c_str()), 0);
    ASSERT_EQ(symlink(d.dir.file("Music").c_str(), (d.music + "/loop").c_str()), 0);
    ASSERT_EQ(symlink(d.dir.file("Elsewhere/away.wav").c_str(), (d.music + "/away.wav").c_str()), 0);
    int32_t entries = 0;
    EXPECT_EQ(d.scan(&entries), 1);
    EXPECT_EQ(d.names(), std::set<std::string>{"here.wav"});
    EXPECT_EQ(entries, 4);
}
#endif
