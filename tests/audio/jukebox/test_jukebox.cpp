/*
 * The jukebox on a menu host of a fixture slideshow project, with the
 * test disc's two "racing" tracks ("Test Tone A" and "B", the default
 * library of its configuration script), a library file and Music folder
 * of the test's own and a fake options store: the seeded catalog, the
 * playlists mirrored from the game's saved ones, the entries and the
 * order the scripts get, a requested track through the music source, the
 * write-back on leaving, the early returns and the log.
 */
#include "audio/jukebox/jukebox_testing.h"

#include "../custom/custom_test_support.h"
#include "../../menu/menu_test_support.h"

#include "audio/music/music.h"
#include "game/game.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_sound.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace
{

using Library = std::unique_ptr<MusicLibrary, LibraryCloser>;

// One track line of the library file: the enabled flag, the title and the path, parted by tabs.
// track_line("/m/a.mp3", "A", 0) gives "track=0", "A" and "/m/a.mp3". The text is not escaped, so
// a title or path must hold no tab or line break.
std::string track_line(const std::string &path, const char *title = "T", int enabled = 1)
{
    return "track=" + std::to_string(enabled) + "\t" + title + "\t" + path + "\n";
}

// One playlist block, closed by "end=". Blocks are joined by the callers, and a block's place in
// the file is the index a "context=" line refers to. The catalog line is written only for the
// playlist that is to be the catalog, so a file without it makes the seeding create one.
std::string playlist_text(const std::string &name, const std::string &tracks, bool catalog = false, int shuffle = 0)
{
    return "playlist=" + name + "\nshuffle=" + std::to_string(shuffle) + "\n" + (catalog ? "catalog=1\n" : "") +
           tracks + "end=\n";
}

/* A saved playlist record: entries of the "racing" tracks by file name
 * ("" an unknown track), each with its enabled flag. */
std::vector<uint8_t> saved_record(const std::vector<std::pair<std::string, int>> &entries, int shuffled)
{
    // Zeroed first, because the whole structure is stored: the slots past count then hold zeros
    // rather than stray bytes.
    BgmPlaylistState state = {};
    state.count = (uint32_t)entries.size();
    state.shuffled = (uint8_t)shuffled;
    for (size_t i = 0; i < entries.size(); i++) {
        // The record knows a track only by the hash of its file name. An empty name is hashed as
        // "nothing.ads", which stands for a track the disc does not have.
        state.entries[i].hash = bgm_name_hash(entries[i].first.empty() ? "nothing.ads" : entries[i].first.c_str());
        state.entries[i].enabled = (uint8_t)entries[i].second;
        state.entries[i].order = (int8_t)i;
        state.entries[i].index = (int8_t)i;
    }
    // The saved form is the structure's memory image, so the blob has the same size however many
    // entries are in use.
    const uint8_t *b = (const uint8_t *)&state;
    return std::vector<uint8_t>(b, b + sizeof state);
}

// Shared setting of the jukebox tests: the options store, a temporary settings file with its Music
// folder, and the library. The jukebox gets the library as a plain pointer, so the library here
// must outlive an attachment. The helpers read the results back from the library, the page's
// script objects and jukebox.log.
class JukeboxTest : public MenuTest {
  public:
    std::unique_ptr<FakeOptions> options;
    std::string settings, music, log_path;
    Library library;

    void SetUp() override
    {
        MenuTest::SetUp();
        options = std::make_unique<FakeOptions>();
        options->values["audio.custom_music"] = "1";
        // Both variables point into the test's directory before the user root is asked for, so
        // that jukebox.log lands there on either platform and not in the real user's data folder.
        fixture_set_env("XDG_DATA_HOME", dir.file("data").c_str());
        fixture_set_env("APPDATA", dir.file("data").c_str());
        char root[MUSIC_PATH];
        ASSERT_TRUE(plat_user_root_env(root, sizeof root));
        ASSERT_TRUE(plat_make_folders(root));
        // The root is joined without a separator, so it has to end in one; the same holds for
        // dir.path() two lines below.
        log_path = std::string(root) + "jukebox.log";
        settings = dir.file("cfg/options.ini");
        music = dir.path() + "cfg/Music";
        add_pages("slide", "SlideProject", {"MusicRoot"},
                  "unit main [] {\n" + fixture_listing_store({"ran"}, "INT_CONST 1") + "}\n");
        ASSERT_NE(open("slide"), nullptr);
    }
    // The order matters. Detaching writes playlists back into the library and may change options,
    // so it comes before the library is freed and while the options store still exists. The
    // environment is put back last.
    void TearDown() override
    {
        jukebox_detach();
        library.reset();
        save_reset();
        MenuTest::TearDown();
        options.reset();
        fixture_set_env("XDG_DATA_HOME", nullptr);
        fixture_set_env("APPDATA", nullptr);
    }

    /* the library file (magic and the given playlists) and the library */
    void make_library(const std::string &playlists = "")
    {
        // The library file is the settings path with ".music" added. Without playlists a file left
        // by an earlier case is removed, so that the library really starts empty.
        if (!playlists.empty())
            dir.write("cfg/options.ini.music", "KivoMusic=1\n" + playlists);
        else
            remove((settings + ".music").c_str());
        // This replaces and frees the previous library, so callers looping over cases detach the
        // jukebox first. A failed ASSERT here ends only this helper, not the calling test.
        library.reset(music_library_create(settings.c_str()));
        ASSERT_TRUE(library);
    }
    std::string song(const std::string &relative)
    {
        // The file holds WAV data whatever its extension says, which is enough for the tests that
        // look only at names. The samples are interleaved stereo, hence size / 2 frames. The
        // amplitude of 12000 is what the playback test later looks for.
        std::vector<int16_t> sine = fixture_stereo_sine(700, 48000, 1.0, 12000);
        std::string path = dir.file("cfg/Music/" + relative);
        EXPECT_TRUE(fixture_wav_write(path, sine.data(), sine.size() / 2, 2, 48000));
        return path;
    }
    /* attaches; what it wrote to standard error */
    std::string attach(const char *image = KIVO_FIXTURE_DISC_IMAGE)
    {
        // The caller gets the text instead of a check here, because some tests expect the attach
        // to stop early. Whether it succeeded is asked with jukebox_is_host.
        testing::internal::CaptureStderr();
        jukebox_attach_library(host, library.get(), settings.c_str(), image);
        return testing::internal::GetCapturedStderr();
    }
    const MusicPlaylist *playlist(int32_t index) { return music_library_playlist(library.get(), index); }
    int32_t find(const char *name)
    {
        // The first playlist of the name wins; -1 means that there is none, which FolderListsOff
        // relies on.
        for (int32_t p = 0; p < music_library_playlist_count(library.get()); p++)
            if (std::string(playlist(p)->name) == name)
                return p;
        return -1;
    }
    std::vector<std::string> paths(int32_t index)
    {
        std::vector<std::string> out;
        // An index without a playlist gives an empty list here, since the loop stops at a null
        // playlist.
        const MusicPlaylist *list = playlist(index);
        for (int32_t t = 0; list && t < list->count; t++)
            out.push_back(list->tracks[t].path);
        return out;
    }
    /* jukebox.log's messages, without their time */
    std::vector<std::string> log_lines()
    {
        std::vector<uint8_t> bytes = fixture_read_file(log_path);
        std::vector<std::string> out;
        // A log line starts with 20 characters of date, time and a space. Lines no longer than
        // that are kept whole, so that an odd line shows up in a comparison instead of vanishing.
        for (const std::string &line : fixture_text_lines(std::string(bytes.begin(), bytes.end())))
            out.push_back(line.size() > 20 ? line.substr(20) : line);
        return out;
    }
    /* main.game._local_music as title, artist, third text */
    std::vector<std::vector<std::string>> script_tracks()
    {
        std::vector<std::vector<std::string>> out;
        // A missing or wrongly typed member gives a null array and so an empty result; the tests
        // check the size before they index into it.
        AdhocValue v = member(path({"main", "game"}), "_local_music");
        AdhocObject *list = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        for (int32_t i = 0; list && i < adhoc_array_length(list); i++) {
            AdhocValue e;
            adhoc_array_get(&e, list, i);
            AdhocObject *entry = adhoc_as_object(&e, ADHOC_KIND_ARRAY);
            std::vector<std::string> texts;
            for (int k = 0; entry && k < 3; k++) {
                AdhocValue t;
                adhoc_array_get(&t, entry, k);
                const char *s = adhoc_string_chars(&t);
                // A value that is not a string is returned as "", so the comparison cannot tell it
                // from an empty text.
                texts.push_back(s ? s : "");
            }
            out.push_back(texts);
        }
        return out;
    }
    std::vector<int> int_array(AdhocObject *object, const char *name)
    {
        AdhocValue v = member(object, name);
        AdhocObject *a = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        std::vector<int> out;
        // Script numbers are read as double and cut to int, which loses nothing for the list
        // indices kept here.
        for (int32_t i = 0; a && i < adhoc_array_length(a); i++) {
            AdhocValue e;
            adhoc_array_get(&e, a, i);
            out.push_back((int)adhoc_to_double(&e));
        }
        return out;
    }
    // The list object a page edits, with one element per catalog track. In an element, slot 0 is
    // the position in the play order and slot 2 the enabled flag. The result is null when the
    // member is no array. Writing through it changes what the jukebox reads on detaching.
    AdhocObject *play_data(const char *list)
    {
        AdhocValue v = member(path({"main", "game", "option", list}), "play_data");
        return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    }
};

} // namespace

