/*
 * Brake heat, tyre temperature and wear, and the movable aero device.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "car_test.h"

namespace {

using Stage = void (*)(uint32_t);
// Both builds of a stage share one signature and run on the same setups, and the name in each
// entry tells in a failure message which of them went wrong.
const Twin<Stage> heat_builds[] = {{"exact", sim_wheel_update_brake_heat}, {"native", sim_wheel_update_brake_heat_nf}};
const Twin<Stage> wear_builds[] = {{"exact", sim_tyre_update_heat_wear}, {"native", sim_tyre_update_heat_wear_nf}};
const Twin<Stage> aero_builds[] = {{"exact", sim_body_update_aero_device}, {"native", sim_body_update_aero_device_nf}};

const float kStep = 1.0f / 60.0f;

// A car with round brake figures, so that expected heats can be worked by hand. The four heat
// constants sit at fixed guest addresses outside the car and have to be in place before the stage
// runs.
struct BrakeCar : FrameCar {
    BrakeCar()
    {
        guest_write_f32(0x845A00, 0.001f); /* gain */
        guest_write_f32(0x845A04, 0.01f);  /* cooling */
        guest_write_f32(0x845A08, 10.0f);  /* air speed */
        guest_write_f32(0x845A0C, 0.5f);   /* base */
        guest_set(car, CAR_STEP, kStep);
        // The torques differ by axle, so a wheel that reads the wrong axle's entry gets a visibly
        // wrong heat; wheels 0 and 1 use the first, 2 and 3 the second.
        guest_set(spec, SPEC_BRAKE_TORQUE, 0, 1000.0f);
        guest_set(spec, SPEC_BRAKE_TORQUE, 1, 600.0f);
        guest_set(spec, SPEC_TYRE_RADIUS, 0, 0.3f);
        guest_set(spec, SPEC_TYRE_RADIUS, 1, 0.3f);
    }
};

// At 50 m/s a front brake gains 1000 * 0.3 * 50 * 0.001 = 15 a second and loses 60 * 0.01 * (0.5 +
// 0.5) = 0.6, so one step takes it from 0.5 to 0.74. A rear brake gains 9 and reaches 0.64. At
// rest there is no gain, and the loss of 0.1 a second leaves about 0.4983.
TEST(CarBrakeHeat, HeatsWithBrakeWorkCoolsWithSpeedAndStaysInZeroToOne)
{
    HostRoundToZero rz;
    struct Case {
        const char *name;
        float pedal, input, rim, heat;
        // NaN can serve as the mark because no expected heat is NaN, but it has to be tested with
        // isnan, as it compares unequal even to itself.
        float expect; /* NaN: by the formula below */
    } cases[] = {
        {"released pedal: only cools, whatever the wheel's input", 0.0f, 1.0f, 50.0f, 0.5f, NAN},
        {"at rest: cools at K_cool V_air (x + K_base)", 1.0f, 1.0f, 0.0f, 0.5f, NAN},
        {"braking at speed heats", 1.0f, 1.0f, 50.0f, 0.5f, NAN},
        {"backwards the same as forwards", 1.0f, 1.0f, -50.0f, 0.5f, NAN},
        {"heat beyond 1 is held at exactly 1", 1.0f, 1.0f, 50.0f, 0.99f, 1.0f},
        {"cooling below 0 is held at exactly 0", 0.0f, 0.0f, 1000.0f, 0.001f, 0.0f},
    };
    for (const auto &b : heat_builds) {
        for (const auto &c : cases) {
            // A new car for each case keeps the heat and inputs of one case out of the next.
            BrakeCar f;
            guest_set(f.car, CAR_BRAKE_PEDAL, c.pedal);
            for (int i = 0; i < 4; i++) {
                guest_set(f.wheel(i), WHEEL_BRAKE_INPUT, c.input);
                guest_set(f.wheel(i), WHEEL_RIM_SPEED, c.rim);
                guest_set(f.wheel(i), WHEEL_BRAKE_HEAT, c.heat);
            }
            b.fn(f.car);
            for (int i = 0; i < 4; i++) {
                float brake = i < 2 ? 1000.0f : 600.0f, w = std::fabs(c.rim);
                // The pedal acts here as a gate and not as a factor: zero cuts the heating off,
                // while the wheel's own brake input sets how much there is. The rim speed counts
                // by magnitude, so the direction of travel does not matter.
                float q = c.pedal != 0.0f ? brake * 0.3f * c.input * w * 0.001f : 0.0f;
                float expect = std::isnan(c.expect) ? c.heat + (q - (w + 10.0f) * 0.01f * (c.heat + 0.5f)) * kStep : c.expect;
                float got = guest_get(f.wheel(i), WHEEL_BRAKE_HEAT);
                // Formula cases allow for rounding, but a clamped heat must be the bound itself,
                // so its bits are compared, and a negative zero would fail.
                if (std::isnan(c.expect))
                    EXPECT_NEAR(got, expect, 2e-6f) << b.name << ": " << c.name << " wheel " << i;
                else
                    EXPECT_EQ(bits_of(got), bits_of(expect)) << b.name << ": " << c.name << " wheel " << i;
            }
        }
    }
}

