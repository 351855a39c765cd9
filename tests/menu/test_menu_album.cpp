/*
 * The photo album: album names and paths, "slideshow.list", the playlist
 * class over both playlists, the folder listing and thumbnails, and the
 * slideshow's slots, order and tick.
 */
#include "tests/menu/menu_front_support.h"

#include "platform/host/host.h"

#include <math.h>

#include <fstream>

namespace {

// These tests drive the album code from a save folder on disk up to drawn pixels, in three groups:
// paths and playlists, the slide timing and geometry, and the script methods of the menu's faces.
// The fixture gives each test a "photos" folder and a project with three pages. Album tests write
// "slideshow.list" or pictures there, then call the menu functions directly or through script
// objects and check the playlist, host fields or frame. The playlists are cached outside the
// fixture, so a test that changes the file must also drop the cache before it sees the change.
class MenuAlbumTest : public MenuFrontTest {
  protected:
    // Static because the hook below is a lambda without captures, which can reach only static
    // data.
    static inline std::string folder;
    static inline std::vector<float> randoms; /* the music generator's answers, in turn */
    static inline std::vector<uint32_t *> random_states;
    // Starts empty for each test; SetUp fills in the save folder, and tests that need another
    // folder replace that entry and install the hooks again.
    MenuGameHooks game{};

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        folder = dir.file("save");
        plat_make_folders((folder + "/photos").c_str());
        // The hook hands out a pointer into the static string, so the pointer holds only while
        // folder is left unchanged.
        game.save_folder = [](void *) { return folder.c_str(); };
        menu_set_game_hooks(&game);
        // A playlist cached by an earlier test must go, or the first load could answer from that
        // test's list.
        menu_forget_photo_playlist();
        randoms.clear();
        random_states.clear();
        FixtureMenuProject labo;
        labo.name = "labomode";
        labo.layout_name = "LaboProject";
        labo.pages.push_back({"SlideRoot", layout_children({layout_widget("SlideShowFace", "Show")}), {}});
        labo.pages.push_back({"PhotoRoot", layout_children({layout_widget("PhotoRenderFace", "Render")}), {}});
        labo.pages.push_back({"MapRoot", layout_children({layout_widget("PhotoMapWindow", "Map")}), {}});
        add(labo);
    }

    // The base fixture is torn down while the hooks are still installed; only then are they
    // removed and both cached playlists dropped, so nothing leaks into the next test.
    void TearDown() override
    {
        MenuFrontTest::TearDown();
        menu_set_game_hooks(nullptr);
        menu_set_audio_hooks(nullptr);
        menu_forget_photo_playlist();
        menu_forget_replay_playlist();
    }

    // Queues the answers for the random hook, which takes them from the front and notes which
    // state pointer it was called with. Once the queue is empty it answers 0.25, so code that
    // draws more numbers than the test lists still gets a fixed result.
    void use_randoms(const std::vector<float> &values)
    {
        randoms = values;
        // Static, so that the hook table still exists after this helper returns.
        static MenuAudioHooks audio{};
        audio.music_random_float = [](void *, uint32_t *state) {
            random_states.push_back(state);
            if (randoms.empty())
                return 0.25f;
            float r = randoms.front();
            randoms.erase(randoms.begin());
            return r;
        };
        menu_set_audio_hooks(&audio);
    }

    std::string photos(const std::string &name = "") { return folder + "/photos" + (name.empty() ? "" : "/" + name); }

    // Writes a list file of exactly `bytes` bytes, whatever the names need, so that a test can
    // make odd sizes and unused records. A record is 64 bytes: the name, a NUL, then leftover 'x'
    // bytes. Names whose record would pass the end are left out.
    void write_list(const std::vector<std::string> &names, size_t bytes)
    {
        std::vector<char> b(bytes, 'x'); /* stale bytes after each NUL */
        // The copy stops at 64 bytes, so a name of 63 characters keeps its NUL and one of 64 fills
        // the record without any.
        for (size_t i = 0; i < names.size() && (i + 1) * 64 <= bytes; i++)
            memcpy(&b[i * 64], names[i].c_str(), std::min<size_t>(names[i].size() + 1, 64));
        std::ofstream(photos("slideshow.list"), std::ios::binary).write(b.data(), (std::streamsize)b.size());
    }

    // Loads before it counts, but the load keeps a list already cached for the same folder. The
    // answer is therefore the list in memory, including edits not yet saved, unless the cache was
    // dropped first.
    std::vector<std::string> photo_list()
    {
        menu_load_photo_playlist();
        std::vector<std::string> names;
        for (int32_t i = 0; i < menu_photo_playlist_count(); i++)
            names.push_back(menu_photo_playlist_name(i));
        return names;
    }

    /* a PNG made by ffmpeg: `pix` rgb24 or rgba */
    bool make_png(const std::string &name, int w, int h, const char *pix = "rgb24")
    {
        std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i color=c=red:size=" + std::to_string(w) + "x" +
                          std::to_string(h) + " -frames:v 1 -pix_fmt " + pix + " \"" + photos(name) + "\"";
        return fixture_run(cmd) == 0;
    }

    // A null name gives an object with no "_name" member at all, which is a different case from an
    // empty name.
    AdhocObject *file_object(const char *name)
    {
        AdhocObject *o = adhoc_new_object(host->vm, "file", nullptr, nullptr, nullptr);
        if (name)
            menu_set_text_member(host->vm, o, "_name", name);
        return o;
    }

    AdhocValue file_value(const char *name)
    {
        AdhocValue v;
        adhoc_make_object_value(&v, file_object(name));
        return v;
    }

    // Builds a script playlist that works on the photo list. Init alone leaves the flag unset, and
    // an object without it edits the replay list instead, so the flag must be set before any
    // method is called.
    AdhocObject *photo_playlist()
    {
        AdhocObject *list = adhoc_new_object(host->vm, "MMemoryCardPlayList", nullptr, nullptr, nullptr);
        AdhocValue out;
        menu_playlist_init(host->vm, list, nullptr, 0, nullptr, &out);
        AdhocValue yes;
        adhoc_make_bool(&yes, 1);
        adhoc_set_member(host->vm, list, "_photo_playlist", &yes);
        return list;
    }

    int64_t size_of(AdhocObject *list)
    {
        AdhocValue v = member(list, "size");
        return (int64_t)adhoc_to_double(&v);
    }
};


