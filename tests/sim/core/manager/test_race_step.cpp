/*
 * The race step on the oval: the count-down holds the cars, beeps three
 * times and starts the clock.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/ai/driver/driver_layout.h"
#include "tests/sim/core/manager/race_test.h"


TEST(RaceStep, CountDownHoldsTheCars)
{
    for (bool nf : {false, true}) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        HostRoundToZero rz;
        StepRace r(nf);
        GuestWorld &w = r.world;
        auto step = nf ? sim_race_step_nf : sim_race_step;
        float start[6][2];
        for (int i = 0; i < 6; i++) {
            start[i][0] = guest_get(w.car(i), CAR_POSITION, 0);
            start[i][1] = guest_get(w.car(i), CAR_POSITION, 1);
        }
        for (int s = 1; s <= 300; s++) {
            step(w.race, 0, GUEST_RACE_STACK);
            uint32_t clock = guest_get(w.race, RACE_CLOCK);
            if (s < 300) {
                ASSERT_EQ(clock, 0u) << s;
                for (int i = 0; i < 6; i++) {
                    float dx = guest_get(w.car(i), CAR_POSITION, 0) - start[i][0];
                    float dv = guest_get(w.car(i), CAR_POSITION, 1) - start[i][1];
                    ASSERT_LT(std::sqrt(dx * dx + dv * dv), 0.5f) << "car " << i << " step " << s;
                }
            } else {
                EXPECT_EQ(clock, 50u);
            }
        }
        int beeps = 0;
        while (sim_race_take_event(w.events(), 4, nullptr, 1))
            beeps++;
        EXPECT_EQ(beeps, 3);
        EXPECT_TRUE(w.unlifted_calls.empty()); /* the test image answers every call the step makes */
        for (int i = 0; i < 6; i++) /* on the grid behind the line, lap 1 not begun yet */
            EXPECT_EQ(guest_get(w.car(i), CAR_LAPS), 0) << i;
        /* the computer cars keep their surface factors (control class 3):
         * the image's curve sets give the neutral A = 0, B = 1, C = 0 */
        for (int i = 0; i < 6; i++) {
            ASSERT_EQ(sim_car_control_class(w.car(i)), 3);
            for (int k = 0; k < sim_car_wheel_count(w.car(i)); k++) {
                uint32_t wheel = guest_car_wheel(w.car(i), k);
                EXPECT_EQ(guest_get(wheel, WHEEL_SURFACE_A), 0.0f) << i << " " << k;
                EXPECT_EQ(guest_get(wheel, WHEEL_SURFACE_B), 1.0f) << i << " " << k;
                EXPECT_EQ(guest_get(wheel, WHEEL_SURFACE_C), 0.0f) << i << " " << k;
            }
        }
    }
}


/* Two runs of the count-down from fresh images give the same image at
 * every step, and the exact build's image after it is pinned. */
TEST(RaceStep, ImageHashRepeats)
{
    HostRoundToZero rz;
    std::vector<uint64_t> traces[2];
    for (auto &trace : traces) {
        StepRace r(false);
        for (int s = 1; s <= 300; s++) {
            sim_race_step(r.world.race, 0, GUEST_RACE_STACK);
            if (s == 1 || s % 60 == 0)
                trace.push_back(guest_image_hash());
        }
    }
    EXPECT_EQ(sim_test_first_difference(traces[0], traces[1]), -1);
    ASSERT_FALSE(traces[0].empty());
    EXPECT_NE(traces[0].front(), traces[0].back());
    /* the exact build's count-down, the same on every host */
    EXPECT_EQ(traces[0].back(), 0xde4cd38f2930d062ull);
    RecordProperty("exact_hash_step_300", std::to_string(traces[0].back()));
    printf("race: exact image hash after 300 steps %016llx\n", (unsigned long long)traces[0].back());
}

/* After the start the computer drivers steer along the oval: their
 * steering-rate limit comes from the image's default course record (the
 * oval has none of its own), and every car's steering input leaves 0
 * before the first curve. */
TEST(RaceStep, ComputerDriversSteer)
{
    for (bool nf : {false, true}) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        HostRoundToZero rz;
        StepRace r(nf);
        GuestWorld &w = r.world;
        auto step = nf ? sim_race_step_nf : sim_race_step;
        for (int i = 0; i < 6; i++) {
            uint32_t params = guest_get(w.race, RACE_DRIVER_PARAMS_ADDR, (uint32_t)i);
            EXPECT_FLOAT_EQ(guest_get(params, DRIVER_PARAMS_STEER_RATE), 170.0f * 0.017453290f) << i;
        }
        bool steered[6] = {};
        for (int s = 1; s <= 900; s++) {
            step(w.race, 0, GUEST_RACE_STACK);
            for (int i = 0; i < 6; i++)
                steered[i] = steered[i] || guest_get(w.car(i), CAR_STEER_INPUT) != 0.0f;
        }
        for (int i = 0; i < 6; i++) {
            EXPECT_TRUE(steered[i]) << "car " << i;
            EXPECT_EQ(guest_get(w.car(i), CAR_LAPS), 1) << i;
        }
    }
}

/* The step's guards: without an image or a race it does nothing and says
 * so at most once; a car count above six steps the six cars and nothing
 * behind them, exactly as six; none or a negative count steps no car; a
 * first car other than 1 is car 0. Each case against a plain six-car run
 * of the same steps, compared by the image. */
TEST(RaceStep, GuardsAndCarCounts)
{
    HostRoundToZero rz;
    const int steps = 305; /* past the start, so the cars move */
    uint64_t plain;
    {
        StepRace r(false);
        for (int s = 0; s < steps; s++)
            sim_race_step(r.world.race, 0, GUEST_RACE_STACK);
        plain = guest_image_hash();
    }
    struct Case {
        const char *what;
        int32_t count, first;
        bool same; /* the image equals the plain run's */
    } cases[] = {{"seven cars", 7, 0, true}, {"first car 5", 6, 5, true}, {"first car -3", 6, -3, true},
                 {"no cars", 0, 0, false},   {"minus one car", -1, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StepRace r(false);
        GuestWorld &w = r.world;
        float x0 = guest_get(w.car(0), CAR_POSITION, 0);
        guest_set(w.race, RACE_CAR_COUNT, c.count);
        testing::internal::CaptureStderr();
        for (int s = 0; s < steps; s++)
            sim_race_step(w.race, c.first, GUEST_RACE_STACK);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("above 6", said.find("above 6") + 1), std::string::npos) << said;
        guest_set(w.race, RACE_CAR_COUNT, 6);
        if (c.same) {
            EXPECT_EQ(guest_image_hash(), plain);
        } else {
            EXPECT_EQ(guest_get(w.car(0), CAR_POSITION, 0), x0);
            EXPECT_EQ(guest_get(w.race, RACE_CLOCK), 0u);
        }
    }
    StepRace r(false);
    uint64_t before = guest_image_hash();
    testing::internal::CaptureStderr();
    for (int k = 0; k < 2; k++)
        sim_race_step(0, 0, GUEST_RACE_STACK);
    uint8_t *base = guest_runtime()->base;
    guest_runtime()->base = nullptr;
    for (int k = 0; k < 2; k++)
        sim_race_step(r.world.race, 0, GUEST_RACE_STACK);
    guest_runtime()->base = base;
    std::string said = testing::internal::GetCapturedStderr();
    for (const char *line : {"sim: race step without a race", "sim: race step without a guest image"})
        EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
    EXPECT_EQ(guest_image_hash(), before);
}
