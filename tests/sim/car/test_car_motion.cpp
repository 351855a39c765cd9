/*
 * Speeds and distances: the whole-metre count that stops at 1.6 billion
 * (and compares as the game's unsigned count does), its fraction, the
 * odometer that wraps at 80,000 km, and the speed the car shows.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include "tests/sim/car/car_test.h"

namespace {

const Twin<void (*)(uint32_t)> kMotion[] = {{"exact", sim_car_update_motion_state}, {"native-float", sim_car_update_motion_state_nf}};

/* A car moving forward along the ground frame's first axis, one second a step. */
void moving(const FrameCar &t, float speed)
{
    guest_set(t.car, CAR_STEP, 1.0f);
    guest_set(t.car, CAR_GROUND_AXIS_0, 0, 1.0f);
    guest_set(t.car, CAR_GROUND_AXIS_1, 1, 1.0f);
    guest_set(t.car, CAR_VELOCITY, 0, speed);
    guest_set(guest_car_condition(t.car), CONDITION_HOLD, uint8_t(1));
}

} // namespace

TEST(CarMotion, WholeMetresStopAtTheirLimit)
{
    HostRoundToZero rz;
    struct Case {
        int32_t metres;
        float fraction, travel;
        int32_t metres_after;
        float fraction_after;
    };
    const Case cases[] = {
        {10, 0.25f, 2.5f, 12, 0.75f},
        {1599999999, 0.0f, 1.0f, 1600000000, 0.0f},
        {1599999999, 0.5f, 0.75f, 1600000000, 0.0f},
        {1600000000, 0.0f, 0.5f, 1600000000, 0.0f},    /* at the limit the fraction stays 0 */
        {1600000000, 0.5f, 3.0f, 1600000000, 0.0f},
        {-5, 0.0f, 1.0f, 1600000000, 0.0f},            /* read unsigned, a negative count is past the limit */
        {2147483000, 0.0f, 1000.0f, 1600000000, 0.0f}, /* the sum wraps as unsigned */
        {10, 0.0f, 3.0e9f, 1600000000, 0.0f},          /* a huge step saturates its conversion */
        {10, 0.0f, 0.0f, 10, 0.0f},
    };
    for (const auto &b : kMotion) {
        for (const Case &k : cases) {
            FrameCar t;
            moving(t, k.travel);
            guest_write_i32(t.car + 1756, k.metres);
            guest_set(t.car, CAR_DISTANCE_FRACTION, k.fraction);
            b.fn(t.car);
            EXPECT_EQ(guest_read_i32(t.car + 1756), k.metres_after) << b.name << " " << k.metres << " + " << k.travel;
            EXPECT_EQ(guest_get(t.car, CAR_DISTANCE_FRACTION), k.fraction_after) << b.name << " " << k.metres;
        }
    }
}

TEST(CarMotion, OdometerWrapsAt80000km)
{
    HostRoundToZero rz;
    for (const auto &b : kMotion) {
        FrameCar t;
        moving(t, 16.0f);
        guest_write_f32(t.car + 1748, 79999992.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_read_u32(t.car + 1748), 0x41000000u) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_SPEED), 16.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_FORWARD_SPEED), 16.0f) << b.name;
        /* going backwards adds no distance; the speed is its size */
        moving(t, -3.0f);
        b.fn(t.car);
        EXPECT_EQ(guest_read_u32(t.car + 1748), 0x41000000u) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_SPEED), 3.0f) << b.name;
        EXPECT_EQ(guest_get(t.car, CAR_TOP_SPEED), 16.0f) << b.name;
    }
}
