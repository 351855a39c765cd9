/* The custom music library: its file's grammar, the writer, opening a
 * missing or invalid file, the edits and their rollback when the save
 * fails, the Music folder and the custom_music option. */
#include "custom_test_support.h"

#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

using Library = std::unique_ptr<MusicLibrary, LibraryCloser>;

static const std::string MAGIC = "KivoMusic=1\n";
// One line for each of the five contexts, -1 meaning no playlist. Context 1 names playlist 0, so a
// text built with this must also hold a playlist or the parser refuses it.
static const std::string CONTEXTS = "context=0,-1\ncontext=1,0\ncontext=2,-1\ncontext=3,-1\ncontext=4,-1\n";

// The tracks come in as finished lines from track_line, each with its own feed, so an empty string
// gives an empty playlist: "playlist=B", "shuffle=0", "end=".
static std::string playlist_text(const std::string &name, const std::string &tracks)
{
    return "playlist=" + name + "\nshuffle=0\n" + tracks + "end=\n";
}

// The flag is text and not a number so that cases can pass forms the grammar refuses, such as "2"
// or "1 ". Tabs separate the flag, the title and the path, in that order.
static std::string track_line(const std::string &title, const std::string &path, const char *flag = "1")
{
    return std::string("track=") + flag + "\t" + title + "\t" + path + "\n";
}

static std::string many_tracks(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += track_line("T" + std::to_string(i), "/m/" + std::to_string(i) + ".mp3");
    return s;
}

static std::string many_playlists(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += playlist_text("P" + std::to_string(i), "");
    return s;
}

