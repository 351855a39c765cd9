/*
 * The whole race on the oval: six computer cars from the count-down to
 * the finish of the last of them, in both builds, with the image hash
 * pinned for the exact build.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "sim/ai/collide/collide_layout.h"
#include "sim/ai/driver/driver_layout.h"
#include "sim/car/car_layout.h"
#include "sim/core/guest_fpu.h"
#include "tests/sim/core/manager/race_test.h"

namespace {

constexpr int kMostSteps = 14400;

/* the floats of a car that must never hold an exponent-255 pattern */
const uint32_t kCheckedFloats[] = {260, 264, 268, 1448, 1600, 1604, 1608, 1612, 1616, 1652};

struct RaceRun {
    int end = 0;                    /* the step at which the last car finished, 0 when one never did */
    uint64_t hash_1 = 0, hash_600 = 0, hash_end = 0;
    std::vector<uint32_t> timing;   /* car 0's +1816 after each of its lap events */
    std::vector<float> early[6][2]; /* positions in steps 301 ... 360 */
};

/* Runs the race to the finish of every car, checking at every step what
 * must hold at every step. */
RaceRun run_race(StepRace &r, bool nf)
{
    GuestWorld &w = r.world;
    auto step = nf ? sim_race_step_nf : sim_race_step;
    RaceRun run;
    int16_t laps[6] = {};
    for (int s = 1; s <= kMostSteps && run.end == 0; s++) {
        size_t events = w.lap_events.size();
        step(w.race, 0, GUEST_RACE_STACK);
        if (w.lap_events.size() != events)
            run.timing.push_back(guest_get(w.car(0), CAR_TIMING_BASE));
        int finished = 0;
        std::vector<int> places;
        for (int i = 0; i < 6; i++) {
            uint32_t car = w.car(i);
            places.push_back(guest_get(car, CAR_PLACE));
            finished += guest_get(car, CAR_FINISHED) == 1;
            int16_t now = guest_get(car, CAR_LAPS);
            EXPECT_TRUE(now == laps[i] || now == laps[i] + 1) << "car " << i << " step " << s;
            laps[i] = now;
            for (uint32_t at : kCheckedFloats)
                EXPECT_NE((guest_read_u32(car + at) >> 23) & 0xFFu, 0xFFu) << "car " << i << " +" << at << " step " << s;
            if (s > 300 && s <= 360) {
                run.early[i][0].push_back(guest_get(car, CAR_POSITION, 0));
                run.early[i][1].push_back(guest_get(car, CAR_POSITION, 2));
            }
        }
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "step " << s;
        if (s == 1)
            run.hash_1 = guest_image_hash();
        if (s == 600)
            run.hash_600 = guest_image_hash();
        if (finished == 6) {
            run.end = s;
            run.hash_end = guest_image_hash();
        }
        if (::testing::Test::HasFailure())
            break;
    }
    return run;
}

/* The laps car 0's lap hook was told of: lap 0 once at its first
 * crossing, then laps 1, 2 and 3, each as long as the change of its
 * timing base, each crossing's tick within the step's 50. */
void expect_lap_hook(const GuestWorld &w, const RaceRun &run)
{
    ASSERT_EQ(w.lap_events.size(), 4u);
    ASSERT_EQ(run.timing.size(), 4u);
    for (size_t k = 0; k < 4; k++) {
        const auto &e = w.lap_events[k];
        EXPECT_EQ(e.race, w.race);
        EXPECT_EQ(e.lap, (int32_t)k);
        EXPECT_EQ(e.lap_ms, k == 0 ? 0u : run.timing[k] - run.timing[k - 1]) << "lap " << k;
        EXPECT_GE(e.tick_offset, 1) << "lap " << k;
        EXPECT_LE(e.tick_offset, 50) << "lap " << k;
    }
}

} // namespace

/* The exact build's race: every car finishes its three laps, the places
 * stay a ranking, the lap hook counts car 0's laps, and the image is the
 * same in every run, every process and on every host. */
TEST(RaceWhole, ExactRaceRunsToTheFinish)
{
    const uint64_t pinned[3] = {0x5705f99fc5a46a5bull, 0xb1148080074053bfull, 0x59041a14e9930b25ull}; /* steps 1, 600 and the finish */
    HostRoundToZero rz;
    StepRace r(false);
    RaceRun run = run_race(r, false);
    ASSERT_GT(run.end, 0) << "not every car finished within " << kMostSteps << " steps";
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(guest_get(r.world.car(i), CAR_LAPS) - 1, 3) << "car " << i;
    expect_lap_hook(r.world, run);
    printf("race: exact finish at step %d, hashes %016llx %016llx %016llx\n", run.end, (unsigned long long)run.hash_1,
           (unsigned long long)run.hash_600, (unsigned long long)run.hash_end);
    EXPECT_EQ(run.hash_1, pinned[0]);
    EXPECT_EQ(run.hash_600, pinned[1]);
    EXPECT_EQ(run.hash_end, pinned[2]);
}