TEST_F(MenuAlbumTest, AlbumNamesAndPaths)
{
    // The name alone picks the folder: a film needs the exact ending and at least one character
    // before it, so ".ovx8film" and "x.ovx8filmx" both count as photos. Empty names, either kind
    // of slash and ".." anywhere in the name are refused.
    struct Case {
        const char *name;
        const char *path; /* below the save folder; null: refused */
    } cases[] = {
        {"shot.png", "/photos/shot.png"},
        {".ovx8film", "/photos/.ovx8film"}, /* shorter than 10: a photo */
        {"a.ovx8film", "/films/a.ovx8film"},
        {"ab.ovx8film", "/films/ab.ovx8film"},
        {"x.ovx8filmx", "/photos/x.ovx8filmx"},
        {"", nullptr},
        {"a/b.png", nullptr},
        {"a\\b.png", nullptr},
        {"..png", nullptr},
        {"a..b", nullptr},
    };
    for (const Case &c : cases) {
        // The known text shows that a refused name leaves the caller's buffer as it was.
        char buffer[1024] = "untouched";
        int ok = menu_album_path(buffer, sizeof buffer, c.name);
        EXPECT_EQ(ok, c.path != nullptr) << c.name;
        EXPECT_EQ(std::string(buffer), c.path ? folder + c.path : std::string("untouched")) << c.name;
    }
    EXPECT_EQ(menu_album_path(nullptr, 10, "a.png"), 0);
}

TEST_F(MenuAlbumTest, APathThatDoesNotFitFails)
{
    /* a save folder of 1,099 characters does not fit a 1,024-byte buffer */
    std::string longer = "/" + std::string(1098, 'f');
    static std::string keep;
    // The hook returns a pointer into this static string, so assigning to it later in the test
    // changes the save folder without a new hook.
    keep = longer;
    game.save_folder = [](void *) { return keep.c_str(); };
    menu_set_game_hooks(&game);
    char buffer[1024] = "untouched";
    EXPECT_EQ(menu_album_path(buffer, sizeof buffer, "a.png"), 0);
    EXPECT_STREQ(buffer, "untouched");
    char wide[1200];
    // 1,099 characters of folder and 13 of "/photos/a.png" make 1,112, which fits in 1,200 with
    // the NUL. The refusal above was therefore about the buffer, not the folder.
    EXPECT_EQ(menu_album_path(wide, sizeof wide, "a.png"), 1);
    EXPECT_EQ(std::string(wide), longer + "/photos/a.png");
    /* exactly full: the NUL would not fit */
    char tight[1024];
    // The folder comes to 1 + 1,009 = 1,010 characters. With the 13 of "/photos/a.png" that is
    // 1,023, and the NUL takes the last of the 1,024 bytes; one more 'g' is refused.
    std::string fits = "/" + std::string(1024 - 1 - (int)strlen("/photos/a.png") - 1, 'g');
    keep = fits;
    EXPECT_EQ(menu_album_path(tight, sizeof tight, "a.png"), 1);
    keep = fits + "g";
    EXPECT_EQ(menu_album_path(tight, sizeof tight, "a.png"), 0);
    /* saving off: no folder, no path */
    keep = "";
    EXPECT_EQ(menu_album_path(wide, sizeof wide, "a.png"), 0);
}

TEST_F(MenuAlbumTest, ReadingTheSlideshowList)
{
    // A record has room for 63 characters and a NUL, so these two names lie on either side of the
    // limit.
    std::string long_name(63, 'n'), too_long(64, 'n');
    // The file size is judged first: it must be a multiple of 64 and at most 25,600 bytes, which
    // is 400 records, or the whole list is empty. Then records are read until the first bad one,
    // and the good ones before it are kept. In the "largest" row the third record is all 'x' with
    // no NUL, and that ends the list after two names.
    struct Case {
        const char *what;
        std::vector<std::string> names;
        size_t bytes;
        std::vector<std::string> expect;
    } cases[] = {
        {"'..' in record 4 ends it", {"a.png", "b.png", "c.png", "x..png", "e.png"}, 640, {"a.png", "b.png", "c.png"}},
        {"too large", {"a.png"}, 25664, {}},
        {"largest", {"a.png", "b.png"}, 25600, {"a.png", "b.png"}},
        {"not whole records", {"a.png"}, 100, {}},
        {"empty record ends it", {"a.png", "", "c.png"}, 192, {"a.png"}},
        {"a slash ends it", {"a.png", "d/e.png"}, 128, {"a.png"}},
        {"63 characters", {long_name}, 64, {long_name}},
        {"no NUL in 64 bytes", {"a.png", too_long}, 128, {"a.png"}},
        {"empty file", {}, 0, {}},
    };
    for (const Case &c : cases) {
        write_list(c.names, c.bytes);
        // The folder is the same for each row, so without this the second row would still see the
        // first row's list.
        menu_forget_photo_playlist();
        EXPECT_EQ(photo_list(), c.expect) << c.what;
    }
    // A missing file gives an empty list, just like an empty file.
    remove(photos("slideshow.list").c_str());
    menu_forget_photo_playlist();
    EXPECT_TRUE(photo_list().empty());
}

TEST_F(MenuAlbumTest, TheListIsReadOncePerFolder)
{
    write_list({"a.png"}, 64);
    EXPECT_EQ(photo_list(), std::vector<std::string>{"a.png"});
    // The file changes but the folder does not, so the next load must not notice.
    write_list({"b.png", "c.png"}, 128);
    EXPECT_EQ(photo_list(), std::vector<std::string>{"a.png"}) << "same folder: kept";
    static std::string other;
    other = dir.file("other");
    plat_make_folders((other + "/photos").c_str());
    std::vector<char> rec(64, 0);
    // Six bytes are the five characters of the name and its NUL.
    memcpy(rec.data(), "z.png", 6);
    std::ofstream(other + "/photos/slideshow.list", std::ios::binary).write(rec.data(), 64);
    game.save_folder = [](void *) { return other.c_str(); };
    menu_set_game_hooks(&game);
    EXPECT_EQ(photo_list(), std::vector<std::string>{"z.png"}) << "another folder: read again";
}

/* A package import brings in another save folder's lists: once the
 * profile hook says it succeeded, both playlists are read again on their
 * next use; a failed import, or another operation, keeps them. */
TEST_F(MenuAlbumTest, AnImportThroughTheProfileHookReadsBothPlaylistsAgain)
{
    ASSERT_NE(open("labomode"), nullptr);
    static int replay_reads;
    static int hook_answer;
    // The counter is static and would otherwise carry on from an earlier run of this test in the
    // same process.
    replay_reads = 0;
    MenuRaceHooks race{};
    // Each read gives a new name, "replay_1", then "replay_2", so the name itself tells how often
    // the list was really read.
    race.replay_read_playlist = [](void *, char (*names)[64], int32_t) {
        snprintf(names[0], 64, "replay_%d", ++replay_reads);
        return 1;
    };
    menu_set_race_hooks(&race);
    // The hook stands in for the whole import or export and does no work; its answer is all that
    // decides whether the playlists are dropped.
    menu_set_profile_operation_hook(host, [](MenuHost *, int32_t, int32_t, const char *) { return hook_answer; });
    auto replay_first = [] {
        const char(*names)[64] = nullptr;
        return menu_cached_replay_playlist(&names) > 0 ? std::string(names[0]) : std::string();
    };
    // Both caches are filled first, and then the file is changed on disk. From here "a.png" means
    // the cached list was kept and "b.png" means it was read again.
    write_list({"a.png"}, 64);
    EXPECT_EQ(photo_list(), std::vector<std::string>{"a.png"});
    EXPECT_EQ(replay_first(), "replay_1");
    write_list({"b.png"}, 64);
    // The rows share one state, so their order matters: the successful import comes last, because
    // after it the old names are gone from both caches.
    struct Case {
        int32_t operation;
        int answer;
        const char *photo, *replay;
    } cases[] = {
        {MENU_PROFILE_IMPORT_PACKAGE, 0, "a.png", "replay_1"}, /* the import failed */
        {MENU_PROFILE_EXPORT_PACKAGE, 1, "a.png", "replay_1"},
        {MENU_PROFILE_IMPORT_PACKAGE, 1, "b.png", "replay_2"},
    };
    for (const Case &c : cases) {
        hook_answer = c.answer;
        EXPECT_EQ(menu_profile_io(host, c.operation, 1, "/pkg.zip"), c.answer) << c.operation;
        EXPECT_EQ(photo_list(), std::vector<std::string>{c.photo}) << c.operation << " " << c.answer;
        EXPECT_EQ(replay_first(), c.replay) << c.operation << " " << c.answer;
    }
    menu_set_profile_operation_hook(host, nullptr);
    menu_set_race_hooks(nullptr);
}