// Gives all four wheels the same forces, load and surface, so a test changes one input on one
// wheel and can read its effect against wheel 0. The heat and wear parameters belong to the race
// block, not to the car.
struct TyreCar : FrameCar {
    TyreCar()
    {
        uint32_t r = world.race;
        auto put = [r](uint32_t at, float v) { guest_write_f32(r + at, v); };
        put(40, 2.0f);    /* wear force cap */
        put(44, 1.0f);    /* wear boost */
        put(48, 0.1f);    /* wear slip limit */
        put(52, 0.5f);    /* temperature rate */
        // These weights bring the forces set below to small numbers: drive 3000 gives 3, brake
        // 1000 gives 2 and side 2000 gives 6.
        put(56, 0.001f);  /* drive force weight */
        put(60, 0.002f);  /* brake force weight */
        put(64, 0.003f);  /* side force weight */
        put(68, 100.0f);  /* surface factor weight */
        // Cooling runs in a straight line between the two temperatures, from 10 at 20 degrees to
        // 40 at 120, so 60 degrees cools at 22.
        put(72, 40.0f);   /* cooling at the top */
        put(76, 10.0f);   /* cooling at the bottom */
        put(80, 1.0f);    /* heating scale */
        put(84, 20.0f);   /* bottom */
        put(100, 120.0f); /* top */
        guest_set(car, CAR_STEP, kStep);
        guest_set(spec, SPEC_TYRE_WIDTH, 0, 0.25f);
        guest_set(spec, SPEC_TYRE_WIDTH, 1, 0.25f);
        guest_set(spec, SPEC_TYRE_LOAD_BASE, 0, 0.5f);
        guest_set(spec, SPEC_TYRE_LOAD_BASE, 1, 0.5f);
        guest_set(spec, SPEC_TYRE_LOAD_SLOPE, 0, 0.0001f);
        guest_set(spec, SPEC_TYRE_LOAD_SLOPE, 1, 0.0001f);
        // Tyre entry 0 alone is given a rate, and the wear expected of wheel 2 uses the same 0.25
        // as that of wheel 0.
        guest_set(guest_spec_tyre(spec, 0), TYRE_WEAR_RATE, 0.25f);
        for (int i = 0; i < 4; i++) {
            uint32_t w = wheel(i);
            guest_set(w, WHEEL_DRIVE_FORCE, 3000.0f);
            guest_set(w, WHEEL_BRAKE_FORCE, 1000.0f);
            guest_set(w, WHEEL_LATERAL_FORCE, 2000.0f);
            guest_set(w, WHEEL_TYRE_TEMP, 60.0f);
            guest_set(w, WHEEL_LOAD, 4000.0f);
            guest_set(w, WHEEL_SURFACE_A, 0.8f);
            // Kind 2 is the neutral choice: the tests use kind 0 for the extra heating term and
            // kind 1 for a surface without wear.
            guest_set(w, WHEEL_SURFACE, 2);
            guest_set(w, WHEEL_TYRE_WEAR, 1.0f);
            // The 77 matches no intensity that the tests expect from a calculation, so it tells a
            // field left alone from one that was cleared or set.
            guest_set(w, WHEEL_WEAR_INTENSITY, 77);
        }
    }
    // The constructor leaves both switches unset, so a test calls this before the stage. They act
    // separately, which lets each half be checked with the other at rest.
    void switches(bool wear, bool temperature)
    {
        guest_write_u8(world.race + 108, wear);
        guest_write_u8(world.race + 109, temperature);
    }
};