/* The catalog after seeding: whatever it held, then the disc's default
 * library, then the other playlists' tracks, each path once whatever its
 * case, each added one enabled, never beyond 256. */
TEST_F(JukeboxTest, SeedingTheCatalog)
{
    // 255 tracks and the disc's two make 257, one over the limit, so only the first disc track
    // gets in.
    std::string many;
    for (int i = 0; i < 255; i++)
        many += track_line("/m/" + std::to_string(i) + ".mp3");
    struct Case {
        const char *name;
        std::string file;
        std::vector<std::string> first; /* the catalog's first paths */
        size_t count;
    } cases[] = {
        {"an empty library", "", {"vx8:0", "vx8:1"}, 2},
        {"disc tracks already there in another case",
         playlist_text("Library", track_line("/m/own.mp3") + track_line("VX8:1", "Old", 0), true),
         {"/m/own.mp3", "VX8:1", "vx8:0"},
         3},
        {"other playlists' tracks once, enabled",
         playlist_text("Mine", track_line("/m/a.mp3", "A", 0) + track_line("/M/A.MP3") + track_line("vx8:0")),
         {"vx8:0", "vx8:1", "/m/a.mp3"},
         3},
        {"256 at most", playlist_text("Library", many, true), {"/m/0.mp3"}, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Detaching must be harmless when nothing is attached, as in the first round. It comes
        // before make_library, which frees the library of the round before.
        jukebox_detach();
        make_library(c.file);
        Jukebox *j = jukebox_global();
        // The steps are called directly rather than through the attach, so the counts come from
        // the seeding alone, without a scan of the Music folder.
        jukebox_init(j, library.get());
        DiscVolume *test_disc = disc_open_volume(KIVO_FIXTURE_DISC_IMAGE, nullptr);
        ASSERT_NE(test_disc, nullptr);
        EXPECT_TRUE(jukebox_seed(j, test_disc, KIVO_FIXTURE_DISC_IMAGE));
        disc_close_volume(test_disc);
        std::vector<std::string> got = paths(j->catalog);
        // This has to stop the test on a mismatch: the next line takes c.first.size() elements
        // from got and would run past the end of a shorter list.
        ASSERT_EQ(got.size(), c.count);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + c.first.size()), c.first);
        if (c.count == 256) {
            EXPECT_EQ(got.back(), "vx8:0") << "one disc track fits";
        }
        const MusicPlaylist *catalog = playlist(j->catalog);
        /* what was added is enabled; what the catalog held keeps its flag */
        for (int32_t t = 0; t < catalog->count; t++)
            EXPECT_EQ(catalog->tracks[t].enabled, std::string(catalog->tracks[t].path) == "VX8:1" ? 0 : 1) << t;
        EXPECT_EQ(catalog->shuffle, 0);
        for (int32_t t = 0; t < catalog->count; t++) {
            if (std::string(catalog->tracks[t].path) == "vx8:0") {
                EXPECT_STREQ(catalog->tracks[t].title, "Test Tone A") << "the disc's title";
            }
        }
    }
}

