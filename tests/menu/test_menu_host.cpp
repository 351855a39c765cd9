/* Opening and closing menu projects, the project table, the neighbours'
 * hooks that opening calls, and the saturating script-number conversion. */
#include "menu_test_support.h"

#include <cmath>
#include <limits>
#include <type_traits>

/* Progress values run from 0 to 1: the hook takes them as floats. */
static_assert(std::is_same_v<MenuProgressHook, void (*)(MenuHost *, int32_t, const char *, int32_t, float)>);

namespace {

class MenuHostTest : public MenuTest {};

// Opens the table entry at index and returns what the opening wrote to stderr; the host, or null,
// comes back in *out and the caller has to close it. googletest allows one stderr capture at a
// time, so this can't be called while a test holds its own capture.
std::string capture(MenuHost **out, DiscVolume *disc, int32_t index)
{
    testing::internal::CaptureStderr();
    *out = menu_open_project_by_index(disc, index);
    return testing::internal::GetCapturedStderr();
}

} // namespace

// With layouts in the volume but no scripts, each table entry must still open, report the script
// it did not find and start with no page shown.
TEST_F(MenuHostTest, EveryProjectOfTheTableOpensScreensOnly)
{
    // The save entry opens the files of boot, so it gets no pages of its own; the pages added
    // under the name boot serve both entries.
    for (int32_t i = 0; i < MENU_PROJECT_COUNT; i++)
        if (i != MENU_PROJECT_SAVE)
            add_pages(menu_project_name(i), "", {"Top"});
    open_disc();
    for (int32_t i = 0; i < MENU_PROJECT_COUNT; i++) {
        // For the save entry the script path in the message and the host's project name both say
        // boot, not save.
        std::string name = i == MENU_PROJECT_SAVE ? "boot" : menu_project_name(i);
        MenuHost *h = nullptr;
        std::string err = capture(&h, disc, i);
        ASSERT_NE(h, nullptr) << i;
        // The whole capture is compared, so a second message during the opening would fail here
        // too.
        EXPECT_EQ(err, "menu: no script /projects/" + name + "/" + name + ".adc, screens only\n") << i;
        EXPECT_EQ(menu_get_project_name(h), name);
        // An opened project has an empty page stack: depth 0, page index -1 and an empty page
        // name, not a null one.
        EXPECT_EQ(menu_get_page_depth(h), 0);
        EXPECT_EQ(menu_get_current_page(h), -1);
        EXPECT_EQ(menu_get_page_at(h, 0), -1);
        EXPECT_STREQ(menu_get_current_page_name(h), "");
        menu_close(h);
    }
    MenuHost *h = nullptr;
    // 22 is one past the last entry. It gives a null host without a message, unlike an entry whose
    // files can't be read.
    EXPECT_EQ(capture(&h, disc, 22), "");
    EXPECT_EQ(h, nullptr);
}

