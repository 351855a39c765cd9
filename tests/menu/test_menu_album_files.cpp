/*
 * The album's files through the photo-mode memory-card managers: the
 * lists of each mode, the cached file objects and their members, the
 * file methods, films read through their containers, and the film
 * request the main loop takes.
 */
#include "tests/menu/menu_front_support.h"

#include "game/game.h"
#include "game/profile/profile.h"
#include "platform/app/app.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_film.h"

#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// Setting TZ alone is not enough: the C library converts local times with the zone it last read,
// so it is told to read the variable again.
void use_time_zone(const char *zone)
{
    fixture_set_env("TZ", zone);
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

// The playlist, the album files, the film request and the game hooks live outside the test object
// and would leak from one test into the next. SetUp therefore clears or installs them, and
// TearDown clears them again. Tests write files through the helpers first and open "labomode"
// afterwards.
class MenuAlbumFilesTest : public MenuFrontTest {
  protected:
    std::string folder;
    // Static because the photo hook is a lambda without captures, passed as a plain function
    // pointer, and so cannot reach the test object.
    static inline int photo_hook_answer;
    static inline int photo_hook_calls;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        // Has to be repeated for each test, because TearDown removes the game hooks and one test
        // swaps in its own.
        profile_register_menu_hooks();
        open_save_folder(dir.file("save"));
        menu_forget_photo_playlist();
        menu_set_album_files(nullptr, 0);
        menu_forget_film_request();
        FixtureMenuProject labo;
        // The smallest project that serves these tests: they open it by name, and the playlist
        // test hangs its playlist on the PhotoRoot page.
        labo.name = "labomode";
        labo.layout_name = "LaboProject";
        labo.pages.push_back({"PhotoRoot", layout_children({layout_widget("PhotoRenderFace", "Render")}), {}});
        add(labo);
        // Static values outlast a test, so the hook's answer and call count start afresh here.
        photo_hook_answer = 1;
        photo_hook_calls = 0;
    }

    void TearDown() override
    {
        MenuFrontTest::TearDown();
        menu_forget_photo_playlist();
        menu_set_album_files(nullptr, 0);
        menu_forget_film_request();
        save_reset();
        menu_set_game_hooks(nullptr);
        // Sets a fixed zone rather than the one the process started with, so later tests in the
        // same run do not inherit a zone from the date test.
        use_time_zone("UTC0");
    }

    // Points both the save code and the path helpers at one folder and makes its two subfolders.
    // It may be called again within a test, as the long-path test does. A failed ASSERT leaves
    // this helper but not its caller.
    void open_save_folder(const std::string &path)
    {
        folder = path;
        save_open_folder(folder.c_str());
        ASSERT_TRUE(plat_make_folders((folder + "/photos").c_str()));
        ASSERT_TRUE(plat_make_folders((folder + "/films").c_str()));
        // A playlist remembered from the previous folder would otherwise answer for the new one.
        menu_forget_photo_playlist();
    }

    std::string photos(const std::string &name) { return folder + "/photos/" + name; }
    std::string films(const std::string &name) { return folder + "/films/" + name; }

    // Has ffmpeg draw a single blue frame into the photos folder. False means the command failed,
    // for instance because ffmpeg is not installed, and callers then skip their test.
    bool make_png(const std::string &name, int w, int h, const char *pix = "rgb24")
    {
        std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i color=c=blue:size=" + std::to_string(w) + "x" +
                          std::to_string(h) + " -frames:v 1 -pix_fmt " + pix + " \"" + photos(name) + "\"";
        return fixture_run(cmd) == 0;
    }

    void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(plat_write_file(path.c_str(), bytes.data(), bytes.size())) << path;
    }

    // The car goes into both the player's field and the first car slot, so the two agree. Width
    // and height decide the expected portrait flag: 480 by 640 is portrait, 640 by 480 is not.
    static FixtureFilm film_of(const char *course, const char *car, uint32_t width, uint32_t height)
    {
        FixtureFilm f;
        f.course = course;
        f.player_car = car;
        f.cars[0].car = car;
        f.width = width;
        f.height = height;
        return f;
    }

    // Wraps the film bytes in a save container. Writing the same name twice leaves the earlier
    // content as the backup, which the "kept" film relies on.
    void write_film(const std::string &name, const FixtureFilm &film)
    {
        std::vector<uint8_t> bytes = fixture_film(film);
        ASSERT_TRUE(save_write_container(films(name).c_str(), bytes.data(), bytes.size())) << name;
    }

    /* the container made at a short path, then copied where the writer
     * does not reach (it takes paths of up to 1,099 bytes) */
    void copy_film(const std::string &name, const FixtureFilm &film)
    {
        std::vector<uint8_t> bytes = fixture_film(film);
        std::string scratch = dir.file("scratch.ovx8film");
        ASSERT_TRUE(save_write_container(scratch.c_str(), bytes.data(), bytes.size()));
        write_bytes(films(name), fixture_read_file(scratch));
    }

    // Each name takes a 64-byte record padded with zeros, so two names make 128 bytes and the
    // second starts at byte 64. The copy does not check lengths: a name must be no longer than its
    // record. The remembered playlist is dropped last, so that the next use reads this file.
    void write_playlist(const std::vector<std::string> &names)
    {
        std::vector<uint8_t> bytes(names.size() * 64, 0);
        for (size_t i = 0; i < names.size(); i++)
            memcpy(&bytes[i * 64], names[i].c_str(), names[i].size());
        write_bytes(photos("slideshow.list"), bytes);
        menu_forget_photo_playlist();
    }

    /* a manager made by the MMemoryCardManager constructor */
    AdhocObject *manager(const char *mode)
    {
        AdhocObject *m = pinned_object("MMemoryCardManager");
        AdhocValue arg = text(mode), out;
        // The native constructor is called directly with the mode as its one argument, as a
        // script's "new" would supply it.
        EXPECT_EQ(menu_native_memory_card_manager(host->vm, m, nullptr, 1, &arg, &out), 0);
        return m;
    }

    // Returns the names in list order. When no array is found the result is empty, so a missing
    // list and an empty one look alike here; tests compare "count" as well.
    std::vector<std::string> files_of(AdhocObject *m)
    {
        std::vector<std::string> names;
        AdhocValue files = member(m, "_files");
        AdhocObject *list = adhoc_as_object(&files, ADHOC_KIND_ARRAY);
        for (int32_t i = 0; list && i < adhoc_array_length(list); i++) {
            AdhocValue v;
            adhoc_array_get(&v, list, i);
            names.push_back(as_text(v));
        }
        return names;
    }

    // Reads through a double, so a fraction would be dropped before the comparison.
    int64_t int_of(AdhocObject *o, const char *name)
    {
        AdhocValue v = member(o, name);
        return (int64_t)adhoc_to_double(&v);
    }

    // Tells an absent member from one that is present but empty, which reading its text cannot do.
    bool has(AdhocObject *o, const char *name)
    {
        AdhocValue v;
        return adhoc_get_own_member(host->vm, o, name, &v) != 0;
    }

    // The status check does not stop the test; the method name in the message shows which call
    // failed.
    std::string call_text(AdhocObject *o, const char *method, const std::vector<AdhocValue> &args = {})
    {
        AdhocValue out;
        EXPECT_EQ(call(o, method, args, &out), 0) << method;
        return as_text(out);
    }

    AdhocObject *call_object(AdhocObject *o, const char *method, const std::vector<AdhocValue> &args = {})
    {
        AdhocValue out;
        EXPECT_EQ(call(o, method, args, &out), 0) << method;
        return adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }

    // The type is checked as well as the truth, so a method that answered with the number 1
    // instead of a bool would fail.
    bool call_bool(AdhocObject *o, const char *method)
    {
        AdhocValue out;
        EXPECT_EQ(call(o, method, {}, &out), 0) << method;
        EXPECT_EQ(adhoc_value_type(&out), ADHOC_BOOL) << method;
        return adhoc_is_true(&out);
    }

    // A null value stores nil, the state menu_result is also in after a film has been taken.
    void set_menu_result(const char *value)
    {
        AdhocObject *game = menu_game_object(host);
        ASSERT_NE(game, nullptr);
        AdhocValue v;
        if (value)
            adhoc_make_string(&v, host->vm, value);
        else
            adhoc_make_nil(&v);
        adhoc_set_member(host->vm, game, "menu_result", &v);
    }

    void set_route(const char *route) { snprintf(host->route, sizeof host->route, "%s", route); }

    /* a film chosen by "load", ready to be taken */
    void load_film(const char *name)
    {
        // The name is looked up as an album file object and its "load" must answer "OK"; that call
        // is what makes the film pending.
        AdhocObject *file = menu_album_file_object(host, name);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(call_text(file, "load"), "OK") << name;
    }
};

