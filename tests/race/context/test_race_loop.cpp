/*
 * The main loop's race checks on the oval: the course load moves the
 * loop to racing or to the quick menu's wait, a failed load goes back to
 * the menus and a failed preview ends a command-line run; a race
 * replayed after KIVO_RACE_REPLAY_AFTER seconds ends in a quick project
 * with the post-race step, and an attract replay is left after 90 s.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "tests/race/context/race_context_test.h"

namespace {

constexpr int32_t kQuickArcade = 8;

MainLoopState loop_in(int32_t state, int32_t straight_on)
{
    MainLoopState loop = {};
    loop.state = state;
    loop.straight_on = straight_on;
    snprintf(loop.course, sizeof loop.course, "%s", RACE_TEST_COURSE);
    return loop;
}

/* A registered race view whose loads all fail. */
struct FailingView {
    int object = 0;
    FailingView()
    {
        RaceViewHooks h = {};
        h.user = &object;
        h.view_create = [](void *u, const char *) { return (RaceView *)u; };
        h.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        h.view_poll_loader = [](void *, RaceView *, int) { return -1; };
        race_set_view_hooks(&h);
    }
    ~FailingView() { race_set_view_hooks(nullptr); }
};

} // namespace

TEST(RaceLoop, TheCourseLoadGoesOnToRacingOrToTheQuickMenusWait)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    for (int straight_on : {0, 1}) {
        std::string msg;
        ASSERT_TRUE(start_arcade(c.c, 1, &msg)) << msg;
        MainLoopState loop = loop_in(APP_LOOP_LOADING, straight_on);
        float dt = 0.5f;
        ASSERT_EQ(race_poll_course_load(c.c, &loop, &dt), 1);
        EXPECT_EQ(loop.state, straight_on ? APP_LOOP_RACING : APP_LOOP_LOADED);
        EXPECT_EQ(loop.straight_on, 0);
        EXPECT_EQ(dt, 0.0f) << "the load is no frame time";
        /* nothing more to load: the state stays */
        ASSERT_EQ(race_poll_course_load(c.c, &loop, &dt), 1);
        EXPECT_EQ(loop.state, straight_on ? APP_LOOP_RACING : APP_LOOP_LOADED);
    }
}

TEST(RaceLoop, AFailedLoadReturnsToTheMenusAndAFailedPreviewEndsACommandLineRun)
{
    RaceFlowDisc disc;
    FailingView view;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_TRUE(start_arcade(c.c, 1, &msg)) << msg;
    MainLoopState loop = loop_in(APP_LOOP_LOADING, 1);
    loop.replay_kind = APP_REPLAY_ATTRACT;
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_poll_course_load(c.c, &loop, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot load course " RACE_TEST_COURSE "\n");
    EXPECT_EQ(loop.state, APP_LOOP_MENU);
    EXPECT_EQ(loop.replay_kind, APP_REPLAY_NONE);
    EXPECT_EQ(race_session_of(c.c), nullptr);

    const struct {
        int32_t automated;
        int answer;
        int32_t result;
    } previews[] = {{0, 1, 0}, {1, 0, 1}};
    for (const auto &k : previews) {
        MainLoopState menus = loop_in(APP_LOOP_MENU, 0);
        menus.automated_preview = k.automated;
        ASSERT_EQ(race_preview_start(c.c, RACE_TEST_CAR, RACE_TEST_COURSE, 0), 1);
        menus.preview_pending = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_poll_course_load(c.c, &menus, nullptr), k.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot load course " RACE_TEST_COURSE "\n");
        EXPECT_EQ(menus.result, k.result);
        EXPECT_EQ(menus.preview_pending, 0);
        EXPECT_EQ(menus.preview_shown, 0);
    }
}

TEST(RaceLoop, TheHeadlessPreviewShowsAtOnceAndADroppedOneNever)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    for (int32_t request : {1, -1}) {
        MainLoopState loop = loop_in(APP_LOOP_MENU, 0);
        ASSERT_EQ(race_preview_start(c.c, RACE_TEST_CAR, RACE_TEST_COURSE, 0), 1);
        loop.preview_pending = request;
        EXPECT_EQ(race_poll_course_load(c.c, &loop, nullptr), 1);
        EXPECT_EQ(loop.preview_pending, 0);
        EXPECT_EQ(loop.preview_shown, request > 0);
    }
}

/* The replay timer fires once a program run: one case holds it. */
TEST(RaceLoop, ARaceReplayedAfterItsSecondsEndsInTheQuickMenuAndAnAttractReplayAfter90s)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    EnvSwitch after("KIVO_RACE_REPLAY_AFTER", "0.5");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_TRUE(start_arcade(c.c, 1, &msg)) << msg;
    MainLoopState loop = loop_in(APP_LOOP_LOADING, 1);
    loop.project = kQuickArcade;
    ASSERT_EQ(race_poll_course_load(c.c, &loop, nullptr), 1);
    ASSERT_EQ(loop.state, APP_LOOP_RACING);
    int frames = 0;
    for (; frames < 100 && loop.state == APP_LOOP_RACING; frames++)
        ASSERT_EQ(race_run_frame(c.c, &loop, 1.0f / 60.0f, nullptr), 1);
    EXPECT_EQ(frames, 30) << "half a second of frames";
    EXPECT_EQ(loop.state, APP_LOOP_LOADING);
    EXPECT_EQ(loop.straight_on, 1);
    ASSERT_TRUE(race_is_replay(c.c));
    ASSERT_EQ(race_poll_course_load(c.c, &loop, nullptr), 1);
    ASSERT_EQ(loop.state, APP_LOOP_RACING);
    /* the 30 recorded steps, then 3 s more */
    for (frames = 0; frames < 400 && !loop.post_race_pending; frames++)
        ASSERT_EQ(race_run_frame(c.c, &loop, 1.0f / 60.0f, nullptr), 1);
    EXPECT_EQ(frames, 30 + 180);
    EXPECT_TRUE(race_is_over(c.c));
    EXPECT_EQ(loop.result, 0);

    /* the same replay as the menus' attract replay: left at 90 s, before
     * its end */
    ASSERT_TRUE(race_start_replay(c.c, nullptr, 0));
    loop = loop_in(APP_LOOP_LOADING, 1);
    loop.replay_kind = APP_REPLAY_ATTRACT;
    ASSERT_EQ(race_poll_course_load(c.c, &loop, nullptr), 1);
    loop.attract_seconds = 89.95;
    ASSERT_EQ(race_run_frame(c.c, &loop, 1.0f / 60.0f, nullptr), 1);
    ASSERT_EQ(race_poll_exit(c.c, &loop), 1);
    EXPECT_EQ(loop.state, APP_LOOP_RACING) << "under 90 s";
    ASSERT_EQ(race_run_frame(c.c, &loop, 1.0f / 30.0f, nullptr), 1);
    ASSERT_EQ(race_poll_exit(c.c, &loop), 1);
    EXPECT_EQ(loop.state, APP_LOOP_MENU);
    EXPECT_EQ(loop.replay_kind, APP_REPLAY_NONE);
    EXPECT_EQ(race_session_of(c.c), nullptr) << "the race ended";
}
