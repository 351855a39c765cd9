/*
 * Brake control: the anti-lock limit (never exactly 0 on a braked wheel),
 * the race modes' steering reduction, wheels off the axle and side grid,
 * the slip table blended into the target (read from its last entry down),
 * the stability factors with their throttle cut and indicator, and the
 * acting flags of category 2.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include "tests/sim/car/car_test.h"

namespace {

// Tests loop over this table, so one set of expectations holds for both implementations. The
// arguments are the car, its aids block and a switch for the stability stage. With the switch at 0
// the stability aids neither cut nor add, whatever their own bytes say, so tests of the anti-lock
// alone pass 0.
const Twin<void (*)(uint32_t, uint32_t, int)> kBrake[] = {{"exact", sim_car_brake_control},
                                                          {"native-float", sim_car_brake_control_nf}};
// The factors can be called without the brake walk. They go into a caller's array of 16 floats,
// and the throttle and indicator are changed in the car itself.
const Twin<void (*)(uint32_t, uint32_t, float *, int)> kStability[] = {
    {"exact", sim_car_stability_factors}, {"native-float", sim_car_stability_factors_nf}};

/* Four braked wheels sharing tyre record 0 (brake target slip 0.1), the
 * anti-lock gain 2 on both axles, grip x load factor 0.8: a wheel at
 * slip 0.1 is held to 0.8 of its brake. The game's rule bytes are off. */
struct BrakeCar : FrameCar {
    HostRoundToZero rz;
    uint32_t aids, tyre;
    BrakeCar()
    {
        // The aids block and tyre record are guest addresses, looked up once here. Since the
        // wheels share tyre record 0, a test that changes a field of `tyre` changes it for every
        // wheel.
        aids = guest_spec_aids(spec);
        tyre = sim_car_tyre_record(spec, 0, 0);
        guest_set(tyre, TYRE_BRAKE_TARGET_SLIP, 0.1f);
        for (uint32_t a = 0; a < 2; ++a) {
            guest_set(spec, SPEC_ANTI_LOCK_GAIN, a, 2.0f);
            guest_set(spec, SPEC_AID_TARGET_SCALE, a, 1.0f);
            // This is the load factor of the fixture: 4000 grip x 0.0002 = 0.8. With the default
            // brake of 0.5 and slip at the target, a wheel ends at 0.5 x 0.8 = 0.4, the baseline
            // several tests compare against.
            guest_set(spec, SPEC_RADIUS_PER_BRAKE, a, 0.0002f);
        }
        for (int i = 0; i < 4; ++i) {
            guest_set(wheel(i), WHEEL_BRAKE_INPUT, 0.5f);
            guest_set(wheel(i), WHEEL_SLIP_GAIN, 1.0f);
            guest_set(wheel(i), WHEEL_SLIP_RATIO, 0.1f);
            guest_set(wheel(i), WHEEL_GRIP, 4000.0f);
        }
        // Cleared by hand so that the rules start switched off and a test turns on only the bytes
        // it needs. Among them are the steering angle and its two axle cuts (0x620DBD to
        // 0x620DBF), the rear slip blend percentage (0x620DEE) and rules A, B and C (0x6224A6 to
        // 0x6224A8).
        for (uint32_t at : {0x620DBDu, 0x620DBEu, 0x620DBFu, 0x620DEDu, 0x620DEEu, 0x6224A6u, 0x6224A7u, 0x6224A8u,
                            0x620E10u})
            guest_write_u8(at, 0);
    }
    float brake(int i) const { return guest_get(wheel(i), WHEEL_BRAKE_INPUT); }
    /* The tyre's slip table as this walk reads it: results at +372's
     * pointer, keys at +376's. */
    void table(int n, const float *results, const float *keys)
    {
        // The header is a 16-bit count, then the results pointer at +4 and the keys pointer at +8.
        // Mind the field names: the results go into TYRE_SLIP_KEYS and the keys into TYRE_SLIP_B.
        // Both pointers are written even when n is 0, so an empty table still has a header that
        // points at the tyre's own arrays.
        guest_write_i16(tyre + TYRE_SLIP_TABLE_B, (int16_t)n);
        for (int j = 0; j < n; ++j) {
            guest_set(tyre, TYRE_SLIP_KEYS, (uint32_t)j, results[j]);
            guest_set(tyre, TYRE_SLIP_B, (uint32_t)j, keys[j]);
        }
        guest_write_u32(tyre + TYRE_SLIP_TABLE_B + 4, tyre + TYRE_SLIP_KEYS.offset);
        guest_write_u32(tyre + TYRE_SLIP_TABLE_B + 8, tyre + TYRE_SLIP_B.offset);
    }
};

} // namespace