TEST_F(MenuAlbumFilesTest, EachModeListsItsFiles)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        write_bytes(photos(name), {1, 2, 3});
    // "gone.png" has no file and must drop out of the list. The film name shares the list with the
    // photos but may show up in the film playlist mode alone.
    write_playlist({"b.png", "gone.png", "a.png", "y.ovx8film"});
    write_film("y.ovx8film", film_of("course_a", "car_a", 640, 480));
    write_film("z.ovx8film", film_of("course_a", "car_a", 640, 480));
    // A name that is nothing but the extension, and a file with another extension, must both stay
    // out of the film list.
    write_bytes(films(".ovx8film"), {1});
    write_bytes(films("note.txt"), {1});
    ASSERT_NE(open("labomode"), nullptr);
    // The folder modes give files written as a, b, c back as c, b, a, while the playlist modes
    // keep the order of the records. The two print modes are empty even though both folders hold
    // files.
    struct Case {
        const char *mode;
        std::vector<std::string> files;
    } cases[] = {
        {"MODE_PHOTO_LOAD", {"c.png", "b.png", "a.png"}},
        {"MODE_PHOTO_PLAYLIST", {"b.png", "a.png"}},
        {"MODE_PHOTO_PRINT", {}},
        {"MODE_PHOTO_FILM", {"z.ovx8film", "y.ovx8film"}},
        {"MODE_PHOTO_FILM_PLAYLIST", {"y.ovx8film"}},
        {"MODE_PHOTO_FILM_PRINT", {}},
    };
    for (const Case &c : cases) {
        AdhocObject *m = manager(c.mode);
        // The list, its count and isNoFile are checked together because they must agree in each
        // mode.
        EXPECT_EQ(files_of(m), c.files) << c.mode;
        EXPECT_EQ(int_of(m, "count"), (int64_t)c.files.size()) << c.mode;
        EXPECT_EQ(call_bool(m, "isNoFile"), c.files.empty()) << c.mode;
    }
    /* a replay-mode manager lists no album files */
    AdhocObject *replays = manager("MODE_REPLAY_LOAD");
    EXPECT_EQ(int_of(replays, "count"), 0);
}

