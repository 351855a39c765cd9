/* The script environment: defaults the game's scripts read, the order of
 * registration, and the natives of the environment itself. */
#include "menu_test_support.h"

#include <cmath>
#include <limits>

namespace {

// Checks what a menu script finds in its environment before a page does anything: default options,
// registered natives, the context object and the host's option accessors. SetUp opens a project
// whose script copies four defaults into root members, so the first test proves that the defaults
// exist by the time the script runs. The other tests work on the same open host through path(),
// member() and context_call(). No page is started in SetUp; tests that need one push or start it
// themselves.
class MenuEnvironmentTest : public MenuTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first because the pages and the open call below rely on what it
        // prepares.
        MenuTest::SetUp();
        // Each store line reads one member under main.game and writes it to a short root name. If
        // a default were registered only after the script ran, the copy would miss it even though
        // a later lookup on the option object succeeded.
        std::string script = "unit main [] {\n" +
                             fixture_listing_store({"bgm"}, fixture_listing_path({"main", "game", "option", "menu_bgm_volume"})) +
                             fixture_listing_store({"laps"}, fixture_listing_path({"main", "game", "option", "race_laps"})) +
                             fixture_listing_store({"torque"}, fixture_listing_path({"main", "game", "option", "unit_torque"})) +
                             fixture_listing_store({"sequence"}, fixture_listing_path({"main", "game", "next_sequence"})) +
                             "}\n";
        add_pages("arcade", "ArcadeProject", {"TopRoot", "OtherRoot"}, script);
        // A fatal failure here makes the test framework skip the test body, so no test runs with a
        // null host.
        ASSERT_NE(open("arcade"), nullptr);
    }

    AdhocValue root_member(const char *name) { return member(adhoc_root_module(host->vm), name); }

    // Position of a member in the object's own enumeration order, found by a linear scan, or -1
    // when no member has that name. DefaultValues uses it to pin down the order of registration,
    // which a lookup by name cannot show.
    int32_t member_index(AdhocObject *object, const char *name)
    {
        for (int32_t i = 0; i < adhoc_count(object); i++)
            if (std::string(adhoc_member_name_at(object, i)) == name)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(MenuEnvironmentTest, TheProjectScriptReadsTheDefaults)
{
    AdhocValue bgm = root_member("bgm"), laps = root_member("laps");
    EXPECT_EQ(bgm.tag, ADHOC_FLOAT);
    // 0.9375 is 120/128, the scale by which a raw volume of 64 gives 0.5 at the end of
    // OptionsThroughTheHost. It is exact in binary, and the tag is checked first because payload.d
    // means nothing for an integer value.
    EXPECT_DOUBLE_EQ(bgm.payload.d, 0.9375);
    EXPECT_EQ(laps.tag, ADHOC_INT);
    EXPECT_EQ(laps.payload.i, 2);
    EXPECT_EQ(as_text(root_member("torque")), "FTLB");
    EXPECT_EQ(as_text(root_member("sequence")), "menu");
}

TEST_F(MenuEnvironmentTest, DefaultValues)
{
    const struct {
        std::vector<const char *> object;
        const char *name;
        // The null pointer chooses the branch, not the empty string: course_code has "" and is
        // therefore compared as a text, while the number in a text row is never looked at.
        const char *text; /* a string, or null for the number */
        double number;
    } cases[] = {
        {{"main", "game", "option"}, "game_zone", "us", 0},
        {{"main", "game", "option"}, "automatic_gear", nullptr, 1},
        {{"main", "game", "option"}, "race_display_steering", nullptr, 0},
        {{"main", "game", "option"}, "sound_type", "STEREO", 0},
        {{"main", "game", "option"}, "demo_movie_interval", nullptr, 3},
        {{"main", "game", "option"}, "album_slide_play_time", nullptr, 8},
        {{"main", "game", "option"}, "menu_se_volume_raw", nullptr, 120},
        {{"main", "game", "option"}, "narration", nullptr, 1},
        {{"main", "game", "option"}, "photo_shutter", "typeA", 0},
        {{"main", "game", "option"}, "replay_play_mode", "STRAIGHT", 0},
        {{"main", "game", "option"}, "steering_assist_2p", "AMATEUR", 0},
        {{"main", "game", "option"}, "unit_velocity", "MPH", 0},
        {{"main", "game", "option"}, "unit_power", "HP", 0},
        {{"main", "game", "option"}, "photo_aspect", "4x3", 0},
        {{"main", "game", "option"}, "timeout_count_to_autodemo", nullptr, 30},
        {{"main", "game", "option"}, "limit_enemies_to_favorite_car_only", nullptr, 0},
        {{"main", "game"}, "need_save", nullptr, 0},
        {{"main", "game"}, "labo_folder", nullptr, -1},
        {{"main", "game"}, "major_menu_project", "arcade", 0},
        {{"main", "game"}, "course_code", "", 0},
        {{"main", "game"}, "difficulty", "EASY", 0},
        {{"main", "game"}, "max_entry", nullptr, 1},
        {{"main", "game", "demonstration"}, "movie_count", nullptr, 0},
        {{"main"}, "UsingLanguageNum", nullptr, 1},
    };
    for (const auto &c : cases) {
        AdhocObject *o = path(c.object);
        ASSERT_NE(o, nullptr) << c.name;
        AdhocValue v;
        // Asks for an own member, so the default has to sit on the object named by the path and
        // not merely be reachable from it.
        ASSERT_TRUE(adhoc_get_own_member(host->vm, o, c.name, &v)) << c.name;
        if (c.text) {
            EXPECT_EQ(as_text(v), c.text) << c.name;
        } else {
            // The tag is compared as well as the value, so a default stored as the float 1.0 would
            // fail where the integer 1 is expected.
            EXPECT_EQ(v.tag, ADHOC_INT) << c.name;
            EXPECT_EQ(adhoc_to_double(&v), c.number) << c.name;
        }
    }
    AdhocValue languages = member(path({"main"}), "UsingLanguages"), first;
    adhoc_array_get(&first, adhoc_as_object(&languages, ADHOC_KIND_ARRAY), 0);
    EXPECT_EQ(as_text(first), "US");
    AdhocValue colour = member(path({"main", "game", "option"}), "race_color_correction");
    // Only the length is fixed here; the four elements themselves are not compared.
    EXPECT_EQ(adhoc_array_length(adhoc_as_object(&colour, ADHOC_KIND_ARRAY)), 4);

    /* the two columns of integer options are stored one after the other */
    AdhocObject *option = path({"main", "game", "option"});
    EXPECT_LT(member_index(option, "enableAC3"), member_index(option, "replay_display_enable"));
    // A difference of exactly one means that nothing is registered between the two names. Adding
    // an option between split_boost_level and album_slide_effect, or between either of the pairs
    // below, breaks this test even when all the values stay right.
    EXPECT_EQ(member_index(option, "split_boost_level") + 1, member_index(option, "album_slide_effect"));
    EXPECT_EQ(member_index(option, "narration") + 1, member_index(option, "photo_shutter"));
    EXPECT_EQ(member_index(option, "unit_torque") + 1, member_index(option, "photo_manual_focus"));
}

TEST_F(MenuEnvironmentTest, ContextModule)
{
    AdhocObject *context = host->context_module;
    ASSERT_NE(context, nullptr);
    AdhocValue v;
    // The context is not published by name: neither main nor the root module owns a member called
    // context, and the test gets at it through the host or through getUpdateContext.
    EXPECT_FALSE(adhoc_get_own_member(host->vm, path({"main"}), "context", &v));
    EXPECT_FALSE(adhoc_get_own_member(host->vm, adhoc_root_module(host->vm), "context", &v));
    AdhocValue out;
    ASSERT_EQ(context_call("getUpdateContext", {}, &out), 0);
    // Compares identity, not content: the native must hand out the host's own context object, not
    // a copy whose changes the host would not see.
    EXPECT_EQ(adhoc_as_object(&out, ADHOC_KIND_OBJECT), context);
    // As a 32-bit integer, -1 has every bit set, so the mask starts with no event bit cleared.
    EXPECT_EQ(member(context, "event_mask").payload.i, -1);
    AdhocValue ratio = member(context, "cursor_speed_ratio");
    EXPECT_EQ(ratio.tag, ADHOC_FLOAT);
    EXPECT_EQ(ratio.payload.d, 1.0);
    /* the first page's colour transition */
    EXPECT_TRUE(adhoc_get_own_member(host->vm, context, "transition", &v));
    ASSERT_NE(adhoc_as_object(&v, ADHOC_KIND_OBJECT), nullptr);
    EXPECT_STREQ(adhoc_object_name(adhoc_as_object(&v, ADHOC_KIND_OBJECT)), "MColorTransition");
    /* the context survives collections while the host holds it */
    adhoc_collect_garbage(host->vm);
    ASSERT_EQ(context_call("getUpdateContext", {}, &out), 0);
}

TEST_F(MenuEnvironmentTest, RenderContexts)
{
    // The rows share one host and their order matters. Index 0 is out of range in the first row
    // because nothing has been created yet, and the refused count of 2 creates nothing. After the
    // row that passes 1.0, index 0 is valid and index 1 is still out of range.
    const struct {
        const char *native;
        std::vector<AdhocValue> args;
        int ok;
        const char *error;
    } cases[] = {
        {"getRenderContext", {integer(0)}, 0, "UI render context index out of range"},
        {"createRenderContext", {integer(2)}, 0, "only one UI render context is supported"},
        {"createRenderContext", {}, 0, "render context requires a numeric count/index"},
        {"createRenderContext", {integer(1), integer(1)}, 0, "render context requires a numeric count/index"},
        {"getRenderContext", {text("0")}, 0, "render context requires a numeric count/index"},
        {"createRenderContext", {num(1.0)}, 1, nullptr},
        {"getRenderContext", {integer(1)}, 0, "UI render context index out of range"},
        {"getRenderContext", {integer(0)}, 1, nullptr},
    };
    for (const auto &c : cases) {
        // Several rows expect the same message, so lines left from an earlier row could satisfy a
        // later one that printed nothing.
        script_lines.clear();
        AdhocValue out;
        int rc = context_call(c.native, c.args, &out);
        // A row states only success or failure; the return code is reduced to its sign before the
        // comparison.
        EXPECT_EQ(rc >= 0, c.ok != 0) << c.native;
        if (c.error) {
            EXPECT_TRUE(saw_script_line(std::string("error: ") + c.error)) << c.native << "\n" << all_script_lines();
        }
    }
    AdhocValue out;
    ASSERT_EQ(context_call("getRenderContext", {integer(0)}, &out), 0);
    // The single render context is the same object that getUpdateContext answers, so scripts see
    // one context under both names.
    EXPECT_EQ(adhoc_as_object(&out, ADHOC_KIND_OBJECT), host->context_module);
}

TEST_F(MenuEnvironmentTest, SyncWaitsOnlyWithAHookAndAFiniteTime)
{
    AdhocValue out;
    // With no wait hook installed, sync still succeeds and answers nil; it has nothing to wait
    // with.
    ASSERT_EQ(context_call("sync", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    install_wait_hook();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A negative, NaN or infinite time is not a script error. The call returns 0 and the wait is
    // left out, which the empty list below confirms.
    for (double bad : {-1.0, nan, std::numeric_limits<double>::infinity()})
        ASSERT_EQ(context_call("sync", {num(bad)}, &out), 0);
    EXPECT_TRUE(waits.empty());
    ASSERT_EQ(context_call("sync", {}, &out), 0);
    ASSERT_EQ(context_call("sync", {num(0.5)}, &out), 0);
    // Without an argument sync waits one sixtieth of a second. The list holds exactly two entries,
    // so none of the three bad times was recorded late.
    EXPECT_EQ(waits, (std::vector<float>{1.0f / 60.0f, 0.5f}));

    /* a pending push is applied before the wait, unless a page is being
     * entered */
    ASSERT_EQ(context_call("pushPage", {root_object("TopRoot")}), 0);
    // Set by hand to imitate a page in the middle of being entered. While it is nonzero sync must
    // leave the queue alone; once it is back at 0 the same call applies the push and TopRoot
    // becomes current.
    host->page_entry_depth = 1;
    ASSERT_EQ(context_call("sync", {}, &out), 0);
    EXPECT_EQ(menu_get_page_depth(host), 0);
    host->page_entry_depth = 0;
    ASSERT_EQ(context_call("sync", {}, &out), 0);
    EXPECT_EQ(menu_get_current_page(host), page("TopRoot"));
}

TEST_F(MenuEnvironmentTest, SmallNatives)
{
    AdhocValue out;
    AdhocObject *system = path({"main", "menu", "MSystem"});
    const struct {
        const char *name;
        const char *answer;
    } texts[] = {{"GetRegionCode", "us"}, {"GetVideoSystem", "NTSC"}, {"GetVersionBranch", "main"}};
    for (const auto &t : texts) {
        ASSERT_EQ(call(system, t.name, {}, &out), 0);
        EXPECT_EQ(as_text(out), t.answer);
    }
    // MProgress is called like a function and answers an object of that name, whose value starts
    // as a float zero, not an integer one.
    ASSERT_EQ(call(path({"main", "menu"}), "MProgress", {}, &out), 0);
    AdhocObject *progress = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(progress, nullptr);
    EXPECT_STREQ(adhoc_object_name(progress), "MProgress");
    AdhocValue value = member(progress, "value");
    EXPECT_EQ(value.tag, ADHOC_FLOAT);
    EXPECT_EQ(value.payload.d, 0.0);
    /* natives of parts not built yet answer nil */
    for (const char *name : {"unloadGpb", "flushKeyEvent"}) {
        ASSERT_EQ(context_call(name, {integer(1)}, &out), 0) << name;
        EXPECT_EQ(out.tag, ADHOC_NIL) << name;
    }
    ASSERT_EQ(call(path({"main", "game"}), "menuPush", {text("x")}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);

    AdhocObject *file = adhoc_new_object(host->vm, "photo", nullptr, nullptr, nullptr);
    AdhocValue name = text("shot.png"), file_value;
    adhoc_set_member(host->vm, file, "_name", &name);
    adhoc_make_object_value(&file_value, file);
    // The file name is read from the object's _name member. A bare string is not such an object
    // and gives null, even though its own text is a file name.
    EXPECT_STREQ(menu_object_file_name(host->vm, &file_value), "shot.png");
    EXPECT_EQ(menu_object_file_name(host->vm, &name), nullptr);
}

TEST_F(MenuEnvironmentTest, OptionsThroughTheHost)
{
    // The last argument is the answer when there is nothing to read: an absent name, a null host
    // or, further down, a member set to nil. A string that is present is different: as a number it
    // gives 0 and not the fallback 9.
    EXPECT_EQ(menu_get_option_number(host, "race_laps", 9), 2);
    EXPECT_EQ(menu_get_option_number(host, "absent", 9), 9);
    EXPECT_EQ(menu_get_option_number(host, "unit_torque", 9), 0); /* not a number */
    EXPECT_STREQ(menu_get_option_string(host, "unit_torque", "x"), "FTLB");
    // Not the mirror image of the number case: an integer option asked for as a string gives the
    // fallback and is not turned into "2".
    EXPECT_STREQ(menu_get_option_string(host, "race_laps", "x"), "x");
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", 9), 9);
    AdhocValue nil;
    adhoc_make_nil(&nil);
    adhoc_set_member(host->vm, path({"main", "game", "option"}), "race_laps", &nil);
    EXPECT_EQ(menu_get_option_number(host, "race_laps", 9), 9);

    /* starting a page refreshes menu_bgm_volume from the raw volume */
    AdhocValue raw = integer(64);
    adhoc_set_member(host->vm, path({"main", "game", "option"}), "menu_bgm_volume_raw", &raw);
    // The raw volume has to be stored before the page starts, since the refresh happens at that
    // moment. Raw 64 becomes 64/128 = 0.5.
    menu_start_page(host, page("TopRoot"));
    EXPECT_EQ(member(path({"main", "game", "option"}), "menu_bgm_volume").payload.d, 0.5);
}