// The quick projects are not one run of indexes: 12, 14 and 17 sit among them and must answer 0,
// so a plain range check would not do. -1 and 22 test both ends of the table.
TEST_F(MenuHostTest, QuickSelectorsAndNames)
{
    const struct {
        int32_t index;
        const char *name;
        int quick;
    } cases[] = {{0, "arcade", 0},        {7, "save", 0},           {8, "quick-arcade", 1}, {9, "quick-tt", 1},
                 {10, "quick-event", 1},  {11, "quick-championship", 1}, {12, "labomode", 0}, {13, "quick-license", 1},
                 {14, "photo_shoot", 0},  {15, "quick-mission", 1}, {17, "slide", 0},      {18, "quick-freerun", 1},
                 {19, "quick-practice", 1}, {20, "quick-mt", 1},    {21, "photo_save", 0}, {-1, nullptr, 0},
                 {22, nullptr, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(menu_is_quick_selector(c.index), c.quick) << c.index;
        if (c.name) {
            EXPECT_STREQ(menu_project_name(c.index), c.name);
        } else {
            // Outside the table the name is a null pointer, not an empty string, so callers have
            // to check it before they use it as text.
            EXPECT_EQ(menu_project_name(c.index), nullptr);
        }
    }
}

// Messages from opening by index begin with the name in the table, while the path names the files.
// The two differ for save, which reads from /projects/boot.
TEST_F(MenuHostTest, FailuresToOpenNameTheTableEntry)
{
    FixtureMenuProject broken;
    broken.name = "option";
    broken.layout_missing = true;
    add(broken);
    // This project file can be read but does not parse, so it fails later than the other two cases
    // and with a message that gives a line.
    volume.add_path("/projects/arcade/arcade.mproject", std::vector<uint8_t>{'{', '{'}, false);
    open_disc();
    MenuHost *h = nullptr;
    EXPECT_EQ(capture(&h, disc, MENU_PROJECT_SAVE), "project save: cannot read /projects/boot/boot.mproject\n");
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(capture(&h, disc, 3), "project option: cannot read /projects/option/option.mproject\n");
    std::string err = capture(&h, disc, 0);
    EXPECT_EQ(h, nullptr);
    // rfind with position 0 looks only at the start of the text, so this is a prefix check; the
    // parser's own wording after the line number is left open.
    EXPECT_EQ(err.rfind("project arcade: line ", 0), 0u) << err;

    // The buffer starts out as "x" so the comparison shows that the call wrote to it. The plain
    // opening hands its message to the caller, without the "project boot: " prefix and the newline
    // that the opening by index prints.
    char error[64] = "x";
    EXPECT_EQ(menu_open_project_plain(disc, "boot", error, sizeof error), nullptr);
    EXPECT_STREQ(error, "cannot read /projects/boot/boot.mproject");
    // Closing a null host has to be harmless, since a failed opening leaves the caller with one.
    menu_close(nullptr);
}

// The script module of a project takes the name given in the layout. When the layout gives none,
// as for logger, the project's own name is used.
TEST_F(MenuHostTest, ProjectModuleIsNamedByTheLayout)
{
    add_pages("vxmode", "VXmodeProject", {"HomeRoot", "ShopRoot"});
    add_pages("logger", "", {"Top"});
    ASSERT_NE(open("vxmode"), nullptr);
    EXPECT_STREQ(adhoc_object_name(host->project_module), "VXmodeProject");
    AdhocObject *home = path({"VXmodeProject", "HomeRoot"});
    ASSERT_NE(home, nullptr);
    AdhocValue shop = member(path({"VXmodeProject"}), "ShopRoot");
    // A root widget is a member of the project module, and menu_widget_of leads from the script
    // value back to the same widget.
    EXPECT_EQ(menu_widget_of(&shop), root("ShopRoot"));
    EXPECT_EQ(adhoc_object_type(home), &menu_widget_type);
    /* no script: no autoSave and no career defaults */
    AdhocValue v;
    EXPECT_FALSE(adhoc_get_own_member(host->vm, host->project_module, "autoSave", &v));
    EXPECT_FALSE(adhoc_get_own_member(host->vm, menu_game_object(host), "username", &v));

    ASSERT_NE(open("logger"), nullptr);
    EXPECT_STREQ(adhoc_object_name(host->project_module), "logger");
    EXPECT_NE(path({"logger", "Top"}), nullptr);
}

// A script that can't be loaded and one that stops halfway are both reported on stderr, but
// neither may cost the caller the host.
TEST_F(MenuHostTest, BadScriptsStillGiveAHost)
{
    FixtureMenuProject junk;
    junk.name = "event";
    junk.pages = {{"Top", "", {}}};
    junk.script_bytes = {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'r', 'i', 'p', 't'};
    add(junk);
    // The script stores "before" and then throws, so the stored value shows that the part ahead of
    // the throw ran and was not undone.
    add_pages("setting", "SettingProject", {"Top"},
              "unit main [] {\n" + fixture_listing_store({"before"}, "INT_CONST 1") + "INT_CONST 1\nTHROW\n}\n");
    open_disc();

    testing::internal::CaptureStderr();
    ASSERT_NE(open("event"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: /projects/event/event.adc: not an ADCH005 script\n");

    testing::internal::CaptureStderr();
    ASSERT_NE(open("setting"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // Searched for rather than compared whole, because the capture may hold other lines about the
    // error as well.
    EXPECT_NE(err.find("menu: /projects/setting/setting.adc stopped with an error\n"), std::string::npos) << err;
    EXPECT_EQ(member(adhoc_root_module(host->vm), "before").payload.i, 1);
    /* the steps after the script still run */
    AdhocValue auto_save;
    EXPECT_TRUE(adhoc_get_own_member(host->vm, host->project_module, "autoSave", &auto_save));
}

// Opening vxmode with a script sets up the career values, runs the car list and calls onLoad with
// the context. The used car module then loads a yearly list on request.
TEST_F(MenuHostTest, VxmodeCareerDefaultsCatalogAndUsedCarLoader)
{
    // onLoad only keeps its argument in loaded_with, so the test can look at it afterwards.
    // UsedCarModule has an empty body: whatever it can do beyond that comes from the host.
    std::string script = "unit main [] {\n" +
                         fixture_listing_module({"VXmodeProject"},
                                                fixture_listing_function("onLoad", {"context"},
                                                                         fixture_listing_store({"loaded_with"},
                                                                                               "VARIABLE_EVAL [context] 0"))) +
                         fixture_listing_module({"VXmodeProject", "UsedCarRoot"},
                                                fixture_listing_module({"UsedCarModule"}, "NOP")) +
                         "}\n";
    add_pages("vxmode", "VXmodeProject", {"HomeRoot", "UsedCarRoot"}, script);
    ASSERT_TRUE(fixture_menu_add_script(volume, "/projects/vxmode/US_carlist.adc",
                                        "unit list [] {\n" + fixture_listing_store({"catalog"}, "INT_CONST 5") + "}\n"));
    // This list is not run by the opening as far as the test relies on it; "year" is looked up
    // only after the explicit load below.
    ASSERT_TRUE(fixture_menu_add_script(volume, "/usedcar/US_used2005.adc",
                                        "unit used [] {\n" + fixture_listing_store({"year"}, "INT_CONST 2005") + "}\n"));
    ASSERT_NE(open("vxmode"), nullptr) << all_script_lines();

    AdhocObject *game = menu_game_object(host);
    EXPECT_EQ(as_text(member(game, "username")), "Player");
    EXPECT_EQ(member(game, "money").payload.i, 10000);
    EXPECT_EQ(as_text(member(game, "major_menu_page")), "");
    // today is an array of three numbers; index 2, its last, must hold 2.
    AdhocValue today_value = member(path({"main", "game", "calendar"}), "today");
    AdhocObject *today = adhoc_as_object(&today_value, ADHOC_KIND_ARRAY);
    ASSERT_NE(today, nullptr);
    AdhocValue day;
    adhoc_array_get(&day, today, 2);
    EXPECT_EQ(adhoc_array_length(today), 3);
    EXPECT_EQ(day.payload.i, 2);
    AdhocValue out;
    ASSERT_EQ(call(path({"main", "menu", "MUnit"}), "IsCalendarTypeDayFirst", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 1);
    ASSERT_EQ(call(path({"main", "game", "garage"}), "hasRidingCar", {}, &out), 0);
    // The tag is checked as well as the value, because the natives differ in what they return:
    // hasRidingCar gives an integer 0, isNeedSave a boolean.
    EXPECT_EQ(out.tag, ADHOC_INT);
    EXPECT_EQ(out.payload.i, 0);
    ASSERT_EQ(call(game, "isNeedSave", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_BOOL);

    /* the car list ran in the project module, onLoad got the context */
    EXPECT_EQ(member(host->project_module, "catalog").payload.i, 5);
    AdhocValue loaded_with = member(host->project_module, "loaded_with");
    // Compares object identity: onLoad must receive the host's own context module, not another
    // object with the same members.
    EXPECT_EQ(adhoc_as_object(&loaded_with, ADHOC_KIND_OBJECT), host->context_module);

    AdhocObject *used = path({"VXmodeProject", "UsedCarRoot", "UsedCarModule"});
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(adhoc_object_type(used), &menu_project_loader_type);
    // The script asks in lower case, without a leading slash or an extension, and gets
    // /usedcar/US_used2005.adc. The script runs in the module whose load was called, so "year"
    // ends up in UsedCarModule.
    EXPECT_EQ(call(used, "load", {text("usedcar/us_used2005")}), 0) << all_script_lines();
    EXPECT_EQ(member(used, "year").payload.i, 2005);
    AdhocValue v;
    EXPECT_FALSE(adhoc_get_own_member(host->vm, used, "load", &v)); /* made on each read, never stored */
}

// load takes a closed set of names: the project's car list, with or without its full path, and the
// used car lists with a four-digit year.
TEST_F(MenuHostTest, LoadAcceptsOnlyTheCatalogNames)
{
    add_pages("arcade", "ArcadeProject", {"Top"}, "unit main [] { NOP }");
    ASSERT_TRUE(fixture_menu_add_script(volume, "/projects/arcade/US_carlist.adc",
                                        "unit list [] {\n" + fixture_listing_store({"cars"}, "INT_CONST 3") + "}\n"));
    volume.add_path("/usedcar/US_used1999.adc", {'x'}, false);
    ASSERT_NE(open("arcade"), nullptr);
    // Names of the right form reach the volume and fail on the file: 1999 exists but is no script,
    // 2001 does not exist. 20011 has a digit too many, 20x1 has a letter and the last one leaves
    // the tree, so these are refused by their form and quoted in the error.
    const struct {
        const char *name;
        int ok;
        const char *line;
    } cases[] = {
        {"us_carlist", 1, nullptr},
        {"/projects/arcade/us_carlist", 1, nullptr},
        {"usedcar/us_used1999", 0, "car catalog: not an ADCH005 script"},
        {"usedcar/us_used2001", 0, "missing US car catalog script"},
        {"usedcar/us_used20011", 0, "unsupported project script: usedcar/us_used20011"},
        {"usedcar/us_used20x1", 0, "unsupported project script: usedcar/us_used20x1"},
        {"../../etc/passwd", 0, "unsupported project script: ../../etc/passwd"},
    };
    for (const auto &c : cases) {
        // Cleared for each case, or an error left by an earlier name could satisfy the check.
        script_lines.clear();
        int rc = call(host->project_module, "load", {text(c.name)});
        EXPECT_EQ(rc >= 0, c.ok != 0) << c.name;
        if (c.line) {
            EXPECT_TRUE(saw_script_line(std::string("error: ") + c.line)) << c.name << "\n" << all_script_lines();
        }
    }
    EXPECT_EQ(member(host->project_module, "cars").payload.i, 3);
    script_lines.clear();
    // A number is not turned into a name: the call fails and the expected error has nothing after
    // the colon.
    EXPECT_LT(call(host->project_module, "load", {integer(7)}), 0);
    EXPECT_TRUE(saw_script_line("error: unsupported project script: ")) << all_script_lines();
}

namespace {

// What the hooks below answer (slot, write_ok) and the calls they received, in order. Tests
// compare the whole list, so a missing, extra or swapped call shows up.
struct GameLog {
    int32_t slot = 0;
    std::vector<std::string> calls;
    int write_ok = 1;
    float params[17] = {};
};
// The log for callbacks that get no user pointer. The save hook receives only the host, so it
// finds the log through this.
GameLog *g_game;

// Installs hooks that write to log, which must stay alive as long as they are installed. The
// lambdas capture nothing, because only then do they convert to plain function pointers; their
// state comes through user.
void install_game_hooks(GameLog *log)
{
    g_game = log;
    MenuGameHooks hooks = {};
    hooks.user = log;
    hooks.current_slot = [](void *user) { return static_cast<GameLog *>(user)->slot; };
    hooks.push_game_to_vm = [](void *user, AdhocContext *, AdhocObject *) {
        static_cast<GameLog *>(user)->calls.push_back("push");
    };
    // The flags are part of the recorded text, so "pull 1" checks the argument along with the
    // call.
    hooks.pull_game_from_vm = [](void *user, AdhocContext *, AdhocObject *, int32_t flags) {
        static_cast<GameLog *>(user)->calls.push_back("pull " + std::to_string(flags));
        return 1;
    };
    hooks.auto_save_enabled = [](void *) { return 1; };
    hooks.has_unsaved_changes = [](void *) { return 1; };
    hooks.mark_unsaved_changes = [](void *user) { static_cast<GameLog *>(user)->calls.push_back("mark"); };
    hooks.status_text = [](void *) { return "disk full"; };
    hooks.register_pad_natives = [](void *user, AdhocContext *vm, AdhocObject *option) {
        static_cast<GameLog *>(user)->calls.push_back(std::string("pads on ") + adhoc_object_name(option));
    };
    hooks.write_now = [](void *user) {
        static_cast<GameLog *>(user)->calls.push_back("write");
        return static_cast<GameLog *>(user)->write_ok;
    };
    hooks.build_profile_screen = [](void *user, MenuHost *h) {
        static_cast<GameLog *>(user)->calls.push_back(std::string("screen ") + menu_get_project_name(h));
        return (ProfileScreen *)user;
    };
    menu_set_game_hooks(&hooks);
}

// Clears the hooks when the test body ends, including when a failed ASSERT returns early. They are
// global, so otherwise the next test would call into a log that no longer exists.
struct HookReset {
    ~HookReset()
    {
        menu_set_game_hooks(nullptr);
        menu_set_audio_hooks(nullptr);
        menu_set_showroom_hooks(nullptr);
    }
};

} // namespace

// Slot 0 stands for no game in use: opening pushes nothing and a changed profile is not marked.
// With slot 3 both reach the hooks.
TEST_F(MenuHostTest, GameStateHooksAtOpenAndInTheNatives)
{
    HookReset reset;
    GameLog log;
    install_game_hooks(&log);
    add_pages("arcade", "ArcadeProject", {"Top"});
    add_pages("boot", "BootProject", {"LoadRoot"});

    ASSERT_NE(open("arcade"), nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pads on option"}));
    log.calls.clear();
    menu_mark_profile_changed();
    EXPECT_TRUE(log.calls.empty());
    // apply pulls the game out of the script even while the slot is 0; only the push and the mark
    // depend on it.
    ASSERT_EQ(call(path({"main", "game", "option"}), "apply", {}), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pull 1"}));

    log.slot = 3;
    log.calls.clear();
    // Opened again because the push is part of opening a project; changing the slot alone would
    // not cause one. The pad natives are registered before it.
    ASSERT_NE(open("arcade"), nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pads on option", "push"}));
    log.calls.clear();
    menu_mark_profile_changed();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"mark"}));

    /* the game asked for a save: the pass writes the slot; a failed
     * write is reported and nothing else changes */
    log.calls.clear();
    log.write_ok = 0;
    host->need_save = 1;
    menu_apply_pending(host);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pull 1", "write"}));
    // The request is used up even though the write failed, so a later pass does not try again by
    // itself.
    EXPECT_EQ(host->need_save, 0);
    EXPECT_TRUE(saw_script_line("Auto Save: disk full")) << all_script_lines();
    log.calls.clear();
    // A save hook set on the host takes the place of write_now. The pull still comes first, so the
    // hook saves current values.
    menu_set_save_hook(host, [](MenuHost *) {
        g_game->calls.push_back("save hook");
        return 1;
    });
    host->need_save = 1;
    menu_apply_pending(host);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pull 1", "save hook"}));

    log.calls.clear();
    // This is a second host next to the fixture's own, so the test closes it itself.
    MenuHost *save = menu_open_project_by_index(disc, MENU_PROJECT_SAVE);
    ASSERT_NE(save, nullptr);
    EXPECT_STREQ(menu_get_project_name(save), "boot");
    EXPECT_EQ(log.calls.back(), "screen boot");
    menu_close(save);
}

// Photo values from the showroom hook reach the host unchanged, a throwing onLoad is only
// reported, and the menu sound is created and destroyed in pairs.
TEST_F(MenuHostTest, MenuSoundAndPhotoParameters)
{
    HookReset reset;
    // Static, so that lambdas without captures can count in them. They are set to 0 in a separate
    // statement because a static keeps its value when the test is repeated in one process.
    static int created, destroyed;
    created = destroyed = 0;
    MenuAudioHooks audio = {};
    audio.sound_create = [](void *, DiscVolume *) {
        created++;
        return (MenuSound *)&created;
    };
    audio.sound_destroy = [](void *, MenuSound *) { destroyed++; };
    menu_set_audio_hooks(&audio);
    MenuShowroomHooks showroom = {};
    showroom.read_photo_params = [](void *, DiscVolume *, float out[17]) {
        // Index 1 and index 16, the last of the 17, are filled to show that the array is carried
        // over up to its end.
        out[1] = 2.83f; /* as the reader cuts them */
        out[16] = -1.23f;
        return 1;
    };
    menu_set_showroom_hooks(&showroom);
    add_pages("photo_shoot", "PhotoShootProject", {"Top"},
              "unit main [] {\n" +
                  fixture_listing_module({"PhotoShootProject"},
                                         fixture_listing_function("onLoad", {"context"}, "INT_CONST 1\nTHROW")) +
                  "}\n");
    open_disc();
    testing::internal::CaptureStderr();
    ASSERT_NE(open("photo_shoot"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("menu: photo_shoot project onLoad failed\n"), std::string::npos) << err;
    EXPECT_EQ(host->photo_params_loaded, 1);
    EXPECT_EQ(host->photo_params[1], 2.83f) << "taken as they are";
    EXPECT_EQ(host->photo_params[16], -1.23f);
    EXPECT_FLOAT_EQ(host->photo_shot.focal, 70.0f);
    EXPECT_STREQ(host->photo_shot.operate_mode, "none");

    AdhocObject *sound = path({"main", "sound"});
    ASSERT_EQ(call(sound, "load", {}), 0);
    // A second load while the sound exists must not create another one, so created stays at 1.
    ASSERT_EQ(call(sound, "load", {}), 0);
    EXPECT_EQ(created, 1);
    ASSERT_EQ(call(sound, "unload", {}), 0);
    EXPECT_EQ(destroyed, 1);
    // Leaves a sound loaded on purpose: closing the host has to destroy it, which brings destroyed
    // to 2, one from unload and one from the close.
    ASSERT_EQ(call(sound, "load", {}), 0);
    menu_close(host);
    // Cleared so that nothing closes the same host a second time.
    host = nullptr;
    EXPECT_EQ(destroyed, 2);
}

// Converting a double outside the int32_t range is undefined in C++, so the limits have to be
// applied before the cast. -2147483647.9 is cut towards zero to -2147483647 and must not slip to
// INT32_MIN; NaN becomes 0.
TEST(MenuNumbers, SaturatingTruncation)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.9, 2},           {-2.9, -2},          {0.0, 0},          {std::nan(""), 0},
                 {inf, INT32_MAX},   {-inf, INT32_MIN},   {1e300, INT32_MAX}, {-1e300, INT32_MIN},
                 {2147483647.5, INT32_MAX}, {-2147483648.0, INT32_MIN}, {-2147483647.9, -2147483647}};
    for (const auto &c : cases)
        EXPECT_EQ(menu_number_to_int(c.in), c.out) << c.in;
    // The float conversion does not stop at the largest float: 1e300 becomes infinity, and NaN
    // stays NaN although the integer conversion makes it 0.
    EXPECT_EQ(menu_number_to_float(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(menu_number_to_float(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(menu_number_to_float(1.5), 1.5f);
    EXPECT_TRUE(std::isnan(menu_number_to_float(std::nan(""))));

    AdhocContext *ctx = adhoc_create();
    // Strings may have leading spaces and a sign. Text that does not start with a number gives 0,
    // and 99999999999 stops at INT32_MAX instead of wrapping.
    const struct {
        const char *text;
        int32_t out;
    } strings[] = {{"42", 42},   {"  -7x", -7}, {"+3", 3},        {"x1", 0},
                   {"", 0},      {"99999999999", INT32_MAX}, {"-2147483648", INT32_MIN}};
    for (const auto &c : strings) {
        AdhocValue v;
        adhoc_make_string(&v, ctx, c.text);
        EXPECT_EQ(menu_value_to_int(&v), c.out) << c.text;
    }
    AdhocValue v;
    adhoc_make_bool(&v, 1);
    EXPECT_EQ(menu_value_to_int(&v), 1);
    adhoc_make_double(&v, std::nan(""));
    EXPECT_EQ(menu_value_to_int(&v), 0);
    // Values with no number in them, nil and an array here, give 0 rather than an error.
    adhoc_make_nil(&v);
    EXPECT_EQ(menu_value_to_int(&v), 0);
    adhoc_make_object_value(&v, adhoc_new_array(ctx));
    EXPECT_EQ(menu_value_to_int(&v), 0);
    adhoc_destroy(ctx);
}