TEST(CarBrakeControl, AntiLockLimit)
{
    // The limit is grip x factor x (1 - (slip - target) x gain), held between 0 and 1, and it
    // multiplies the brake. At slip 0.8 the bracket is 1 - 0.7 x 2 = -0.4, so the limit is 0 and
    // the wheel gets the small value 0x3A83126E, about 0.001, whatever its brake was. Slip counts
    // with its sign: -0.5 gives 1 + 0.6 x 2 = 2.2, while its magnitude would give 0.2 and a brake
    // of 0.6 instead of 0.75.
    struct Case {
        const char *what;
        float slip, grip, brake;
        uint32_t expect;
    } cases[] = {
        {"at the target slip: grip x factor", 0.1f, 4000.0f, 0.5f, bits_of(0.4f)},
        {"beyond it: 1 - (0.35 - 0.1) x 2 = 0.5 of that", 0.35f, 4000.0f, 0.5f, bits_of(0.2f)},
        {"far beyond: the limit is 0, the brake stays", 0.8f, 4000.0f, 0.5f, 0x3A83126Eu},
        {"no grip: the limit is 0, the brake stays", 0.1f, 0.0f, 1.0f, 0x3A83126Eu},
        {"below the target with ample grip: the full brake", -0.5f, 20000.0f, 0.75f, bits_of(0.75f)},
        {"an unbraked wheel is left alone", 0.8f, 4000.0f, 0.0f, 0u},
    };
    for (const auto &b : kBrake)
        for (const Case &c : cases) {
            BrakeCar t;
            guest_set(t.wheel(1), WHEEL_SLIP_RATIO, c.slip);
            guest_set(t.wheel(1), WHEEL_GRIP, c.grip);
            guest_set(t.wheel(1), WHEEL_BRAKE_INPUT, c.brake);
            b.fn(t.car, t.aids, 0);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            // The floor value and the zero are compared as bits, because a tolerance of 1e-6 would
            // hide a neighbouring float or a negative zero.
            if (c.expect == 0x3A83126Eu || c.expect == 0u)
                EXPECT_EQ(bits_of(t.brake(1)), c.expect);
            else
                EXPECT_NEAR(t.brake(1), float_of(c.expect), 1e-6f);
            // Wheel 0 keeps the fixture's values, so it must still come out at 0.5 x 0.8. This
            // catches a limit that leaks from wheel 1 to another wheel.
            EXPECT_NEAR(t.brake(0), 0.4f, 1e-6f);
        }
}

TEST(CarBrakeControl, SteeringReductionByAxle)
{
    // The cut grows with the size of the steering angle, in radians, up to the full angle given in
    // degrees. An angle of -0.0873 is 5 of 10 degrees, so half of each cut applies: 1 - 0.25 =
    // 0.75 in front and 1 - 0.1 = 0.9 at the rear. Beyond the full angle the cut stays at its
    // maximum.
    struct Case {
        const char *what;
        uint8_t mode, full_degrees;
        float steer, front, rear;
    } cases[] = {
        /* axle cuts 50 % and 20 %; brakes 1.0, anti-lock wide open */
        {"mode 2, steering past the full angle", 2, 10, 0.5f, 0.5f, 0.8f},
        {"mode 3, half the full angle, steering left", 3, 10, -0.0872664626f, 0.75f, 0.9f},
        {"mode 1: no reduction", 1, 10, 0.5f, 1.0f, 1.0f},
        {"full angle byte 0: off", 2, 0, 0.5f, 1.0f, 1.0f},
    };
    for (const auto &b : kBrake)
        for (const Case &c : cases) {
            BrakeCar t;
            guest_set(guest_car_race(t.car), RACE_KIND, c.mode);
            guest_write_u8(0x620DBD, c.full_degrees);
            guest_write_u8(0x620DBE, 50);
            guest_write_u8(0x620DBF, 20);
            guest_set(t.car, CAR_STEER_INPUT, c.steer);
            for (int i = 0; i < 4; ++i) {
                // A grip of 1e6 x 0.0002 = 200 puts the anti-lock limit far past its cap of 1, so
                // the brake that comes out shows the steering reduction alone.
                guest_set(t.wheel(i), WHEEL_GRIP, 1e6f);
                guest_set(t.wheel(i), WHEEL_BRAKE_INPUT, 1.0f);
            }
            b.fn(t.car, t.aids, 0);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_NEAR(t.brake(0), c.front, 1e-5f);
            EXPECT_NEAR(t.brake(1), c.front, 1e-5f);
            EXPECT_NEAR(t.brake(2), c.rear, 1e-5f);
            EXPECT_NEAR(t.brake(3), c.rear, 1e-5f);
        }
}

