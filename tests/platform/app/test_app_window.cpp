/* The studio window's geometry on the real display (Xvfb): restored from
 * the options store, and its moves saved back. */
#include "platform/app/app.h"

#include "tests/platform/app/app_test_fakes.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

// Checks both directions between a fake options store and the window: app_restore_window_geometry
// turns stored strings into a VideoConfig, and app_track_window_geometry writes a real window's
// position and size back. The store is installed before each test body, and a test that opens a
// window sets window_open so that TearDown closes the video layer instead of only SDL. Expected
// positions are worked out from the display's usable area, so they do not depend on one screen
// size.
class WindowGeometry : public AppHooksTest {
  protected:
    void SetUp() override { store.install(); }
    void TearDown() override
    {
        if (window_open)
            video_shutdown();
        else
            SDL_Quit();
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        AppHooksTest::TearDown();
    }
    // SDL can answer only once its video subsystem is up; the tests call this after
    // app_restore_window_geometry and do not start SDL themselves.
    SDL_Rect first_display()
    {
        SDL_Rect r = {0, 0, 0, 0};
        EXPECT_EQ(SDL_GetDisplayUsableBounds(0, &r), 0) << SDL_GetError();
        return r;
    }
    FakeStore store;
    bool window_open = false;
};

} // namespace

TEST_F(WindowGeometry, SmallSavedWindowComesBackCentred)
{
    store.values = {{"window.width", "400"}, {"window.height", "300"}, {"window.x", "10"}, {"window.y", "10"}};
    VideoConfig config = {};
    config.fullscreen = 1;
    app_restore_window_geometry(&config);
    SDL_Rect d = first_display();
    EXPECT_EQ(config.width, 960);
    EXPECT_EQ(config.height, 720);
    // The saved 10, 10 is dropped along with the small size. On a usable area of 1920 by 1080 at
    // 0, 0 the result is x = 480 and y = 180.
    EXPECT_EQ(config.x, d.x + (d.w - 960) / 2);
    EXPECT_EQ(config.y, d.y + (d.h - 720) / 2);
    // Stays 0 even though x and y are filled in: they are a computed place, not a saved one.
    EXPECT_EQ(config.position_valid, 0);
    EXPECT_EQ(config.fullscreen, 1) << "no saved flag: the config's own";
    EXPECT_EQ(config.maximized, 0);

    // A null config must simply return; getting past this call is the whole check.
    app_restore_window_geometry(nullptr);
}

TEST_F(WindowGeometry, SavedWindowKeptAndFittedToTheDisplay)
{
    store.values = {{"window.width", "800"},  {"window.height", "600"},   {"window.x", "40"},
                    {"window.y", "30"},       {"window.maximized", "0"},  {"window.fullscreen", "0"}};
    VideoConfig config = {};
    app_restore_window_geometry(&config);
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.x, 40);
    EXPECT_EQ(config.y, 30);
    EXPECT_EQ(config.position_valid, 1);

    SDL_Rect d = first_display();
    // Too wide by 500 and starting 100 short of the right edge: with a usable width of 1920 at x =
    // 0, the saved 2420 at 1820 must come back as 1920 at 0.
    store.values["window.width"] = std::to_string(d.w + 500);
    store.values["window.x"] = std::to_string(d.x + d.w - 100);
    app_restore_window_geometry(&config);
    EXPECT_EQ(config.width, d.w);
    EXPECT_EQ(config.x, d.x);
}

TEST_F(WindowGeometry, MovesOfTheWindowGoIntoTheStore)
{
    VideoConfig config = {};
    config.width = 640;
    config.height = 480;
    config.x = 50;
    config.y = 60;
    config.position_valid = 1;
    ASSERT_EQ(video_init(&config), 0);
    window_open = true;
    // Matches the config the window was opened with, so the move below is the difference the
    // tracker has to notice.
    AppWindowGeometry known = {50, 60, 640, 480, 1, 0, 0};
    app_geometry_reset_tracker(&known);

    SDL_SetWindowPosition(video_get_window(), 200, 120);
    SDL_PumpEvents();
    int x = 0, y = 0;
    // The position is read back because a window manager may not put the window exactly at 200,
    // 120.
    SDL_GetWindowPosition(video_get_window(), &x, &y);
    app_track_window_geometry(0);
    EXPECT_EQ(store.saves, 0) << "not yet: the window may still be moving";
    // The geometry is the same as in the call before; only the argument changes, and with 1 the
    // save happens at once.
    app_track_window_geometry(1);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.values["window.x"], std::to_string(x));
    EXPECT_EQ(store.values["window.y"], std::to_string(y));
    EXPECT_EQ(store.values["window.width"], "640");
    EXPECT_EQ(store.values["window.height"], "480");
    EXPECT_EQ(store.modified, 0);

    // The window does move again, and the argument is the 1 that saved before, so it is this
    // variable that keeps the count at 1.
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    SDL_SetWindowPosition(video_get_window(), 300, 150);
    SDL_PumpEvents();
    app_track_window_geometry(1);
    EXPECT_EQ(store.saves, 1) << "a hidden test window is never remembered";
}

TEST_F(WindowGeometry, NoWindowNothingTracked)
{
    // Passing 1 rules out waiting as the reason for no save: no window was opened in this test.
    app_track_window_geometry(1);
    EXPECT_EQ(store.saves, 0);
}
