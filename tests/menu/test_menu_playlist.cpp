/*
 * The two music playlists: the stored record and its script form, the
 * commits of script edits, the volumes, the custom library's lists and
 * the jukebox's read-back of the edited order.
 */
#include "menu_test_support.h"

#include <cstring>
#include <map>

namespace {

// A 16-byte header followed by 128 entries of 16 bytes: 16 + 128 * 16 = 2064.
enum { RECORD = 2064 };

// An in-memory save game plus a log of what the hooks were asked to do. The two write lists are
// separate because storing a playlist goes through two hooks, and the tests check each one.
struct Store {
    std::map<std::string, std::string> blobs; /* the save game's option blobs */
    std::vector<std::string> writes;         /* set_option_blob keys */
    std::vector<std::string> script_writes;  /* write_blob keys */
    int built_slide = 0, built_race = 0;
};

// The hooks are lambdas without captures, so they reach the running test's store through this
// pointer, which SetUp points at the fixture's member.
Store *g_store;

/* The disc's default record: entry j plays as [j, 0, 1, j]. */
std::string default_record(int count, uint8_t id)
{
    // The script form [a, b, c, d] lies in an entry's bytes 11, 8, 9 and 10, in that order. Entry
    // 2 starts at 16 + 2 * 16 = 48, so byte 59 is 2, byte 57 is 1 and byte 58 is 2, giving [2, 0,
    // 1, 2]. All 128 entries are filled whatever the count, so a record with too large a count
    // still has readable entries up to 127.
    std::string r(RECORD, '\0');
    r[0] = (char)count;
    for (int j = 0; j < 128; j++) {
        r[16 + j * 16] = (char)id;
        r[16 + j * 16 + 11] = (char)j;
        r[16 + j * 16 + 9] = 1;
        r[16 + j * 16 + 10] = (char)j;
    }
    return r;
}

class MenuPlaylistTest : public MenuTest {
  public:
    Store store;

    void SetUp() override
    {
        // The hooks must be in place before a project is opened, since opening is what reads or
        // builds the records; tests therefore fill the store first and call open_slide afterwards.
        MenuTest::SetUp();
        g_store = &store;
        MenuGameHooks game = {};
        game.get_option_blob = [](void *, const char *key, void *out, size_t capacity) {
            auto it = g_store->blobs.find(key);
            // A blob of another size counts as absent, so a caller asking for the wrong record
            // length gets a failure and not a partial copy.
            if (it == g_store->blobs.end() || it->second.size() != capacity)
                return 0;
            memcpy(out, it->second.data(), capacity);
            return 1;
        };
        game.set_option_blob = [](void *, const char *key, const void *bytes, size_t size) {
            g_store->writes.push_back(key);
            g_store->blobs[key] = std::string((const char *)bytes, size);
            return 1;
        };
        // Logs the key without keeping the bytes; what a later read returns comes from
        // set_option_blob alone.
        game.write_blob = [](void *, AdhocContext *, AdhocObject *, const char *key, const void *, size_t) {
            g_store->script_writes.push_back(key);
            return 1;
        };
        menu_set_game_hooks(&game);
        MenuAudioHooks audio = {};
        audio.music_build_slide_playlist = [](void *, uint8_t *buffer, DiscVolume *, size_t size) {
            // The counter shows whether the disc builder ran, and the id byte shows which source
            // an entry came from: 0xB5 and 0xB6 here, 0x51 and 0x52 in the stored records. The
            // copy takes size bytes from a 2064-byte string, so size must not exceed that.
            g_store->built_slide++;
            memcpy(buffer, default_record(4, 0xB5).data(), size);
            return 1;
        };
        audio.music_build_race_playlist = [](void *, uint8_t *buffer, DiscVolume *, size_t size) {
            g_store->built_race++;
            memcpy(buffer, default_record(3, 0xB6).data(), size);
            return 1;
        };
        audio.music_build_library = [](void *, DiscVolume *, int32_t *out, int32_t maximum) {
            for (int32_t i = 0; i < 5; i++)
                out[i] = 10 + i;
            return 5;
        };
        menu_set_audio_hooks(&audio);
    }
    void TearDown() override
    {
        // The host is closed while the hooks are still installed, then set to null so that the
        // base teardown doesn't get a closed pointer. A test that closed the host itself has
        // already set it to null.
        menu_close(host);
        host = nullptr;
        menu_set_game_hooks(nullptr);
        menu_set_audio_hooks(nullptr);
        MenuTest::TearDown();
    }