TEST(CarBrakeControl, WheelsOffTheGrid)
{
    /* Wheel 0 has axle byte 2: no scaling, and its anti-lock values are
     * read past the per-axle pairs (gain from +4140, factor from +4156).
     * Wheel 3 is on the centre line (side 2): its axle scale applies, its
     * position's addend does not. */
    for (const auto &b : kBrake) {
        BrakeCar t;
        guest_set(guest_car_race(t.car), RACE_KIND, uint8_t(2));
        guest_write_u8(0x620DBD, 10);
        guest_write_u8(0x620DBE, 50);
        guest_write_u8(0x620DBF, 50);
        guest_set(t.car, CAR_STEER_INPUT, 1.0f);
        guest_set(t.layout, LAYOUT_WHEEL_AXLE, 0, uint8_t(2));
        guest_set(t.layout, LAYOUT_WHEEL_SIDE, 3, uint8_t(2));
        guest_set(t.spec, SPEC_AID_TARGET_SCALE, 0, 1.0f);
        guest_set(t.spec, SPEC_WEIGHT, 1.0f);
        for (int i = 0; i < 4; ++i) {
            guest_set(t.wheel(i), WHEEL_GRIP, 1e6f);
            guest_set(t.wheel(i), WHEEL_BRAKE_INPUT, 1.0f);
        }
        /* a stability addend on position 3 (rear right), not braking */
        guest_set(t.car, CAR_BRAKE_PEDAL, 0.0f);
        // With gain 1 this gives an addend of 0.5, which would lift wheel 3 above 0.5 if it were
        // applied. Its absence shows in the brake, while the indicator still reads 2, because the
        // indicator follows the aid and not the wheels it reached.
        guest_set(t.car, CAR_OVERSTEER, 0.5f);
        guest_set(t.aids, AID_OVERSTEER_GAIN, 1.0f);
        guest_set(t.aids, AID_ON, 0, uint8_t(1));
        guest_set(t.aids, AID_OVERSTEER_ADD, 1, uint8_t(1));
        guest_set(t.car, CAR_YAW_RATE, 1.0f);
        b.fn(t.car, t.aids, 1);
        SCOPED_TRACE(b.name);
        EXPECT_EQ(t.brake(0), 1.0f);
        EXPECT_NEAR(t.brake(1), 0.5f, 1e-6f);
        EXPECT_NEAR(t.brake(2), 0.5f, 1e-6f);
        EXPECT_NEAR(t.brake(3), 0.5f, 1e-6f);
        EXPECT_EQ(guest_get(t.car, CAR_STABILITY_INDICATOR), 2);
    }
}