// Drive and brake add up and combine with the side force as a root of squares, divided by the tyre
// width: sqrt(61) / 0.25 is about 31.24. Less the cooling of 22, times the rate of 0.5 over a
// step, wheel 0 warms by about 0.077 degrees. The surface term adds 100 * 0.8 = 80 on wheel 1,
// which warms by about 0.744.
TEST(CarTyreHeatWear, TemperatureMovesToTheBalanceOfHeatingAndCooling)
{
    HostRoundToZero rz;
    for (const auto &b : wear_builds) {
        TyreCar f;
        f.switches(false, true);
        guest_set(f.wheel(1), WHEEL_SURFACE, 0);       /* surface kind 0 adds the surface term */
        // Heating is worth about a quarter of a degree a step here, so landing on exactly 120 from
        // 500 has to come from the clamp and not from cooling.
        guest_set(f.wheel(2), WHEEL_TYRE_TEMP, 500.0f); /* far above the top: held there */
        guest_set(f.wheel(3), WHEEL_TYRE_TEMP, -50.0f);
        // With the three forces at zero there is no heating, and the result must be the bottom
        // temperature exactly.
        guest_set(f.wheel(3), WHEEL_DRIVE_FORCE, 0.0f);
        guest_set(f.wheel(3), WHEEL_BRAKE_FORCE, 0.0f);
        guest_set(f.wheel(3), WHEEL_LATERAL_FORCE, 0.0f);
        b.fn(f.car);
        /* m = 3 + 2, t = 6: B = sqrt(61) / 0.25; G at 60 degrees: 30 x 40 / 100 + 10 */
        float heat = std::sqrt(36.0f + 25.0f) / 0.25f, cool = 30.0f * 40.0f / 100.0f + 10.0f;
        EXPECT_NEAR(guest_get(f.wheel(0), WHEEL_TYRE_TEMP), 60.0f + (heat - cool) * kStep * 0.5f, 1e-4f) << b.name;
        EXPECT_NEAR(guest_get(f.wheel(1), WHEEL_TYRE_TEMP), 60.0f + (heat + 80.0f - cool) * kStep * 0.5f, 1e-4f) << b.name;
        EXPECT_EQ(guest_get(f.wheel(2), WHEEL_TYRE_TEMP), 120.0f) << b.name;
        EXPECT_EQ(guest_get(f.wheel(3), WHEEL_TYRE_TEMP), 20.0f) << b.name << ": no force, below the bottom";
        EXPECT_EQ(guest_get(f.wheel(0), WHEEL_TYRE_WEAR), 1.0f) << b.name << ": wear off";
        EXPECT_EQ(guest_get(f.wheel(0), WHEEL_WEAR_INTENSITY), 77) << b.name;
    }
}