/* "Race playlist" and "Slideshow playlist" mirror the game's saved
 * records: their enabled entries in disc order, unknown tracks left out,
 * the record's shuffle flag; an existing playlist of the name is kept. */
TEST_F(JukeboxTest, MirroredPlaylistsFromTheSavedStates)
{
    // In the first case the race record names b, an unknown track and a, but the result is vx8:0,
    // vx8:1: the disc's order counts, not the record's. Its slideshow record has a disabled, which
    // leaves only vx8:1.
    const std::string a = kFixtureDiscTracks[0].file, b = kFixtureDiscTracks[1].file;
    struct Case {
        const char *name;
        std::string file;
        std::vector<uint8_t> race, slide; /* saved records, none when empty */
        std::vector<std::string> race_paths, slide_paths;
        int race_shuffle, slide_shuffle;
    } cases[] = {
        {"the saved records",
         "",
         saved_record({{b, 1}, {"", 1}, {a, 1}}, 1),
         saved_record({{b, 1}, {a, 0}}, 0),
         {"vx8:0", "vx8:1"},
         {"vx8:1"},
         1,
         0},
        {"nothing saved: the disc builds the race playlist", "", {}, {}, {"vx8:0", "vx8:1"}, {}, 0, 0},
        {"an existing race playlist is not refilled",
         playlist_text("Race playlist", track_line("/m/mine.mp3"), false, 1),
         saved_record({{a, 1}}, 0),
         saved_record({{a, 1}}, 1),
         {"/m/mine.mp3"},
         {"vx8:0"},
         1,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jukebox_detach();
        // The save is reset for each case, so that a record stored by the case before is not
        // mistaken for one of this case.
        save_reset();
        save_open_folder(nullptr);
        // An empty vector means that no record is stored at all, which differs from storing one
        // without entries: without a race record the playlist is built from the disc.
        if (!c.race.empty()) {
            ASSERT_EQ(save_set_option_blob("bgm_playlist_kz7", c.race.data(), c.race.size()), 1);
        }
        if (!c.slide.empty()) {
            ASSERT_EQ(save_set_option_blob("slide_playlist_kz7", c.slide.data(), c.slide.size()), 1);
        }
        make_library(c.file);
        attach();
        int32_t race = find("Race playlist"), slide = find("Slideshow playlist");
        ASSERT_GE(race, 0);
        ASSERT_GE(slide, 0);
        EXPECT_EQ(paths(race), c.race_paths);
        EXPECT_EQ(paths(slide), c.slide_paths);
        EXPECT_EQ(playlist(race)->shuffle, c.race_shuffle);
        EXPECT_EQ(playlist(slide)->shuffle, c.slide_shuffle);
        // Context 1 is the race list and context 3 the slideshow list. They must point at the
        // playlists whether these were just created or already in the file.
        EXPECT_EQ(music_library_get_context(library.get(), 1), race);
        EXPECT_EQ(music_library_get_context(library.get(), 3), slide);
    }
}

/* What the scripts get: titles without their extension (unless the dot
 * starts the name), "Unknown Artist" or the folder below Music, the
 * disc's own texts, race and slideshow positions (-1 for a disabled
 * track), the default order with groups, and the folder lists. */
TEST_F(JukeboxTest, PublishingTheCatalog)
{
    std::string zed = song("Zed.mp3"), live = song("Band/Live/x.mp3");
    // Five of the files count as music. The names starting with a dot test where the extension is
    // cut: ".hidden.ogg" becomes ".hidden", while ".ogg" stays whole. "notes.txt" must be passed
    // over.
    song("apple/b.Song.wav");
    song(".hidden.ogg");
    song(".ogg");
    song("notes.txt");
    for (int groups = 1; groups >= 0; groups--) {
        SCOPED_TRACE(groups ? "groups on" : "groups off");
        jukebox_detach();
        options->values["audio.jukebox_groups"] = groups ? "1" : "0";
        // "context=1,0" ties the race context to playlist 0, the first block below. The file has
        // no catalog, so the seeding makes one and fills it from the disc and from these two
        // playlists.
        make_library("context=1,0\n" +
                     playlist_text("Race playlist", track_line("vx8:1") + track_line(zed, "Zed.mp3", 0) +
                                                        track_line(live, "x.mp3")) +
                     playlist_text("Menu playlist", track_line("vx8:0") + track_line(zed)));
        std::string err = attach();
        ASSERT_TRUE(jukebox_is_host(host)) << err;
        // The seeding already gives four tracks: two from the disc, and zed and live from the
        // playlists. The scan finds five files, of which those two are known, so it adds 3 and the
        // catalog ends at 7.
        EXPECT_NE(err.find("jukebox: Music folder=" + music + " added=3 catalog=7\n"), std::string::npos) << err;
        // The race list has three entries but counts 2 songs, as Zed is disabled in it. The
        // slideshow list gets index 3, after the two playlists of the file and the new catalog.
        EXPECT_NE(err.find("jukebox: race list 0 (2 songs), slideshow list 3 (0 songs)\n"), std::string::npos) << err;
        EXPECT_NE(err.find("jukebox: folders menu=2 replay=0\n"), std::string::npos) << err;
        EXPECT_NE(err.find("jukebox: original Library, master=1 folders=1\n"), std::string::npos) << err;

        /* by title: the texts and the race position */
        const MusicPlaylist *catalog = playlist(jukebox_global()->catalog);
        std::vector<std::vector<std::string>> tracks = script_tracks();
        ASSERT_EQ(tracks.size(), 7u);
        AdhocObject *race_data = play_data("bgm_playlist");
        ASSERT_NE(race_data, nullptr);
        // The race playlist is vx8:1, Zed (disabled), x. A disabled entry is shown as -1 but still
        // uses up its place, so x has position 2 and not 1.
        struct Want {
            const char *title, *artist, *third;
            int race_position;
        } wants[] = {
            {"Test Tone A", "Kivo Engine test disc", "", -1},
            {"Test Tone B", "Kivo Engine test disc", "", 0},
            {"Zed", "Unknown Artist", "", -1},
            {"x", groups ? "Band/Live" : "Unknown Artist", "", 2},
            {"b.Song", groups ? "apple" : "Unknown Artist", "", -1},
            {".hidden", "Unknown Artist", "", -1},
            {".ogg", "Unknown Artist", "", -1},
        };
        // Tracks are looked up by title, so the checks do not depend on the order in which the
        // scan met the files. This needs the titles to differ from one another.
        std::map<std::string, int> at;
        for (size_t i = 0; i < tracks.size(); i++)
            at[tracks[i][0]] = (int)i;
        for (const Want &w : wants) {
            SCOPED_TRACE(w.title);
            // Checked first, because at[] would insert a missing title with index 0 and the test
            // would go on with the wrong track.
            ASSERT_TRUE(at.count(w.title));
            int i = at[w.title];
            EXPECT_EQ(tracks[i][1], w.artist);
            EXPECT_EQ(tracks[i][2], w.third);
            AdhocValue e;
            adhoc_array_get(&e, race_data, i);
            AdhocObject *element = adhoc_as_object(&e, ADHOC_KIND_ARRAY);
            ASSERT_NE(element, nullptr);
            AdhocValue p;
            adhoc_array_get(&p, element, 0);
            EXPECT_EQ((int)adhoc_to_double(&p), w.race_position);
        }
        EXPECT_EQ(std::string(catalog->tracks[0].path), "vx8:0");

        /* the default order: with groups the disc's tracks, then the files
         * by folder and title, ignoring case ("apple" before "Band/Live");
         * without, the catalog's own */
        std::vector<int> order = int_array(path({"main"}), "default_library_playlist");
        ASSERT_EQ(order.size(), 7u);
        std::vector<std::string> titles;
        for (int i : order)
            titles.push_back(tracks[i][0]);
        // The files directly in Music have no folder and come first: .hidden, .ogg, Zed. Then
        // follow b.Song in "apple" and x in "Band/Live".
        if (groups) {
            EXPECT_EQ(titles, (std::vector<std::string>{"Test Tone A", "Test Tone B", ".hidden", ".ogg", "Zed", "b.Song",
                                                        "x"}));
        } else {
            for (size_t k = 0; k < order.size(); k++)
                EXPECT_EQ(order[k], (int)k);
        }
        /* the folder lists as catalog indices */
        ASSERT_EQ(host->jukebox_extras, 1);
        ASSERT_EQ(host->menu_list_count, 2);
        // The lists hold catalog indices, not playlist positions. Zed is in the menu list although
        // the race playlist has it disabled: the enabled flag belongs to the entry of a playlist,
        // not to the track.
        EXPECT_EQ(host->menu_list[0], at["Test Tone A"]);
        EXPECT_EQ(host->menu_list[1], at["Zed"]);
        EXPECT_EQ(host->replay_list_count, 0);
    }
}

/* Folder lists off: no Menu or Replay playlist, no lists for the host. */
TEST_F(JukeboxTest, FolderListsOff)
{
    // Set before the attach, which is when the playlists for the folder lists would be made.
    options->values["audio.jukebox_folders"] = "0";
    song("a.wav");
    make_library();
    std::string err = attach();
    ASSERT_TRUE(jukebox_is_host(host)) << err;
    EXPECT_EQ(find("Menu playlist"), -1);
    EXPECT_EQ(find("Replay playlist"), -1);
    EXPECT_EQ(err.find("jukebox: folders"), std::string::npos) << err;
    EXPECT_NE(err.find("jukebox: original Library, master=1 folders=0\n"), std::string::npos) << err;
    EXPECT_EQ(host->jukebox_extras, 0);
}

/* A track the scripts ask for plays through the music source; leaving
 * with every race track disabled stores an empty race playlist and turns
 * custom music on. */
TEST_F(JukeboxTest, RequestedTrackAndWriteBack)
{
    save_open_folder(nullptr);
    std::vector<uint8_t> saved = saved_record({{kFixtureDiscTracks[0].file, 1}, {kFixtureDiscTracks[1].file, 1}}, 0);
    ASSERT_EQ(save_set_option_blob("bgm_playlist_kz7", saved.data(), saved.size()), 1);
    song("a.wav");
    make_library();
    attach();
    ASSERT_TRUE(jukebox_is_host(host));
    Jukebox *j = jukebox_global();
    int32_t wav = -1;
    const MusicPlaylist *catalog = playlist(j->catalog);
    // In the library the title keeps its extension; only the texts given to the scripts have it
    // cut. The track's catalog index is what a request carries.
    for (int32_t t = 0; t < catalog->count; t++)
        if (std::string(catalog->tracks[t].title) == "a.wav")
            wav = t;
    ASSERT_GE(wav, 0);

    // These fields stand in for a script's request: the sequence is the catalog index, and the
    // raised generation marks the request as a new one. With a volume of 128 the samples are
    // expected at their full level.
    snprintf(host->stream_group, sizeof host->stream_group, "pcm");
    host->stream_requested = 1;
    host->stream_sequence = wav;
    host->stream_volume = 128;
    host->stream_generation++;
    jukebox_update(1);
    EXPECT_EQ(j->playing, 1);
    std::vector<int16_t> out(2 * 512);
    int peak = 0;
    // The first calls may still give silence while the track is being made ready, so the output is
    // polled for up to 400 rounds of 5 ms, about two seconds, and the loop ends with the first
    // block that has sound.
    for (int tries = 0; tries < 400 && peak == 0; tries++) {
        jukebox_output(out.data(), 512, j);
        for (int16_t s : out)
            peak = std::max(peak, std::abs((int)s));
        if (peak == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NEAR(peak, 12000, 200) << "the requested WAV";
    // Now that sound has come out, another update is needed before the host's stream_playing tells
    // the page so.
    jukebox_update(1);
    EXPECT_EQ(host->stream_playing, 1);
    /* output not allowed: the request ends, the source gives silence */
    jukebox_update(0);
    EXPECT_EQ(j->playing, 0);
    jukebox_output(out.data(), 512, j);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
    EXPECT_EQ(host->stream_playing, 0);

    /* every race entry disabled on the page */
    AdhocObject *race = play_data("bgm_playlist");
    ASSERT_NE(race, nullptr);
    for (int32_t i = 0; i < adhoc_array_length(race); i++) {
        AdhocValue e;
        adhoc_array_get(&e, race, i);
        AdhocValue off;
        adhoc_make_int(&off, 0);
        // The element is reached through the page's own array, so setting slot 2 to 0 has the
        // effect of the user switching the track off.
        adhoc_array_set(adhoc_as_object(&e, ADHOC_KIND_ARRAY), 2, &off);
    }
    /* the slideshow page lists every catalog track */
    AdhocObject *slide = play_data("slide_playlist");
    for (int32_t i = 0; i < adhoc_array_length(slide); i++) {
        AdhocValue e;
        adhoc_array_get(&e, slide, i);
        AdhocValue v;
        // This reverses the play order. The catalog holds vx8:0, vx8:1 and a.wav, so the three
        // elements get positions 2, 1 and 0, and the written playlist must start with a.wav.
        adhoc_make_int(&v, adhoc_array_length(slide) - 1 - i);
        adhoc_array_set(adhoc_as_object(&e, ADHOC_KIND_ARRAY), 0, &v);
        adhoc_make_int(&v, 1);
        adhoc_array_set(adhoc_as_object(&e, ADHOC_KIND_ARRAY), 2, &v);
    }
    // Turned off just before leaving, so that the "1" found afterwards can only come from the
    // write-back. The save count shows that the options were stored too.
    options->values["audio.custom_music"] = "0";
    int saves = options->saves;
    // Taken before the detach, because the two playlists are looked up again after it.
    int32_t race_list = j->race, slide_list = j->slide;
    ASSERT_EQ(paths(race_list), (std::vector<std::string>{"vx8:0", "vx8:1"}));
    testing::internal::CaptureStderr();
    jukebox_detach();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(jukebox_is_host(host));
    EXPECT_NE(err.find("custom music: rendered "), std::string::npos) << err;
    // The playlist itself stays and is still tied to the race context; only its tracks are gone.
    // An empty list is thus a stored choice, not a missing one.
    EXPECT_EQ(playlist(race_list)->count, 0);
    EXPECT_EQ(music_library_get_context(library.get(), 1), race_list);
    std::vector<std::string> reversed = paths(j->catalog);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(paths(slide_list), reversed) << "the page's play order";
    EXPECT_EQ(options->values["audio.custom_music"], "1");
    EXPECT_GT(options->saves, saves);
}

/* Every early stop leaves its line in jukebox.log, and the page keeps
 * the disc's music. */
TEST_F(JukeboxTest, EarlyReturnsAndTheirLogLines)
{
    // Both files use up all MUSIC_PLAYLISTS places. "full" has a catalog among them, so the
    // seeding gets as far as the race and slideshow playlists; "catalog_full" has none and fails
    // one step earlier, at the catalog.
    std::string full, catalog_full;
    for (int i = 0; i < MUSIC_PLAYLISTS; i++) {
        full += playlist_text(i == 0 ? "Library" : "P" + std::to_string(i), "", i == 0);
        catalog_full += playlist_text("P" + std::to_string(i), "");
    }
    struct Case {
        const char *name;
        std::string custom_music; /* "" the attach with the library */
        std::string file;
        bool library, songs;
        const char *image;
        std::vector<std::string> log; /* without the scan's line */
        const char *err;
        bool attached;
    } cases[] = {
        {"custom music off",
         "0", "", false, false, nullptr,
         {"jukebox: attach called options=- custom_music=0",
          "jukebox: early return, custom music off (audio.custom_music=0)"},
         "jukebox: native disc-only entry, custom music off\n", false},
        {"no settings file",
         "1", "", false, false, nullptr,
         {"jukebox: attach called options=- custom_music=1",
          "jukebox: early return, custom music off (audio.custom_music=1)"},
         "jukebox: native disc-only entry, custom music off\n", false},
        {"no library", "", "", false, false, KIVO_FIXTURE_DISC_IMAGE,
         {"jukebox: early return, library could not be opened"}, "", false},
        {"no disc", "", "", true, false, "missing.iso",
         {"jukebox: early return, disc volume could not be opened (disc=missing.iso)"}, "", false},
        {"disc tracks only", "", "", true, false, KIVO_FIXTURE_DISC_IMAGE, {}, "jukebox: native disc-only entry\n", false},
        {"no room for the playlists", "", full, true, true, KIVO_FIXTURE_DISC_IMAGE,
         {"jukebox: seed failed, playlist could not be created (race=-1 slide=-1)",
          "jukebox: seeding failed, continuing with the local Music folder"},
         "jukebox: Music folder=", true},
        {"no room for the catalog", "", catalog_full, true, true, KIVO_FIXTURE_DISC_IMAGE,
         {"jukebox: seed failed, catalog could not be created",
          "jukebox: seeding failed, continuing with the local Music folder",
          "jukebox: Music folder not scanned, catalog unavailable"},
         "jukebox: native disc-only entry\n", false},
    };
    // Off for all cases, so that the Menu and Replay playlists take no part when the library has
    // no place left.
    options->values["audio.jukebox_folders"] = "0";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jukebox_detach();
        remove(log_path.c_str());
        remove((settings + ".music").c_str());
        // The song and the library go before each case, so that a case starts with only what its
        // own flags ask for. For "no library" the attach is then given a null library.
        remove((music + "/a.wav").c_str());
        library.reset();
        if (c.songs)
            song("a.wav");
        if (c.library)
            make_library(c.file);
        std::string err;
        if (!c.custom_music.empty()) {
            options->values["audio.custom_music"] = c.custom_music;
            testing::internal::CaptureStderr();
            jukebox_attach(host);
            err = testing::internal::GetCapturedStderr();
            // Put back, so that the next case does not inherit the setting.
            options->values["audio.custom_music"] = "1";
        } else {
            err = attach(c.image);
        }
        std::vector<std::string> log;
        // The scan's line contains the test's temporary path, so it is left out of the exact
        // comparison; where it matters, the case looks for its start in the standard error text.
        for (const std::string &line : log_lines())
            if (line.rfind("jukebox: Music folder=", 0) != 0)
                log.push_back(line);
        EXPECT_EQ(log, c.log);
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        // With no place for the playlists the catalog still exists, so the song is scanned and the
        // page is attached. Without a catalog there is nothing to scan into, and the page stays
        // with the disc's music.
        EXPECT_EQ(jukebox_is_host(host), c.attached) << "a failed seed still scans and publishes";
    }
}

/* A log file beyond 64 KiB is emptied before the next line. */
TEST_F(JukeboxTest, TheLogIsEmptiedWhenLarge)
{
    // 70000 bytes are over the limit of 65536. The block has no line break, so if it were kept,
    // the new message would end up on the same line and the comparison would fail.
    std::string big(70000, 'x');
    FILE *f = plat_fopen(log_path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(big.data(), 1, big.size(), f);
    fclose(f);
    jukebox_log("jukebox: %s %d", "new", 1);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"jukebox: new 1"});
    // The file is small again by now, so this line must be appended and the first one kept.
    jukebox_log("jukebox: second");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"jukebox: new 1", "jukebox: second"}));
    std::vector<uint8_t> bytes = fixture_read_file(log_path);
    std::string line = fixture_text_lines(std::string(bytes.begin(), bytes.end()))[0];
    // 20 characters of time and the 14 of "jukebox: new 1". The three checks below fix the shape
    // of the prefix without its value: a date with '-' after the year, a space at 10 and a time
    // with ':' after the hour. log_lines depends on this length.
    ASSERT_EQ(line.size(), 20u + 14u);
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[13], ':');
}