TEST(CarBrakeControl, SlipTableBlendFromTheLastEntryDown)
{
    /* Wheel 2 at slip 1 with brake 1 and grip x factor 1: the brake that
     * comes out is its target slip. Rear blend 50 %, tyre target 0.2. */
    struct Case {
        // The walk starts at the last key, and a lateral value at or below it takes the last
        // result at once: (0.2 + 0.15) / 2 = 0.175. With rising keys a larger value lies between
        // no pair and falls through to the first result: (0.2 + 0.05) / 2 = 0.125. Only falling
        // keys reach the interpolation: 0.75 is halfway from 0.5 to 1.0, which gives 0.125 and a
        // target of 0.1625. A result above the tyre's target never raises it.
        const char *what;
        int n;
        float results[3], keys[3], lateral;
        uint8_t model;
        float target;
    } cases[] = {
        {"at or below the last key: the last result", 3, {0.05f, 0.1f, 0.15f}, {0.0f, 0.5f, 1.0f}, 0.75f, 1, 0.175f},
        {"beyond the last key: down to the first result", 3, {0.05f, 0.1f, 0.15f}, {0.0f, 0.5f, 1.0f}, 1.5f, 1, 0.125f},
        {"beyond, last result not positive: 0", 3, {0.05f, 0.1f, 0.0f}, {0.0f, 0.5f, 1.0f}, 1.5f, 1, 0.1f},
        {"unordered keys: between the last two", 3, {0.05f, 0.1f, 0.15f}, {2.0f, 1.0f, 0.5f}, 0.75f, 1, 0.1625f},
        {"table above the target: the target stays", 3, {0.05f, 0.1f, 0.3f}, {0.0f, 0.5f, 1.0f}, 0.75f, 1, 0.2f},
        {"tyre model 0: no blend", 3, {0.05f, 0.1f, 0.15f}, {0.0f, 0.5f, 1.0f}, 0.75f, 0, 0.2f},
    };
    for (const auto &b : kBrake)
        for (const Case &c : cases) {
            BrakeCar t;
            guest_set(t.tyre, TYRE_BRAKE_TARGET_SLIP, 0.2f);
            guest_set(t.tyre, TYRE_SIMPLE_MODEL, c.model);
            t.table(c.n, c.results, c.keys);
            guest_write_u8(0x620DEE, 50);
            guest_set(t.spec, SPEC_ANTI_LOCK_GAIN, 1, 1.0f);
            // 4000 x 0.00025 = 1, and with gain 1 and slip 1 the limit becomes 1 - (1 - target) =
            // target. That is how the blended target can be read straight from the brake.
            guest_set(t.spec, SPEC_RADIUS_PER_BRAKE, 1, 0.00025f);
            guest_set(t.wheel(2), WHEEL_LATERAL_COEFF, c.lateral);
            guest_set(t.wheel(2), WHEEL_SLIP_RATIO, 1.0f);
            guest_set(t.wheel(2), WHEEL_BRAKE_INPUT, 1.0f);
            b.fn(t.car, t.aids, 0);
            EXPECT_NEAR(t.brake(2), c.target, 1e-6f) << b.name << ": " << c.what;
        }
    /* a count of 0 reads where the header points and goes on */
    for (const auto &b : kBrake) {
        BrakeCar t;
        // The array has one unused element because C++ has no arrays of size zero. Only front
        // wheel 0 is asserted, as the rear result depends on what the pointers lead to.
        const float none[1] = {0.0f};
        t.table(0, none, none);
        guest_set(t.tyre, TYRE_SIMPLE_MODEL, uint8_t(1));
        guest_write_u8(0x620DEE, 50);
        guest_set(t.wheel(2), WHEEL_LATERAL_COEFF, 0.5f);
        b.fn(t.car, t.aids, 0);
        EXPECT_NEAR(t.brake(0), 0.4f, 1e-6f) << b.name;
    }
}