    void open_slide()
    {
        add_pages("slide", "SlideProject", {"MusicRoot"},
                  "unit main [] {\n" + fixture_listing_store({"ran"}, "INT_CONST 1") + "}\n");
        // A failed assertion here leaves just this helper; the calling test carries on.
        ASSERT_NE(open("slide"), nullptr);
    }

    AdhocObject *array_member(AdhocObject *object, const char *name)
    {
        AdhocValue v = member(object, name);
        return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    }

    AdhocObject *play_data(const char *list) { return array_member(path({"main", "game", "option", list}), "play_data"); }

    std::vector<int> element(const char *list, int i)
    {
        AdhocValue v;
        adhoc_array_get(&v, play_data(list), i);
        AdhocObject *e = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        std::vector<int> out;
        // An element that isn't an array gives an empty vector, so a comparison fails with a
        // readable message instead of following a null pointer.
        for (int k = 0; e && k < adhoc_array_length(e); k++) {
            adhoc_array_get(&v, e, k);
            out.push_back((int)adhoc_to_double(&v));
        }
        return out;
    }

    // Puts a new array in place of the whole element, as a script edit would. It accepts a vector
    // of any length, which lets tests plant malformed elements.
    void set_element(const char *list, int i, const std::vector<int> &values)
    {
        AdhocObject *e = adhoc_new_array(host->vm);
        for (int x : values) {
            AdhocValue v = integer(x);
            adhoc_array_push(host->vm, e, &v);
        }
        AdhocValue v;
        adhoc_make_object_value(&v, e);
        adhoc_array_set(play_data(list), i, &v);
    }