/* The first ToolTipFace of a subtree, depth first. */
TEST(JukeboxTooltip, FirstTooltipDepthFirst)
{
    // Zeroed, so the widgets without children have a count of 0 and a null text until one is set.
    UiWidget tip_a = {}, tip_b = {}, plain = {}, group = {}, top = {};
    tip_a.kind = tip_b.kind = "ToolTipFace";
    plain.kind = group.kind = top.kind = "Composite";
    char a[] = "inside", b[] = "later";
    tip_a.text = a;
    tip_b.text = b;
    UiWidget *group_children[] = {&plain, &tip_a};
    group.children = group_children;
    group.child_count = 2;
    UiWidget *top_children[] = {&group, &tip_b};
    top.children = top_children;
    top.child_count = 2;
    // The group comes first in top, so the search goes down into it, passes plain and finds tip_a
    // before it gets to tip_b, although tip_b is nearer to the top.
    EXPECT_STREQ(jukebox_find_tooltip_text(&top), "inside");
    // The widget the search starts at counts as well, not only what is below it.
    EXPECT_STREQ(jukebox_find_tooltip_text(&tip_b), "later");
    EXPECT_EQ(jukebox_find_tooltip_text(&plain), nullptr);
    EXPECT_EQ(jukebox_find_tooltip_text(nullptr), nullptr);
}