TEST_F(MenuAlbumFilesTest, ManagerMethods)
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        write_bytes(photos(name), {1});
    ASSERT_NE(open("labomode"), nullptr);
    AdhocObject *m = manager("MODE_PHOTO_SAVE");
    EXPECT_TRUE(call_bool(m, "isUseNewFile"));
    EXPECT_FALSE(call_bool(manager("MODE_PHOTO_LOAD"), "isUseNewFile"));
    EXPECT_FALSE(call_bool(m, "isChanged"));
    EXPECT_FALSE(call_bool(m, "isAutoSaveDisabled"));
    EXPECT_EQ(member(m, "list").tag, ADHOC_NIL) << "no PhotoRoot playlist";

    // The index is converted before use: 2.9 is cut to 2 and gives the third file, and the text
    // "1" gives the second. Without an argument the answer is nil, not the first file.
    struct Case {
        const char *what;
        std::vector<AdhocValue> args;
        const char *name; /* null: nil */
    } cases[] = {
        {"first", {integer(0)}, "c.png"},
        {"last", {num(2.9)}, "a.png"},
        {"a text index", {text("1")}, "b.png"},
        {"past the end", {integer(5)}, nullptr},
        {"negative", {integer(-1)}, nullptr},
        {"no argument", {}, nullptr},
    };
    for (const Case &c : cases) {
        AdhocObject *file = call_object(m, "getFile", c.args);
        if (!c.name) {
            EXPECT_EQ(file, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(as_text(member(file, "_name")), c.name) << c.what;
    }
    // Compares object pointers: asking twice for one index must give the same object, so members a
    // script sets on it are still there next time.
    EXPECT_EQ(call_object(m, "getFile", {integer(0)}), call_object(m, "getFile", {integer(0)})) << "cached";
    // The new file is a photo object with an empty name, and it has no size because no file stands
    // behind it.
    AdhocObject *fresh = call_object(m, "getNewFile");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(as_text(member(fresh, "_name")), "");
    EXPECT_EQ(as_text(member(fresh, "objectName")), "FilePhotoPicture");
    EXPECT_FALSE(has(fresh, "size"));

    /* start, restart and clear list again */
    int64_t expect = 3;
    // Each round adds one more picture before the call, so the count must go 3, 4, 5, 6. Even
    // "clear" ends with the files listed again rather than with an empty list.
    for (const char *method : {"start", "restart", "clear"}) {
        write_bytes(photos(std::string(method) + ".png"), {1});
        AdhocValue out;
        ASSERT_EQ(call(m, method, {}, &out), 0);
        EXPECT_EQ(out.tag, ADHOC_NIL);
        EXPECT_EQ(int_of(m, "count"), ++expect) << method;
    }
}

TEST_F(MenuAlbumFilesTest, ThePlaylistOfPhotoRootIsTheManagersList)
{
    ASSERT_NE(open("labomode"), nullptr);
    // No picture called a.png is made in this test; the record alone has to survive being read and
    // saved.
    write_playlist({"a.png"});
    AdhocObject *photo_root = menu_widget_object(host, root("PhotoRoot"));
    AdhocObject *list = adhoc_new_object(host->vm, "MMemoryCardPlayList", nullptr, nullptr, nullptr);
    AdhocValue v, out;
    // Initialised directly and attached to PhotoRoot before the manager is made, so the manager
    // has a playlist to find. Without one its "list" is nil, as the manager methods test shows.
    menu_playlist_init(host->vm, list, nullptr, 0, nullptr, &out);
    adhoc_make_object_value(&v, list);
    adhoc_set_member(host->vm, photo_root, "playlist", &v);
    AdhocObject *m = manager("MODE_PHOTO_PLAYLIST");
    EXPECT_EQ(member_object(m, "list"), list);
    /* "save" of autoloadPlayList writes the photo playlist */
    AdhocObject *autoload = member_object(m, "autoloadPlayList");
    ASSERT_NE(autoload, nullptr);
    // With the old file gone, the bytes compared below can only come from "save".
    remove(photos("slideshow.list").c_str());
    EXPECT_EQ(call_text(autoload, "save"), "OK");
    // One record: the five characters of the name and 59 zeros.
    std::vector<uint8_t> expect(64, 0);
    memcpy(expect.data(), "a.png", 5);
    EXPECT_EQ(fixture_read_file(photos("slideshow.list")), expect);
    EXPECT_EQ(as_text(member(m, "autoloadPlayListResult")), "OK");
}

TEST_F(MenuAlbumFilesTest, FileObjectMembers)
{
    if (!make_png("wide.png", 40, 30) || !make_png("tall.png", 30, 40, "rgba"))
        GTEST_SKIP() << "ffmpeg cannot write PNG here";
    // These two sit on either side of a KiB boundary. Their bytes are no picture, so they get a
    // size and a date but no icon.
    write_bytes(photos("k1024.png"), std::vector<uint8_t>(1024, 7));
    write_bytes(photos("k1025.png"), std::vector<uint8_t>(1025, 7));
    write_bytes(photos("empty.png"), {});
    ASSERT_NE(open("labomode"), nullptr);
    manager("MODE_PHOTO_LOAD");
    // Sizes are whole KiB rounded up: 1,024 bytes give 2047 / 1024 = 1, 1,025 bytes give 2048 /
    // 1024 = 2, and an empty file gives 1023 / 1024 = 0.
    int64_t wide_kib = ((int64_t)fixture_read_file(photos("wide.png")).size() + 1023) / 1024;
    struct Case {
        const char *name;
        int64_t size; /* -1: absent, -2: present */
        int64_t portrait;
        const char *icon; /* null: absent */
    } cases[] = {
        {"wide.png", wide_kib, 0, "pc/photo/wide.png"},
        {"tall.png", -2, 1, "pc/photo/tall.png"},
        {"k1024.png", 1, 0, nullptr},
        {"k1025.png", 2, 0, nullptr},
        {"empty.png", 0, 0, nullptr},
        {"missing.png", -1, 0, nullptr},
    };
    for (const Case &c : cases) {
        AdhocObject *file = menu_album_file_object(host, c.name);
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_STREQ(adhoc_object_name(file), "native_photo_file");
        EXPECT_EQ(as_text(member(file, "_name")), c.name);
        EXPECT_EQ(as_text(member(file, "title")), c.name);
        EXPECT_EQ(as_text(member(file, "objectName")), "FilePhotoPicture");
        EXPECT_EQ(as_text(member(file, "time")), "");
        EXPECT_EQ(as_text(member(file, "carName")), "");
        EXPECT_EQ(as_text(member(file, "courseName")), "");
        // A missing file still gets an object. It is recognised by the absent "size" and the empty
        // date, whereas an empty file has a size of 0 and a date.
        if (c.size == -1) {
            EXPECT_FALSE(has(file, "size")) << c.name;
            EXPECT_EQ(as_text(member(file, "date")), "") << c.name;
        } else {
            EXPECT_TRUE(has(file, "size")) << c.name;
            if (c.size >= 0) {
                EXPECT_EQ(int_of(file, "size"), c.size) << c.name;
            }
            EXPECT_NE(as_text(member(file, "date")), "") << c.name;
        }
        EXPECT_EQ(int_of(file, "portrait"), c.portrait) << c.name;
        EXPECT_EQ(int_of(file, "dispstep"), 0);
        // The member, the texture path and isIconValid are three views of one fact and must change
        // together.
        EXPECT_EQ(has(file, "_icon"), c.icon != nullptr) << c.name;
        EXPECT_EQ(call_text(file, "getIconTexture"), c.icon ? c.icon : "") << c.name;
        EXPECT_EQ(call_bool(file, "isIconValid"), c.icon != nullptr) << c.name;
        // Info counts as valid even for a missing file, and getInfo hands back the file object
        // itself.
        EXPECT_TRUE(call_bool(file, "isInfoValid"));
        EXPECT_EQ(call_object(file, "getInfo"), file);
    }
}

TEST_F(MenuAlbumFilesTest, DatesAreLocalTimes)
{
    write_bytes(photos("a.png"), {1});
    namespace fs = std::filesystem;
    // Half an hour before midnight on a leap day, so a shift of zone changes the day and the month
    // as well as the hour. In TZ notation the sign is reversed: "JST-9" is nine hours ahead of UTC
    // and gives 08:30 on 1 March, "EST5" is five behind and gives 18:30.
    auto when = std::chrono::sys_seconds(std::chrono::seconds(1709249400)); /* 2024-02-29 23:30 UTC */
    fs::last_write_time(fs::path(photos("a.png")), std::chrono::file_clock::from_sys(when));
    ASSERT_NE(open("labomode"), nullptr);
    struct Case {
        const char *zone, *date;
    } cases[] = {{"UTC0", "29/02/24 23:30"}, {"JST-9", "01/03/24 08:30"}, {"EST5", "29/02/24 18:30"}};
    for (const Case &c : cases) {
        use_time_zone(c.zone);
        AdhocValue nil;
        adhoc_make_nil(&nil);
        // Without this the object made under the previous zone would be returned with its old
        // date. The new listing and lookup follow the zone change for the same reason.
        adhoc_set_member(host->vm, host->project_module, "_native_album_files", &nil); /* a fresh cache */
        menu_list_photos();
        AdhocObject *file = menu_album_file_object(host, "a.png");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(as_text(member(file, "date")), c.date) << c.zone;
        /* the cached object keeps its members */
        use_time_zone("UTC0");
        EXPECT_EQ(menu_album_file_object(host, "a.png"), file);
        EXPECT_EQ(as_text(member(file, "date")), c.date) << c.zone;
    }
}

TEST_F(MenuAlbumFilesTest, FilmsReadThroughTheirContainers)
{
    write_film("tall.ovx8film", film_of("r_tokyo_night", "nsx_r_02", 480, 640));
    write_film("wide.ovx8film", film_of("course_b", "car_b", 640, 480));
    /* the main file broken, its backup whole */
    write_film("kept.ovx8film", film_of("course_bak", "car_bak", 300, 200));
    // The second write pushes course_bak into the backup, and the next line ruins the main file.
    // The film must then read as course_bak, not course_new.
    write_film("kept.ovx8film", film_of("course_new", "car_new", 300, 200));
    write_bytes(films("kept.ovx8film"), {'b', 'r', 'o', 'k', 'e', 'n'});
    /* film bytes without a container, and a container of no film */
    write_bytes(films("bare.ovx8film"), fixture_film(film_of("course_a", "car_a", 640, 480)));
    // The container itself is sound here, so the refusal has to come from parsing the film inside
    // it.
    std::vector<uint8_t> junk = {1, 2, 3, 4};
    ASSERT_TRUE(save_write_container(films("junk.ovx8film").c_str(), junk.data(), junk.size()));
    ASSERT_NE(open("labomode"), nullptr);
    manager("MODE_PHOTO_FILM");
    struct Case {
        const char *name;
        int ok;
        const char *course, *car;
        int64_t portrait;
    } cases[] = {
        {"tall.ovx8film", 1, "r_tokyo_night", "nsx_r_02", 1},
        {"wide.ovx8film", 1, "course_b", "car_b", 0},
        {"kept.ovx8film", 1, "course_bak", "car_bak", 0},
        {"bare.ovx8film", 0, "", "", 0},
        {"junk.ovx8film", 0, "", "", 0},
        {"missing.ovx8film", 0, "", "", 0},
    };
    for (const Case &c : cases) {
        MenuFilmInfo info = {};
        // The direct read and the file object are checked side by side: where the read fails, the
        // object still exists with empty names and portrait 0.
        EXPECT_EQ(menu_read_film_info(c.name, &info), c.ok) << c.name;
        AdhocObject *file = menu_album_file_object(host, c.name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(as_text(member(file, "objectName")), "FilePhotoFilm") << c.name;
        EXPECT_EQ(as_text(member(file, "courseName")), c.course) << c.name;
        EXPECT_EQ(as_text(member(file, "carName")), c.car) << c.name;
        EXPECT_EQ(int_of(file, "portrait"), c.portrait) << c.name;
        EXPECT_FALSE(has(file, "_icon")) << c.name;
        // Size depends on the file being there, not on its being readable, so the bare and junk
        // films have one too.
        EXPECT_EQ(has(file, "size"), strcmp(c.name, "missing.ovx8film") != 0) << c.name;
        EXPECT_EQ(call_text(file, "loadData"), c.ok ? "OK" : "INVALID_FILE") << c.name;
    }
    EXPECT_STREQ(menu_pending_film_name(), "") << "loadData chooses no film";
    /* without the game state's reader no film reads */
    static std::string kept;
    kept = folder;
    // The other hooks stay null. The tall film was read successfully a moment ago and its folder
    // is unchanged, so the missing reader is what makes this read fail.
    MenuGameHooks folder_only = {};
    folder_only.save_folder = [](void *) { return kept.c_str(); };
    menu_set_game_hooks(&folder_only);
    MenuFilmInfo info = {};
    EXPECT_EQ(menu_read_film_info("tall.ovx8film", &info), 0);
}

TEST_F(MenuAlbumFilesTest, FileMethods)
{
    if (!make_png("good.png", 8, 8))
        GTEST_SKIP() << "ffmpeg cannot write PNG here";
    // The first four bytes are those of a real PNG, but the rest is not, so the file exists and
    // still does not load.
    write_bytes(photos("broken.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
    write_film("a.ovx8film", film_of("course_a", "car_a", 640, 480));
    ASSERT_NE(open("labomode"), nullptr);
    struct Case {
        const char *name, *load;
        bool exists;
    } cases[] = {
        {"../save/photos/good.png", "INVALID_FILE", false},
        {"", "INVALID_FILE", false},
        {"good.png", "OK", true},
        {"broken.png", "INVALID_FILE", true},
        {"missing.png", "INVALID_FILE", false},
        {"a.ovx8film", "OK", true},
    };
    // Each row ends by deleting its file, so a row needs a file of its own, and loading has to be
    // tested before removal. A second "remove" must answer false.
    for (const Case &c : cases) {
        AdhocObject *file = menu_album_file_object(host, c.name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(call_text(file, "load"), c.load) << c.name;
        EXPECT_EQ(call_text(file, "loadData"), c.load) << c.name;
        EXPECT_EQ(call_bool(file, "isExist"), c.exists) << c.name;
        EXPECT_TRUE(call_bool(file, "setNewFile"));
        EXPECT_EQ(call_bool(file, "remove"), c.exists) << c.name;
        EXPECT_FALSE(call_bool(file, "isExist")) << c.name;
        EXPECT_FALSE(call_bool(file, "remove")) << c.name << ": already gone";
    }

    /* saveNew saves the Photo Outing picture through the host's hook */
    AdhocObject *fresh = menu_album_file_object(host, "");
    EXPECT_EQ(call_text(fresh, "saveNew"), "DEVICE_ERROR") << "no hook";
    // The comma counts the call and then returns the answer: 1 becomes "OK" and 0 becomes
    // "DEVICE_ERROR". The call made before the hook was set is not counted, hence two calls at the
    // end.
    menu_set_photo_hook(host, [](void *) { return photo_hook_calls++, photo_hook_answer; }, nullptr);
    EXPECT_EQ(call_text(fresh, "saveNew"), "OK");
    photo_hook_answer = 0;
    EXPECT_EQ(call_text(fresh, "saveNew"), "DEVICE_ERROR");
    EXPECT_EQ(photo_hook_calls, 2);
}

TEST_F(MenuAlbumFilesTest, TheFilmRequest)
{
    write_film("a.ovx8film", film_of("course_a", "car_a", 640, 480));
    write_film("b.ovx8film", film_of("course_b", "car_b", 640, 480));
    write_bytes(films("bad.ovx8film"), {1, 2, 3});
    ASSERT_NE(open("labomode"), nullptr);
    std::string a_path = folder + "/films/a.ovx8film";
    char buffer[1200];

    /* nothing is taken until every condition holds */
    load_film("a.ovx8film");
    EXPECT_EQ(call_text(menu_album_file_object(host, "bad.ovx8film"), "load"), "INVALID_FILE");
    EXPECT_STREQ(menu_pending_film_name(), "a.ovx8film") << "a film that does not parse keeps the pending one";
    // Each row breaks one condition and meets the others. The last offers exactly the length of
    // the path, one byte short of what the closing NUL needs.
    struct Case {
        const char *what, *result, *route;
        size_t size;
    } refused[] = {
        {"another menu_result", "list", "photo", sizeof buffer},
        {"menu_result nil", nullptr, "photo", sizeof buffer},
        {"no route", "develop", "", sizeof buffer},
        {"no room", "develop", "photo", 0},
        {"the NUL does not fit", "develop", "photo", a_path.size()},
    };
    for (const Case &c : refused) {
        set_menu_result(c.result);
        set_route(c.route);
        // A refusal must leave the buffer, the pending film and the route as they were, which also
        // lets the next row start from the same state.
        strcpy(buffer, "untouched");
        EXPECT_EQ(menu_take_film_request(host, buffer, c.size), 0) << c.what;
        EXPECT_STREQ(buffer, "untouched") << c.what;
        EXPECT_STREQ(menu_pending_film_name(), "a.ovx8film") << c.what;
        EXPECT_STREQ(host->route, c.route) << c.what;
    }
    /* a later load replaces the pending film; taking it clears it all */
    load_film("b.ovx8film");
    set_menu_result("develop");
    set_route("photo");
    // The smallest size that works: "/films/b.ovx8film" has 17 characters and the NUL makes 18.
    ASSERT_EQ(menu_take_film_request(host, buffer, folder.size() + 18), 1);
    EXPECT_EQ(std::string(buffer), folder + "/films/b.ovx8film");
    EXPECT_STREQ(menu_pending_film_name(), "");
    EXPECT_STREQ(host->route, "");
    EXPECT_EQ(member(menu_game_object(host), "menu_result").tag, ADHOC_NIL);
    // Result and route are put back so that the absence of a pending film is the one reason left
    // to refuse.
    set_menu_result("develop");
    set_route("photo");
    EXPECT_EQ(menu_take_film_request(host, buffer, sizeof buffer), 0) << "taken once";

    /* the main loop takes it through start-up's menu table */
    menu_register_app_hooks();
    // Only the film has to be chosen again; the refused request above left the result and the
    // route in place.
    load_film("a.ovx8film");
    EXPECT_EQ(app_menu_take_film(host, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), a_path);
    // TearDown does not clear this table, so the test does it itself.
    app_set_menu_hooks(nullptr);
}

TEST_F(MenuAlbumFilesTest, ALongSaveFolderNeverCutsAPath)
{
    /* a save folder of 1,099 characters */
    std::string longer = dir.file("long");
    // Each turn adds a slash and 200 letters and stops at 849 or more. The final part is then at
    // most 249 letters, so no single folder name passes the 255 that common file systems allow.
    while (longer.size() < 1099 - 250) {
        longer += '/';
        longer.append(200, 'f');
    }
    longer += '/';
    longer.append(1099 - longer.size(), 'f');
    ASSERT_EQ(longer.size(), 1099u);
    open_save_folder(longer);
    ASSERT_STREQ(save_folder(), longer.c_str());
    // The film's path is 1,099 + 17 = 1,116 bytes, beyond the container writer's limit, so it is
    // copied into place.
    copy_film("a.ovx8film", film_of("course_a", "car_a", 640, 480));
    ASSERT_NE(open("labomode"), nullptr);
    /* (the host lists folders of up to 1,023 bytes, so no listing here) */
    AdhocObject *file = menu_album_file_object(host, "a.ovx8film");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(as_text(member(file, "courseName")), "course_a");
    EXPECT_TRUE(call_bool(file, "isExist"));
    load_film("a.ovx8film");
    set_menu_result("develop");
    set_route("photo");
    // The path needs 1,117 bytes with its NUL: too many for 1,024, but within 1,200. The refusal
    // keeps the film pending, so the second request succeeds without another load.
    char small[1024] = "untouched";
    EXPECT_EQ(menu_take_film_request(host, small, sizeof small), 0) << "the path does not fit";
    EXPECT_STREQ(small, "untouched");
    EXPECT_STREQ(menu_pending_film_name(), "a.ovx8film");
    char wide[1200];
    ASSERT_EQ(menu_take_film_request(host, wide, sizeof wide), 1);
    EXPECT_EQ(std::string(wide), longer + "/films/a.ovx8film");
}

TEST_F(MenuAlbumFilesTest, AFilmNameTheRequestCannotHoldIsNotChosen)
{
    // The extension is 9 characters long, so 87 letters make a name of 96 and 86 make one of 95,
    // the longest that can be held.
    std::string name = std::string(96 - 9, 'n') + ".ovx8film"; /* 96 bytes: no room for the NUL */
    std::string fits = std::string(95 - 9, 'n') + ".ovx8film";
    write_film(name, film_of("course_a", "car_a", 640, 480));
    write_film(fits, film_of("course_a", "car_a", 640, 480));
    ASSERT_NE(open("labomode"), nullptr);
    AdhocObject *file = menu_album_file_object(host, name.c_str());
    // The film itself reads well; "load" refuses because the name would have to be cut, and it
    // leaves nothing pending rather than a shortened name.
    EXPECT_EQ(call_text(file, "loadData"), "OK");
    EXPECT_EQ(call_text(file, "load"), "INVALID_FILE");
    EXPECT_STREQ(menu_pending_film_name(), "");
    load_film(fits.c_str());
    EXPECT_EQ(std::string(menu_pending_film_name()), fits);
}

} // namespace
