/*
 * The exhaust flames of the race frame: before the view draws, the first
 * six official cars' puffs from the race sound go to the view's slots,
 * burning only while the sound says a puff is live.
 */
#include <string.h>

#include <map>

#include <gtest/gtest.h>

#include "platform/app/app_loop.h"
#include "tests/race/context/race_context_test.h"

namespace {

struct Flames {
    float rows[3][4];
    int on;
};

struct Fakes {
    std::map<int32_t, Flames> flames; /* by slot, the last given */
    int draws = 0;
    size_t flames_at_draw = 0;
    int sound = 0;
};
Fakes fakes;

struct FlameHooks {
    FlameHooks()
    {
        fakes = Fakes{};
        RaceViewHooks v = {};
        v.user = &fakes;
        v.view_create = [](void *u, const char *) { return (RaceView *)u; };
        v.view_start_load = [](void *, RaceView *, const char *, const char *, int32_t) { return 1; };
        v.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        v.view_draw = [](void *u, RaceView *) {
            ((Fakes *)u)->draws++;
            ((Fakes *)u)->flames_at_draw = ((Fakes *)u)->flames.size();
            return 1;
        };
        v.view_set_slot_afterfire = [](void *u, RaceView *, int32_t slot, const float rows[3][4], int on) {
            Flames f;
            memcpy(f.rows, rows, sizeof f.rows);
            f.on = on;
            ((Fakes *)u)->flames[slot] = f;
        };
        race_set_view_hooks(&v);
        RaceSoundHooks s = {};
        s.user = &fakes;
        s.sound_race_create = [](void *u, const char *, RaceSession *, const void *, int) {
            return (RaceSound *)&((Fakes *)u)->sound;
        };
        /* car k's puff 0 burns at 0.25 k with scale 2 and roll 30; car 1 is quiet */
        s.sound_race_get_car_fx = [](void *, RaceSound *, int32_t car, float out[3][4]) {
            memset(out, 0, 3 * 4 * sizeof(float));
            out[0][0] = 0.25f * (float)car;
            out[1][0] = 2.0f;
            out[2][0] = 30.0f;
            return car == 1 ? 0 : 1;
        };
        race_set_sound_hooks(&s);
    }
    ~FlameHooks()
    {
        race_set_view_hooks(nullptr);
        race_set_sound_hooks(nullptr);
    }
};

} // namespace

TEST(RaceAfterFire, TheSoundsPuffsReachTheViewBeforeItDraws)
{
    RaceFlowDisc disc;
    FlameHooks hooks;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 2, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    MainLoopState loop = {};
    race_run_frame(c.c, &loop, 1.0f / 60.0f, nullptr);
    ASSERT_EQ(fakes.draws, 1);
    ASSERT_EQ(fakes.flames_at_draw, 3u) << "the three official cars, before the draw";
    for (int32_t car = 0; car < 3; car++) {
        const Flames &f = fakes.flames[car];
        EXPECT_EQ(f.on, car == 1 ? 0 : 1) << car;
        EXPECT_EQ(f.rows[0][0], 0.25f * (float)car);
        EXPECT_EQ(f.rows[1][0], 2.0f);
        EXPECT_EQ(f.rows[2][0], 30.0f);
    }
}
