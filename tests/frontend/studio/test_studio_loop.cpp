/*
 * The studio loop in process, in a hidden window with no showroom: disc
 * images dropped on the window as SDL's drop events, and the window
 * closed while the studio runs.
 */
#include "frontend/studio/studio_testing.h"
#include "models/showroom/showroom.h"
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <string>

namespace {

class StudioLoop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        platform_reset_for_tests();
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
        VideoConfig config = {};
        config.width = 640;
        config.height = 480;
        window = video_init(&config) == 0;
        AppStudioStatus status = {};
        status.disc_ready = 1;
        snprintf(status.disc, sizeof status.disc, "%s", "disc as start-up said");
        studio_set_status(&status, "");
        snprintf(config_ini.path, sizeof config_ini.path, "%s", dir.file("launcher.ini").c_str());
        studio_set_launcher_config(&config_ini);
    }
    void TearDown() override
    {
        studio_set_launcher_config(nullptr);
        if (window)
            video_shutdown();
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
    }
    /* One run of the studio over these events, then a closed window. */
    int run_with_drop(const std::string &dropped)
    {
        SDL_Event e = {};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(dropped.c_str());
        EXPECT_EQ(SDL_PushEvent(&e), 1);
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        EXPECT_EQ(SDL_PushEvent(&quit), 1);
        testing::internal::CaptureStdout();
        int result = studio_run(nullptr, nullptr, "kivo_test_car", nullptr, 0, 1);
        out = testing::internal::GetCapturedStdout();
        return result;
    }
    FixtureTempDir dir;
    LauncherConfig config_ini = {};
    bool window = false;
    std::string out;
};

} // namespace

TEST_F(StudioLoop, DropOfAFolderWithoutADiscSaysSoAndKeepsTheDisc)
{
    if (!window)
        GTEST_SKIP() << "no display";
    std::filesystem::create_directories(std::filesystem::u8path(dir.file("empty")));
    EXPECT_EQ(run_with_drop(dir.file("empty")), 0) << "the window closed";
    EXPECT_STREQ(studio_status()->disc, "No Velar Xenith 8 disc in that folder.");
    EXPECT_EQ(studio_status()->disc_ready, 0);
    EXPECT_STREQ(config_ini.disc, "");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(config_ini.path)));
    EXPECT_NE(out.find("studio: white room, kivo_test_car\n"), std::string::npos) << out;
}

TEST_F(StudioLoop, DropOfTheSameDiscChangesNothing)
{
    if (!window)
        GTEST_SKIP() << "no display";
    fixture_set_env("SDL_AUDIODRIVER", "dummy");
    snprintf(config_ini.disc, sizeof config_ini.disc, "%s", KIVO_FIXTURE_DISC_IMAGE);
    EXPECT_EQ(run_with_drop(KIVO_FIXTURE_DISC_IMAGE), 0);
    EXPECT_STREQ(studio_status()->disc, "disc as start-up said");
    EXPECT_EQ(studio_status()->disc_ready, 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(config_ini.path))) << "launcher.ini untouched";
    fixture_set_env("SDL_AUDIODRIVER", nullptr);
}

/* The showroom never reports the car: the wait gives up once more than
 * 60 seconds have passed (here a clock that moves a second a call), and
 * a window closed during the wait ends the run at once. */
