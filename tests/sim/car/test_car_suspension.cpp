/*
 * One wheel's suspension over a frame (in the air, on the ground, a
 * negative load), and the force stage's touch-down and lift-off marks and
 * the springs of a category-1 car that give way one after another.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include "tests/sim/car/car_test.h"

namespace {

using WheelUpdate = void (*)(uint32_t, uint32_t, uint32_t, int, int, float, float);
const Twin<WheelUpdate> kWheel[] = {{"exact", sim_susp_wheel_update}, {"native-float", sim_susp_wheel_update_nf}};
const Twin<void (*)(uint32_t)> kForces[] = {{"exact", sim_susp_force_stage}, {"native-float", sim_susp_force_stage_nf}};

const float kRate = 30000.0f, kWeight = 196.0f;

/* Both axle records: bump stop at -0.08, travel -0.12 ... 0.1, a 20 kg
 * wheel; the two-segment damper curve with every point 0 gives no
 * damping, so the loads are spring and weight alone. */
void axles(const FrameCar &t)
{
    guest_write_u8(0x620DD9, 1);
    for (int r = 0; r < 2; r++) {
        uint32_t a = t.axle(r);
        guest_set(a, AXLE_BUMP_STOP, -0.08f);
        guest_set(a, AXLE_COMPRESSION_LIMIT, -0.12f);
        guest_set(a, AXLE_EXTENSION_LIMIT, 0.1f);
        guest_set(a, AXLE_SPRING_RATE, kRate);
        guest_set(a, AXLE_BUMP_RATE, 1.0e6f);
        guest_set(a, AXLE_WHEEL_MASS, 20.0f);
        guest_set(a, AXLE_WHEEL_WEIGHT, kWeight);
    }
    guest_set(t.car, CAR_STEP, float_of(0x3C888888));
    guest_set(t.car, CAR_INV_STEP, 60.0f);
}

} // namespace

TEST(CarSuspension, WheelInTheAirAndOnTheGround)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        float last, velocity, ground;              /* +148, +152 before; g */
        float position, speed, spring, damper, load; /* +148, +152, +156, +160, +72 after */
    };
    const Case cases[] = {
        /* in the air the wheel hangs, its speed clipped to 1 m/s either way */
        {"rising", -0.05f, 3.0f, 0.5f, 0.0f, 1.0f, -0.0f, 0.0f, 0.0f},
        {"falling", 0.05f, -3.0f, 0.5f, 0.0f, -1.0f, -0.0f, 0.0f, 0.0f},
        /* at the extension limit exactly it stops */
        {"at the limit", 0.09f, 3.0f, 0.5f, 0.1f, 0.0f, -0.1f * kRate, 0.0f, 0.0f},
        /* on the ground: spring from the position, speed from the ground */
        {"resting", -0.05f, 0.0f, -0.05f, -0.05f, 0.0f, 0.05f * kRate, 0.0f, 0.05f * kRate + kWeight},
        {"bump stop", -0.1f, 0.0f, -0.1f, -0.1f, 0.0f, 0.1f * kRate + 0.0004f * 1.0e6f, 0.0f,
         0.1f * kRate + 0.0004f * 1.0e6f + kWeight},
        {"below its limit", -0.12f, 0.0f, -0.2f, -0.12f, 60.0f * -0.08f, 0.12f * kRate + 0.0016f * 1.0e6f, 0.0f,
         0.12f * kRate + 0.0016f * 1.0e6f + kWeight},
        /* a spring pulling harder than the wheel's weight: no load, the
         * wheel hangs on its weight */
        {"negative load", 0.05f, 0.0f, 0.05f, 0.05f, 0.0f, -kWeight, 0.0f, 0.0f},
    };
    for (const auto &b : kWheel) {
        for (const Case &k : cases) {
            FrameCar t;
            axles(t);
            uint32_t w = t.wheel(0);
            guest_write_f32(w + 148, k.last);
            guest_write_f32(w + 152, k.velocity);
            guest_write_f32(w + 72, 1234.0f);
            b.fn(t.car, w, t.axle(0), 0, 0, k.ground, kRate);
            EXPECT_NEAR(guest_read_f32(w + 148), k.position, 1e-7f) << b.name << " " << k.what;
            EXPECT_NEAR(guest_read_f32(w + 152), k.speed, 1e-4f) << b.name << " " << k.what;
            EXPECT_NEAR(guest_read_f32(w + 156), k.spring, 0.01f) << b.name << " " << k.what;
            EXPECT_EQ(guest_read_f32(w + 160), k.damper) << b.name << " " << k.what;
            EXPECT_NEAR(guest_read_f32(w + 72), k.load, 0.01f) << b.name << " " << k.what;
        }
    }
    /* the negative load's spring force is exactly minus the axle's wheel weight */
    for (const auto &b : kWheel) {
        FrameCar t;
        axles(t);
        guest_write_f32(t.wheel(0) + 148, 0.05f);
        b.fn(t.car, t.wheel(0), t.axle(0), 0, 0, 0.05f, kRate);
        EXPECT_EQ(guest_read_u32(t.wheel(0) + 156), bits_of(-kWeight)) << b.name;
        EXPECT_EQ(guest_read_u32(t.wheel(0) + 72), 0u) << b.name;
        EXPECT_EQ(guest_read_u32(t.wheel(0) + 160), 0u) << b.name;
    }
}

