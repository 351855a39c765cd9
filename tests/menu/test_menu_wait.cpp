/*
 * The wait hook: whole frames on one schedule (the Part's deadline
 * rules), the frame a 0 s wait still draws, waits that a loading fade
 * holds until it covers, a wait beyond the clock's range that only a quit
 * ends, the award trace, and the showroom wait of car faces.
 */
#include "tests/menu/menu_front_support.h"

namespace {

class MenuWaitTest : public MenuFrontTest {
  public:
    void open_page(const std::string &page = "Top")
    {
        add_pages("arcade", "ArcadeProject", {page});
        ASSERT_NE(open("arcade"), nullptr);
        menu_start_page(host, 0);
    }
};

/* What a float wait of `seconds` adds to the schedule. */
uint64_t wait_ns(float seconds)
{
    return (uint64_t)((double)seconds * 1e9);
}

TEST_F(MenuWaitTest, DeadlinesFollowOneSchedule)
{
    open_page();
    const float frame = 1.0f / 60.0f;
    uint64_t start = clock.now;
    menu_wait(host, frame, nullptr);
    uint64_t first = menu_wait_deadline();
    EXPECT_EQ(first, start + wait_ns(frame));
    /* the wait leaves within 2 ms of its deadline and the next one carries on from it */
    menu_wait(host, frame, nullptr);
    EXPECT_EQ(menu_wait_deadline(), first + wait_ns(frame));
    menu_wait(host, frame, nullptr);
    EXPECT_EQ(menu_wait_deadline(), first + 2 * wait_ns(frame));

    /* more than 50 ms late: a new schedule from now */
    clock.now = menu_wait_deadline() + 60000000;
    uint64_t late = clock.now;
    menu_wait(host, frame, nullptr);
    EXPECT_EQ(menu_wait_deadline(), late + wait_ns(frame));

    /* within 50 ms: the old schedule */
    uint64_t kept = menu_wait_deadline();
    clock.now = kept + 40000000;
    menu_wait(host, frame, nullptr);
    EXPECT_EQ(menu_wait_deadline(), kept + wait_ns(frame));

    /* a deadline more than 1 s ahead is discarded */
    clock.step = 3000000000ull;
    menu_wait(host, 2.5f, nullptr);
    uint64_t ahead = menu_wait_deadline();
    clock.step = 16666667;
    clock.now = ahead - 2000000000ull;
    uint64_t restart = clock.now;
    menu_wait(host, frame, nullptr);
    EXPECT_EQ(menu_wait_deadline(), restart + wait_ns(frame));
}

TEST_F(MenuWaitTest, ZeroSecondsStillDrawsOneFrame)
{
    open_page();
    menu_wait(host, 0, nullptr);
    EXPECT_EQ(clock.sleeps, 1);
    /* a 1/10 s wait on 1/60 s frames: 6 frames, the last ending within 2 ms */
    clock.now = menu_wait_deadline() + 100000000;
    clock.sleeps = 0;
    menu_wait(host, 0.1f, nullptr);
    EXPECT_EQ(clock.sleeps, 6);
}

TEST_F(MenuWaitTest, HugeWaitSaturatesAndEndsOnQuit)
{
    open_page();
    push_quit();
    menu_wait(host, 1e30f, nullptr);
    EXPECT_EQ(menu_wait_deadline(), UINT64_MAX);
    EXPECT_EQ(clock.sleeps, 0);
    /* the quit also clears the page fade at once */
    EXPECT_EQ(ui_fade_value(host->ui), 0.0f);
    menu_wait(host, INFINITY, nullptr);
    EXPECT_EQ(menu_wait_deadline(), UINT64_MAX);
}

TEST_F(MenuWaitTest, QuitDuringALongWaitEndsIt)
{
    open_page();
    clock.on_sleep = [this] {
        if (clock.sleeps == 5)
            push_quit();
    };
    menu_wait(host, 3600.0f, nullptr);
    EXPECT_EQ(clock.sleeps, 5);
}

TEST_F(MenuWaitTest, LoadingFadeHoldsTheWaitUntilCovered)
{
    open_page();
    clock.step = 33333334; /* the fade's largest step */
    loading_fade_begin();
    uint64_t start = clock.now;
    menu_wait(host, 1.0f / 60.0f, nullptr);
    /* the cover rises over 1 s, then the picture over 1 s */
    EXPECT_EQ(loading_fade_is_covered(), 1);
    EXPECT_NEAR(clock.seconds_since(start), 2.0, 0.05);
    /* a covered fade no longer holds a wait */
    clock.sleeps = 0;
    clock.now = menu_wait_deadline() + 100000000;
    menu_wait(host, 0, nullptr);
    EXPECT_EQ(clock.sleeps, 1);
}

TEST_F(MenuWaitTest, LoadingShotIsTakenOnceWhenCovered)
{
    open_page();
    menu_front_state()->loading_shot_path = "loading.png";
    clock.step = 33333334;
    loading_fade_begin();
    menu_wait(host, 0, nullptr);
    menu_wait(host, 0, nullptr);
    EXPECT_EQ(screenshots, std::vector<std::string>{"loading.png"});
    EXPECT_EQ(menu_front_state()->loading_shot_path, nullptr);
}

TEST_F(MenuWaitTest, AwardTraceOnlyOnLongPresentWaits)
{
    fixture_set_env("KIVO_PRESENT_TRACE", "1");
    fixture_set_env("KIVO_PRESENT_CAPTURE", "award");
    add_pages("vxmode", "VXmodeProject", {"PresentRoot", "Other"});
    ASSERT_NE(open("vxmode"), nullptr);
    menu_start_page(host, page("Other"));
    testing::internal::CaptureStdout();
    menu_wait(host, 1.0f, nullptr);
    menu_start_page(host, page("PresentRoot"));
    clock.now = menu_wait_deadline() + 100000000;
    menu_wait(host, 0.5f, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(screenshots.empty());

    clock.now = menu_wait_deadline() + 100000000;
    testing::internal::CaptureStdout();
    menu_wait(host, 1.0f, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "award Sync 1 begin 1.000 loading=0\naward Sync 1 end\n");
    EXPECT_EQ(screenshots, (std::vector<std::string>{"award-1.png", "award-1-late.png"}));
    fixture_set_env("KIVO_PRESENT_TRACE", nullptr);
    fixture_set_env("KIVO_PRESENT_CAPTURE", nullptr);
}

/* --- the showroom wait --- */

struct ShowroomLog {
    std::vector<int> answers; /* poll results, last repeated */
    int polls = 0;
    std::vector<std::string> calls;
};

ShowroomLog *g_showroom_log;

MenuShowroomHooks recording_showroom()
{
    MenuShowroomHooks h = {};
    h.poll_car = [](void *, Showroom *, const char *code) {
        ShowroomLog *log = g_showroom_log;
        log->calls.push_back(std::string("poll ") + (code ? code : "-"));
        int i = log->polls++;
        return log->answers[i < (int)log->answers.size() ? i : (int)log->answers.size() - 1];
    };
    return h;
}

TEST_F(MenuWaitTest, ShowroomWaitAnswers)
{
    open_page();
    UiWidget face = {};
    char code[] = "car1";
    face.car_code = code;
    /* no showroom at all */
    EXPECT_EQ(menu_wait_showroom_car(host, &face), 0);

    ShowroomLog log;
    g_showroom_log = &log;
    MenuShowroomHooks hooks = recording_showroom();
    menu_set_showroom_hooks(&hooks);
    menu_front_state()->showroom = (Showroom *)&log;
    const struct {
        std::vector<int> answers;
        int result, polls;
    } cases[] = {
        {{1}, 1, 1},
        {{0, 0, 1}, 1, 3},
        {{0, -1}, 0, 2},
    };
    for (const auto &c : cases) {
        log = ShowroomLog{c.answers, 0, {}};
        EXPECT_EQ(menu_wait_showroom_car(host, &face), c.result);
        EXPECT_EQ(log.polls, c.polls);
        EXPECT_EQ(log.calls[0], "poll car1");
    }
    /* a car that never loads: 30 s on the clock */
    log = ShowroomLog{{0}, 0, {}};
    clock.step = 1000000000ull;
    EXPECT_EQ(menu_wait_showroom_car(host, &face), 0);
    EXPECT_EQ(log.polls, 32);
    g_showroom_log = nullptr;
}

} // namespace
