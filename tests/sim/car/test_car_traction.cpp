/*
 * Traction control: off, idle and open-clutch resets, the cut below
 * 100 km/h, the follower from exactly 100 km/h, no driven wheel on the
 * ground, and the tyre's slip table read backwards.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include "tests/sim/car/car_test.h"

namespace {

// Runs both builds of the traction controller on a prepared car and compares what it writes back.
// A TractionCar starts in the cutting state, and each case overrides just the inputs that lead to
// another branch. CutsAndResets selects branches by gain, torque, clutch, load and speed; the
// second test stays at 10 m/s, where the throttle shows the target slip directly, and varies the
// slip table. Every case builds a fresh car, because the controller changes the throttle state it
// starts from.
const Twin<void (*)(uint32_t, uint32_t)> kTraction[] = {{"exact", sim_car_traction_control},
                                                        {"native-float", sim_car_traction_control_nf}};

/* A rear-driven car on full throttle, its left rear wheel spinning at
 * slip -0.3 against a target of -0.1, traction gain 2. */
struct TractionCar : FrameCar {
    // A member rather than a constructor local, so that it is still in place when the test calls
    // the controller.
    HostRoundToZero rz;
    uint32_t aids;
    TractionCar()
    {
        aids = guest_spec_aids(spec);
        guest_set(aids, AID_TRACTION_GAIN, 2.0f);
        guest_set(aids, AID_TRACTION_TARGET_SCALE, 1.0f);
        guest_set(car, CAR_FULL_TORQUE, 100.0f);
        guest_set(car, CAR_CLUTCH_STATE, uint8_t(1));
        guest_set(car, CAR_THROTTLE, 1.0f);
        guest_set(car, CAR_FORWARD_SPEED, 10.0f);
        guest_set(car, CAR_TRACTION_THROTTLE, 1.0f);
        // All six records get the target, so the result does not depend on which one the surface
        // map picks for a wheel.
        for (uint32_t k = 0; k < 6; ++k)
            guest_set(spec + SPEC_TYRES + 492 * k, TYRE_DRIVE_TARGET_SLIP, -0.1f);
        for (int i = 0; i < 4; ++i) {
            guest_set(wheel(i), WHEEL_LOAD, 3000.0f);
            guest_set(wheel(i), WHEEL_SLIP_GAIN, 1.0f);
        }
        guest_set(wheel(2), WHEEL_SLIP_RATIO, -0.3f);
        // If this wheel counted, the cut would be (-0.9 + 0.1) x 2 + 1 = -0.6 instead of 0.6.
        guest_set(wheel(0), WHEEL_SLIP_RATIO, -0.9f); /* a front wheel is not driven */
    }
    /* The tyre's slip table as the inverse lookup reads it: results at
     * the key pointer, keys at the value pointer. */
    void table(const float (&results)[3], const float (&keys)[3])
    {
        const uint32_t tyre = sim_car_tyre_record(spec, 2, 0);
        guest_write_i16(tyre + TYRE_SLIP_TABLE_B, 3);
        for (uint32_t j = 0; j < 3; ++j) {
            guest_set(tyre, TYRE_SLIP_KEYS, j, results[j]);
            guest_set(tyre, TYRE_SLIP_B, j, keys[j]);
        }
        // The table head holds the count at +0, the key pointer at +4 and the value pointer at +8.
        // The backward read searches the values for the wheel's lateral coefficient and returns
        // the slip stored at the keys.
        guest_write_u32(tyre + TYRE_SLIP_TABLE_B + 4, tyre + TYRE_SLIP_KEYS.offset);
        guest_write_u32(tyre + TYRE_SLIP_TABLE_B + 8, tyre + TYRE_SLIP_B.offset);
        guest_write_u8(0x620DEF, 1);
    }
};

} // namespace

