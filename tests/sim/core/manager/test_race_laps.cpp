/*
 * Laps, the finish, places and the clocks after a racing step, on the
 * oval's 1,000 m lap.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "sim/ai/course/ai_hooks.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "sim/core/manager/race_manager_testing.h"
#include "sim/core/race_core.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_race.h"

namespace {

struct LapWorld {
    GuestWorld world;
    explicit LapWorld(int cars = 1) : world(cars)
    {
        sim_test_load_oval(world, sim_test_write_oval());
        world.record_hooks();
        guest_write_u32(world.context + GUEST_CONTEXT_START_TIMER, 0);
        guest_write_i32(world.context + GUEST_CONTEXT_LAPS, 3);
        sim_race_reset_lap_records(world.context);
    }
    /* One step of car i from d0 to d1 at the clock. */
    void step(int i, float d0, float d1, uint32_t clock, bool nf = false)
    {
        guest_set(world.car(i), CAR_PREV_DISTANCE, d0);
        guest_set(world.car(i), CAR_DISTANCE, d1);
        guest_set(world.race, RACE_CLOCK, clock);
        (nf ? sim_race_update_progress_nf : sim_race_update_progress)(world.race, world.cars);
    }
    int16_t laps(int i) const { return guest_get(world.car(i), CAR_LAPS); }
    uint32_t base(int i) const { return guest_get(world.car(i), CAR_TIMING_BASE); }
};

} // namespace

/* The first crossing starts lap 1 and tells the hook lap 0; the next one
 * times the lap: f = (L - d0) / ((L - d0) + d1), t = 50 - trunc(50 f),
 * ms = (clock + 50 - t) / 3. */
TEST(RaceLaps, CrossingsTimeTheLap)
{
    for (bool nf : {false, true}) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        HostRoundToZero rz;
        LapWorld w;
        w.step(0, 995.0f, 3.0f, 3000, nf); /* f = 0.625, t = 19 */
        EXPECT_EQ(w.laps(0), 1);
        EXPECT_EQ(w.base(0), 1010u);
        ASSERT_EQ(w.world.lap_events.size(), 1u);
        EXPECT_EQ(w.world.lap_events[0].lap, 0);
        EXPECT_EQ(w.world.lap_events[0].lap_ms, 0u);
        EXPECT_EQ(w.world.lap_events[0].tick_offset, 19);
        EXPECT_EQ(std::bit_cast<float>(w.world.lap_events[0].fraction_bits), 0.375f);
        EXPECT_EQ(guest_get(w.world.race, RACE_CLOCK), 3050u);

        w.step(0, 990.0f, 10.0f, 183000, nf); /* f = 0.5, t = 25, ms 61008 */
        EXPECT_EQ(w.laps(0), 2);
        EXPECT_EQ(w.base(0), 61008u);
        ASSERT_EQ(w.world.lap_events.size(), 2u);
        EXPECT_EQ(w.world.lap_events[1].lap, 1);
        EXPECT_EQ(w.world.lap_events[1].lap_ms, 59998u);
        EXPECT_EQ(w.world.lap_events[1].tick_offset, 25);
        EXPECT_EQ(guest_get(w.world.car(0), CAR_BEST_LAP), 59998u);
        EXPECT_EQ(guest_read_u32(w.world.entry(0) + GUEST_ENTRY_LAP_RECORD), 59998u);
        EXPECT_EQ(guest_read_u32(w.world.context + GUEST_CONTEXT_BEST_LAP), 59998u);
        int32_t value = 0;
        uint32_t events = w.world.events();
        ASSERT_TRUE(sim_race_take_event(events, 16, &value, 1));
        EXPECT_EQ(value, (59998 << 6) | 0);
        ASSERT_TRUE(sim_race_take_event(events, 13, &value, 1));
        EXPECT_EQ(value, 0);
    }
}

/* Moves that are not a lap: the count-down, small steps, a backward
 * crossing and the forward one that undoes it, a jump of more than half
 * a lap (a crossing, back or forth), and distances that are not numbers. */
