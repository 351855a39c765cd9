/*
 * The load and drive stages: frame time and mass with fuel, the
 * resistance term from last frame's rolling resistance, each wheel's
 * ground direction and low-speed fade, air drag (always against the
 * motion) and lift by the flow angle, the slipstream level, rolling
 * resistance and the computer drivers' grip bonus.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

using CarFn = void (*)(uint32_t);
// The two builds of each stage, run through the same cases. All share one signature and take just
// the car's address.
const Twin<CarFn> kLoads[] = {{"exact", sim_car_stage_loads}, {"native-float", sim_car_stage_loads_nf}};
const Twin<CarFn> kResist[] = {{"exact", sim_body_resistance_forces}, {"native-float", sim_body_resistance_forces_nf}};
const Twin<CarFn> kDrive[] = {{"exact", sim_car_stage_drive}, {"native-float", sim_car_stage_drive_nf}};

struct StageCar : FrameCar {
    // A member rather than a local in each test, so the rounding lasts as long as the car does.
    HostRoundToZero rz;
    StageCar()
    {
        guest_set(car, CAR_TIME_FACTOR, 1.0f);
        // 1/60 s cut toward zero. The resistance stage is called directly in some tests and needs
        // a step already in place.
        guest_set(car, CAR_STEP, float_of(0x3C888888));
        guest_set(spec, SPEC_MASS, 1000.0f);
        guest_set(spec, SPEC_SPRUNG_MASS, 900.0f);
        // Force per speed squared: 0.4 x 10 x 10 = 40 N at 10 m/s. The lift factors below work in
        // the same way, front then rear.
        guest_set(spec, SPEC_DRAG, 0.4f);
        guest_set(spec, SPEC_LIFT, 0, 0.1f);
        guest_set(spec, SPEC_LIFT, 1, 0.2f);
        guest_set(car, CAR_BODY_AXIS_2, 2, 1.0f);
    }
};

} // namespace

// Each wheel's heading comes from its hub velocity with the sideways part mirrored, so (0, -5)
// gives +90 degrees. The fade depends on the speed's size and rises in a straight line between two
// low speeds.
TEST(CarLoadStage, WheelGroundDirectionAndLowSpeedFade)
{
    struct Case {
        // The fade leaves 0 at about 0.278 m/s and reaches 1 at about 2.778: a speed of 1 gives
        // 0.722 x 0.4 = 0.289. The pair (0.2, 0.1) has a size of 0.224 and so still gives 0.
        float x, y, fade, heading;
    } cases[] = {
        {0.2f, 0.1f, 0.0f, 0.0f},
        {float_of(0x3E8E38E3), 0.0f, 0.0f, 0.0f}, /* at most 0.27777776: none */
        {1.0f, 0.0f, (1.0f - float_of(0x3E8E38E3)) * float_of(0x3ECCCCCF), 0.0f},
        {float_of(0x4031C71B), 0.0f, 1.0f, 0.0f},
        {0.0f, -5.0f, 1.0f, float(kPi / 2)},
        {-3.0f, 3.0f, 1.0f, float(-3 * kPi / 4)},
    };
    for (const auto &b : kLoads)
        for (const Case &c : cases) {
            StageCar t;
            for (int i = 0; i < 4; ++i) {
                guest_set(t.wheel(i), WHEEL_HUB_X, c.x);
                guest_set(t.wheel(i), WHEEL_HUB_Y, c.y);
                // A leftover that no case expects, so the heading must be written even when the
                // wheel hardly moves.
                guest_set(t.wheel(i), WHEEL_GROUND_HEADING, 9.0f);
            }
            b.fn(t.car);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(guest_get(t.wheel(i), WHEEL_SPEED_FADE), c.fade, 1e-6f) << b.name << " " << c.x << "," << c.y;
                EXPECT_NEAR(guest_get(t.wheel(i), WHEEL_GROUND_HEADING), c.heading, 1e-5f) << b.name;
            }
            // Below the fade the heading is a plain positive zero, not the direction of the small
            // motion. For (0.2, 0.1) that direction would be about -0.46.
            if (c.fade == 0.0f) {
                EXPECT_EQ(bits_of(guest_get(t.wheel(0), WHEEL_GROUND_HEADING)), 0u) << b.name;
            }
        }
}