TEST(CarTraction, CutsAndResets)
{
    struct Case {
        const char *what;
        float gain, torque, speed, load;
        uint8_t clutch;
        float throttle, follow, rate;
        uint8_t indicator;
    } cases[] = {
        {"off", 0.0f, 100.0f, 10.0f, 3000.0f, 1, 1.0f, 1.0f, 0.0f, 0},
        {"spinning below 100 km/h: (-0.3 + 0.1) x 2 + 1", 2.0f, 100.0f, 10.0f, 3000.0f, 1, 0.6f, 0.6f, 0.0f, 2},
        {"no driven wheel on the ground", 2.0f, 100.0f, 10.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 1},
        {"clutch open", 2.0f, 100.0f, 10.0f, 3000.0f, 0, 1.0f, 1.0f, 0.0f, 1},
        {"no engine torque: only the indicator", 2.0f, 0.0f, 10.0f, 3000.0f, 1, 1.0f, 0.5f, 7.0f, 1},
        /* follower: D = 0.6 x 1.1, r = (D - 1) x 500 / 60 */
        {"exactly 100 km/h", 2.0f, 100.0f, float_of(0x41DE38E2), 3000.0f, 1, 1.0f - 170.0f / 3600.0f,
         1.0f - 170.0f / 3600.0f, -170.0f / 60.0f, 2},
    };
    for (const auto &b : kTraction)
        for (const Case &c : cases) {
            TractionCar t;
            guest_set(t.aids, AID_TRACTION_GAIN, c.gain);
            guest_set(t.car, CAR_FULL_TORQUE, c.torque);
            guest_set(t.car, CAR_FORWARD_SPEED, c.speed);
            guest_set(t.car, CAR_CLUTCH_STATE, c.clutch);
            // Only the rear wheels change; the front ones keep 3000, so the row with load 0 also
            // shows that front load does not count.
            guest_set(t.wheel(2), WHEEL_LOAD, c.load);
            guest_set(t.wheel(3), WHEEL_LOAD, c.load);
            // Values that a reset would replace with 1 and 0, so the row proves that this branch
            // leaves both alone.
            if (c.torque == 0.0f) {
                guest_set(t.car, CAR_TRACTION_THROTTLE, 0.5f);
                guest_set(t.car, CAR_TRACTION_RATE, 7.0f);
            }
            b.fn(t.car, t.aids);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(guest_get(t.car, CAR_THROTTLE), c.throttle, 1e-5f);
            // In the 100 km/h row D is 0.66 and the rate -0.34 x 500 / 60 = -2.8333; a sixtieth of
            // that takes the follower from 1 to 0.95278, and the throttle gets this value, not the
            // direct cut of 0.6.
            EXPECT_NEAR(guest_get(t.car, CAR_TRACTION_THROTTLE), c.follow, 1e-5f);
            EXPECT_NEAR(guest_get(t.car, CAR_TRACTION_RATE), c.rate, 1e-4f);
            EXPECT_EQ(guest_get(t.car, CAR_TRACTION_INDICATOR), c.indicator);
        }
}

TEST(CarTraction, SlipTableReadBackwardsFromItsFirstEntry)
{
    struct Case {
        const char *what;
        float results[3], keys[3], lateral, throttle;
    } cases[] = {
        /* target max(-0.1, table): 0 once a result is not negative */
        {"first result not negative", {0.1f, 0.2f, 0.3f}, {0.0f, 0.5f, 1.0f}, 0.3f, 0.4f},
        {"between the second and third key", {-0.3f, -0.2f, 0.1f}, {0.0f, 0.5f, 1.0f}, 0.75f, 0.5f},
        {"below the target: the tyre's target stays", {-0.3f, -0.2f, 0.1f}, {0.0f, 0.5f, 1.0f}, 0.25f, 0.6f},
        {"at or below the first key: the first result", {-0.05f, -0.2f, 0.1f}, {0.5f, 0.6f, 1.0f}, 0.5f, 0.5f},
    };
    for (const auto &b : kTraction)
        for (const Case &c : cases) {
            TractionCar t;
            t.table(c.results, c.keys);
            // Coefficient 0.75 lies halfway between keys 0.5 and 1, giving slip -0.05 and throttle
            // (-0.3 + 0.05) x 2 + 1 = 0.5. Coefficient 0.25 gives -0.25, which loses to -0.1, so
            // the throttle is 0.6.
            guest_set(t.wheel(2), WHEEL_LATERAL_COEFF, c.lateral);
            b.fn(t.car, t.aids);
            EXPECT_NEAR(guest_get(t.car, CAR_THROTTLE), c.throttle, 1e-5f) << b.name << ": " << c.what;
        }
}