TEST(RaceLaps, NotALap)
{
    HostRoundToZero rz;
    LapWorld w;
    w.step(0, 995.0f, 3.0f, 3000);
    ASSERT_EQ(w.laps(0), 1);

    guest_write_u32(w.world.context + GUEST_CONTEXT_START_TIMER, 5);
    w.step(0, 996.0f, 2.0f, 6000);
    EXPECT_EQ(w.laps(0), 1);
    EXPECT_EQ(guest_get(w.world.race, RACE_CLOCK), 6000u); /* stopped */
    guest_write_u32(w.world.context + GUEST_CONTEXT_START_TIMER, 0);

    w.step(0, 10.0f, 12.0f, 9000);
    w.step(0, 2.0f, 998.0f, 9000); /* backward over the line */
    EXPECT_EQ(guest_get(w.world.car(0), CAR_LINE_DEBT), 1);
    w.step(0, 998.0f, 2.0f, 9000); /* and forward again: pays the debt */
    EXPECT_EQ(guest_get(w.world.car(0), CAR_LINE_DEBT), 0);
    EXPECT_EQ(w.laps(0), 1);
    w.step(0, 100.0f, 700.0f, 9000);
    EXPECT_EQ(guest_get(w.world.car(0), CAR_LINE_DEBT), 1);
    w.step(0, 700.0f, 100.0f, 9000); /* and the same jump forward pays it */
    EXPECT_EQ(guest_get(w.world.car(0), CAR_LINE_DEBT), 0);
    EXPECT_EQ(w.laps(0), 1);
    w.step(0, 999.0f, NAN, 9000);
    w.step(0, NAN, 1.0f, 9000);
    EXPECT_EQ(w.laps(0), 1);
    EXPECT_EQ(guest_get(w.world.car(0), CAR_PLACE), 1);
    EXPECT_EQ(w.world.lap_events.size(), 1u);
}

/* The lap after the last finishes the car through the AI's event mode;
 * its latch holds until it reaches half a lap. Laps 0: no finish. A full
 * event list drops the lap events, not the laps or the finish. */
TEST(RaceLaps, Finish)
{
    HostRoundToZero rz;
    const struct {
        int32_t laps;
        bool full;
    } cases[] = {{3, false}, {0, false}, {3, true}};
    for (const auto &c : cases) {
        const int32_t laps = c.laps;
        SCOPED_TRACE(testing::Message() << laps << (c.full ? " full list" : ""));
        LapWorld w;
        guest_write_i32(w.world.context + GUEST_CONTEXT_LAPS, laps);
        testing::internal::CaptureStderr();
        for (int k = 0; c.full && k < 256; k++)
            ASSERT_EQ(sim_race_post_event(w.world.events(), 99, k, 1000), 1);
        uint32_t clock = 3000;
        for (int lap = 0; lap < 4; lap++, clock += 180000)
            w.step(0, 995.0f, 3.0f, clock);
        uint32_t car = w.world.car(0);
        testing::internal::GetCapturedStderr();
        if (laps == 0) {
            EXPECT_EQ(w.laps(0), 4);
            EXPECT_EQ(guest_get(car, CAR_FINISHED), 0);
            continue;
        }
        EXPECT_EQ(sim_race_take_event(w.world.events(), 16, nullptr, 0), !c.full);
        EXPECT_EQ(w.laps(0), 4);
        EXPECT_EQ(guest_get(car, CAR_FINISHED), 1);
        EXPECT_EQ(sim_race_car_finished(car), 2);
        w.step(0, 995.0f, 3.0f, clock); /* no more laps once finished */
        EXPECT_EQ(w.laps(0), 4);
        w.step(0, 499.0f, 501.0f, clock);
        EXPECT_EQ(sim_race_car_finished(car), 1);
    }
}