TEST(CustomLibraryFile, GrammarCases)
{
    const std::string race = playlist_text("Race", track_line("Song", "/m/a.mp3"));
    // Limits are tested from both sides: 127 and 128 title bytes, 1,023 and 1,024 path bytes (the
    // slash counts as one), 256 and 257 tracks, 16 and 17 playlists. The NUL case gives its
    // length, 18, because a string built from the bare literal would end at the NUL. The overlong
    // line is 10 + 1,180 = 1,190 bytes.
    struct Case {
        const char *name;
        std::string text;
        int valid;
    } cases[] = {
        {"the writer's form", MAGIC + CONTEXTS + race, 1},
        {"carriage returns before the feeds", "KivoMusic=1\r\ncontext=1,0\r\n" + race, 1},
        {"a carriage return inside a line ends it", MAGIC + "context=1,0\rjunk\n" + race, 1},
        {"last line without a feed", MAGIC + "context=1,0\n" + race.substr(0, race.size() - 1), 1},
        {"context lines inside a playlist", MAGIC + "playlist=A\ncontext=3,0\nend=\n", 1},
        {"context 4 through the file", MAGIC + "context=4,0\n" + race, 1},
        {"UTF-8 title", MAGIC + playlist_text("R", track_line("Caf\xC3\xA9 \xF0\x9F\x8E\xB5", "/m/c.mp3")), 1},
        {"127-byte title", MAGIC + playlist_text("R", track_line(std::string(127, 't'), "/m/x")), 1},
        {"1,023-byte path", MAGIC + playlist_text("R", track_line("t", "/" + std::string(1022, 'p'))), 1},
        {"256 tracks", MAGIC + playlist_text("R", many_tracks(256)), 1},
        {"16 playlists", MAGIC + many_playlists(16), 1},
        {"empty file", "", 0},
        {"another magic value", "KivoMusic=2\n" + race, 0},
        {"an empty line first", "\n" + MAGIC + race, 0},
        {"an empty line later", MAGIC + "\n" + race, 0},
        {"context 5", MAGIC + "context=5,0\n" + race, 0},
        {"playlist 16", MAGIC + "context=0,16\n" + race, 0},
        {"a character after the playlist", MAGIC + "context=0,0x\n" + race, 0},
        {"no comma", MAGIC + "context=0\n" + race, 0},
        {"a context naming a missing playlist", MAGIC + "context=1,3\n" + race + playlist_text("B", ""), 0},
        {"track flag 2", MAGIC + playlist_text("R", track_line("t", "/m/x", "2")), 0},
        {"a space after the flag", MAGIC + playlist_text("R", track_line("t", "/m/x", "1 ")), 0},
        {"128-byte title", MAGIC + playlist_text("R", track_line(std::string(128, 't'), "/m/x")), 0},
        {"1,024-byte path", MAGIC + playlist_text("R", track_line("t", "/" + std::string(1023, 'p'))), 0},
        {"an empty title", MAGIC + playlist_text("R", track_line("", "/m/x")), 0},
        {"no path", MAGIC + "playlist=R\ntrack=1\tt\nend=\n", 0},
        {"a 257th track", MAGIC + playlist_text("R", many_tracks(257)), 0},
        {"a 17th playlist", MAGIC + many_playlists(17), 0},
        {"end= outside a playlist", MAGIC + "end=\n", 0},
        {"a track outside a playlist", MAGIC + track_line("t", "/m/x"), 0},
        {"shuffle outside a playlist", MAGIC + "shuffle=1\n", 0},
        {"catalog=0", MAGIC + "playlist=R\ncatalog=0\nend=\n", 0},
        {"a playlist inside a playlist", MAGIC + "playlist=A\nplaylist=B\nend=\n", 0},
        {"the file ends inside a playlist", MAGIC + "playlist=A\nshuffle=1\n", 0},
        {"a 64-byte playlist name", MAGIC + playlist_text(std::string(64, 'n'), ""), 0},
        {"an unknown line", MAGIC + "volume=3\n", 0},
        {"a NUL byte", MAGIC + std::string("playlist=A\0B\nend=\n", 18), 0},
        {"a line over 1,182 bytes", MAGIC + "context=0," + std::string(1180, '0') + "\n", 0},
        {"an overlong form", MAGIC + playlist_text("R", track_line("\xC0\x80", "/m/x")), 0},
        {"a surrogate", MAGIC + playlist_text("R", track_line("\xED\xA0\x80", "/m/x")), 0},
        {"above U+10FFFF", MAGIC + playlist_text("R", track_line("\xF4\x90\x80\x80", "/m/x")), 0},
        {"a cut sequence", MAGIC + playlist_text("R", track_line("ab\xE2\x82", "/m/x")), 0},
        {"a control byte", MAGIC + playlist_text("R", track_line("a\x01", "/m/x")), 0},
        {"DEL", MAGIC + playlist_text("R\x7F", ""), 0},
    };
    // The state lives on the heap because it holds all playlists and tracks in place: 16 playlists
    // of 256 tracks with paths of 1,023 bytes already come to over 4 MB. One state serves all the
    // cases, so a verdict must not depend on what the case before left in it.
    MusicLibraryState *state = new MusicLibraryState;
    for (const Case &c : cases)
        EXPECT_EQ(music_library_parse(c.text.data(), c.text.size(), state), c.valid) << c.name;
    delete state;
}