TEST(CarLoadStage, FrameTimeMassWithFuelAndTheResistanceTerm)
{
    for (const auto &b : kLoads) {
        StageCar t;
        // Twice the normal frame time: the step becomes 2/60 s and its inverse 30.
        guest_set(t.car, CAR_TIME_FACTOR, 2.0f);
        // 50 units of fuel add 37 to both masses, which is 0.74 for each unit.
        guest_set(t.car, CAR_FUEL, 50.0f);
        guest_set(t.car, CAR_ROLLING_RESISTANCE, 100.0f); /* last frame's */
        // The slope term works with a mass of 1000, not with the fuelled 1037, which would give
        // about 916 in place of 880.
        guest_set(t.car, CAR_GROUND_AXIS_0, 2, 0.1f);      /* uphill */
        guest_set(t.car, CAR_COUNTDOWN_1791, uint8_t(5));
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_STEP), 2.0f * float_of(0x3C888888)) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_INV_STEP), 30.0f) << b.name;
        EXPECT_FLOAT_EQ(guest_get(t.car, CAR_MASS), 1037.0f) << b.name;
        EXPECT_FLOAT_EQ(guest_get(t.car, CAR_SPRUNG_MASS), 937.0f) << b.name;
        /* at rest: no drag; -(100 + 0 - 0.1 x 1000 x 9.8) */
        EXPECT_NEAR(guest_get(t.car, CAR_RESISTANCE), 880.0f, 0.01f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_COUNTDOWN_1791), 4) << b.name;
        // 255 is not counted down, unlike the 5 before it, which became 4.
        guest_set(t.car, CAR_COUNTDOWN_1791, uint8_t(255));
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_COUNTDOWN_1791), 255) << b.name;
    }
}

TEST(CarResistance, AirDragOpposesTheMotion)
{
    struct Case {
        float v;
        uint8_t limit;
        // Kept as bits because the case at rest must give a negative zero, which an ordinary
        // comparison would not tell from a positive one.
        uint32_t want;
    } cases[] = {
        {0.0f, 0, 0x80000000u},
        {10.0f, 0, bits_of(-40.0f)},
        {-10.0f, 0, bits_of(40.0f)},
        {10.0f, 2, bits_of(-800.0f)}, /* speed-limit kind 2: factor 20 */
    };
    for (const auto &b : kResist)
        for (const Case &c : cases) {
            StageCar t;
            // Takes effect through the slipstream level. That is 0 here, so the drag must stay at
            // the full 40 N.
            guest_write_f32(0x62230C, 0.6f);
            guest_set(t.car, CAR_FORWARD_SPEED, c.v);
            guest_set(t.car, CAR_SPEED_LIMIT_FLAG, c.limit);
            b.fn(t.car);
            EXPECT_EQ(bits_of(guest_get(t.car, CAR_AIR_DRAG)), c.want) << b.name << " v " << c.v;
        }
}

