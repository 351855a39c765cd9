/* Tests of the race screens' glue: Esc's pause screen, the keys it
 * takes, its answers, and its reuse, with the presentation faked. */
#include "tests/race/context/race_context_start.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

struct PauseFake {
    int created = 0, reopened = 0, destroyed = 0;
    int flags[3] = {-1, -1, -1};
    std::vector<int> keys;
    int32_t answer = 0;
    int screen = 0; /* the one screen's storage */
};

struct PauseHooks {
    PauseFake fake;
    PauseHooks()
    {
        RacePresentHooks h = {};
        h.user = &fake;
        h.raceui_pause_create = [](void *u, DiscVolume *, int retry, int settings, int confirm,
                                   void (*)(void *, const char *), void *) {
            PauseFake *f = (PauseFake *)u;
            f->created++;
            f->flags[0] = retry, f->flags[1] = settings, f->flags[2] = confirm;
            return (PauseScreen *)&f->screen;
        };
        h.raceui_pause_reopen = [](void *u, PauseScreen *, void (*)(void *, const char *), void *) {
            ((PauseFake *)u)->reopened++;
            return 1;
        };
        h.raceui_pause_key = [](void *u, PauseScreen *, int key) { ((PauseFake *)u)->keys.push_back(key); };
        h.raceui_pause_result = [](void *u, PauseScreen *) { return ((PauseFake *)u)->answer; };
        h.raceui_pause_destroy = [](void *u, PauseScreen *) { ((PauseFake *)u)->destroyed++; };
        race_set_present_hooks(&h);
    }
    ~PauseHooks() { race_set_present_hooks(nullptr); }
};

struct LoadedView {
    LoadedView()
    {
        RaceViewHooks h = {};
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        race_set_view_hooks(&h);
    }
    ~LoadedView() { race_set_view_hooks(nullptr); }
};

} // namespace

TEST(RaceScreens, EscapeOpensThePauseScreenWhichTakesTheMenuKeys)
{
    RaceFlowDisc disc;
    LoadedView view;
    PauseHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    /* no screen yet: the menu keys go nowhere */
    race_screen_key(c.c, SDLK_RETURN, 0);
    EXPECT_TRUE(hooks.fake.keys.empty());
    race_screen_key(c.c, SDLK_ESCAPE, 1);
    EXPECT_EQ(hooks.fake.created, 0) << "a release opens nothing";
    testing::internal::CaptureStdout();
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "race: paused\n");
    ASSERT_EQ(hooks.fake.created, 1);
    /* a single-player race: no retry, settings and a confirmed exit */
    EXPECT_EQ(hooks.fake.flags[0], 0);
    EXPECT_EQ(hooks.fake.flags[1], 1);
    EXPECT_EQ(hooks.fake.flags[2], 1);
    for (int32_t key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_a})
        race_screen_key(c.c, key, 0);
    EXPECT_EQ(hooks.fake.keys, (std::vector<int>{13, 13, 39, 37, 40, 38}));
    /* Esc again sets the screen aside for the next pause, which reuses it */
    testing::internal::CaptureStdout();
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hooks.fake.created, 1);
    EXPECT_EQ(hooks.fake.reopened, 1);
    EXPECT_EQ(hooks.fake.destroyed, 0);
}

TEST(RaceScreens, ThePauseScreensAnswers)
{
    const struct {
        int32_t answer;
        int open, quit, retry;
    } cases[] = {{0, 1, 0, 0}, {3, 0, 0, 0}, {4, 0, 1, 0}, {5, 0, 0, 1}};
    RaceFlowDisc disc;
    LoadedView view;
    for (const auto &k : cases) {
        PauseHooks hooks;
        RaceContextPtr c(disc.path);
        start_race(c);
        testing::internal::CaptureStdout();
        race_screen_key(c.c, SDLK_ESCAPE, 0);
        hooks.fake.answer = k.answer;
        race_draw_screens(c.c);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hooks.fake.destroyed, 1 - k.open) << "answer " << k.answer;
        EXPECT_EQ(race_quit_requested(c.c), k.quit) << "answer " << k.answer;
        EXPECT_EQ(race_take_retry(c.c), k.retry) << "answer " << k.answer;
        /* an answered screen is gone: Esc makes a new one */
        testing::internal::CaptureStdout();
        race_screen_key(c.c, SDLK_ESCAPE, 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hooks.fake.created, 2 - k.open) << "answer " << k.answer;
    }
}