TEST(CustomLibraryFile, WriterFormAndReadBack)
{
    auto state = std::make_unique<MusicLibraryState>();
    // Clearing sets every context to -1, which is why contexts 0, 2 and 4 appear as -1 in the
    // expected text although nothing below assigns them.
    music_library_state_clear(state.get());
    state->count = 2;
    state->context[1] = 1;
    state->context[3] = 0;
    MusicPlaylist *a = &state->playlists[0];
    snprintf(a->name, sizeof a->name, "Library");
    // Only a catalog playlist gets a "catalog=1" line. The second playlist has none, in keeping
    // with the grammar, which refuses "catalog=0".
    a->catalog = 1;
    a->count = 2;
    snprintf(a->tracks[0].path, MUSIC_PATH, "vx8:3");
    snprintf(a->tracks[0].title, MUSIC_TITLE, "Disc Song");
    a->tracks[0].enabled = 1;
    // This track's enabled field stays 0 from the clearing and is written as "track=0".
    snprintf(a->tracks[1].path, MUSIC_PATH, "/m/B\xC3\xA4nd/x.flac");
    snprintf(a->tracks[1].title, MUSIC_TITLE, "x.flac");
    MusicPlaylist *b = &state->playlists[1];
    snprintf(b->name, sizeof b->name, "Race playlist");
    b->shuffle = 1;
    size_t size = 0;
    char *text = music_library_format(state.get(), &size);
    ASSERT_TRUE(text);
    // The string is built from the reported size, so a wrong size fails here even if the
    // characters are right. The text belongs to the caller and is released with free.
    EXPECT_EQ(std::string(text, size), "KivoMusic=1\ncontext=0,-1\ncontext=1,1\ncontext=2,-1\ncontext=3,0\n"
                                       "context=4,-1\nplaylist=Library\nshuffle=0\ncatalog=1\n"
                                       "track=1\tDisc Song\tvx8:3\ntrack=0\tx.flac\t/m/B\xC3\xA4nd/x.flac\nend=\n"
                                       "playlist=Race playlist\nshuffle=1\nend=\n");
    auto back = std::make_unique<MusicLibraryState>();
    ASSERT_TRUE(music_library_parse(text, size, back.get()));
    // The whole struct is compared, including the bytes behind the end of each string and the
    // unused playlists and tracks. The parser must therefore leave unused space just as clearing
    // does, not merely read the same values.
    EXPECT_EQ(memcmp(back.get(), state.get(), sizeof *back), 0);
    free(text);
}

// The members are built in this order: the hooks first, then the folder, then the paths that need
// it. Tests declare their library after this object, so it closes while the folder and the hooks
// still exist. The library keeps its file beside the settings, as options.ini.music.
struct LibraryDir {
    FakeOptions options;
    FixtureTempDir dir;
    std::string settings = dir.file("options.ini");
    std::string file = settings + ".music";
};

static std::string status_of(MusicLibrary *library)
{
    char text[MUSIC_STATUS];
    music_library_status(library, text, sizeof text);
    return text;
}

TEST(CustomLibrary, MissingAndInvalidFiles)
{
    LibraryDir d;
    {
        // The inner block closes the library before the folder is looked at, so the check below
        // covers closing as well as opening.
        Library missing(music_library_create(d.settings.c_str()));
        ASSERT_TRUE(missing);
        EXPECT_EQ(music_library_playlist_count(missing.get()), 0);
        EXPECT_EQ(status_of(missing.get()), "");
        for (int c = 0; c < MUSIC_CONTEXTS; c++)
            EXPECT_EQ(music_library_get_context(missing.get(), c), -1);
    }
    EXPECT_TRUE(fixture_read_file(d.file).empty()) << "opening writes nothing";

    // The playlist has no "end=" line, so the text is invalid although its single track is well
    // formed. None of it may be taken over: the library opens with no playlists.
    const std::string broken = MAGIC + "playlist=Kept\ntrack=1\tt\t/m/x\n";
    d.dir.write("options.ini.music", broken);
    {
        Library invalid(music_library_create(d.settings.c_str()));
        ASSERT_TRUE(invalid);
        EXPECT_EQ(music_library_playlist_count(invalid.get()), 0);
        EXPECT_EQ(status_of(invalid.get()), "Library file is invalid; it has not been replaced.");
    }
    std::vector<uint8_t> after = fixture_read_file(d.file);
    // Byte for byte the same after an open and a close: a user can still repair a file that the
    // library could not read.
    EXPECT_EQ(std::string(after.begin(), after.end()), broken);

    // The 1,020 characters come on top of the folder's own path and the suffix of the library
    // file. The result is expected to be null, so nothing has to be closed.
    EXPECT_FALSE(music_library_create((d.dir.path() + std::string(1020, 'x')).c_str())) << "path too long";
}