TEST(CarBrakeControl, StabilityFactors)
{
    // The set is laid out by position, which is 2 x axle + side: 2 and 3 hold the axle target
    // scales, 4 to 7 and 8 to 11 two groups of multipliers that start at 1, and 12 to 15 addends
    // that start at 0. The `on` bytes enable, in order, the oversteer addend, the oversteer cut,
    // the understeer addend and the understeer cut. A cut changes both multipliers of its
    // position. An index of -1 in `changed` matches nothing.
    struct Case {
        const char *what;
        float pedal, throttle_pedal, understeer, oversteer, yaw;
        uint8_t on[4], rule_a, rule_b, rule_c;
        int changed[3]; /* up to three indices of the set that change */
        float value;    /* their common new value */
        float throttle; /* from 1.0, the throttle cut at 1 per unit of understeer */
        uint8_t indicator;
    } cases[] = {
        {"braking, oversteer, yaw left: outer positions cut", 1.0f, 0.0f, 0.0f, 0.6f, 1.0f, {0, 1, 0, 0}, 0, 0, 0,
         {4, 8, -1}, 0.5f, 1.0f, 2},
        {"braking, oversteer, yaw right", 1.0f, 0.0f, 0.0f, 0.6f, -1.0f, {0, 1, 0, 0}, 0, 0, 0, {5, 9, -1}, 0.5f,
         1.0f, 2},
        {"braking, oversteer below the band: available", 1.0f, 0.0f, 0.0f, 0.05f, 1.0f, {0, 1, 0, 0}, 0, 0, 0,
         {-1, -1, -1}, 0.0f, 1.0f, 1},
        {"braking, understeer with rule A: throttle cut", 1.0f, 0.0f, 0.35f, 0.0f, 1.0f, {0, 0, 0, 1}, 1, 0, 0,
         {7, 11, -1}, 0.5f, 0.65f, 2},
        {"braking, understeer without rule A: no flag", 1.0f, 0.0f, 0.35f, 0.0f, 1.0f, {0, 0, 0, 1}, 0, 0, 0,
         {7, 11, -1}, 0.5f, 1.0f, 7},
        {"coasting, oversteer addend, yaw right", 0.0f, 0.0f, 0.0f, 0.5f, -1.0f, {1, 0, 0, 0}, 0, 0, 0, {12, 14, -1},
         0.8f, 1.0f, 2},
        {"coasting, understeer addend with rule A", 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, {0, 0, 1, 0}, 1, 0, 0,
         {12, -1, -1}, 0.5f, 0.5f, 2},
        {"understeer addend on throttle: only with rule B", 0.0f, 0.5f, 0.5f, 0.0f, 1.0f, {0, 0, 1, 0}, 1, 0, 0,
         {-1, -1, -1}, 0.0f, 1.0f, 1},
        {"rule B on: on throttle too", 0.0f, 0.5f, 0.5f, 0.0f, 1.0f, {0, 0, 1, 0}, 1, 1, 0, {12, -1, -1}, 0.5f, 0.5f,
         2},
    };
    for (const auto &b : kStability)
        for (const Case &c : cases) {
            BrakeCar t;
            guest_set(t.car, CAR_BRAKE_PEDAL, c.pedal);
            guest_set(t.car, CAR_THROTTLE_PEDAL, c.throttle_pedal);
            guest_set(t.car, CAR_THROTTLE, 1.0f);
            guest_set(t.car, CAR_UNDERSTEER, c.understeer);
            guest_set(t.car, CAR_OVERSTEER, c.oversteer);
            guest_set(t.car, CAR_YAW_RATE, c.yaw);
            // The seed 7 is a value the stage does not write, so finding it afterwards means the
            // indicator was left alone. A 1 means an aid is available but idle, a 2 that it is
            // acting.
            guest_set(t.car, CAR_STABILITY_INDICATOR, uint8_t(7));
            for (uint32_t k = 0; k < 4; ++k)
                guest_set(t.aids, AID_ON, k, c.on[k]);
            // These give the expected values. Oversteer addend: (0.5 - 0.1) x 2 = 0.8. Oversteer
            // cut: 1 - (0.6 - 0.1) x 1 = 0.5. Understeer addend: (0.5 - 0.25) x 2 = 0.5. The
            // understeer cut of 0.5 matches 1 - (0.35 - 0.1) x 2, so it goes with the threshold of
            // 0.1; the 0.25 would give 0.8.
            guest_set(t.aids, AID_OVERSTEER_GAIN, 2.0f);
            guest_set(t.aids, AID_OVERSTEER_THRESHOLD, 0.1f);
            guest_set(t.aids, AID_OVERSTEER_BRAKING_GAIN, 1.0f);
            guest_set(t.aids, AID_UNDERSTEER_GAIN, 2.0f);
            guest_set(t.aids, AID_UNDERSTEER_THRESHOLD, 0.25f);
            guest_set(t.aids, AID_UNDERSTEER_BRAKING_GAIN, 2.0f);
            guest_set(t.aids, AID_OVERSTEER_ADD, 0, uint8_t(1));
            guest_set(t.aids, AID_OVERSTEER_ADD, 1, uint8_t(1));
            guest_set(t.aids, AID_OVERSTEER_CUT, 0, uint8_t(1));
            guest_set(t.aids, AID_UNDERSTEER_ADD, 0, uint8_t(1));
            guest_set(t.aids, AID_UNDERSTEER_CUT, 1, uint8_t(1));
            guest_write_u8(0x6224A6, c.rule_a);
            guest_write_u8(0x6224A7, c.rule_b);
            guest_write_u8(0x6224A8, c.rule_c);
            guest_write_u8(0x620E10, 1);
            guest_write_u32(0x6202A0, bits_of(1.0f));
            guest_set(t.spec, SPEC_AID_TARGET_SCALE, 0, 0.5f);
            guest_set(t.spec, SPEC_AID_TARGET_SCALE, 1, 0.25f);
            float set[16];
            for (int k = 0; k < 16; ++k)
                set[k] = k < 12 ? 1.0f : 0.0f;
            b.fn(t.car, t.aids, set, 1);
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            EXPECT_EQ(set[2], 0.5f);
            EXPECT_EQ(set[3], 0.25f);
            for (int k = 4; k < 16; ++k) {
                bool changed = k == c.changed[0] || k == c.changed[1] || k == c.changed[2];
                EXPECT_NEAR(set[k], changed ? c.value : (k < 12 ? 1.0f : 0.0f), 1e-6f) << "index " << k;
            }
            EXPECT_NEAR(guest_get(t.car, CAR_THROTTLE), c.throttle, 1e-6f);
            EXPECT_EQ(guest_get(t.car, CAR_STABILITY_INDICATOR), c.indicator);
        }
}