TEST_F(MenuAlbumTest, SavingWritesZeroFilledRecords)
{
    ASSERT_NE(open("labomode"), nullptr);
    write_list({"a.png", "bb.png"}, 128);
    AdhocObject *list = photo_playlist();
    // The push loads the two names from the file and adds a third, in memory only; the file
    // changes when the list is saved.
    ASSERT_EQ(call(list, "push", {file_value("c.png")}), 0);
    AdhocValue out;
    ASSERT_EQ(menu_save_photo_playlist(host->vm, list, nullptr, 0, nullptr, &out), 0);
    EXPECT_EQ(as_text(out), "OK");
    std::vector<uint8_t> bytes = fixture_read_file(photos("slideshow.list"));
    ASSERT_EQ(bytes.size(), 192u);
    // Three records of 64 bytes, zero apart from the names. The 'x' bytes that write_list left
    // after each NUL must not come back in the saved file.
    std::vector<uint8_t> expect(192, 0);
    memcpy(&expect[0], "a.png", 5);
    memcpy(&expect[64], "bb.png", 6);
    memcpy(&expect[128], "c.png", 5);
    EXPECT_EQ(bytes, expect);
    /* no photos folder to write into */
    rmdir(photos().c_str());
    remove(photos("slideshow.list").c_str());
    rmdir(photos().c_str());
    // A failed write is not a script error: the method still returns 0 and reports the failure in
    // its text result.
    ASSERT_EQ(menu_save_photo_playlist(host->vm, list, nullptr, 0, nullptr, &out), 0);
    EXPECT_EQ(as_text(out), "DEVICE_ERROR");
}

TEST_F(MenuAlbumTest, PlaylistMethods)
{
    ASSERT_NE(open("labomode"), nullptr);
    // The table below keeps a pointer to this string's characters, so it has to outlive the loop.
    std::string long_name(64, 'n');
    // Insert positions are clamped to the list, while remove and erase ignore an index outside it.
    // Rotate by n puts the item at n modulo 3 first, with negatives wrapped: 4 gives 1, so "b"
    // leads, and -7 gives 2, so "c" leads. A file without a name, or with one of 64 characters, is
    // dropped without an error.
    struct Case {
        const char *what;
        const char *method;
        std::vector<int> numbers; /* number arguments before the file */
        const char *file;         /* the file object's name; "-" none; "?" an object without "_name" */
        std::vector<std::string> expect;
        // -2 marks a nil result because -1 is a real answer, the one search gives when nothing
        // matches.
        int64_t result; /* -2: nil */
    } cases[] = {
        {"insert past the end appends", "insert", {99}, "d", {"a", "b", "c", "d"}, -2},
        {"insert before the start", "insert", {-5}, "d", {"d", "a", "b", "c"}, -2},
        {"insert in the middle", "insert", {1}, "d", {"a", "d", "b", "c"}, -2},
        {"insert with one argument", "insert", {}, "d", {"a", "b", "c", "d"}, -2},
        {"rotate -1", "rotate", {-1}, "-", {"c", "a", "b"}, -2},
        {"rotate 4", "rotate", {4}, "-", {"b", "c", "a"}, -2},
        {"rotate -7", "rotate", {-7}, "-", {"c", "a", "b"}, -2},
        {"rotate default", "rotate", {}, "-", {"a", "b", "c"}, -2},
        {"remove 3 of 3", "remove", {3}, "-", {"a", "b", "c"}, -2},
        {"remove -1", "remove", {-1}, "-", {"a", "b", "c"}, -2},
        {"erase 1", "erase", {1}, "-", {"a", "c"}, -2},
        {"search", "search", {}, "b", {"a", "b", "c"}, 1},
        {"search missing", "search", {}, "z", {"a", "b", "c"}, -1},
        {"search without argument", "search", {}, "-", {"a", "b", "c"}, -1},
        {"search without a name", "search", {}, "?", {"a", "b", "c"}, -1},
        {"append", "append", {}, "d", {"a", "b", "c", "d"}, -2},
        {"push a name of 64", "push", {}, long_name.c_str(), {"a", "b", "c"}, -2},
        {"push without a name", "push", {}, "?", {"a", "b", "c"}, -2},
        {"clear", "clear", {}, "-", {}, -2},
    };
    for (const Case &c : cases) {
        // Each row edits the list, so the file is written anew and the cache dropped to start
        // again from a, b, c.
        write_list({"a", "b", "c"}, 192);
        menu_forget_photo_playlist();
        AdhocObject *list = photo_playlist();
        std::vector<AdhocValue> args;
        for (int n : c.numbers)
            args.push_back(integer(n));
        if (strcmp(c.file, "-") != 0)
            args.push_back(file_value(strcmp(c.file, "?") == 0 ? nullptr : c.file));
        AdhocValue out;
        ASSERT_EQ(call(list, c.method, args, &out), 0) << c.what;
        if (c.result == -2)
            EXPECT_EQ(out.tag, ADHOC_NIL) << c.what;
        else
            EXPECT_EQ((int64_t)adhoc_to_double(&out), c.result) << c.what;
        // Nothing was saved, so this reads the edited list from the cache; the file still holds a,
        // b, c.
        EXPECT_EQ(photo_list(), c.expect) << c.what;
        EXPECT_EQ(size_of(list), (int64_t)c.expect.size()) << c.what;
    }
}

// With 400 records the list is at its limit. An insert at the front then returns success but
// changes nothing: the new name is dropped and "p0" is not pushed out to make room.
TEST_F(MenuAlbumTest, AFullPhotoListTakesNoMore)
{
    std::vector<std::string> names;
    for (int i = 0; i < 400; i++)
        names.push_back("p" + std::to_string(i));
    write_list(names, 25600);
    ASSERT_NE(open("labomode"), nullptr);
    AdhocObject *list = photo_playlist();
    ASSERT_EQ(call(list, "insert", {integer(0), file_value("new")}), 0);
    EXPECT_EQ(size_of(list), 400);
    EXPECT_EQ(photo_list().front(), "p0");
}