/* The native-float build runs the same race to the finish, its cars
 * within 0.01 m of the exact build's in the first second after the
 * start. */
TEST(RaceWhole, NativeFloatRaceFollowsTheExactBuild)
{
    HostRoundToZero rz;
    RaceRun exact;
    {
        StepRace r(false);
        for (int s = 1; s <= 360; s++) {
            sim_race_step(r.world.race, 0, GUEST_RACE_STACK);
            for (int i = 0; s > 300 && i < 6; i++) {
                exact.early[i][0].push_back(guest_get(r.world.car(i), CAR_POSITION, 0));
                exact.early[i][1].push_back(guest_get(r.world.car(i), CAR_POSITION, 2));
            }
        }
    }
    StepRace r(true);
    RaceRun run = run_race(r, true);
    ASSERT_GT(run.end, 0) << "not every car finished within " << kMostSteps << " steps";
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(guest_get(r.world.car(i), CAR_LAPS) - 1, 3) << "car " << i;
        for (size_t k = 0; k < 60; k++) {
            float dx = run.early[i][0][k] - exact.early[i][0][k], dz = run.early[i][1][k] - exact.early[i][1][k];
            ASSERT_LT(std::sqrt(dx * dx + dz * dz), 0.01f) << "car " << i << " step " << 301 + k;
        }
    }
    expect_lap_hook(r.world, run);
}

/* Two runs agree at step 1 and every 60th step after; a run whose cars wear other paints,
 * chosen by another seed, differs from its first step on. */
TEST(RaceWhole, ImageHashesRepeatAndFollowThePaints)
{
    HostRoundToZero rz;
    std::vector<uint64_t> traces[3];
    const uint32_t seeds[3] = {0, 0, 7};
    for (int k = 0; k < 3; k++) {
        StepRace r(false, seeds[k]);
        for (int s = 1; s <= 600; s++) {
            sim_race_step(r.world.race, 0, GUEST_RACE_STACK);
            if (s == 1 || s % 60 == 0)
                traces[k].push_back(guest_image_hash());
        }
    }
    EXPECT_EQ(sim_test_first_difference(traces[0], traces[1]), -1);
    EXPECT_EQ(sim_test_first_difference(traces[0], traces[2]), 0);
}

/* In the first curve the cars run at the pace their course record and
 * tyres give (well above the drivers' least corner speed of 20 km/h), and
 * a steered front wheel rolling free, neither driven nor braked, still
 * holds the car with its side force. */