TEST(CarBrakeControl, StabilityOffKeepsOnlyTheAxleTargets)
{
    /* Front target 0.1 x 0.5: at slip 0.35 the front limit is
     * 0.8 x (1 - 0.3 x 2) x 0.5. The oversteer cut, set to act, does not. */
    for (const auto &b : kBrake) {
        BrakeCar t;
        guest_set(t.spec, SPEC_AID_TARGET_SCALE, 0, 0.5f);
        guest_set(t.car, CAR_BRAKE_PEDAL, 1.0f);
        guest_set(t.car, CAR_OVERSTEER, 0.9f);
        guest_set(t.aids, AID_ON, 1, uint8_t(1));
        // The large gain makes a cut impossible to miss: if the stability stage ran, the front
        // brakes would fall well below 0.16 and the indicator would lose its 7.
        guest_set(t.aids, AID_OVERSTEER_BRAKING_GAIN, 10.0f);
        guest_set(t.aids, AID_OVERSTEER_CUT, 0, uint8_t(1));
        guest_set(t.car, CAR_STABILITY_INDICATOR, uint8_t(7));
        for (int i = 0; i < 4; ++i)
            guest_set(t.wheel(i), WHEEL_SLIP_RATIO, 0.35f);
        b.fn(t.car, t.aids, 0);
        SCOPED_TRACE(b.name);
        EXPECT_NEAR(t.brake(0), 0.16f, 1e-6f);
        EXPECT_NEAR(t.brake(1), 0.16f, 1e-6f);
        EXPECT_NEAR(t.brake(2), 0.2f, 1e-6f);
        EXPECT_EQ(guest_get(t.car, CAR_STABILITY_INDICATOR), 7);
    }
}

TEST(CarBrakeControl, CategoryTwoMarksActingPositions)
{
    for (const auto &b : kBrake) {
        BrakeCar t;
        guest_set(t.spec, SPEC_CATEGORY, uint8_t(2));
        guest_set(t.car, CAR_OVERSTEER, 0.5f);
        guest_set(t.aids, AID_ON, 0, uint8_t(1));
        guest_set(t.aids, AID_OVERSTEER_GAIN, 1.0f);
        guest_set(t.aids, AID_OVERSTEER_ADD, 1, uint8_t(1));
        guest_set(t.car, CAR_YAW_RATE, 1.0f);
        // Seeded with 9 so that a 0 afterwards proves the flag was written, not merely left clear.
        // The call must reset the idle wheels as well as mark the acting one.
        for (int i = 0; i < 4; ++i)
            guest_set(t.wheel(i), WHEEL_AID_ACTIVE, uint8_t(9));
        b.fn(t.car, t.aids, 1);
        SCOPED_TRACE(b.name);
        const uint8_t expect[4] = {0, 0, 0, 1};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(guest_get(t.wheel(k), WHEEL_AID_ACTIVE), expect[k]) << "wheel " << k;
        /* rear right: brake (0.5 + 0.5) held by the anti-lock to 0.8 */
        EXPECT_NEAR(t.brake(3), 0.8f, 1e-6f);
    }
}