TEST_F(StudioLoop, CarThatNeverArrivesEndsTheRunAfterSixtySeconds)
{
    if (!window)
        GTEST_SKIP() << "no display";
    Showroom *showroom = showroom_create_plain(dir.file("no-disc.iso").c_str());
    ASSERT_NE(showroom, nullptr);
    AppModelsHooks hooks = {};
    hooks.showroom_poll_car = [](void *, Showroom *, const char *) { return 0; };
    app_set_models_hooks(&hooks);
    static uint64_t now;
    now = 0;
    studio_set_wait_clock([]() -> uint64_t { return now += 1000; });
    testing::internal::CaptureStderr();
    int result = studio_run(showroom, nullptr, "kivo_test_car", nullptr, 0, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("studio: assets did not arrive for kivo_test_car\n"), std::string::npos) << err;
    EXPECT_NE(err.find("launcher: touch-mouse synthesis off"), std::string::npos) << err;
    EXPECT_EQ(now, 62000u) << "started at 1 s, still waiting at 61 s (60 s passed), gone at 62 s";

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    EXPECT_EQ(SDL_PushEvent(&quit), 1);
    testing::internal::CaptureStderr();
    result = studio_run(showroom, nullptr, "kivo_test_car", nullptr, 0, 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0) << "the window closed while waiting";
    EXPECT_EQ(err.find("did not arrive"), std::string::npos) << err;

    studio_set_wait_clock(nullptr);
    app_set_models_hooks(nullptr);
    showroom_destroy(showroom);
}

/* Chat presence once a frame: "Settings" without a car while the pages
 * prepare a comparison, "Launcher" with the car otherwise. */
TEST_F(StudioLoop, ChatPresenceSaysSettingsWhileAComparisonIsPrepared)
{
    if (!window)
        GTEST_SKIP() << "no display";
    struct Seen {
        int calls = 0, settings = 0, launcher = 0, wrong = 0;
    };
    static Seen seen;
    seen = Seen{};
    StudioPagesHooks saved = *studio_pages_hooks();
    StudioPagesHooks pages = {};
    pages.comparison_preparing = [](void *) { return seen.calls < 40 ? 1 : 0; };
    studio_set_pages_hooks(&pages);
    AppFrontendHooks front = {};
    front.presence_update = [](void *, const char *activity, const char *, MenuHost *, const char *car, int32_t,
                               int32_t) {
        seen.calls++;
        if (strcmp(activity, "Settings") == 0 && !car)
            seen.settings++;
        else if (strcmp(activity, "Launcher") == 0 && car && strcmp(car, "kivo_test_car") == 0)
            seen.launcher++;
        else
            seen.wrong++;
    };
    app_set_frontend_hooks(&front);
    testing::internal::CaptureStdout();
    int result = studio_run(nullptr, nullptr, "kivo_test_car", dir.file("front.png").c_str(), 0, 0);
    out = testing::internal::GetCapturedStdout();
    app_set_frontend_hooks(nullptr);
    studio_set_pages_hooks(&saved);
    EXPECT_EQ(result, 0) << out;
    EXPECT_EQ(seen.wrong, 0);
    EXPECT_EQ(seen.settings, 40) << "one a frame while preparing";
    EXPECT_GE(seen.launcher, 70) << "the rest of the front shot's frames";
}

/* The pages' frame runs every frame, the closed page's too: once it has
 * closed it saves what its rows changed and, with its fade gone, stops
 * the comparisons. */
TEST_F(StudioLoop, ThePagesFrameRunsEveryFrameWithThePageClosed)
{
    if (!window)
        GTEST_SKIP() << "no display";
    struct Seen {
        int open = 0, closed = 0, faded = 0;
    };
    static Seen seen;
    seen = Seen{};
    StudioPagesHooks saved = *studio_pages_hooks();
    StudioPagesHooks pages = {};
    pages.frame = [](void *, StudioUi *, int32_t open, float fade, int32_t, int32_t, int32_t) {
        if (open)
            seen.open++;
        else if (fade < 0.01f)
            seen.faded++;
        else
            seen.closed++;
    };
    studio_set_pages_hooks(&pages);
    testing::internal::CaptureStdout();
    int result = studio_run(nullptr, nullptr, "kivo_test_car", dir.file("front.png").c_str(), 0, 0);
    out = testing::internal::GetCapturedStdout();
    studio_set_pages_hooks(&saved);
    EXPECT_EQ(result, 0) << out;
    EXPECT_EQ(seen.open, 0);
    EXPECT_EQ(seen.closed, 0);
    EXPECT_EQ(seen.faded, 120) << "every frame of the front shot";
}
