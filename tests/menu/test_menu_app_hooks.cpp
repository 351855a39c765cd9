/* The host registered with start-up: the table's projects open, start
 * their pages and tick through the platform layer's table, and the
 * front-end state and loading pump the menus use are the ones start-up
 * lends them. */
#include "menu_test_support.h"

#include "platform/app/app.h"

namespace {

class MenuAppHooksTest : public MenuTest {
  protected:
    void TearDown() override
    {
        app_set_menu_hooks(nullptr);
        loading_fade_free();
        menu_set_front_state(nullptr);
        menu_set_loading_pump(nullptr, nullptr);
        MenuTest::TearDown();
    }
};

} // namespace

TEST_F(MenuAppHooksTest, StartUpReachesTheHost)
{
    add_pages("vxmode", "", {"Top", "Garage"});
    open_disc();
    menu_register_app_hooks();
    EXPECT_EQ(menu_front_state(), app_front_state());
    testing::internal::CaptureStderr();
    host = app_menu_open_project(disc, 1);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(host, nullptr);
    UiProject *ui = app_menu_ui_project(host);
    ASSERT_EQ(ui, menu_get_ui_project(host));
    EXPECT_EQ(ui_page_count(ui), 2);
    app_menu_start_page(host, 1);
    EXPECT_EQ(menu_get_current_page(host), 1);
    app_menu_tick(host);
    EXPECT_EQ(app_menu_option_number(nullptr, "opening_after_autoload", 1), 1) << "no saved options yet";
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_menu_open_project(disc, 22), nullptr);
    EXPECT_EQ(app_menu_open_project(disc, 0), nullptr) << "a project the disc lacks";
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("project arcade: ", 0), 0u);
}

/* The loop's routes go through the host's routing, which reads the
 * loop's career race record. */
TEST_F(MenuAppHooksTest, LoopRoutesThroughTheHost)
{
    add_pages("vxmode", "", {"Top", "Garage"});
    open_disc();
    menu_register_app_hooks();
    EXPECT_EQ(menu_career_race_state(), app_career_race());
    menu_set_loading_pump(nullptr, nullptr); /* no window to draw the loading frames in */
    MenuHost *hosts[MENU_PROJECT_COUNT] = {};
    MenuHost *current = nullptr;
    int32_t index = -1;
    char route[] = "vxmode:Garage";
    int routed = app_menu_route_project(disc, hosts, &current, &index, route);
    host = current;
    ASSERT_EQ(routed, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(hosts[1], current);
    EXPECT_EQ(menu_get_current_page(current), 1);
    char unknown[] = "nowhere";
    EXPECT_EQ(app_menu_route_project(disc, hosts, &current, &index, unknown), 0);
    EXPECT_EQ(current, hosts[1]) << "a refused route keeps the current host";
    app_set_menu_hooks(nullptr);
    EXPECT_EQ(app_menu_route_project(disc, hosts, &current, &index, route), -1) << "the loop routes itself";
}

/* Start-up's dialog, layout flag and loading fade are the host's own. */
TEST_F(MenuAppHooksTest, DialogLayoutFlagAndFadeReachTheHost)
{
    add_pages("vxmode", "", {"Top"});
    open_disc();
    menu_register_app_hooks();
    EXPECT_EQ(app_menu_show_dialog(nullptr, "t", "m", 1, nullptr, nullptr), -1) << "no host, no dialog";
    app_menu_set_options_layout_flag(1);
    EXPECT_EQ(menu_get_options_layout_flag(), 1);
    app_menu_set_options_layout_flag(0);
    EXPECT_EQ(menu_get_options_layout_flag(), 0);

    testing::internal::CaptureStderr();
    app_loading_fade_load_pictures(disc, "no-such-image.iso");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("loading: original assets unavailable for this disc"),
              std::string::npos);
    EXPECT_EQ(app_loading_fade_state(), 0);
    app_loading_fade_begin();
    EXPECT_EQ(app_loading_fade_state(), 1);
    EXPECT_EQ(loading_fade_state(), 1);
    app_loading_fade_end();
    EXPECT_EQ(app_loading_fade_state(), 2);
    app_loading_fade_free();
    EXPECT_EQ(loading_fade_state(), 0);
}