TEST(CarResistance, SlipstreamLevelAndLiftByFlowAngle)
{
    struct Case {
        // The share of the lift that remains. It is whole up to about 0.087 rad, gone at about
        // 0.175, and linear between: 0.13 leaves about 0.51, for either sign.
        float angle, share;
    } cases[] = {
        {0.0f, 1.0f}, {0.05f, 1.0f}, {0.13f, (0.1745329f - 0.13f) / 0.0872665f}, {-0.13f, (0.1745329f - 0.13f) / 0.0872665f},
        {0.2f, 0.0f},
    };
    for (const auto &b : kResist)
        for (const Case &c : cases) {
            StageCar t;
            guest_set(t.car, CAR_FORWARD_SPEED, 20.0f);
            // The tangent makes the flow meet the car at just the wanted angle for a forward speed
            // of 20 m/s.
            guest_set(t.car, CAR_VELOCITY, 2, 20.0f * std::tan(c.angle));
            b.fn(t.car);
            EXPECT_NEAR(guest_get(t.car, CAR_LIFT_FORCE, 0), 0.1f * 400.0f * c.share, 0.01f) << b.name << " " << c.angle;
            EXPECT_NEAR(guest_get(t.car, CAR_LIFT_FORCE, 1), 0.2f * 400.0f * c.share, 0.02f) << b.name;
        }
    for (const auto &b : kResist) {
        StageCar t;
        guest_write_f32(0x62230C, 0.5f);  /* half the drag in full slipstream */
        guest_write_f32(0x622314, 30.0f); /* rise per second per unit input */
        // The fall rate per second, so the level loses about 0.1 a frame, while the rise rate
        // above adds 0.5.
        guest_write_f32(0x622318, 6.0f);
        guest_set(t.car, CAR_FORWARD_SPEED, 10.0f);
        guest_set(t.car, CAR_SLIPSTREAM_SUM, 1.0f);
        b.fn(t.car);
        EXPECT_FLOAT_EQ(guest_get(t.car, CAR_SLIPSTREAM), 0.5f) << b.name;
        // Level 0.5 takes off half of the possible half, leaving 0.75 of 40 N, or 30 N.
        EXPECT_FLOAT_EQ(guest_get(t.car, CAR_AIR_DRAG), -0.4f * 0.75f * 100.0f) << b.name;
        // The second call brings the level up to the top and the third checks that it stays at 1.
        b.fn(t.car);
        b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_SLIPSTREAM), 1.0f) << b.name;
        guest_set(t.car, CAR_SLIPSTREAM_SUM, 0.0f);
        // Ten steps of a tenth can fall just short, since the step is cut toward zero. The
        // eleventh makes sure the level is held at exactly 0.
        for (int i = 0; i < 11; ++i)
            b.fn(t.car);
        EXPECT_EQ(guest_get(t.car, CAR_SLIPSTREAM), 0.0f) << b.name;
    }
}

// The bonus is applied through the wheel's speed fade, so a fade of 1 turns into 1.1 for control
// kind 2, while the rolling resistance is the same for both kinds.
TEST(CarDriveStage, RollingResistanceAndComputerDriversGripBonus)
{
    for (const auto &b : kDrive)
        for (uint8_t kind : {uint8_t(0), uint8_t(2)}) {
            StageCar t;
            // Works as a percentage: 10 gives the factor 1.1.
            guest_write_u8(GUEST_WORLD_RACE + 63536 + 1, 10);
            guest_set(t.spec, SPEC_DRIVE_CLASS, uint8_t(1));
            guest_set(t.car, CAR_CONTROL_KIND, kind);
            guest_set(t.car, CAR_FORWARD_SPEED, 50.0f);
            for (int i = 0; i < 4; ++i) {
                // Four wheels at 2500 N make up the 10 000 N that the expected resistance is based
                // on.
                guest_set(t.wheel(i), WHEEL_LOAD, 2500.0f);
                guest_set(t.wheel(i), WHEEL_SPEED_FADE, 1.0f);
            }
            b.fn(t.car);
            SCOPED_TRACE(testing::Message() << b.name << " control kind " << int(kind));
            /* 10 000 N x coefficient 1 (surface 0) x 0.016 at 50 m/s, against the motion */
            EXPECT_NEAR(guest_get(t.car, CAR_ROLLING_RESISTANCE), -160.0f, 0.01f);
            EXPECT_FLOAT_EQ(guest_get(t.wheel(2), WHEEL_SPEED_FADE), kind == 2 ? 1.1f : 1.0f);
        }
}
