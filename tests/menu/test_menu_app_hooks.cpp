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
