/*
 * Steering: each wheel's static angle by side, steer mode and toe, the
 * steering-wheel follower, the game's routine for layout kind 1, the
 * compliance and kickback left alone while their rules are off, and a
 * steady turn in the harness.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_car_harness.h"

namespace {

// Pairing name and routine lets one table of cases run through both builds, with the name marking
// which of them failed.
const Twin<float (*)(uint32_t, int, float)> kAngle[] = {{"exact", sim_wheel_steer_angle},
                                                        {"native-float", sim_wheel_steer_angle_nf}};
const Twin<void (*)(uint32_t)> kStage[] = {{"exact", sim_car_update_steering}, {"native-float", sim_car_update_steering_nf}};

// The two ratios differ, and so do the two toe angles, so a wheel that reads the wrong entry gives
// a visibly wrong angle. As a member, rz exists before the constructor's body runs and lasts as
// long as the car.
struct SteerCar : FrameCar {
    HostRoundToZero rz;
    SteerCar()
    {
        guest_set(spec, SPEC_STEER_RATIO, 0, 0.1f);
        guest_set(spec, SPEC_STEER_RATIO, 1, 0.2f);
        guest_set(spec, SPEC_STATIC_TOE, 0, 0.01f);
        guest_set(spec, SPEC_STATIC_TOE, 1, 0.02f);
        guest_set(car, CAR_STEP, float_of(0x3C888888));
    }
};

} // namespace

TEST(CarSteering, StaticAngleBySideModeAndToe)
{
    // The first ratio serves the left wheel for positive input and the right wheel for negative
    // input, the second ratio the opposite pair. Toe is subtracted on the left and added on the
    // right. The counter-steered rear left wheel gets -0.5 x 0.5 x 0.1 = -0.025, less the rear toe
    // 0.02, so -0.045.
    struct Case {
        const char *what;
        int wheel;
        float input;
        uint8_t counter, centre;
        float want;
    } cases[] = {
        {"front left", 0, 0.5f, 0, 0, 0.5f * 0.1f - 0.01f},
        {"front right", 1, 0.5f, 0, 0, 0.5f * 0.2f + 0.01f},
        {"front left, negative input takes the other ratio", 0, -0.5f, 0, 0, -0.5f * 0.2f - 0.01f},
        {"front right, negative input", 1, -0.5f, 0, 0, -0.5f * 0.1f + 0.01f},
        {"rear left, not counter-steered: toe only", 2, 0.5f, 0, 0, -0.02f},
        {"rear right, not counter-steered", 3, 0.5f, 0, 0, 0.02f},
        {"rear left, counter-steered", 2, 0.5f, 1, 0, -0.5f * 0.5f * 0.1f - 0.02f},
        {"steered centre wheel: raw input, no toe", 0, 0.5f, 0, 1, 0.5f},
        {"beyond the wheel count: front toe", 5, 0.5f, 0, 0, -0.01f},
    };
    for (const auto &b : kAngle)
        for (const Case &c : cases) {
            // A new car per case, so the centre marking written into the layout cannot reach the
            // next case.
            SteerCar t;
            guest_set(t.spec, SPEC_COUNTER_STEER_ON, c.counter);
            guest_set(t.spec, SPEC_COUNTER_STEER, 0.5f);
            if (c.centre)
                guest_set(t.layout, LAYOUT_WHEEL_SIDE, uint32_t(c.wheel), uint8_t(2));
            EXPECT_NEAR(b.fn(t.spec, c.wheel, c.input), c.want, 1e-7f) << b.name << ": " << c.what;
        }
}

TEST(CarSteering, InputOfExactlyZeroTakesTheRatioOfItsSide)
{
    /* A NaN in the other side's ratio shows which one was read (the
     * native-float build carries it through). */
    SteerCar t;
    // Zero times NaN is still NaN, so a plain toe angle at input 0 proves that the NaN ratio was
    // not used. Zero therefore counts as positive input, and -1e-30 is already enough to switch
    // ratios.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    guest_set(t.spec, SPEC_STEER_RATIO, 1, nan);
    EXPECT_EQ(sim_wheel_steer_angle_nf(t.spec, 0, 0.0f), -0.01f);
    EXPECT_TRUE(std::isnan(sim_wheel_steer_angle_nf(t.spec, 0, -1e-30f)));
    guest_set(t.spec, SPEC_STEER_RATIO, 1, 0.2f);
    guest_set(t.spec, SPEC_STEER_RATIO, 0, nan);
    EXPECT_EQ(sim_wheel_steer_angle_nf(t.spec, 1, 0.0f), 0.01f);
    EXPECT_TRUE(std::isnan(sim_wheel_steer_angle_nf(t.spec, 1, -1e-30f)));
}