TEST(RaceWhole, CarsHoldTheFirstCurve)
{
    HostRoundToZero rz;
    StepRace r(false);
    GuestWorld &w = r.world;
    int free_rolling = 0;
    for (int s = 1; s <= 1400; s++) {
        sim_race_step(w.race, 0, GUEST_RACE_STACK);
        if (s < 1000)
            continue;
        for (int i = 0; i < 6; i++) {
            uint32_t car = w.car(i);
            float d = guest_get(car, CAR_DISTANCE);
            if (d > 160.0f && d < 340.0f) { /* the first curve */
                EXPECT_GT(guest_get(guest_car_ai_driver(car), DRIVER_TARGET_SPEED), 10.0f) << "car " << i << " step " << s;
            }
            for (int k = 0; k < 2; k++) {
                uint32_t wheel = guest_car_wheel(car, k);
                if (guest_get(wheel, WHEEL_STATE) != 0 || std::fabs(guest_get(wheel, WHEEL_SLIP_ANGLE)) < 0.02f)
                    continue;
                free_rolling++;
                EXPECT_GT(std::fabs(guest_get(wheel, WHEEL_LATERAL_FORCE)), 0.1f * guest_get(wheel, WHEEL_LOAD))
                    << "car " << i << " wheel " << k << " step " << s;
            }
        }
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(free_rolling, 0);
    for (int i = 0; i < 6; i++)
        EXPECT_GT(guest_get(w.car(i), CAR_DISTANCE), 200.0f) << "car " << i;
}

namespace {

/* A time trial's ghost car as the race session makes it: at every lap
 * event of car 0 the ghost (car 1) is put into car 0's state at its last
 * lap start, with its timing base, its lap count and its sub-step
 * fraction; when the ghost lags a part of a step behind it is stepped
 * once more alone, from inside the hook. */
struct Ghost {
    uint32_t race = 0;
    std::vector<uint8_t> start; /* car 0 at its last lap start */
    int32_t start_tick = 0;
    float start_fraction = 0.0f;
    int resets = 0, extra_steps = 0;
    int16_t written = -1; /* the lap count the last reset wrote this step */

    void reset_car(int32_t lap, float fraction)
    {
        const uint32_t c1 = guest_race_car(race, 1);
        uint8_t head[20];
        guest_copy_out(head, c1, sizeof(head));
        uint8_t slot = guest_read_u8(c1 + 1348), cls = guest_read_u8(c1 + 1349);
        guest_copy_in(c1, start.data(), GUEST_CAR_SIZE);
        guest_copy_in(c1, head, sizeof(head));
        guest_write_u8(c1 + 1348, slot);
        guest_write_u8(c1 + 1349, cls);
        guest_set(guest_car_ai_driver(c1), DRIVER_CAR, c1);
        guest_set(guest_car_ai_driver(c1), DRIVER_HOLDER, guest_race_line_holder(race));
        guest_set(guest_car_ai_driver(c1), DRIVER_RACE, race);
        guest_write_u32(c1 + 1792, 0);
        guest_write_u32(c1 + 1796, 0);
        const uint32_t follower = race + RACE_FOLLOWERS_AT + 48u * slot;
        guest_fill(follower, 0, 48);
        guest_write_u32(follower, guest_read_u32(c1 + 1652));
        guest_write_u32(follower + 12, guest_read_u32(c1 + 1644));
        guest_set(c1, CAR_TIMING_BASE, (guest_get(race, RACE_CLOCK) - (uint32_t)start_tick + 50u) / 3u);
        written = (int16_t)(lap + 1);
        guest_set(c1, CAR_LAPS, written);
        float m = std::bit_cast<float>((uint32_t)guest_fsub(std::bit_cast<uint32_t>(fraction), std::bit_cast<uint32_t>(start_fraction)));
        if (m < 0.0f) {
            if (slot == 1) {
                sim_race_step(race, 1, GUEST_RACE_STACK);
                extra_steps++;
            }
            m = std::bit_cast<float>((uint32_t)guest_fadd(std::bit_cast<uint32_t>(m), 0x3F800000u));
        }
        guest_write_f32(c1 + 1364, m);
        resets++;
    }

    static void on_lap(void *user, uint32_t race, int32_t lap, uint32_t lap_ms, int32_t tick, uint32_t fraction_bits)
    {
        Ghost &g = *static_cast<Ghost *>(user);
        float fraction;
        std::memcpy(&fraction, &fraction_bits, 4);
        if (!g.start.empty())
            g.reset_car(lap, fraction);
        g.start.resize(GUEST_CAR_SIZE);
        guest_copy_out(g.start.data(), guest_race_car(race, 0), GUEST_CAR_SIZE);
        g.start_tick = tick;
        g.start_fraction = fraction;
    }
};

} // namespace

/* A time trial: car 1 is the ghost, reset at car 0's lap events (and
 * stepped again alone from inside the hook). The reset's lap count holds
 * through the rest of the step, and no step raises a car's lap count by
 * more than one. */
TEST(RaceWhole, TimeTrialGhostResetsKeepTheirLapCount)
{
    HostRoundToZero rz;
    StepRace r(false, 0, 2);
    GuestWorld &w = r.world;
    guest_set(w.race, RACE_MODE_CLASS, SIM_CLASS_TIME_TRIAL);
    Ghost ghost;
    ghost.race = w.race;
    SimHooks hooks = *sim_hooks();
    hooks.event_user = &ghost;
    hooks.lap_event = Ghost::on_lap;
    sim_set_hooks(&hooks);
    int16_t laps[2] = {};
    int s = 1;
    for (; s <= kMostSteps && guest_get(w.car(0), CAR_FINISHED) == 0; s++) {
        ghost.written = -1;
        sim_race_step(w.race, 0, GUEST_RACE_STACK);
        if (ghost.written >= 0) {
            ASSERT_EQ(guest_get(w.car(1), CAR_LAPS), ghost.written) << "step " << s;
        }
        for (int i = 0; i < 2; i++) {
            int16_t now = guest_get(w.car(i), CAR_LAPS);
            ASSERT_TRUE(now == laps[i] || now == laps[i] + 1) << "car " << i << " step " << s << ": " << laps[i] << " to " << now;
            laps[i] = now;
        }
    }
    ASSERT_EQ(guest_get(w.car(0), CAR_FINISHED), 1) << "car 0 did not finish within " << kMostSteps;
    EXPECT_EQ(ghost.resets, 3); /* at the ends of laps 1, 2 and 3 */
    printf("race: time trial to step %d, %d ghost resets, %d extra steps\n", s, ghost.resets, ghost.extra_steps);
}