TEST(CustomLibrary, EditsAreSavedAndReadBack)
{
    LibraryDir d;
    Library library(music_library_create(d.settings.c_str()));
    ASSERT_TRUE(library);
    MusicLibrary *l = library.get();
    // The first call makes the catalog, here as playlist 0, so the race playlist added next gets
    // index 1.
    int32_t catalog = music_library_catalog_index(l);
    ASSERT_EQ(catalog, 0);
    EXPECT_EQ(music_library_catalog_index(l), 0) << "found, not made again";
    EXPECT_STREQ(music_library_playlist(l, 0)->name, "Library");
    int32_t race = music_library_add_playlist(l, "Race playlist");
    ASSERT_EQ(race, 1);
    EXPECT_TRUE(music_library_set_context(l, 1, race));

    // This file is never created: adding a track checks and stores the path but does not need the
    // file to exist.
    std::string song = d.dir.path() + "Band/Song.MP3";
    EXPECT_TRUE(music_library_add_track(l, catalog, song.c_str(), nullptr));
    std::string respelled = song;
    // The cast matters because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    for (char &ch : respelled)
        ch = ch == '/' ? '\\' : (char)tolower((unsigned char)ch);
#ifndef _WIN32
    /* a backslash is a name character here, but not at the start; the
     * catalog still takes the two spellings for one file */
    respelled = d.dir.path() + "band\\song.mp3";
#endif
    // A path the catalog already has returns success and adds nothing, so a caller can't tell from
    // the result whether the count grew.
    EXPECT_TRUE(music_library_add_track(l, catalog, respelled.c_str(), nullptr));
    EXPECT_EQ(music_library_playlist(l, catalog)->count, 1) << "differs only in case and slashes";
    EXPECT_TRUE(music_library_add_track(l, race, song.c_str(), "My title"));
    EXPECT_TRUE(music_library_add_track(l, race, song.c_str(), nullptr));
    EXPECT_EQ(music_library_playlist(l, race)->count, 2) << "only the catalog refuses a second copy";
    EXPECT_STREQ(music_library_playlist(l, race)->tracks[0].title, "My title");
    // Without a title the last part of the path is used, extension and case included.
    EXPECT_STREQ(music_library_playlist(l, catalog)->tracks[0].title, "Song.MP3");
    EXPECT_TRUE(music_library_add_track(l, race, "vx8:255", nullptr));
    EXPECT_STREQ(music_library_playlist(l, race)->tracks[2].path, "vx8:255");

    /* a 200-byte name: one ASCII letter, then two-byte characters, so the
     * 124th byte is inside a character */
    std::string name = "a";
    // The name grows from 1 byte by twos to 199, and the "z" makes it 200. Characters then start
    // at the even positions counted from one, the 124th byte among them.
    while (name.size() < 199)
        name += "\xC3\xA9";
    name += "z";
    ASSERT_EQ(name.size(), 200u);
    EXPECT_TRUE(music_library_add_track(l, race, (d.dir.path() + name).c_str(), nullptr));
    std::string title = music_library_playlist(l, race)->tracks[3].title;
    // Keeping 124 bytes and three dots would fill the 127 allowed but split a character. The cut
    // moves back to 123, which gives a title of 126 bytes.
    EXPECT_EQ(title, name.substr(0, 123) + "...");

    struct Refused {
        const char *path, *title;
    } refused[] = {
        {"http://example.com/a.mp3", nullptr}, {"/m/a\"b.mp3", nullptr}, {"vx8:256", nullptr},
        {"vx8:1x", nullptr}, {"vx8:", nullptr}, {"", nullptr}, {"/m/\x01.mp3", nullptr},
        {"/m/ok.mp3", "bad\ttitle"}, {"/m/ok.mp3", "\xC0\x80"},
    };
    // The last two entries pair an acceptable path with a bad title, so a title alone can cause
    // the refusal. The count after the loop shows that no refused track was stored.
    for (const Refused &r : refused)
        EXPECT_FALSE(music_library_add_track(l, race, r.path, r.title)) << r.path;
    EXPECT_EQ(music_library_playlist(l, race)->count, 4);

#ifndef _WIN32
    /* a relative path is stored absolute against the current folder */
    char here[1024];
    ASSERT_TRUE(getcwd(here, sizeof here));
    EXPECT_TRUE(music_library_add_track(l, race, "./x/../rel.ogg", nullptr));
    // "./" is dropped and "x/.." cancels out by spelling alone; no folder x has to exist.
    EXPECT_EQ(std::string(music_library_playlist(l, race)->tracks[4].path), std::string(here) + "/rel.ogg");
#endif

    // The zeroed array leaves the second track's enabled field at 0, which is checked again after
    // the file is reopened.
    MusicTrack two[2] = {};
    snprintf(two[0].path, MUSIC_PATH, "vx8:1");
    snprintf(two[0].title, MUSIC_TITLE, "One");
    two[0].enabled = 1;
    snprintf(two[1].path, MUSIC_PATH, "vx8:2");
    snprintf(two[1].title, MUSIC_TITLE, "Two");
    // The call replaces the whole list, dropping the earlier tracks, and its last argument sets
    // the shuffle flag.
    EXPECT_TRUE(music_library_set_tracks(l, race, two, 2, 1));
    EXPECT_TRUE(music_library_set_tracks(l, race, two, 2, 1)) << "unchanged counts as success";
    MusicTrack unclean = two[0];
    unclean.title[0] = 0;
    EXPECT_FALSE(music_library_set_tracks(l, race, &unclean, 1, 0));
    // The array has only two tracks, so the count must be refused before any track is read;
    // otherwise the call would run past its end.
    EXPECT_FALSE(music_library_set_tracks(l, race, two, 257, 0));
    EXPECT_FALSE(music_library_set_context(l, 0, 2)) << "no playlist 2";
    EXPECT_FALSE(music_library_set_context(l, 5, 0));

    std::vector<uint8_t> saved = fixture_read_file(d.file);
    // The first library is closed before the second opens, so what is checked below can only have
    // come from the file.
    library.reset();
    Library again(music_library_create(d.settings.c_str()));
    ASSERT_TRUE(again);
    EXPECT_EQ(status_of(again.get()), "");
    EXPECT_EQ(music_library_playlist_count(again.get()), 2);
    EXPECT_EQ(music_library_get_context(again.get(), 1), 1);
    const MusicPlaylist *back = music_library_playlist(again.get(), 1);
    ASSERT_EQ(back->count, 2);
    EXPECT_EQ(back->shuffle, 1);
    EXPECT_STREQ(back->tracks[1].path, "vx8:2");
    EXPECT_EQ(back->tracks[1].enabled, 0);
    EXPECT_TRUE(music_library_playlist(again.get(), 0)->catalog);
}