TEST(CarSteering, StageWithItsRulesOffTouchesNoComplianceOrKickback)
{
    for (const auto &b : kStage) {
        SteerCar t;
        const GuestField<float> kept[] = {WHEEL_COMPLIANCE_RATE, WHEEL_COMPLIANCE, WHEEL_KICKBACK, WHEEL_KICKBACK_RATE};
        // The four values, 0.125 to 0.5, tell the fields apart and are exact in binary, so the
        // check afterwards can ask for equality.
        for (int i = 0; i < 4; ++i)
            for (size_t k = 0; k < 4; ++k)
                guest_set(t.wheel(i), kept[k], 0.125f * float(k + 1));
        guest_set(t.car, CAR_STEER_INPUT, 0.2f);
        for (int f = 0; f < 300; ++f)
            b.fn(t.car);
        for (int i = 0; i < 4; ++i)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(guest_get(t.wheel(i), kept[k]), 0.125f * float(k + 1)) << b.name;
        EXPECT_NEAR(guest_get(t.wheel(0), WHEEL_STEER), 0.2f * 0.1f - 0.01f, 1e-7f) << b.name;
        /* The steering wheel follows the input x 11.25 and settles there. */
        EXPECT_NEAR(guest_get(t.car, CAR_STEERING_WHEEL), 2.25f, 1e-3f) << b.name;
        // A rate near zero shows that the follower has come to rest at 0.2 x 11.25 and is not just
        // passing through it.
        EXPECT_NEAR(guest_get(t.car, CAR_STEERING_WHEEL_RATE), 0.0f, 1e-3f) << b.name;
    }
}

TEST(CarSteering, LayoutKindOneAsksTheGamesRoutine)
{
    for (const auto &b : kStage) {
        SteerCar t;
        t.world.record_hooks();
        t.world.answers[0x3F7E20] = 0.25f;
        guest_set(t.layout, LAYOUT_KIND, uint8_t(1));
        b.fn(t.car);
        // An ASSERT, because the loop indexes the list and would run past its end after fewer than
        // four calls.
        ASSERT_EQ(t.world.unlifted_calls.size(), 4u) << b.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.world.unlifted_calls[size_t(i)].fn, 0x3F7E20u);
            EXPECT_EQ(t.world.unlifted_calls[size_t(i)].a0, t.car);
            EXPECT_EQ(t.world.unlifted_calls[size_t(i)].a1, uint32_t(i));
            EXPECT_EQ(guest_get(t.wheel(i), WHEEL_STEER), 0.25f) << b.name;
        }
    }
}

// In a steady turn the sideways acceleration is the centripetal one, speed times yaw rate, so the
// car's own figures can be held against each other without a stored result.
TEST(CarHarness, SteadyTurnLateralAccelerationIsSpeedTimesYawRate)
{
    for (int nf = 0; nf < 2; nf++) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        CarHarness h(1, nf);
        h.place(0, 0.0f, 0.0f, 0.0f);
        /* The fixture's tyres have no force limit at zero slip, so a
         * freely rolling wheel would carry no side force: give every
         * record the limit of its first positive slip there. */
        for (uint32_t k = 0; k < 6; ++k) {
            const uint32_t tyre = h.spec(0) + SPEC_TYRES + 492 * k;
            const int16_t count = guest_read_i16(tyre + TYRE_SLIP_TABLE_B);
            // The limit is copied down from entry q + 1, so the loop stops one short of the count,
            // and at entry 11 at the latest.
            for (int16_t q = 0; q + 1 < count && q < 11; ++q)
                if (guest_get(tyre, TYRE_SLIP_KEYS, uint32_t(q)) == 0.0f)
                    guest_set(tyre, TYRE_SLIP_B, uint32_t(q), guest_get(tyre, TYRE_SLIP_B, uint32_t(q + 1)));
        }
        h.controls[0].throttle = 0.12f;
        h.controls[0].steer = 0.04f;
        // 1380 frames are 23 seconds at 60 a second, which keeps the build-up of the turn out of
        // the average.
        h.frames(1380);
        /* Averaged over two seconds: the tyre forces jitter frame to frame. */
        const uint32_t c = h.car(0);
        double a = 0.0, vr = 0.0;
        for (int f = 0; f < 120; f++) {
            h.frame();
            a += double(guest_get(c, CAR_LATERAL_ACCEL));
            vr += double(guest_get(c, CAR_FORWARD_SPEED)) * double(guest_get(c, CAR_YAW_RATE));
        }
        // Without this floor a car standing still or running straight would pass the next check
        // with zero on both sides.
        EXPECT_GT(std::fabs(vr / 120.0), 1.0);
        // Both sums cover the same 120 frames, so they compare like means. Taking magnitudes
        // leaves the sign conventions of the fields out of the test.
        EXPECT_NEAR(std::fabs(a), std::fabs(vr), 0.1 * std::fabs(vr));
    }
}
