/*
 * Wheel slip: the ratio, gain and sign bytes for every case of rim and
 * ground speed, the simple model, the low-speed gain and the fade, and
 * the stage's ground speed along a steered wheel.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sim/car/car_test.h"

namespace {

const Twin<void (*)(uint32_t, uint32_t, uint32_t, float)> kRatio[] = {{"exact", sim_wheel_slip_ratio},
                                                                      {"native-float", sim_wheel_slip_ratio_nf}};
const Twin<float (*)(int, float)> kGain[] = {{"exact", sim_wheel_slip_low_speed_gain},
                                             {"native-float", sim_wheel_slip_low_speed_gain_nf}};
const Twin<void (*)(uint32_t)> kStage[] = {{"exact", sim_wheel_update_slip}, {"native-float", sim_wheel_update_slip_nf}};

// About 0.2777778, the metres per second in one km/h. It is given by its bits, so no rounding of a
// division can shift it.
const float kKmh = float_of(0x3E8E38E3);

} // namespace

TEST(CarSlip, RatioSideAndDirectionByRimAndGroundSpeed)
{
    // The ratio is (ground - rim) over the larger magnitude: rim 10 on ground 5 gives -5 / 10 =
    // -0.5. Side is 1 when the rim outruns the ground and -1 otherwise; direction is the sign of
    // rim minus ground. Rim 10 on ground -10 would give -2 and is held at -1.
    struct Case {
        const char *what;
        float rim, ground, ratio;
        int8_t side, direction;
        uint8_t fade_ground, simple;
    } cases[] = {
        {"still wheel on still ground", 0.0f, 0.0f, 0.0f, -1, 0, 0, 0},
        {"locked wheel on moving ground", 0.0f, 10.0f, 1.0f, -1, -1, 0, 0},
        {"locked wheel going backwards", 0.0f, -10.0f, 1.0f, -1, 1, 0, 0},
        {"spinning wheel", 10.0f, 5.0f, -0.5f, 1, 1, 0, 0},
        {"braked wheel", 5.0f, 10.0f, 0.5f, -1, -1, 0, 0},
        {"spinning on still ground", 5.0f, 0.01f, (0.01f - 5.0f) / 5.0f, 1, 1, 0, 0},
        {"reverse spinning", -10.0f, -5.0f, -0.5f, 1, -1, 0, 0},
        {"reverse braked", -5.0f, -10.0f, 0.5f, -1, 1, 0, 0},
        {"spin beyond the ground's reverse", 10.0f, -10.0f, -1.0f, 1, 1, 0, 0},
        {"locked at 5 km/h with a 10 km/h fade", 0.0f, 5.0f * kKmh, 0.5f, -1, -1, 10, 0},
        {"fade above its speed", 0.0f, 20.0f * kKmh, 1.0f, -1, -1, 10, 0},
        {"simple model spinning", 10.0f, 5.0f, -0.5f, 1, 1, 0, 1},
        {"simple model reverse", -10.0f, -5.0f, -0.5f, 1, -1, 0, 1},
        {"simple model clamps", 0.0f, 30.0f, 1.0f, -1, -1, 0, 1},
    };
    for (const auto &b : kRatio)
        for (const Case &c : cases) {
            FrameCar t;
            HostRoundToZero rz;
            const uint32_t tyre = t.spec + SPEC_TYRES, w = t.wheel(0);
            // The fade speed in km/h, with 0 for no fade. A locked wheel at 5 km/h under a fade of
            // 10 gets 1.0 * 5 / 10 = 0.5.
            guest_write_u8(0x620D8C, c.fade_ground);
            guest_set(tyre, TYRE_SIMPLE_MODEL, c.simple);
            // The simple model scales the speed difference by this gain: 5 * 0.1 gives the 0.5 in
            // the table, and 30 * 0.1 = 3 is cut to 1.
            guest_set(t.spec, SPEC_SIMPLE_SLIP_GAIN, 0.1f);
            guest_set(w, WHEEL_RIM_SPEED, c.rim);
            // A value no case expects, so a direction of 0 must have been written and cannot be
            // left over.
            guest_set(w, WHEEL_SLIP_DIRECTION, int8_t(99));
            b.fn(w, t.spec, tyre, c.ground);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(guest_get(w, WHEEL_SLIP_RATIO), c.ratio, 1e-6f);
            EXPECT_EQ(guest_get(w, WHEEL_SLIP_SIDE), c.side);
            EXPECT_EQ(guest_get(w, WHEEL_SLIP_DIRECTION), c.direction);
            EXPECT_EQ(guest_get(w, WHEEL_SLIP_GAIN), 1.0f);
            // The limits must be exact, not merely close. Comparing bits also tells 0.0 from -0.0,
            // which a tolerance would let pass.
            if (c.ratio == 0.0f || c.ratio == 1.0f) {
                EXPECT_EQ(bits_of(guest_get(w, WHEEL_SLIP_RATIO)), bits_of(c.ratio));
            }
        }
}

TEST(CarSlip, LowSpeedGainRisesToOneAtItsSpeed)
{
    for (const auto &b : kGain) {
        FrameCar t;
        HostRoundToZero rz;
        EXPECT_EQ(b.fn(0, 0.0f), 1.0f) << b.name << " off";
        guest_write_u8(0x620D8F, 1);  /* rim side on */
        guest_write_u8(0x620D91, 50); /* from half */
        guest_write_u8(0x620D93, 20); /* up to 20 km/h */
        EXPECT_NEAR(b.fn(1, 0.0f), 0.5f, 1e-6f) << b.name;
        // Halfway to 20 km/h the gain is 0.5 + 0.5 * 10 / 20 = 0.75. The negative speed shows that
        // the magnitude counts.
        EXPECT_NEAR(b.fn(1, -10.0f * kKmh), 0.75f, 1e-5f) << b.name;
        EXPECT_EQ(b.fn(1, 20.0f * kKmh), 1.0f) << b.name;
        EXPECT_EQ(b.fn(0, 0.0f), 1.0f) << b.name << " ground side off";
        /* The gain follows the hub speed, not the rim. */
        const uint32_t w = t.wheel(0);
        guest_set(w, WHEEL_HUB_X, 10.0f * kKmh);
        // A rim speed of 5 is 18 km/h and would give a gain of 0.95, so 0.75 can only come from
        // the hub. The ratio is then (4 - 5) / 5 * 0.75 = -0.15.
        guest_set(w, WHEEL_RIM_SPEED, 5.0f);
        sim_wheel_slip_ratio(w, t.spec, t.spec + SPEC_TYRES, 4.0f);
        EXPECT_NEAR(guest_get(w, WHEEL_SLIP_GAIN), 0.75f, 1e-5f);
        EXPECT_NEAR(guest_get(w, WHEEL_SLIP_RATIO), -0.75f / 5.0f, 1e-5f);
    }
}