TEST(CarSuspension, ForceStageMarksTouchDownAndLiftOff)
{
    HostRoundToZero rz;
    for (const auto &b : kForces) {
        FrameCar t;
        axles(t);
        /* wheel: load before, ground position, mark after */
        const float before[4] = {100.0f, 0.0f, 100.0f, 0.0f};
        const float ground[4] = {0.5f, -0.05f, -0.05f, 0.5f};
        const uint8_t mark[4] = {3, 2, 1, 0};
        for (int i = 0; i < 4; i++) {
            guest_set(t.wheel(i), WHEEL_LOAD, before[i]);
            guest_set(t.wheel(i), WHEEL_SUSPENSION, -0.05f);
            guest_set(t.car, CAR_GROUND_POSITION, uint32_t(i), ground[i]);
        }
        b.fn(t.car);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(guest_read_u8(t.wheel(i) + 220), mark[i]) << b.name << " wheel " << i;
        /* a wheel in the air hangs on the body by its weight */
        EXPECT_EQ(guest_get(t.car, CAR_WHEEL_BODY_FORCE, 0), -kWeight) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_WHEEL_BODY_FORCE, 1), 0.05f * kRate, 0.01f) << b.name;
    }
}

TEST(CarSuspension, CategoryOneSpringsGiveWayInTurn)
{
    HostRoundToZero rz;
    struct Case {
        uint8_t car_index, counter;
        uint8_t collapsed; /* bit i: wheel i's spring rate is 0 */
    };
    const Case cases[] = {
        {0, 0, 0x0},   /* not standing still */
        {0, 1, 0x1},   /* wheel 0 first */
        {0, 7, 0x1},   /* wheel 1 holds at its own step */
        {0, 8, 0x3},   /* then goes */
        {0, 22, 0xF},
        {1, 8, 0x9},   /* the order turns with the car's index */
        {4, 8, 0xC},   /* and runs backwards for indexes 4 ... 7 */
        {8, 8, 0x3},
    };
    for (const auto &b : kForces) {
        for (const Case &k : cases) {
            FrameCar t;
            axles(t);
            guest_set(t.spec, SPEC_CATEGORY, uint8_t(1));
            guest_set(t.car, CAR_SLOT, k.car_index);
            guest_write_u8(t.car + 1928, k.counter);
            for (int i = 0; i < 4; i++) {
                guest_set(t.wheel(i), WHEEL_SUSPENSION, -0.05f);
                guest_set(t.car, CAR_GROUND_POSITION, uint32_t(i), -0.05f);
            }
            b.fn(t.car);
            for (int i = 0; i < 4; i++) {
                float spring = guest_read_f32(t.wheel(i) + 156);
                float expected = k.collapsed & (1 << i) ? 0.0f : 0.05f * kRate;
                EXPECT_NEAR(spring, expected, 0.01f) << b.name << " index " << int(k.car_index) << " count " << int(k.counter) << " wheel " << i;
            }
        }
    }
    /* other categories keep their springs */
    for (const auto &b : kForces) {
        FrameCar t;
        axles(t);
        guest_set(t.spec, SPEC_CATEGORY, uint8_t(2));
        guest_write_u8(t.car + 1928, 30);
        for (int i = 0; i < 4; i++)
            guest_set(t.wheel(i), WHEEL_SUSPENSION, -0.05f);
        b.fn(t.car);
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(guest_read_f32(t.wheel(i) + 156), 0.05f * kRate, 0.01f) << b.name;
    }
}

/* With the lateral transfer taken by suspension travel, a wheel's share
 * reads the tyre radius, rest offset and half track of its axle record
 * (layout +20), not of its geometry axle (+44). */
TEST(CarSuspension, TravelTransferReadsTheAxleRecord)
{
    HostRoundToZero rz;
    for (const auto &b : kForces) {
        FrameCar t;
        guest_write_u8(0x620E11, 1);
        guest_write_u8(t.layout + 20, 1); /* wheel 0 on axle record 1, geometry axle still 0 */
        guest_write_f32(t.spec + 4192, 0.5f);      /* centre of mass height */
        guest_write_f32(t.spec + 40, 0.8f);        /* half tracks */
        guest_write_f32(t.spec + 44, 0.5f);
        guest_write_f32(t.spec + 708, 0.3f);       /* tyre radii */
        guest_write_f32(t.spec + 712, 0.35f);
        guest_write_f32(t.axle(1) + 12, 0.05f);    /* rest offset of record 1 */
        guest_write_f32(t.wheel(0) + 212, 1000.0f); /* the tyre's side force on the car */
        guest_write_f32(t.wheel(1) + 212, 1000.0f);
        guest_set(t.car, CAR_GROUND_POSITION, 0, 0.1f);
        guest_set(t.car, CAR_GROUND_POSITION, 1, 0.1f);
        b.fn(t.car);
        /* side 0 takes the share off, side 1 adds it */
        EXPECT_NEAR(guest_get(t.car, CAR_WHEEL_BODY_FORCE, 0), -(0.5f + (0.1f - 0.05f + 0.35f)) / 0.5f * 1000.0f, 0.01f) << b.name;
        EXPECT_NEAR(guest_get(t.car, CAR_WHEEL_BODY_FORCE, 1), (0.5f + (0.1f + 0.3f)) / 0.8f * 1000.0f, 0.01f) << b.name;
    }
}