// Wear grows by surface factor times tyre rate times load factor: 0.8 * 0.25 * 0.9 = 0.18 a
// second, or 0.003 in one step. The intensity leaves the load factor out: 0.2 * 255 = 51.
TEST(CarTyreHeatWear, WearByLoadSurfaceAndSlip)
{
    HostRoundToZero rz;
    for (const auto &b : wear_builds) {
        TyreCar f;
        f.switches(true, false);
        guest_set(f.wheel(1), WHEEL_SURFACE, 1);                 /* never wears */
        // Slip equal to the limit already counts. The boost doubles the surface factor to 1.6,
        // still under the force cap of 2, so the cap plays no part, and the intensity doubles to
        // 102.
        guest_set(f.wheel(2), WHEEL_STATE, 0x08);                /* driven, slip at the limit: boosted */
        guest_set(f.wheel(2), WHEEL_SLIP_RATIO, 0.1f);
        // The load line would still give 0.5 at zero load, so the missing wear has to come from a
        // check of the load itself.
        guest_set(f.wheel(3), WHEEL_LOAD, 0.0f);                 /* no load: no wear */
        b.fn(f.car);
        /* L = 0.5 + 4000 x 0.0001 = 0.9; C = min(2, 0.8) x 0.25 */
        float c = 0.8f * 0.25f;
        EXPECT_NEAR(guest_get(f.wheel(0), WHEEL_TYRE_WEAR), 1.0f + c * 0.9f * kStep, 1e-6f) << b.name;
        EXPECT_EQ(guest_get(f.wheel(0), WHEEL_WEAR_INTENSITY), 51) << b.name;
        EXPECT_EQ(guest_get(f.wheel(1), WHEEL_TYRE_WEAR), 1.0f) << b.name;
        // The 77 from the setup has become 0, so the intensity is cleared even for a wheel that
        // then skips the wear step.
        EXPECT_EQ(guest_get(f.wheel(1), WHEEL_WEAR_INTENSITY), 0) << b.name << ": cleared, never set";
        float boosted = 1.6f * 0.25f;
        EXPECT_NEAR(guest_get(f.wheel(2), WHEEL_TYRE_WEAR), 1.0f + boosted * 0.9f * kStep, 1e-6f) << b.name;
        EXPECT_EQ(guest_get(f.wheel(2), WHEEL_WEAR_INTENSITY), 102) << b.name;
        EXPECT_EQ(guest_get(f.wheel(3), WHEEL_TYRE_WEAR), 1.0f) << b.name;
        EXPECT_EQ(guest_get(f.wheel(0), WHEEL_TYRE_TEMP), 60.0f) << b.name << ": temperature off";
    }
    for (const auto &b : wear_builds) {
        TyreCar f;
        f.switches(true, true);
        // This flag holds the wear while both switches are on: the intensity is still cleared, the
        // wear keeps its value and the temperature moves on.
        guest_set(f.car, CAR_RACE_FLAGS, 0x10);
        b.fn(f.car);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_WEAR_INTENSITY), 0) << b.name << ": held tyres";
            EXPECT_EQ(guest_get(f.wheel(i), WHEEL_TYRE_WEAR), 1.0f) << b.name;
        }
        EXPECT_NE(guest_get(f.wheel(0), WHEEL_TYRE_TEMP), 60.0f) << b.name << ": the temperature still runs";
    }
    for (const auto &b : wear_builds) {
        TyreCar f;
        f.switches(true, true);
        // Category 4 leaves before anything is written. The whole snapshot is compared, so even
        // the clearing of the intensity would be noticed.
        guest_set(f.spec, SPEC_CATEGORY, 4);
        auto before = f.snapshot();
        b.fn(f.car);
        EXPECT_EQ(f.snapshot(), before) << b.name << ": category 4 has neither";
    }
}

TEST(CarTyreHeatWear, WearIntensityCapsAt255)
{
    HostRoundToZero rz;
    for (const auto &b : wear_builds) {
        TyreCar f;
        f.switches(true, false);
        // A rate of 100 makes the intensity 0.8 * 100 * 255 = 20400. It has to be capped before it
        // is stored, since its low byte alone would be 176.
        guest_set(guest_spec_tyre(f.spec, 0), TYRE_WEAR_RATE, 100.0f);
        b.fn(f.car);
        EXPECT_EQ(guest_get(f.wheel(0), WHEEL_WEAR_INTENSITY), 255) << b.name;
    }
}

// The two speeds, 20 and 40 m/s, are the V1 and V2 of the case names, and a rate of 3 a second
// moves the main position by 0.05 a step.
struct AeroCar : FrameCar {
    AeroCar(uint8_t kind)
    {
        guest_set(spec, SPEC_AERO_KIND, kind);
        guest_set(spec, SPEC_AERO_SPEED, 0, 20.0f);
        guest_set(spec, SPEC_AERO_SPEED, 1, 40.0f);
        guest_set(spec, SPEC_AERO_RATE, 3.0f);
        guest_set(car, CAR_STEP, kStep);
    }
    // Writes all three inputs every time, so a call without a lateral value also clears the one
    // from an earlier call.
    void drive(float v, float brake, float lateral = 0.0f)
    {
        guest_set(car, CAR_FORWARD_SPEED, v);
        guest_set(car, CAR_BRAKE_PEDAL, brake);
        guest_set(car, CAR_LATERAL_ACCEL, lateral);
    }
};