TEST_F(MenuAlbumTest, WithoutThePhotoFlagTheReplayListIsEdited)
{
    // Here the replay list comes from the race hook and not from a file. It has its own limit of
    // 128 names, which the hook checks on each read.
    static MenuRaceHooks race{};
    race.replay_read_playlist = [](void *, char (*names)[64], int32_t maximum) {
        EXPECT_EQ(maximum, 128);
        strcpy(names[0], "r1");
        strcpy(names[1], "r2");
        return 2;
    };
    menu_set_race_hooks(&race);
    // Makes the next use read through the hook just installed.
    menu_forget_replay_playlist();
    ASSERT_NE(open("labomode"), nullptr);
    write_list({"a"}, 64);
    AdhocObject *list = adhoc_new_object(host->vm, "MMemoryCardPlayList", nullptr, nullptr, nullptr);
    AdhocValue out;
    menu_playlist_init(host->vm, list, nullptr, 0, nullptr, &out);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    EXPECT_EQ(size_of(list), 2);
    // Rotating r1, r2 by one puts r2 first. The photo list checked further down must stay as it
    // was, since this object has no photo flag.
    ASSERT_EQ(call(list, "rotate", {integer(1)}), 0);
    const char (*names)[64] = nullptr;
    ASSERT_EQ(menu_cached_replay_playlist(&names), 2);
    EXPECT_STREQ(names[0], "r2");
    EXPECT_STREQ(names[1], "r1");
    EXPECT_EQ(photo_list(), std::vector<std::string>{"a"});
    menu_set_race_hooks(nullptr);
}

// A playlist also counts as the photo list when it is the "playlist" member of PhotoRoot, without
// any flag. Once that member is set, the same object's size and remove work on the photo names.
TEST_F(MenuAlbumTest, ThePhotoRootPlaylistObject)
{
    ASSERT_NE(open("labomode"), nullptr);
    write_list({"a", "b"}, 128);
    EXPECT_EQ(menu_photo_playlist_object(host), nullptr) << "no playlist member yet";
    AdhocObject *photo_root = menu_widget_object(host, root("PhotoRoot"));
    AdhocObject *list = adhoc_new_object(host->vm, "MMemoryCardPlayList", nullptr, nullptr, nullptr);
    AdhocValue v, out;
    menu_playlist_init(host->vm, list, nullptr, 0, nullptr, &out);
    adhoc_make_object_value(&v, list);
    adhoc_set_member(host->vm, photo_root, "playlist", &v);
    EXPECT_EQ(menu_photo_playlist_object(host), list);
    EXPECT_EQ(size_of(list), 2);
    ASSERT_EQ(call(list, "remove", {integer(0)}), 0);
    EXPECT_EQ(photo_list(), std::vector<std::string>{"b"});
}

TEST_F(MenuAlbumTest, ThumbnailsTakeTheNearestPixel)
{
    /* a 128 x 96 picture whose pixel holds its own coordinates */
    const int w = 128, h = 96;
    // Four bytes a pixel. Width and height are below 256, so each coordinate fits in one byte and
    // a copied pixel tells where it came from.
    std::vector<uint8_t> src((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &src[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)x, p[1] = (uint8_t)y, p[2] = 7, p[3] = 255;
        }
    std::vector<uint8_t> small(64 * 64 * 4);
    menu_album_thumbnail(src.data(), w, h, small.data());
    // The source position is the thumbnail position times the picture size over 64, cut down to a
    // whole number. For x that is 2x; for y it is 1.5y, so row 63 gives 94.5 and takes row 94, and
    // row 5 column 2 style pairs follow the same rule.
    struct Case {
        int x, y, sx, sy;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 2, 1}, {63, 63, 126, 94}, {5, 2, 10, 3}, {63, 0, 126, 0}};
    for (const Case &c : cases) {
        const uint8_t *p = &small[((size_t)c.y * 64 + c.x) * 4];
        EXPECT_EQ(p[0], c.sx) << c.x << "," << c.y;
        EXPECT_EQ(p[1], c.sy) << c.x << "," << c.y;
    }
    /* a picture smaller than the thumbnail repeats its pixels */
    uint8_t two[2 * 1 * 4] = {1, 0, 0, 255, 2, 0, 0, 255};
    menu_album_thumbnail(two, 2, 1, small.data());
    // With a width of 2 the source column is x * 2 / 64: column 31 gives 0 and column 32 gives 1,
    // so the picture splits exactly in the middle. The single row serves all 64 rows.
    EXPECT_EQ(small[31 * 4], 1);
    EXPECT_EQ(small[32 * 4], 2);
    EXPECT_EQ(small[(63 * 64 + 63) * 4], 2);
}