    double option_number(const char *key)
    {
        AdhocValue v = member(path({"main", "game", "option"}), key);
        return adhoc_to_double(&v);
    }
};

// A stored slide record is used only if it passes the checks: a count of 200 is more than the 128
// entries, and a non-zero byte 2 is refused too. Either one makes the disc builder run, and its
// four entries replace the stored two.
TEST_F(MenuPlaylistTest, StoredRecordsAndTheDiscDefaults)
{
    struct {
        const char *what;
        int count;
        int byte2;
        bool builder;
    } cases[] = {
        {"valid", 2, 0, false},
        {"count 200", 200, 0, true},
        {"byte 2 set", 2, 1, true},
    };
    for (const auto &c : cases) {
        std::string stored = default_record(c.count, 0x51);
        stored[2] = (char)c.byte2;
        store.blobs["slide_playlist_kz7"] = stored;
        // The store lasts through all the cases, so the count starts again from zero for each.
        store.built_slide = 0;
        open_slide();
        EXPECT_EQ(store.built_slide, c.builder ? 1 : 0) << c.what;
        EXPECT_EQ(adhoc_array_length(play_data("slide_playlist")), c.builder ? 4 : 2) << c.what;
        EXPECT_EQ(host->slide_record[16], c.builder ? 0xB5 : 0x51) << c.what;
        EXPECT_EQ(element("slide_playlist", 1), (std::vector<int>{1, 0, 1, 1})) << c.what;
    }

    /* the race record is read without checks: count 200 shows 128 */
    store.blobs["bgm_playlist_kz7"] = default_record(200, 0x52);
    store.built_race = 0;
    open_slide();
    EXPECT_EQ(store.built_race, 0);
    EXPECT_EQ(adhoc_array_length(play_data("bgm_playlist")), 128);
    EXPECT_EQ(element("bgm_playlist", 127), (std::vector<int>{127, 0, 1, 127}));
    AdhocObject *library = array_member(path({"main"}), "default_library_playlist");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(adhoc_array_length(library), 5);
}

TEST_F(MenuPlaylistTest, VolumesFromTheRawOptions)
{
    open_slide();
    // Raw volumes are divided by 128: the 64 set below gives 0.5, and the starting 0.9375
    // corresponds to 120.
    EXPECT_DOUBLE_EQ(option_number("replay_bgm_volume"), 0.9375);
    EXPECT_DOUBLE_EQ(option_number("slide_bgm_volume"), 0.9375);
    AdhocValue raw = integer(64);
    adhoc_set_member(host->vm, path({"main", "game", "option"}), "replay_bgm_volume_raw", &raw);
    // Changing the raw option alone isn't enough for this check; loading the playlist again
    // derives the volume from it.
    menu_load_bgm_playlist(host);
    EXPECT_DOUBLE_EQ(option_number("replay_bgm_volume"), 0.5);
}

TEST_F(MenuPlaylistTest, SlideEditsAreComparedAndStored)
{
    open_slide();
    // Zeroed after opening, so the checks below see only what storing does to it.
    host->need_save = 0;
    menu_store_slide_playlist(host);
    EXPECT_TRUE(store.writes.empty()); /* unchanged */
    EXPECT_EQ(host->need_save, 0);

    set_element("slide_playlist", 2, {5, 0, 1, 7});
    menu_store_slide_playlist(host);
    ASSERT_EQ(store.writes, (std::vector<std::string>{"slide_playlist_kz7"}));
    EXPECT_EQ(store.script_writes, (std::vector<std::string>{"slide_playlist_kz7"}));
    const std::string &r = store.blobs["slide_playlist_kz7"];
    // Entry 2 begins at byte 48. The edit {5, 0, 1, 7} lands in its bytes 11, 8, 9 and 10, while
    // byte 0, which the script form doesn't show, must survive from the loaded record.
    const uint8_t *e = (const uint8_t *)r.data() + 16 + 2 * 16;
    EXPECT_EQ(e[11], 5);
    EXPECT_EQ(e[8], 0);
    EXPECT_EQ(e[9], 1);
    EXPECT_EQ(e[10], 7);
    EXPECT_EQ(e[0], 0xB5); /* the track identity is carried */
    EXPECT_EQ(host->need_save, 1);

    /* malformed play data stores nothing */
    store.writes.clear();
    // Three kinds of damage follow: an element with three values, a list longer than the record's
    // four entries, and play_data that is no array. For the slide list, one bad element stops the
    // whole store.
    set_element("slide_playlist", 1, {9, 9, 9});
    menu_store_slide_playlist(host);
    // Well formed again but still different from the record, so the missing write in the next step
    // is due to the extra element and not to an unchanged list.
    set_element("slide_playlist", 1, {9, 0, 1, 1});
    AdhocValue extra = integer(4);
    adhoc_array_push(host->vm, play_data("slide_playlist"), &extra);
    menu_store_slide_playlist(host);
    AdhocValue nil;
    adhoc_make_nil(&nil);
    adhoc_set_member(host->vm, path({"main", "game", "option", "slide_playlist"}), "play_data", &nil);
    menu_store_slide_playlist(host);
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(MenuPlaylistTest, RaceEditsAndTheOwnerHost)
{
    open_slide();
    EXPECT_EQ(menu_playlist_owner(), host);
    set_element("bgm_playlist", 0, {2, 1, 0, 9});
    // Unlike in the slide list, a short element here doesn't block the others: the edit to element
    // 0 is still stored.
    set_element("bgm_playlist", 1, {1, 2});
    AdhocValue on = integer(1);
    adhoc_set_member(host->vm, path({"main", "game", "option", "bgm_playlist"}), "shuffle", &on);
    menu_leave_slide_project(host);
    // Leaving the project commits the playlists; the slide list is unchanged, so the race record
    // is the only write.
    ASSERT_EQ(store.writes.size(), 1u);
    EXPECT_EQ(store.writes[0], "bgm_playlist_kz7");
    const uint8_t *r = (const uint8_t *)store.blobs["bgm_playlist_kz7"].data();
    // The shuffle member goes to header byte 6. Entry 0 starts at byte 16, so {2, 1, 0, 9} shows
    // up at 27, 24, 25 and 26.
    EXPECT_EQ(r[6], 1);
    EXPECT_EQ(r[16 + 11], 2);
    EXPECT_EQ(r[16 + 8], 1);
    EXPECT_EQ(r[16 + 9], 0);
    EXPECT_EQ(r[16 + 10], 9);
    EXPECT_EQ(r[32 + 11], 1); /* a two-value element leaves its entry */

    /* the closing host stops owning the race record */
    menu_close(host);
    host = nullptr;
    EXPECT_EQ(menu_playlist_owner(), nullptr);
}

TEST_F(MenuPlaylistTest, TheLibraryReplacesTheListsAndIsReadBack)
{
    open_slide();
    // The first number after a track's texts is its race position and the second its slide
    // position; a negative one switches the track off in that list. Track a's 2 becomes [2, 0, 1,
    // 2] in the race list, and track b's -1 becomes [-1, 0, 0, -1] in the slide list. The two
    // flags are the shuffle settings, race first.
    MenuJukeboxTrack tracks[4] = {
        {{"a", "A", nullptr}, 2, 0}, {{"b", "B", "x"}, 0, -1}, {{"c", "C", ""}, 1, 1}, {{"d", "D", ""}, 0, 2}};
    int32_t flags[2] = {0, 1};
    ASSERT_EQ(menu_install_jukebox_library(host, tracks, 4, flags), 1);
    EXPECT_EQ(element("bgm_playlist", 0), (std::vector<int>{2, 0, 1, 2}));
    EXPECT_EQ(element("slide_playlist", 1), (std::vector<int>{-1, 0, 0, -1}));
    AdhocValue list;
    ASSERT_EQ(call(menu_game_object(host), "getAllMusicList", {}, &list), 0);
    AdhocObject *tracks_out = adhoc_as_object(&list, ADHOC_KIND_ARRAY);
    ASSERT_NE(tracks_out, nullptr);
    EXPECT_EQ(adhoc_array_length(tracks_out), 4);

    /* the worked example: order 1, 3, 0, 2 and enabled 1, 1, 0, 1 */
    const std::vector<std::vector<int>> entries = {{2, 0, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}};
    // Enabled tracks are ordered by their first value, and ties keep list order: tracks 1 and 3
    // both have 0, then track 0 has 2. Track 2 is switched off and goes last although its value is
    // 1. The enabled array is indexed by track, not by place in the order, hence 1, 1, 0, 1.
    for (int i = 0; i < 4; i++)
        set_element("bgm_playlist", i, entries[i]);
    int32_t order[8], enabled[8], shuffle = -1;
    ASSERT_EQ(menu_get_page_playlist(host, 0, order, enabled, 8, &shuffle), 4);
    EXPECT_EQ(std::vector<int32_t>(order, order + 4), (std::vector<int32_t>{1, 3, 0, 2}));
    EXPECT_EQ(std::vector<int32_t>(enabled, enabled + 4), (std::vector<int32_t>{1, 1, 0, 1}));
    EXPECT_EQ(shuffle, 0);
    ASSERT_EQ(menu_get_page_playlist(host, 1, order, enabled, 8, &shuffle), 4);
    EXPECT_EQ(shuffle, 1);
    // Room for three can't hold four tracks, and the call fails rather than returning part of the
    // order. A list number other than 0 or 1 and a null output array fail the same way.
    EXPECT_EQ(menu_get_page_playlist(host, 0, order, enabled, 3, nullptr), -1);
    EXPECT_EQ(menu_get_page_playlist(host, 2, order, enabled, 8, nullptr), -1);
    EXPECT_EQ(menu_get_page_playlist(host, 0, nullptr, enabled, 8, nullptr), -1);

    /* the stored records now belong to the jukebox */
    set_element("slide_playlist", 0, {7, 7, 7, 7});
    menu_store_slide_playlist(host);
    menu_store_bgm_playlist(host);
    EXPECT_TRUE(store.writes.empty());
    // The array holds four tracks, so a count of 257 has to be refused before any track is read.
    EXPECT_EQ(menu_install_jukebox_library(host, tracks, 257, flags), 0);
    EXPECT_EQ(menu_install_jukebox_library(nullptr, tracks, 1, flags), 0);
    int32_t numbers[2] = {4, 6};
    EXPECT_EQ(menu_set_default_library(host, numbers, 2), 1);
    EXPECT_EQ(adhoc_array_length(array_member(path({"main"}), "default_library_playlist")), 2);
    EXPECT_EQ(menu_set_default_library(host, nullptr, 2), 0);
}

TEST_F(MenuPlaylistTest, TheDiscMusicListSkipsUnreadableTracks)
{
    // Starts from the table SetUp installed and adds two hooks, so the playlist and library
    // builders stay available when the project opens.
    MenuAudioHooks audio = *menu_audio_hooks();
    audio.music_count_tracks = [](void *, DiscVolume *, const char *playlist) {
        return strcmp(playlist, "racing") == 0 ? 3 : 0;
    };
    audio.music_get_track_info = [](void *, DiscVolume *, int32_t track, char texts[3][128]) {
        // Track 1 of the three fails to read. It is left out without ending the list, which then
        // holds tracks 0 and 2.
        if (track == 1)
            return 0;
        snprintf(texts[0], 128, "bgm%d", track);
        snprintf(texts[1], 128, "Title %d", track);
        snprintf(texts[2], 128, "Artist");
        return 1;
    };
    menu_set_audio_hooks(&audio);
    open_slide();
    AdhocValue list;
    ASSERT_EQ(call(menu_game_object(host), "getAllMusicList", {}, &list), 0);
    AdhocObject *tracks = adhoc_as_object(&list, ADHOC_KIND_ARRAY);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(adhoc_array_length(tracks), 2);
    AdhocValue second;
    adhoc_array_get(&second, tracks, 1);
    AdhocObject *track = adhoc_as_object(&second, ADHOC_KIND_ARRAY);
    ASSERT_NE(track, nullptr);
    AdhocValue v;
    adhoc_array_get(&v, track, 1);
    EXPECT_EQ(as_text(v), "Title 2");
    // The fourth value is the disc's track number, not the place in the list: the second row still
    // says 2 after the gap.
    adhoc_array_get(&v, track, 3);
    EXPECT_EQ(adhoc_to_double(&v), 2);
}

TEST_F(MenuPlaylistTest, JukeboxTrackLists)
{
    open_slide();
    std::vector<int32_t> many(300);
    // Each number has a bit set above the low 16, so the check on the last entry shows the cut:
    // 0x10000 + 255 is kept as 255. Of the 300 given, 256 are kept.
    for (int i = 0; i < 300; i++)
        many[i] = 0x10000 + i;
    ASSERT_EQ(menu_set_jukebox_tracks(host, many.data(), 300, many.data(), 2), 1);
    EXPECT_EQ(host->jukebox_extras, 1);
    EXPECT_EQ(host->menu_list_count, 256);
    EXPECT_EQ(host->replay_list_count, 2);
    EXPECT_EQ(host->menu_list[255], 255); /* the low 16 bits */
    // Two empty lists are accepted, and they undo the earlier call: the flag and the count return
    // to 0, and the music list below then answers -1.
    ASSERT_EQ(menu_set_jukebox_tracks(host, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(host->jukebox_extras, 0);
    EXPECT_EQ(host->menu_list_count, 0);
    int32_t out[4];
    EXPECT_EQ(menu_get_music_list(host, 0, out, 4), -1);
}

} // namespace