TEST(CarAeroDevice, StatesByKind)
{
    HostRoundToZero rz;
    // Between V1 and V2 kind 1 keeps its state, so the device does not flutter around one speed.
    // Kind 2 follows the speed instead: (30 - 20) / 20 = 0.5. For kind 6 the speeds 2.8 and 2.7
    // m/s are 10.08 and 9.72 km/h, either side of its limit. Kind 3 leaves a state of 1 as it was
    // and still moves the position in.
    struct Case {
        const char *name;
        uint8_t kind, state;
        float v, brake;
        uint8_t expect_state;
        float target; /* the main position moves toward it */
    } cases[] = {
        {"kind 1 out above V2", 1, 0, 41.0f, 0.0f, 1, 1.0f},
        {"kind 1 keeps out between V1 and V2", 1, 1, 30.0f, 0.0f, 1, 1.0f},
        {"kind 1 keeps in between V1 and V2", 1, 0, 30.0f, 0.0f, 0, 0.0f},
        {"kind 1 in below V1", 1, 1, 19.0f, 0.0f, 0, 0.0f},
        {"kind 2 halfway", 2, 0, 30.0f, 0.0f, 0, 0.5f},
        {"kind 2 at V1", 2, 0, 20.0f, 0.0f, 0, 0.0f},
        {"kind 3 always in", 3, 1, 50.0f, 1.0f, 1, 0.0f},
        {"kind 5 out braking hard above V2", 5, 0, 41.0f, 0.5f, 1, 1.0f},
        {"kind 5 not out braking lightly", 5, 0, 41.0f, 0.4f, 0, 0.0f},
        {"kind 5 in once the brake is released", 5, 1, 41.0f, 0.09f, 0, 0.0f},
        {"kind 5 stays out braking between V1 and V2", 5, 1, 30.0f, 0.2f, 1, 1.0f},
        {"kind 6 full when braking from rest state", 6, 0, 2.8f, 0.5f, 2, 1.0f},
        {"kind 6 full when braking from partial", 6, 1, 30.0f, 0.6f, 2, 1.0f},
        {"kind 6 below 10 km/h braking: no full", 6, 0, 2.7f, 1.0f, 0, 0.0f},
        {"kind 6 partial above V2", 6, 0, 40.0f, 0.0f, 1, float_of(0x3E1D89D8)},
        {"kind 6 full, released above V1: partial", 6, 2, 25.0f, 0.05f, 1, float_of(0x3E1D89D8)},
        {"kind 6 full, released below V1: rest", 6, 2, 15.0f, 0.05f, 0, 0.0f},
        {"kind 6 full, braked to 2 km/h: rest", 6, 2, 0.5f, 1.0f, 0, 0.0f},
        {"kind 6 full holds while braking", 6, 2, 10.0f, 1.0f, 2, 1.0f},
        {"kind 9 always in", 9, 0, 50.0f, 1.0f, 0, 0.0f},
    };
    for (const auto &b : aero_builds) {
        for (const auto &c : cases) {
            AeroCar f(c.kind);
            guest_set(f.car, CAR_AERO_STATE, c.state);
            // Starting halfway lets a move in either direction show after one step, as 0.55 or
            // 0.45, and lets a target of exactly 0.5 show as no move. The position is set apart
            // from the state, so the two need not agree at the start.
            guest_set(f.car, CAR_AERO_POSITION, 0, 0.5f);
            f.drive(c.v, c.brake);
            b.fn(f.car);
            EXPECT_EQ(guest_get(f.car, CAR_AERO_STATE), c.expect_state) << b.name << ": " << c.name;
            float p = guest_get(f.car, CAR_AERO_POSITION, 0), step = 3.0f * kStep;
            if (c.target > 0.5f)
                EXPECT_NEAR(p, std::fmin(0.5f + step, c.target), 1e-6f) << b.name << ": " << c.name;
            else if (c.target < 0.5f)
                EXPECT_NEAR(p, std::fmax(0.5f - step, c.target), 1e-6f) << b.name << ": " << c.name;
            else
                EXPECT_EQ(p, 0.5f) << b.name << ": " << c.name;
        }
    }
}