TEST_F(MenuAlbumTest, ListingAndLoadingPhotos)
{
    if (!make_png("b.png", 40, 30) || !make_png("a.png", 20, 10, "rgba"))
        GTEST_SKIP() << "ffmpeg cannot write PNG here";
    // The file starts with a real PNG signature and then breaks off. It is listed by its name but
    // must fail to load.
    std::ofstream(photos("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nnot a picture";
    std::ofstream(photos("note.txt")) << "text";
    if (fixture_run("convert -size 8x8 xc:blue -interlace PNG \"" + photos("laced.png") + "\"") != 0)
        GTEST_SKIP() << "ImageMagick cannot write an interlaced PNG here";
    write_list({"b.png"}, 64);
    menu_list_photos();
    int32_t count = 0;
    const FileListEntry *files = menu_album_files(&count);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; i++)
        names.push_back(files[i].name);
    // The order runs downwards by name: 'r' sorts after '.', so "broken.png" comes before "b.png".
    // The text file is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"laced.png", "broken.png", "b.png", "a.png"}));
    EXPECT_EQ(menu_photo_playlist_count(), 1) << "the listing loads the playlist";

    ASSERT_NE(open("labomode"), nullptr);
    // Asking for a thumbnail still reports the picture's own size, 20 by 10 for "a.png". Broken,
    // interlaced, missing and refused names fail and leave the width and height at -1.
    struct Case {
        const char *name;
        int thumbnail, ok, w, h;
    } cases[] = {
        {"b.png", 0, 1, 40, 30}, {"a.png", 1, 1, 20, 10}, {"broken.png", 0, 0, -1, -1},
        {"laced.png", 0, 0, -1, -1}, {"missing.png", 1, 0, -1, -1}, {"../b.png", 0, 0, -1, -1},
    };
    for (const Case &c : cases) {
        int32_t w = -1, h = -1;
        EXPECT_EQ(menu_load_album_image(host, c.name, "pc/photo/x", c.thumbnail, &w, &h), c.ok) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
}

/* ------------------------------------------------------------------ */
/* the slides                                                           */

struct Frame {
    // The state of one slide after one tick. The tests below see phases 0 fading in, 1 showing, 2
    // due to leave, 3 fading out, 4 finished and 5 free.
    int32_t phase, alpha;
};

TEST(MenuSlideTest, PlayAndTransitionTicks)
{
    // Seconds are cut to whole ones, clamped and multiplied by 60 ticks: play to 3 to 60 seconds,
    // the transition to 0 to 60. So 8.9 gives 8 x 60 = 480 and 2.5 gives 120. NaN ends at the
    // lower limit.
    struct Case {
        double play, transition;
        int32_t play_ticks, transition_ticks;
    } cases[] = {
        {100, 4, 3600, 240}, {1, 4, 180, 240}, {8.9, 2.5, 480, 120}, {-3, 0, 180, 0},
        {8, -5, 480, 0},     {8, 1e12, 480, 3600}, {8, NAN, 480, 0}, {NAN, 4, 180, 240},
    };
    for (const Case &c : cases) {
        MenuSlideSlot s;
        // Fills the slot with a pattern, so a field that init did not write would show up in the
        // checks.
        memset(&s, 0x55, sizeof s);
        menu_slide_init(&s, 640, 480, c.play, c.transition, 1, 1, 0.5f, 0.25f);
        EXPECT_EQ(s.play_ticks, c.play_ticks) << c.play;
        EXPECT_EQ(s.transition_ticks, c.transition_ticks) << c.transition;
        EXPECT_EQ(s.phase, 0);
        EXPECT_EQ(s.life_ticks, 0);
        EXPECT_EQ(s.mode, 3);
        EXPECT_EQ(s.progress_step, 1);
        EXPECT_EQ(s.reverse, 1);
    }
}

/* phase and alpha after each of `ticks` steps, the fade-out begun when
 * phase 2 is reached */
static std::vector<Frame> run_slide(MenuSlideSlot &s, int ticks)
{
    std::vector<Frame> frames;
    for (int i = 0; i < ticks; i++) {
        // The slot does not leave phase 2 by itself here; the slideshow begins the fade-out, and
        // this helper plays that part.
        if (s.phase == 2)
            menu_slide_begin_fade_out(&s);
        menu_slide_step(&s);
        float r[4];
        // An alpha the frame call did not write would show as -1.
        int32_t a = -1;
        menu_slide_frame(&s, 0, 0, 640, 480, r, &a);
        frames.push_back({s.phase, a});
    }
    return frames;
}

TEST(MenuSlideTest, PhasesWithoutATransition)
{
    MenuSlideSlot s;
    menu_slide_init(&s, 640, 480, 3, 0, 0, 0, 0, 0);
    std::vector<Frame> f = run_slide(s, 186);
    EXPECT_EQ(f[0].phase, 1);
    EXPECT_EQ(f[0].alpha, 255);
    EXPECT_EQ(f[178].phase, 1);
    EXPECT_EQ(f[179].phase, 2) << "leaves showing at life 180";
    EXPECT_EQ(f[180].phase, 4) << "fade-out of 0 ticks ends at once";
    EXPECT_EQ(f[180].alpha, 0);
    EXPECT_EQ(f[183].phase, 4);
    EXPECT_EQ(f[184].phase, 5) << "free 4 ticks later";
}

TEST(MenuSlideTest, FadeAlphaIsTruncated)
{
    MenuSlideSlot s;
    menu_slide_init(&s, 640, 480, 3, 1, 0, 0, 0, 0); /* 60 ticks of fade */
    std::vector<Frame> f = run_slide(s, 300);
    EXPECT_EQ(f[0].alpha, 4) << "1/60 x 255 = 4.25";
    EXPECT_EQ(f[1].alpha, 8) << "8.5";
    EXPECT_EQ(f[58].alpha, 250) << "59/60 x 255 = 250.75";
    EXPECT_EQ(f[59].phase, 1);
    EXPECT_EQ(f[59].alpha, 255);
    // The 180 ticks of play count from the start of the fade-in, so showing in full lasts only 120
    // of them.
    EXPECT_EQ(f[179].phase, 2);
    EXPECT_EQ(f[180].phase, 3);
    EXPECT_EQ(f[180].alpha, 250) << "(1 - 1/60) x 255";
    // The 59th step of the fade-out: (1 - 59/60) x 255 = 4.25, cut to 4.
    EXPECT_EQ(f[238].alpha, 4);
    EXPECT_EQ(f[239].phase, 4);
    EXPECT_EQ(f[239].alpha, 0);
    EXPECT_EQ(f[243].phase, 5);
}

TEST(MenuSlideTest, ALongTransitionLeavesShowingOnTheNextTick)
{
    MenuSlideSlot s;
    menu_slide_init(&s, 640, 480, 3, 5, 0, 0, 0, 0); /* 300 ticks in, 180 of play */
    for (int i = 0; i < 300; i++)
        menu_slide_step(&s);
    // After 300 steps the slide's life is already past its 180 ticks of play, but the fade-in is
    // allowed to finish first.
    EXPECT_EQ(s.phase, 1);
    menu_slide_step(&s);
    EXPECT_EQ(s.phase, 2);
    EXPECT_EQ(s.progress, 301);
    for (int i = 0; i < 1000; i++)
        menu_slide_step(&s);
    // 180 + 2 x 300 = 780, although 1,301 steps were made.
    EXPECT_EQ(s.progress, 780) << "the zoom clock stops at play + 2 x transition";
}

TEST(MenuSlideTest, FramesFitCentreAndZoom)
{
    // B is the zoom factor, 0.5 + 0.5 x r1 squared, less about 0.2 x r2 and not below 0.5. The
    // fitted size is divided by a value that runs from B to 1 over the slide's 480 ticks, or the
    // other way when reversed. At B 0.5 the start is 400 / 0.5 = 800 wide, centred at x (400 -
    // 800) / 2 = -200.
    struct Case {
        const char *what;
        int effect, reverse;
        float r1, r2;
        int32_t progress;
        float x, y, w, h;
    } cases[] = {
        /* 200 x 100 into 400 x 300: fit 2, 400 x 200 at y 50 */
        {"no effect", 0, 0, 0.9f, 0.9f, 0, 0, 50, 400, 200},
        {"B 0.5 at the start", 1, 0, 0, 0, 0, -200, -50, 800, 400},
        {"B 0.5 at the end", 1, 0, 0, 0, 480, 0, 50, 400, 200},
        {"B 0.5 reversed at the start", 1, 1, 0, 0, 0, 0, 50, 400, 200},
        {"B 1", 1, 0, 1, 0, 0, 0, 50, 400, 200},
        {"B clamped to 0.5", 1, 0, 0, 1, 0, -200, -50, 800, 400},
        {"B 0.75 halfway", 1, 0, 0.7071068f, 0, 240, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        MenuSlideSlot s;
        menu_slide_init(&s, 200, 100, 8, 0, c.reverse, c.effect, c.r1, c.r2);
        // Progress and phase are set by hand, so a point in the zoom can be checked without
        // stepping up to it.
        s.progress = c.progress;
        s.phase = 1;
        float r[4];
        int32_t a;
        ASSERT_EQ(menu_slide_frame(&s, 0, 0, 400, 300, r, &a), 1) << c.what;
        // A width of 0 marks the row whose expected value is worked out here: halfway from 0.75 to
        // 1 is 0.875.
        if (c.w == 0) {
            /* B = 0.75, P = 0.5: scale 2 / 0.875 */
            EXPECT_NEAR(r[2], 200 * 2 / 0.875f, 0.01f) << c.what;
            continue;
        }
        EXPECT_NEAR(r[0], c.x, 0.01f) << c.what;
        EXPECT_NEAR(r[1], c.y, 0.01f) << c.what;
        EXPECT_NEAR(r[2], c.w, 0.01f) << c.what;
        EXPECT_NEAR(r[3], c.h, 0.01f) << c.what;
    }
    /* r2 of 1 with r1 of 1: 1 - 0.19999999 stays above 0.8 */
    MenuSlideSlot s;
    menu_slide_init(&s, 100, 100, 8, 0, 0, 1, 1, 1);
    float r[4];
    int32_t a;
    menu_slide_frame(&s, 0, 0, 100, 100, r, &a);
    EXPECT_FLOAT_EQ(r[2], 100 / (1.0f - 0.19999999f));
    // A slot without a width draws nothing: the call returns 0 and leaves the rectangle as it was.
    s.width = 0;
    r[0] = 123;
    EXPECT_EQ(menu_slide_frame(&s, 0, 0, 100, 100, r, &a), 0);
    EXPECT_EQ(r[0], 123);
}

TEST_F(MenuAlbumTest, ShuffleSwapsWithTheHostsGenerator)
{
    // Each number times 3, cut down, gives the partner to swap with: 2.97 gives 2, 0 gives 0 and
    // 1.5 gives 1. The order goes 0 1 2, then 2 1 0, then 1 2 0, then 1 0 2.
    use_randoms({0.99f, 0.0f, 0.5f});
    int32_t order[3] = {0, 1, 2};
    uint32_t state = 77;
    menu_shuffle_order(order, 3, &state);
    /* j = 2, 0, 1 */
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{1, 0, 2}));
    ASSERT_EQ(random_states.size(), 3u);
    // The caller's own state must reach the generator, so that one sequence carries on from draw
    // to draw.
    EXPECT_EQ(random_states[0], &state);
}

TEST_F(MenuAlbumTest, TheSlideshowPlaysAndStops)
{
    if (!make_png("a.png", 64, 48) || !make_png("b.png", 32, 32))
        GTEST_SKIP() << "ffmpeg cannot write PNG here";
    std::ofstream(photos("bad.png"), std::ios::binary) << "broken";
    write_list({"bad.png", "a.png", "b.png"}, 192);
    ASSERT_NE(open("labomode"), nullptr);
    menu_start_page(host, page("SlideRoot"));
    // The first slide takes these three in turn, for its direction, r1 and r2; the second slide
    // gets the fallback of 0.25.
    use_randoms({0.1f, 0.2f, 0.3f});
    UiWidget *face = ui_find_child(root("SlideRoot"), "Show");
    ASSERT_NE(face, nullptr);
    AdhocObject *object = menu_widget_object(host, face);
    ASSERT_EQ(call(object, "doPlay", {}), 0) << all_script_lines();
    EXPECT_EQ(host->slideshow_playing, 1);
    EXPECT_EQ(host->order_size, 3);
    EXPECT_NE(host->slide_random_state, 0u) << "seeded from the clock";
    EXPECT_EQ(host->slides[0].width, 64) << "the broken photo is skipped";
    EXPECT_EQ(host->slides[0].reverse, 1) << "d 0.1 < 0.5";
    EXPECT_FLOAT_EQ(host->slides[0].r1, 0.2f);
    EXPECT_FLOAT_EQ(host->slides[0].r2, 0.3f);
    EXPECT_EQ(host->slides[0].play_ticks, 480);
    // The second slot is free until the first slide is due to leave.
    EXPECT_EQ(host->slides[1].phase, 5);
    // Position 0 was the broken photo and 1 is now showing, so the search goes on at 2.
    EXPECT_EQ(host->next_position, 2);

    /* 480 ticks of showing, then b.png fades in while a.png fades out */
    for (int i = 0; i < 480; i++)
        menu_slideshow_step(host);
    EXPECT_EQ(host->slides[0].phase, 2);
    // One tick does the whole handover: the old slide starts to fade out, and the next photo is
    // loaded into the other slot, which becomes the current one.
    menu_slideshow_step(host);
    EXPECT_EQ(host->current_slide, 1);
    EXPECT_EQ(host->slides[0].phase, 3);
    EXPECT_EQ(host->slides[1].width, 32);
    EXPECT_EQ(host->slides[1].phase, 0);

    ASSERT_EQ(call(object, "doStop", {}), 0);
    EXPECT_EQ(host->slideshow_playing, 0);
    int32_t life = host->slides[1].life_ticks;
    menu_slideshow_step(host);
    EXPECT_EQ(host->slides[1].life_ticks, life) << "stopped: no steps";

    /* leaving SlideRoot stops it */
    ASSERT_EQ(call(object, "doPlay", {}), 0);
    EXPECT_EQ(host->slideshow_playing, 1);
    // The stop is checked after a step, since the slideshow has to end once its page is no longer
    // the running one.
    menu_start_page(host, page("PhotoRoot"));
    menu_slideshow_step(host);
    EXPECT_EQ(host->slideshow_playing, 0);
}

TEST_F(MenuAlbumTest, NoPhotoToPlay)
{
    ASSERT_NE(open("labomode"), nullptr);
    menu_start_page(host, page("SlideRoot"));
    std::ofstream(photos("bad.png"), std::ios::binary) << "broken";
    // With nothing that loads, play must give up after trying the names rather than go on looking,
    // and the slideshow stays off.
    struct Case {
        const char *what;
        std::vector<std::string> names;
    } cases[] = {{"empty", {}}, {"none loads", {"bad.png", "gone.png"}}};
    for (const Case &c : cases) {
        write_list(c.names, c.names.size() * 64);
        menu_forget_photo_playlist();
        menu_slideshow_play(host);
        EXPECT_EQ(host->slideshow_playing, 0) << c.what;
    }
}

TEST_F(MenuAlbumTest, OptionsShapeTheSlide)
{
    if (!make_png("a.png", 64, 48))
        GTEST_SKIP() << "ffmpeg cannot write PNG here";
    write_list({"a.png"}, 64);
    ASSERT_NE(open("labomode"), nullptr);
    menu_start_page(host, page("SlideRoot"));
    AdhocObject *option = menu_member_object(host->vm, menu_game_object(host), "option");
    ASSERT_NE(option, nullptr);
    // The options are read when play starts. Half a second is cut to 0 ticks, and a play time of 1
    // second is raised to 3. Texts are not converted, so text("9") acts as 0 and also ends at 180
    // ticks.
    struct Case {
        const char *what;
        AdhocValue effect, transition, play;
        int32_t effect_flag, transition_ticks, play_ticks;
    } cases[] = {
        {"defaults", {}, {}, {}, 1, 240, 480},
        {"effect 0, times", integer(0), integer(2), integer(100), 0, 120, 3600},
        {"effect 1, 1 s", integer(1), num(0.5), integer(1), 1, 0, 180},
        {"a text counts as 0", text("1"), text("3"), text("9"), 0, 0, 180},
    };
    for (const Case &c : cases) {
        adhoc_set_member(host->vm, option, "album_slide_effect", &c.effect);
        adhoc_set_member(host->vm, option, "album_slide_transition_time", &c.transition);
        adhoc_set_member(host->vm, option, "album_slide_play_time", &c.play);
        menu_slideshow_play(host);
        ASSERT_EQ(host->slideshow_playing, 1) << c.what;
        EXPECT_EQ(host->slides[0].effect, c.effect_flag) << c.what;
        EXPECT_EQ(host->slides[0].transition_ticks, c.transition_ticks) << c.what;
        EXPECT_EQ(host->slides[0].play_ticks, c.play_ticks) << c.what;
    }
}

TEST_F(MenuAlbumTest, SetPhotoFileAndTheUsbSaver)
{
    if (!make_png("a.png", 64, 48))
        GTEST_SKIP() << "ffmpeg cannot write PNG here";
    ASSERT_NE(open("labomode"), nullptr);
    AdhocObject *object = menu_widget_object(host, ui_find_child(root("SlideRoot"), "Show"));
    // Values other than the defaults, to show what a new photo resets: the scale goes back to 1,
    // while the offset is kept.
    host->photo_shot.image_scale = 3;
    host->photo_shot.ofs_x = 5;
    ASSERT_EQ(call(object, "setPhotoFile", {file_value("a.png")}), 0);
    EXPECT_EQ(host->photo_shot.photo_width, 64);
    EXPECT_EQ(host->photo_shot.photo_height, 48);
    EXPECT_EQ(host->photo_shot.image_scale, 1);
    EXPECT_EQ(host->photo_shot.ofs_x, 5);
    const char *bad[] = {"missing.png", "..", nullptr};
    for (const char *name : bad) {
        // Cleared on each pass, so the message found must come from this name and not from the one
        // before.
        script_lines.clear();
        EXPECT_NE(call(object, "setPhotoFile", {file_value(name)}), 0);
        EXPECT_TRUE(saw_script_line("album photo unavailable")) << (name ? name : "no name");
    }
    EXPECT_NE(call(object, "setPhotoFile", {}), 0);

    AdhocValue out;
    ASSERT_EQ(call(object, "outUSBStorage", {}, &out), 0);
    EXPECT_EQ(as_text(out), "DEVICE_ERROR");
    // The hook has no captures, so its answer is static and can be changed between calls without
    // setting the hook again.
    static int answer;
    menu_set_photo_hook(host, [](void *user) { return answer; }, nullptr);
    for (int a : {0, 1}) {
        answer = a;
        ASSERT_EQ(call(object, "outUSBStorage", {}, &out), 0);
        EXPECT_EQ(as_text(out), a ? "OK" : "DEVICE_ERROR");
    }
    ASSERT_EQ(call(object, "allocateImageBuffer", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
}

// Opaque pixels, four bytes each, so that see-through results in the drawing test come from the
// slide and the face alone.
static std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> p((size_t)w * h * 4);
    for (size_t i = 0; i < p.size(); i += 4)
        p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = 255;
    return p;
}

TEST_F(MenuAlbumTest, DrawingTheSlidesAndThePreview)
{
    ASSERT_NE(open("labomode"), nullptr);
    ui_set_image_pixels(host->ui, "pc/slide/0", 10, 10, solid(10, 10, 255, 0, 0).data());
    ui_set_image_pixels(host->ui, "pc/slide/1", 10, 10, solid(10, 10, 0, 255, 0).data());
    ui_set_image_pixels(host->ui, "pc/album/preview", 10, 5, solid(10, 5, 0, 0, 255).data());
    // One second of transition makes a fade of 60 ticks; 30 of them give 127.5, cut to 127.
    menu_slide_init(&host->slides[0], 10, 10, 8, 1, 0, 0, 0, 0);
    menu_slide_init(&host->slides[1], 10, 10, 8, 1, 0, 0, 0, 0);
    host->slides[0].phase = 1;    /* the old slide, shown in full */
    host->slides[1].phase_ticks = 30; /* the new one half faded in: alpha 127 */
    host->current_slide = 1;
    const uint8_t white[4] = {255, 255, 255, 255};
    UiWidget *show = ui_find_child(root("SlideRoot"), "Show");
    UiWidget *render = ui_find_child(root("PhotoRoot"), "Render");
    host->photo_shot.photo_width = 10;
    host->photo_shot.photo_height = 5;
    host->photo_shot.image_scale = 0.5f;
    host->photo_shot.ofs_x = 10;

    video_begin_frame();
    // White behind everything makes the opacity measurable: black at half opacity leaves grey 128.
    video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, white);
    /* 10 x 10 fitted into 200 x 100: 100 x 100 at (150, 100) */
    EXPECT_EQ(menu_draw_album_face(host, show, 100, 100, 200, 100, 1), 1);
    /* 10 x 5 into 200 x 100 at half scale: 100 x 50 at (160, 275) */
    EXPECT_EQ(menu_draw_album_face(host, render, 100, 250, 200, 100, 0.5f), 1);
    // The pixels are fetched before the frame is ended; the checks below use this copy.
    read_frame();
    video_end_frame();
    // Green at 127 over red leaves 255 - 127 = 128 of red. The blue preview at half opacity over
    // grey 128 gives 64, 64 and 128 + 64, about 191. The point at x 159 would be blue if the
    // offset of 10 were ignored, as the centred preview starts at 150.
    const struct {
        const char *what;
        int x, y, r, g, b, tolerance;
    } cases[] = {
        {"outside", 50, 50, 255, 255, 255, 0},
        {"the face's black", 120, 150, 0, 0, 0, 0},
        {"red under green at 127", 200, 150, 128, 127, 0, 2},
        {"preview face at half opacity: grey", 120, 300, 128, 128, 128, 2},
        {"preview at half opacity over it", 200, 300, 64, 64, 191, 3},
        {"left of the offset preview", 159, 300, 128, 128, 128, 2},
    };
    for (const auto &c : cases) {
        const uint8_t *p = at(c.x, c.y);
        EXPECT_NEAR(p[0], c.r, c.tolerance) << c.what;
        EXPECT_NEAR(p[1], c.g, c.tolerance) << c.what;
        EXPECT_NEAR(p[2], c.b, c.tolerance) << c.what;
    }
    // A photo width of 0 means there is no preview, whatever image is still registered.
    host->photo_shot.photo_width = 0;
    video_begin_frame();
    EXPECT_EQ(menu_draw_album_face(host, render, 100, 250, 200, 100, 1), 0) << "no preview";
    video_end_frame();
}

TEST_F(MenuAlbumTest, ApertureAndRendering)
{
    ASSERT_NE(open("labomode"), nullptr);
    AdhocObject *map = menu_widget_object(host, ui_find_child(root("MapRoot"), "Map"));
    AdhocObject *render = menu_widget_object(host, ui_find_child(root("PhotoRoot"), "Render"));
    host->photo_params_loaded = 0;
    EXPECT_NE(call(map, "getAperture", {integer(3)}), 0);
    EXPECT_TRUE(saw_script_line("Photo Outing: original aperture table unavailable"));
    host->photo_params_loaded = 1;
    // Each entry holds 1.5 plus its own index, so the value returned tells which entry was used.
    for (int i = 0; i < MENU_PHOTO_PARAM_COUNT; i++)
        host->photo_params[i] = 1.5f + (float)i;
    // The index is cut to a whole number and clamped to 1 to 16, and no argument gives 1. Unlike
    // the slideshow options, a text is converted here: "7" gives entry 7.
    struct Case {
        const char *what;
        std::vector<AdhocValue> args;
        int entry;
    } cases[] = {
        {"none", {}, 1},           {"0", {integer(0)}, 1},  {"-3", {integer(-3)}, 1},
        {"40", {integer(40)}, 16}, {"7.9", {num(7.9)}, 7},   {"the text 7", {text("7")}, 7},
    };
    for (const Case &c : cases) {
        AdhocValue out;
        ASSERT_EQ(call(map, "getAperture", c.args, &out), 0) << c.what;
        EXPECT_EQ(out.tag, ADHOC_FLOAT) << c.what;
        EXPECT_FLOAT_EQ((float)adhoc_to_double(&out), 1.5f + (float)c.entry) << c.what;
    }
    AdhocValue out;
    // Rendering counts as going on for as long as the photo has no width.
    host->photo_shot.photo_width = 0;
    ASSERT_EQ(call(render, "isRendering", {}, &out), 0);
    EXPECT_TRUE(adhoc_is_true(&out));
    host->photo_shot.photo_width = 64;
    ASSERT_EQ(call(render, "isRendering", {}, &out), 0);
    EXPECT_FALSE(adhoc_is_true(&out));
}

TEST_F(MenuAlbumTest, MapExtentAndFocus)
{
    ASSERT_NE(open("labomode"), nullptr);
    AdhocObject *map = menu_widget_object(host, ui_find_child(root("MapRoot"), "Map"));
    PhotoShot *shot = menu_get_photo_scene(host);
    ASSERT_NE(shot, nullptr);
    // The last argument counts, and it must be a finite number above 0 that also fits a float.
    // Anything else is ignored without an error, which is why 70 is left standing.
    struct Case {
        const char *what;
        std::vector<AdhocValue> args;
        float length; /* after the call, from 70 */
    } cases[] = {
        {"35.5", {num(35.5)}, 35.5f},
        {"the last argument", {num(10), integer(200)}, 200},
        {"0", {integer(0)}, 70},
        {"-3", {num(-3)}, 70},
        {"text", {text("50")}, 70},
        {"NaN", {num(NAN)}, 70},
        {"infinity", {num(INFINITY)}, 70},
        {"too large for a float", {num(1e300)}, 70},
        {"none", {}, 70},
    };
    for (const Case &c : cases) {
        shot->scene.map_extent = 70;
        AdhocValue out;
        ASSERT_EQ(call(map, "setBaseLen", c.args, &out), 0) << c.what;
        EXPECT_EQ(out.tag, ADHOC_NIL) << c.what;
        EXPECT_EQ(shot->scene.map_extent, c.length) << c.what;
    }
    // Focusing only raises a request in the shared photo scene; the call itself answers the
    // integer 0.
    shot->focus_request = 0;
    AdhocValue out;
    ASSERT_EQ(call(map, "doFocus", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_INT);
    EXPECT_EQ(adhoc_to_double(&out), 0);
    EXPECT_EQ(shot->focus_request, 1);
}

TEST_F(MenuAlbumTest, TheShutterBank)
{
    ASSERT_NE(open("labomode"), nullptr);
    // This local hides the fixture's hook table of the same name.
    AdhocObject *game = menu_game_object(host);
    static std::vector<std::string> loads;
    static int answer;
    loads.clear();
    EXPECT_EQ(call(game, "loadShutterSound", {text("typeB")}), 0) << "no menu sound: nothing";
    EXPECT_TRUE(script_lines.empty());

    // Only the address of this variable matters: it serves as a sound handle that the later hook
    // can recognise.
    static int bank;
    MenuAudioHooks audio{};
    audio.sound_create = [](void *, DiscVolume *) { return reinterpret_cast<MenuSound *>(&bank); };
    menu_set_audio_hooks(&audio);
    // Loading the menu sound goes through sound_create and stores the handle in the host, and the
    // shutter call needs that handle.
    ASSERT_EQ(call(path({"main", "sound"}), "load", {}), 0);
    ASSERT_NE(host->menu_sound, nullptr);
    // A menu sound exists now but the hook for the shutter bank does not, so the same call that
    // did nothing before becomes a script error.
    EXPECT_NE(call(game, "loadShutterSound", {text("typeB")}), 0);
    EXPECT_TRUE(saw_script_line("Photo Outing: shutter bank unavailable")) << "no shutter bank";

    audio.sound_load_shutter = [](void *, MenuSound *sound, const char *type) {
        EXPECT_EQ(sound, reinterpret_cast<MenuSound *>(&bank));
        loads.push_back(type ? type : "(none)");
        return answer;
    };
    menu_set_audio_hooks(&audio);
    answer = 1;
    AdhocValue out;
    EXPECT_EQ(call(game, "loadShutterSound", {text("typeB")}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    EXPECT_EQ(call(game, "loadShutterSound", {}), 0);
    // A number in front of the type is passed over, and a number alone loads with no type, which
    // the hook receives as null.
    EXPECT_EQ(call(game, "loadShutterSound", {integer(3), text("typeC")}), 0);
    EXPECT_EQ(call(game, "loadShutterSound", {integer(3)}), 0);
    EXPECT_EQ(loads, (std::vector<std::string>{"typeB", "(none)", "typeC", "(none)"}));
    // An answer of 0 from the hook ends in the same script error as having no hook.
    answer = 0;
    script_lines.clear();
    EXPECT_NE(call(game, "loadShutterSound", {text("typeZ")}), 0);
    EXPECT_TRUE(saw_script_line("Photo Outing: shutter bank unavailable"));
    host->menu_sound = nullptr; /* the test's bank is no sound to destroy */
}

} // namespace