TEST(CustomLibrary, LimitsRefuseWithoutChange)
{
    LibraryDir d;
    Library library(music_library_create(d.settings.c_str()));
    ASSERT_TRUE(library);
    for (int i = 0; i < MUSIC_PLAYLISTS; i++) {
        char name[8];
        snprintf(name, sizeof name, "P%d", i);
        ASSERT_EQ(music_library_add_playlist(library.get(), name), i);
    }
    EXPECT_EQ(music_library_add_playlist(library.get(), "P16"), -1);
    EXPECT_EQ(music_library_catalog_index(library.get()), -1) << "no room for the catalog";
    EXPECT_EQ(music_library_add_playlist(library.get(), std::string(64, 'n').c_str()), -1);
    std::vector<MusicTrack> full(MUSIC_TRACKS);
    for (int i = 0; i < MUSIC_TRACKS; i++) {
        // Numbers 0 to 255 are exactly the range accepted for these paths, so the 256 tracks are
        // all valid and the list is full.
        snprintf(full[i].path, MUSIC_PATH, "vx8:%d", i);
        snprintf(full[i].title, MUSIC_TITLE, "T%d", i);
    }
    ASSERT_TRUE(music_library_set_tracks(library.get(), 0, full.data(), MUSIC_TRACKS, 0));
    std::vector<uint8_t> before = fixture_read_file(d.file);
    // This path is already in the list, but playlist 0 is not the catalog and would take a second
    // copy. Only the full list can be the reason for the refusal.
    EXPECT_FALSE(music_library_add_track(library.get(), 0, "vx8:1", nullptr));
    EXPECT_EQ(music_library_playlist(library.get(), 0)->count, MUSIC_TRACKS);
    EXPECT_EQ(fixture_read_file(d.file), before);
}