// Repeated steps must settle on the target and not swing around it.
TEST(CarAeroDevice, PositionsReachTheirTargetAndNeverPassIt)
{
    HostRoundToZero rz;
    for (const auto &b : aero_builds) {
        AeroCar f(2);
        // (35 - 20) / 20 = 0.75, which takes about 15 steps of 0.05 from 0. The rest of the 60
        // runs would expose an overshoot, as the final comparison is exact.
        f.drive(35.0f, 0.0f); /* target 0.75 */
        for (int k = 0; k < 60; k++)
            b.fn(f.car);
        EXPECT_EQ(guest_get(f.car, CAR_AERO_POSITION, 0), 0.75f) << b.name;
        // At 50 m/s kind 1 wants to be fully out, so a position that stays at 0 is due to the zero
        // rate and not to the target.
        AeroCar still(1);
        guest_set(still.spec, SPEC_AERO_RATE, 0.0f);
        still.drive(50.0f, 0.0f);
        b.fn(still.car);
        EXPECT_EQ(guest_get(still.car, CAR_AERO_POSITION, 0), 0.0f) << b.name << ": rate 0 never moves";
        AeroCar none(0);
        none.drive(50.0f, 1.0f);
        // The snapshot comes after drive, which itself writes to the car, so a difference can come
        // from the stage alone.
        auto before = none.snapshot();
        b.fn(none.car);
        EXPECT_EQ(none.snapshot(), before) << b.name << ": kind 0 does nothing";
    }
}

// The side state engages at 0.5 g and lets go below 0.2 g, with 1 for positive and 2 for negative
// acceleration. In between it holds, so the result depends on what came before as well as on the
// present value.
TEST(CarAeroDevice, Kind4SideFlapEngagesAtHalfAGAndFallsBackBelowAFifth)
{
    HostRoundToZero rz;
    const float g = float_of(0x411CCCCC);
    // The order matters: 0.3 g gives side 1 because it follows 0.5 g, whereas 0.45 g from rest
    // gives none. The sequence returns to neutral before it tries the other side.
    struct Step {
        float lateral_g;
        uint8_t side;
        float target;
    } steps[] = {
        {0.45f, 0, 0.0f}, {0.5f, 1, 1.0f}, {0.3f, 1, 1.0f}, {0.19f, 0, 0.0f},
        {-0.49f, 0, 0.0f}, {-0.5f, 2, -1.0f}, {-0.21f, 2, -1.0f}, {-0.19f, 0, 0.0f},
    };
    for (const auto &b : aero_builds) {
        // One car goes through the whole sequence, unlike the cases by kind, because each step
        // starts from the state and position the last one left.
        AeroCar f(4);
        for (const auto &s : steps) {
            float before = guest_get(f.car, CAR_AERO_POSITION, 1);
            // The factor 1.0001 lifts 0.5 g just past its threshold, so rounding in the product
            // cannot decide the case. It is too small to carry 0.49 or 0.19 over theirs.
            f.drive(10.0f, 0.0f, s.lateral_g * g * 1.0001f);
            b.fn(f.car);
            EXPECT_EQ(guest_get(f.car, CAR_AERO_SIDE_STATE), s.side) << b.name << " at " << s.lateral_g << " g";
            // The side flap has its own position, at index 1, and moves 0.1 a step here, twice the
            // main device's 0.05. It goes from about 0.1 at 0.5 g to 0.2 at 0.3 g, then back to
            // about 0.1 at 0.19 g, so it is still on its way when the target changes.
            float after = guest_get(f.car, CAR_AERO_POSITION, 1), step = 6.0f * kStep;
            if (s.target > before) {
                EXPECT_NEAR(after, std::fmin(before + step, s.target), 1e-6f) << b.name;
            } else if (s.target < before) {
                EXPECT_NEAR(after, std::fmax(before - step, s.target), 1e-6f) << b.name;
            }
        }
    }
}

} // namespace