TEST(CarSlip, StageTakesTheGroundSpeedAlongTheSteeredWheel)
{
    for (const auto &b : kStage) {
        FrameCar t;
        HostRoundToZero rz;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Opposite angles catch a wrong sign in the sine term, and 0 gives the plain hub speed.
        const float steer[4] = {0.3f, -0.3f, 0.0f, nan};
        for (int i = 0; i < 4; ++i) {
            guest_set(t.wheel(i), WHEEL_STEER, steer[i]);
            guest_set(t.wheel(i), WHEEL_HUB_X, 10.0f);
            guest_set(t.wheel(i), WHEEL_HUB_Y, 2.0f);
            guest_set(t.wheel(i), WHEEL_RIM_SPEED, 8.0f);
        }
        b.fn(t.car);
        for (int i = 0; i < 3; ++i) {
            // The hub speed turned into the wheel's direction. At 0.3 it is about 8.96 and at -0.3
            // about 10.14, both above the rim's 8, so x is the divisor for these wheels.
            float x = 10.0f * std::cos(steer[i]) - 2.0f * std::sin(steer[i]);
            EXPECT_NEAR(guest_get(t.wheel(i), WHEEL_SLIP_RATIO), (x - 8.0f) / x, 2e-5f) << b.name << " wheel " << i;
        }
        /* A NaN steer angle: whatever the game's cosine makes of it, the
         * ratio stays NaN or inside its range. */
        const float r = guest_get(t.wheel(3), WHEEL_SLIP_RATIO);
        EXPECT_TRUE(std::isnan(r) || (r >= -1.0f && r <= 1.0f)) << b.name;
    }
}