TEST(CustomLibrary, FailedSaveKeepsOldFileAndState)
{
    LibraryDir d;
    Library library(music_library_create(d.settings.c_str()));
    ASSERT_TRUE(library);
    ASSERT_EQ(music_library_add_playlist(library.get(), "Race"), 0);
    ASSERT_TRUE(music_library_set_context(library.get(), 1, 0));
    /* something that cannot be replaced stands where the file was */
    ASSERT_TRUE(plat_remove_file(d.file.c_str()));
    // Writing a file below that name turns the library file's path into a folder with something in
    // it, which a save can't replace by a file.
    d.dir.write("options.ini.music/keep", std::string("x"));
    EXPECT_EQ(music_library_add_playlist(library.get(), "Other"), -1);
    EXPECT_FALSE(music_library_set_context(library.get(), 1, -1));
    EXPECT_FALSE(music_library_add_track(library.get(), 0, "vx8:1", nullptr));
    // Each of the three edits fails in its save and must be undone in memory: the playlist count,
    // the context and the track count are those of the last good save.
    EXPECT_EQ(music_library_playlist_count(library.get()), 1);
    EXPECT_EQ(music_library_get_context(library.get(), 1), 0);
    EXPECT_EQ(music_library_playlist(library.get(), 0)->count, 0);
    EXPECT_EQ(fixture_read_file(d.file + "/keep").size(), 1u);
    HostDir *dir = plat_dir_open(d.dir.path().c_str(), nullptr);
    ASSERT_TRUE(dir);
    const char *entry;
    std::vector<std::string> names;
    // The entry is copied into a string at once, so the list does not depend on the buffer behind
    // the pointer after the next call.
    while (plat_dir_next(dir, &entry) == 1)
        names.push_back(entry);
    plat_dir_close(dir);
    EXPECT_EQ(names, std::vector<std::string>{"options.ini.music"}) << "no temporary file left";
}

TEST(CustomLibrary, EnabledOptionSavedOrRestored)
{
    LibraryDir d;
    Library library(music_library_create(d.settings.c_str()));
    ASSERT_TRUE(library);
    d.options.save_fails = 1;
    EXPECT_FALSE(music_library_set_enabled(library.get(), 1));
    // The fallback "unset" differs from both stored values, so a "0" here proves that the option
    // was put back and is not merely absent.
    EXPECT_STREQ(app_options_get("audio.custom_music", "unset"), "0");
    d.options.save_fails = 0;
    EXPECT_TRUE(music_library_set_enabled(library.get(), 1));
    EXPECT_STREQ(app_options_get("audio.custom_music", "unset"), "1");
    EXPECT_TRUE(music_library_set_enabled(library.get(), 0));
    EXPECT_STREQ(app_options_get("audio.custom_music", "unset"), "0");
    // With the hooks gone there is nowhere to save. The destructor of the options clears them once
    // more, which changes nothing.
    app_set_frontend_hooks(nullptr);
    EXPECT_FALSE(music_library_set_enabled(library.get(), 1)) << "no options store: the save fails";
}

TEST(CustomLibrary, MusicFolderBesideTheSettings)
{
    FixtureTempDir dir;
    char folder[1024];
    struct Case {
        std::string settings, folder;
    } cases[] = {
        {dir.path() + "options.ini", dir.path() + "Music"},
        {dir.path() + "named/other.cfg", dir.path() + "named/Music"},
    };
    for (const Case &c : cases) {
        // Nothing has made the folder "named" before the second case, so the call must create the
        // parent as well as Music itself.
        EXPECT_TRUE(music_create_folder(c.settings.c_str(), folder, sizeof folder)) << c.settings;
        EXPECT_EQ(std::string(folder), c.folder);
        EXPECT_TRUE(plat_folder_exists(c.folder.c_str()));
    }
    // The buffer size equals the length of the path and leaves no room for the closing zero, so
    // the call must fail and not cut the path short.
    EXPECT_FALSE(music_create_folder(cases[0].settings.c_str(), folder, cases[0].folder.size()));
    // A plain file named Music stands where the folder should go; that it exists is not enough.
    dir.write("file/Music", std::string("not a folder"));
    EXPECT_FALSE(music_create_folder((dir.path() + "file/options.ini").c_str(), folder, sizeof folder));
}