/* Places over (no part, finished, race time, laps begun, distance). */
TEST(RaceLaps, Places)
{
    struct Car {
        uint8_t no_part, finished;
        uint32_t time;
        int16_t laps;
        float distance;
    };
    struct Case {
        const char *name;
        std::vector<Car> cars;
        std::vector<int> places;
    } cases[] = {
        {"laps then distance", {{0, 0, 0, 1, 500}, {0, 0, 0, 2, 100}, {0, 0, 0, 1, 600}}, {3, 1, 2}},
        {"equal: index order", {{0, 0, 0, 1, 500}, {0, 0, 0, 1, 500}, {0, 0, 0, 1, 500}}, {1, 2, 3}},
        {"finished by time", {{0, 1, 9000, 4, 0}, {0, 1, 8000, 4, 0}, {0, 0, 0, 4, 900}}, {2, 1, 3}},
        {"no part last", {{1, 1, 100, 4, 0}, {0, 0, 0, 1, 1}, {1, 0, 0, 3, 0}}, {2, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRoundToZero rz;
        LapWorld w((int)c.cars.size());
        guest_write_u32(w.world.context + GUEST_CONTEXT_START_TIMER, 1); /* no laps counted */
        for (size_t i = 0; i < c.cars.size(); i++) {
            uint32_t car = w.world.car((int)i);
            guest_set(car, CAR_TAKES_NO_PART, c.cars[i].no_part);
            guest_set(car, CAR_FINISHED, c.cars[i].finished);
            guest_set(car, CAR_TIMING_BASE, c.cars[i].time);
            guest_set(car, CAR_LAPS, c.cars[i].laps);
            guest_set(car, CAR_DISTANCE, c.cars[i].distance);
            guest_set(car, CAR_PREV_DISTANCE, c.cars[i].distance);
        }
        sim_race_update_progress(w.world.race, w.world.cars);
        for (size_t i = 0; i < c.cars.size(); i++)
            EXPECT_EQ(guest_get(w.world.car((int)i), CAR_PLACE), c.places[i]) << i;
        /* the pair inputs: laps and distance differences */
        EXPECT_EQ(guest_get(w.world.race, RACE_PAIR_LAP_DIFF, 1), c.cars[0].laps - c.cars[1].laps);
        EXPECT_EQ(guest_get(w.world.race, RACE_PAIR_DIST_DIFF, 6 + 2),
                  c.cars[1].distance - c.cars[2].distance);
        EXPECT_EQ(guest_get(w.world.race, RACE_TIME_COUNTER), 50u);
    }
}

TEST(RaceLaps, LicenceTimeLeft)
{
    GuestWorld w(1);
    EXPECT_EQ(sim_licence_time_left(w.race, 1), -1.0f); /* no limit */
    guest_set(w.race, RACE_LICENCE_LIMIT, 2);
    EXPECT_EQ(sim_licence_time_left(w.race, 0), -1.0f); /* no frame yet */
    for (int i = 0; i < 30; i++)
        sim_licence_time_left(w.race, 1);
    EXPECT_EQ(sim_licence_time_left_nf(w.race, 0), 1.5f);
    for (int i = 0; i < 200; i++)
        sim_licence_time_left(w.race, 1);
    EXPECT_EQ(guest_get(w.race, RACE_LICENCE_FRAMES), 120);
    EXPECT_EQ(sim_licence_time_left(w.race, 0), 0.0f);
}

/* Car 0's lap hook may put car 1 into another state in the middle of the
 * lap count, as a time trial's ghost reset does: car 1's own crossing of
 * that step, captured before the hook ran, no longer counts, and the lap
 * count the hook wrote stays. Without a move car 1's crossing counts. */
TEST(RaceLaps, ACarTheLapHookMovedKeepsItsLapCount)
{
    struct Case {
        bool move;
        int16_t laps_after;
    } cases[] = {{true, 5}, {false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.move ? "moved" : "not moved");
        HostRoundToZero rz;
        LapWorld w(2);
        struct Reset {
            uint32_t race;
            bool move;
        } reset{w.world.race, c.move};
        SimHooks hooks = *sim_hooks();
        hooks.event_user = &reset;
        hooks.lap_event = [](void *user, uint32_t race, int32_t, uint32_t, int32_t, uint32_t) {
            const Reset &r = *static_cast<Reset *>(user);
            if (!r.move)
                return;
            uint32_t c1 = guest_race_car(race, 1);
            guest_set(c1, CAR_DISTANCE, 0.5f);
            guest_set(c1, CAR_LAPS, 5);
        };
        sim_set_hooks(&hooks);
        guest_set(w.world.car(0), CAR_LAPS, 1);
        guest_set(w.world.car(1), CAR_LAPS, 1);
        for (int i = 0; i < 2; i++) {
            guest_set(w.world.car(i), CAR_PREV_DISTANCE, 998.0f);
            guest_set(w.world.car(i), CAR_DISTANCE, 2.0f);
        }
        sim_race_update_progress(w.world.race, 2);
        EXPECT_EQ(w.laps(0), 2);
        EXPECT_EQ(w.laps(1), c.laps_after);
    }
}