TEST_F(MenuAppHooksTest, LentStateAndPump)
{
    MainMenuFrontState front = {};
    menu_set_front_state(&front);
    EXPECT_EQ(menu_front_state(), &front);
    menu_set_front_state(nullptr);
    EXPECT_NE(menu_front_state(), nullptr) << "an empty record of the menus' own";
    EXPECT_NE(menu_front_state(), &front);

    int pumped = 0;
    menu_set_loading_pump([](void *user) { ++*(int *)user; }, &pumped);
    menu_loading_pump(nullptr);
    EXPECT_EQ(pumped, 1);
    menu_set_loading_pump(nullptr, &pumped);
    menu_loading_pump(nullptr);
    EXPECT_EQ(pumped, 1);
}

/* Start-up loads the game options file and syncs a host's options. */
TEST_F(MenuAppHooksTest, GameOptionsThroughStartUp)
{
    add_pages("arcade", "ArcadeProject", {"Top"});
    ASSERT_NE(open("arcade"), nullptr);
    menu_register_app_hooks();
    std::string file = dir.write("options.txt", std::string("race_laps 0 5\n"));
    app_menu_load_game_options(file.c_str());
    EXPECT_EQ(app_menu_option_number(nullptr, "race_laps", 1), 5);
    host->need_save = 1;
    AdhocValue laps;
    adhoc_make_int(&laps, 3);
    adhoc_set_member(host->vm, this->path({"main", "game", "option"}), "race_laps", &laps);
    app_menu_sync_options(host);
    EXPECT_EQ(app_menu_option_number(nullptr, "race_laps", 1), 3);
    app_menu_load_game_options(nullptr);
}

/* The next sequence the scripts asked for reaches the loop once: a
 * mission of the career project with its code; elsewhere the same
 * request is a quick race. */
TEST_F(MenuAppHooksTest, SequenceStartsReachTheLoop)
{
    add_pages("vxmode", "VXmodeProject", {"Top"});
    add_pages("quick", "", {"Top"});
    menu_register_app_hooks();
    ASSERT_NE(open("vxmode"), nullptr);
    AppSequence seq;
    EXPECT_EQ(app_menu_take_sequence(host, &seq), 0) << "nothing asked yet";
    menu_request_mission(host, "l0m1234");
    ASSERT_EQ(app_menu_take_sequence(host, &seq), 1);
    EXPECT_EQ(seq.kind, APP_SEQUENCE_MISSION);
    EXPECT_STREQ(seq.code, "l0m1234");
    EXPECT_EQ(app_menu_take_sequence(host, &seq), 0) << "taken once";

    ASSERT_NE(open("quick"), nullptr);
    menu_request_mission(host, "l0m1234");
    ASSERT_EQ(app_menu_take_sequence(host, &seq), 1);
    EXPECT_EQ(seq.kind, APP_SEQUENCE_QUICK);
    EXPECT_EQ(seq.race.kind, 0);
    EXPECT_STREQ(seq.race.car, "") << "the host reads no garage car for the loop yet";
}

/* A captured race handed to the replay natives becomes their pending
 * race replay, showing the car's display name the loop read for it. */
TEST_F(MenuAppHooksTest, ACapturedReplayBecomesThePendingRaceReplay)
{
    add_pages("quick", "", {"Top"});
    ASSERT_NE(open("quick"), nullptr);
    menu_register_app_hooks();
    struct Case {
        const char *car_name, *want;
    } cases[] = {
        {"Roadster RS", "Roadster RS"},
        {"", "kept"},
    };
    for (const Case &c : cases) {
        ReplayRecord record = {};
        snprintf(record.car_display_name, sizeof record.car_display_name, "%s", "kept");
        AppReplayCapture capture = {};
        capture.record = &record;
        snprintf(capture.course, sizeof capture.course, "%s", "tsukuba");
        snprintf(capture.car_name, sizeof capture.car_name, "%s", c.car_name);
        app_menu_hand_replay(host, &capture, "Tsukuba Circuit");
        EXPECT_EQ(menu_get_last_replay(), &record) << c.car_name;
        EXPECT_STREQ(record.car_display_name, c.want) << c.car_name;
    }
    AppReplayCapture none = {};
    app_menu_hand_replay(host, &none, "");
    EXPECT_EQ(menu_get_last_replay(), nullptr) << "a capture without a record leaves none";
}
