/*
 * The engine: the condition table and factor, torque, drag, boost stages
 * and power cap over an engine record, and the record's build from the
 * parameter block (torque words, rpm limits, boost, power cap, the 24
 * points the records hold) with the peak figures scanned from it.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {

// The engine record lies inside the spec block, 308 bytes in, so the curve, scan and boost calls
// take kEngine while sim_engine_peak_power takes kSpec.
const uint32_t kParams = 0x1E01000, kSpec = 0x1E01600, kEngine = kSpec + 308, kRecord = 0x1E02000,
               kCondition = 0x1E004A0, kTable = 0x620320;

// One set of entry points with identical signatures, so every test body can run unchanged against
// each build. A new engine function joins the loops by getting a pointer here and an entry in both
// rows of kBuilds.
struct EngineBuild {
    const char *name;
    void (*curve)(uint32_t, uint32_t, int32_t);
    void (*scan)(uint32_t, uint32_t, uint32_t);
    float (*torque_at)(uint32_t, float, uint32_t);
    float (*factor)(uint32_t, uint32_t);
    float (*limit)(uint32_t, float, float);
    float (*stage)(uint32_t, int32_t, int32_t);
    float (*boost)(uint32_t, int16_t, int16_t);
    float (*capped)(uint32_t, int16_t, int16_t);
    float (*drag)(uint32_t, float);
};
// The rows are filled by position. boost and capped have the same type, so swapping those two
// would still compile. The first letter of the name also matters: where a function has no pointer
// in the struct, the tests pick the exact version by testing for 'e'.
const EngineBuild kBuilds[] = {
    {"exact", sim_engine_build_curve, sim_engine_scan_curve, sim_engine_torque_at, sim_engine_condition_factor,
     sim_engine_limit_power, sim_engine_boost_stage, sim_engine_boost_factor, sim_engine_boost_capped,
     sim_engine_drag_torque},
    {"native-float", sim_engine_build_curve_nf, sim_engine_scan_curve_nf, sim_engine_torque_at_nf,
     sim_engine_condition_factor_nf, sim_engine_limit_power_nf, sim_engine_boost_stage_nf, sim_engine_boost_factor_nf,
     sim_engine_boost_capped_nf, sim_engine_drag_torque_nf},
};

const double kRpm = kPi / 30; /* rad/s per rpm */

/* An engine of `points` curve keys from 1000 rpm in steps of 1000, torque
 * words (hundredths of kgf m) from `torque`, no boost, scale factors 1. */
void plain_engine(const std::vector<int> &torque, int rev_limit = 70)
{
    // Clearing both blocks makes every field not set below 0, and the tests lean on that: no boost
    // bytes, no drag, no top rpm byte. It also drops whatever the previous build's pass left
    // behind.
    guest_fill(kParams, 0, GUEST_CAR_PARAMS_SIZE);
    guest_fill(kSpec, 0, GUEST_CAR_SPEC_SIZE);
    guest_set(kParams, PARAMS_CURVE_COUNT, uint8_t(torque.size()));
    for (uint32_t i = 0; i < torque.size(); i++) {
        // Key rpms are stored in hundreds in one byte, so point 0 holds 10 for 1000 rpm and point
        // 23 holds 240 for 24000. More than 25 points would wrap the byte.
        guest_set(kParams, PARAMS_CURVE_RPM, i, uint8_t(10 * (i + 1)));
        guest_set(kParams, PARAMS_CURVE_TORQUE, i, int16_t(torque[i]));
    }
    // Scales are in thousandths and percents in hundredths. The torque percent stays 0 here, and a
    // 0 there counts as no scaling: a word of 3000 still builds to 30 * 9.8.
    guest_set(kParams, PARAMS_TORQUE_SCALE, 1000);
    guest_set(kParams, PARAMS_POWER_SCALE, 1000);
    guest_set(kParams, PARAMS_POWER_PERCENT, 100);
    // The units differ: the rev limit byte is in hundreds of rpm (70 is 7000), the idle byte in
    // tens (80 is 800).
    guest_set(kParams, PARAMS_REV_LIMIT, uint8_t(rev_limit));
    guest_set(kParams, PARAMS_IDLE_RPM, 80);
}

} // namespace

TEST(CarEngine, ConditionTableFilledOnce)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    const uint8_t bytes[9] = {2, 50, 10, 20, 80, 3, 60, 40, 30};
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // Written again for each build, because the previous pass leaves 99 in byte 2.
        for (uint32_t j = 0; j < 9; j++)
            guest_write_u8(0x620DA8 + j, bytes[j]);
        // A flag of 0 makes the next factor call fill the table from the bytes and set the flag to
        // 1, so the table may only be read after that call.
        guest_write_u8(0x620DA4, 0);
        guest_fill(kCondition, 0, 32);
        EXPECT_EQ(b.factor(kTable, kCondition), 1.0f);
        EXPECT_EQ(guest_read_u8(0x620DA4), 1);
        // Loads go by 1e5 per unit and losses by thousandths: 10 gives 1e6 and 50 gives 0.05. The
        // fourth entry is not its byte alone, since 3e6 is (10 + 20) * 1e5. The two negative
        // bounds have different steps, 2 giving -200000 and 3 giving -150000.
        const double expect[9] = {-200000, 0.05, 1e6, 3e6, 0.08, -150000, 0.06, 4e6, 3e6};
        for (uint32_t j = 0; j < 9; j++)
            EXPECT_NEAR(guest_read_f32(kTable + 4 * j), expect[j], std::fabs(expect[j]) * 1e-6) << j;
        guest_write_u8(0x620DA8 + 2, 99); /* filled: not read again */
        b.factor(kTable, kCondition);
        EXPECT_EQ(guest_read_f32(kTable + 8), 1e6f);
        /* the fill is one routine, for whoever needs the table first */
        guest_write_u8(0x620DA4, 0);
        (b.name[0] == 'e' ? sim_engine_ensure_condition_table : sim_engine_ensure_condition_table_nf)(kTable);
        // With the flag back at 0 the changed byte is finally picked up, 99 * 1e5. Both this value
        // and 1e6 are whole numbers a float holds exactly, hence the equality checks.
        EXPECT_EQ(guest_read_f32(kTable + 8), 9.9e6f);
        EXPECT_EQ(guest_read_u8(0x620DA4), 1);
    }
}

TEST(CarEngine, ConditionFactor)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    /* T: W0 -200000 (loss 0.05), no loss to 1e6, then 0.08 more by 3e6;
     * wear 2 from -150000 (gain 0.06), no change to 3e6, loss 0.06 by 4e6 */
    const float t[9] = {-200000.0f, 0.05f, 1e6f, 3e6f, 0.08f, -150000.0f, 0.06f, 4e6f, 3e6f};
    for (uint32_t j = 0; j < 9; j++)
        guest_write_f32(kTable + 4 * j, t[j]);
    // Marks the table as filled, so the factor call works on the values written above instead of
    // replacing them from the bytes.
    guest_write_u8(0x620DA4, 1);
    // Between two bounds the change is linear, beyond them it holds. Wear 1 of 2e6 is halfway from
    // 1e6 to 3e6 and loses half of 0.08, giving 0.96; 5e6 stays at 0.92. Wear 2 of 3.5e6 is
    // halfway from 3e6 to 4e6 and loses 0.03. With both worn the factors multiply: 0.96 * 0.97 =
    // 0.9312.
    const struct {
        float a, c;
        double expect;
    } cases[] = {
        {0.0f, 0.0f, 1.0},
        {-300000.0f, 0.0f, 0.95},
        {-100000.0f, 0.0f, 1 - 0.025},
        {1e6f, 0.0f, 1.0},
        {2e6f, 0.0f, 1 - 0.04},
        {3e6f, 0.0f, 0.92},
        {5e6f, 0.0f, 0.92},
        {0.0f, -200000.0f, 1.06},
        {0.0f, -75000.0f, 1.03},
        {0.0f, 3e6f, 1.0},
        {0.0f, 3.5e6f, 0.97},
        {0.0f, 9e6f, 0.94},
        {2e6f, 3.5e6f, 0.96 * 0.97},
    };
    for (const EngineBuild &b : kBuilds) {
        for (const auto &c : cases) {
            // Also clears the hold flag that the previous case set, which would otherwise force
            // the factor to 1.
            guest_fill(kCondition, 0, 32);
            guest_set(kCondition, CONDITION_WEAR_1, c.a);
            guest_set(kCondition, CONDITION_WEAR_2, c.c);
            EXPECT_NEAR(b.factor(kTable, kCondition), c.expect, 1e-6) << b.name << " " << c.a << " " << c.c;
            // With hold set the wear is ignored, and the result must be 1.0 to the bit, not just
            // close to it.
            guest_set(kCondition, CONDITION_HOLD, 1);
            EXPECT_EQ(bits_of(b.factor(kTable, kCondition)), 0x3F800000u);
        }
    }
}

TEST(CarEngine, TorqueDragAndPowerCap)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    // Three keys in rad/s with their torques in N m. The last key, 600, is also the reference
    // speed of the quadratic drag below.
    world.put_table(kEngine, {100.0f, 300.0f, 600.0f}, {200.0f, 300.0f, 250.0f});
    const float t[9] = {-1e5f, 0.1f, 0.0f, 1e6f, 0.1f, -1e5f, 0.1f, 2e6f, 1e6f};
    for (uint32_t j = 0; j < 9; j++)
        guest_write_f32(kTable + 4 * j, t[j]);
    guest_write_u8(0x620DA4, 1);
    guest_fill(kCondition, 0, 32);
    guest_set(kCondition, CONDITION_WEAR_1, 5e6f); /* factor 0.9 */
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // 200 rad/s is midway between the keys 100 and 300, so the torque is (200 + 300) / 2 =
        // 250. Below the first key the first value holds. A condition address of 0 skips the wear
        // factor; with the worn condition the same point gives 250 * 0.9 = 225.
        EXPECT_EQ(b.torque_at(kEngine, 200.0f, 0), 250.0f);
        EXPECT_EQ(b.torque_at(kEngine, 50.0f, 0), 200.0f);
        EXPECT_NEAR(b.torque_at(kEngine, 200.0f, kCondition), 225.0, 1e-4);

        guest_set(kEngine, ENGINE_DRAG, 0.05f);
        // This byte selects the drag law. At 0 drag is linear in speed, 0.05 * 400 = 20.
        guest_write_u8(0x620E14, 0);
        EXPECT_NEAR(b.drag(kEngine, 400.0f), 20.0, 1e-5);
        guest_write_u8(0x620E14, 1); /* quadratic, through the last key */
        // The constant part is the square of a third of the last key: 0.05 * (160000 + 40000) /
        // 360000, about 0.0278. Drag therefore does not vanish at standstill in this mode.
        EXPECT_NEAR(b.drag(kEngine, 400.0f), 0.05 * (400.0 * 400 + 600.0 * 600 / 9) / (600.0 * 600), 1e-7);

        const float cap = 100000.0f, knee = 0.2f;
        guest_set(kEngine, ENGINE_POWER_CAP, cap);
        guest_set(kEngine, ENGINE_POWER_CAP_KNEE, knee);
        guest_set(kEngine, ENGINE_POWER_CAP_ON, 0);
        // 500 * 400 is twice the cap, yet the torque passes untouched while the switch is 0.
        EXPECT_EQ(b.limit(kEngine, 500.0f, 400.0f), 500.0f); /* off */
        guest_set(kEngine, ENGINE_POWER_CAP_ON, 1);
        // The knee begins at cap * (1 - knee) = 80000 W, and 190 * 400 is 76000, so nothing
        // changes.
        EXPECT_EQ(b.limit(kEngine, 190.0f, 400.0f), 190.0f); /* under the knee's start */
        // Asking for 120000 W gives the flat level, cap * (1 - knee / 2) = 90000 W, or 225 N m at
        // 400 rad/s. The cap figure itself is never reached.
        EXPECT_NEAR(b.limit(kEngine, 300.0f, 400.0f), double(cap) * 0.9 / 400, 1e-3); /* beyond the cap: flat */
        // Inside the knee a parabola joins the two ranges. The request is 90000 W, 10000 short of
        // the cap, so the power is 90000 - 10000 * 10000 / 40000 = 87500 W, or 218.75 N m. At the
        // knee's start the same formula gives 80000, so the curve has no jump there.
        double h = 225.0 * 400, o = double(cap) - h;
        EXPECT_NEAR(b.limit(kEngine, 225.0f, 400.0f), (double(cap) * 0.9 - o * o / (2 * 0.2 * double(cap))) / 400, 1e-3);
    }
}

TEST(CarEngine, BoostStages)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // Removes the second stage and the maximum boost that the previous build's pass set; the
        // first checks below expect both to be 0.
        guest_fill(kEngine, 0, 256);
        guest_set(kEngine, ENGINE_BOOST_RPM, 0, 3000);
        guest_set(kEngine, ENGINE_BOOST_PEAK, 0, 0.9f);
        // The coefficient is peak / rpm squared, here 1e-7, which makes the rising parabola run
        // from 0 at standstill to the peak at 3000 rpm.
        guest_set(kEngine, ENGINE_BOOST_CURVE, 0, 0.9f / 9e6f);
        // At half the peak rpm the shapes part: shape 0 gives 0.9 - 0.225 = 0.675, shape 1 gives
        // 0.225, shape 2 is a straight line, and shape 3 gives nothing. Above the peak rpm shape 0
        // falls with a quarter of the coefficient, so 6000 rpm gives 0.675 again and 9000 rpm just
        // reaches 0.
        const struct {
            uint8_t shape;
            int32_t rpm;
            double expect;
        } cases[] = {
            {0, 1500, 0.9 - 0.9 / 9e6 * 1500 * 1500},
            {1, 1500, 0.9 / 9e6 * 1500 * 1500},
            {2, 1500, 0.45},
            {3, 1500, 0.0},
            {0, 3000, 0.9}, {1, 3000, 0.9}, {2, 3000, 0.9}, {3, 3000, 0.9}, /* the peak at its rpm, any shape */
            {0, 6000, 0.9 - 0.25 * 0.9 / 9e6 * 3000 * 3000},
            {0, 9000, 0.0}, {1, 12000, 0.0}, /* three times the rpm and on: nothing */
        };
        for (const auto &c : cases) {
            guest_set(kEngine, ENGINE_BOOST_SHAPE, 0, c.shape);
            EXPECT_NEAR(b.stage(kEngine, c.rpm, 0), c.expect, 1e-6) << int(c.shape) << " " << c.rpm;
        }
        guest_set(kEngine, ENGINE_BOOST_SHAPE, 0, 0);
        // The factor is 1 plus the stages' boost. Each stage gets its own rpm argument, so the two
        // can be driven apart.
        EXPECT_NEAR(b.boost(kEngine, 3000, 0), 1.9, 1e-6);
        guest_set(kEngine, ENGINE_BOOST_RPM, 1, 5000); /* a second stage without a peak adds nothing */
        EXPECT_NEAR(b.boost(kEngine, 3000, 5000), 1.9, 1e-6);
        guest_set(kEngine, ENGINE_BOOST_PEAK, 1, 0.5f);
        guest_set(kEngine, ENGINE_BOOST_CURVE, 1, 0.5f / 25e6f);
        EXPECT_NEAR(b.boost(kEngine, 3000, 5000), 2.4, 1e-6);
        // A maximum of 0 means no boost at all, not unlimited boost: the uncapped factor here is
        // 2.4.
        EXPECT_EQ(b.capped(kEngine, 3000, 5000), 1.0f); /* no maximum boost */
        guest_set(kEngine, ENGINE_BOOST_MAX, 1.2f);
        // The stages are summed before capping: 0.9 + 0.5 = 1.4 is held to 1.2.
        EXPECT_NEAR(b.capped(kEngine, 3000, 5000), 2.2, 1e-6);
        // Each stage is at three times its peak rpm, where its boost has run out.
        EXPECT_NEAR(b.capped(kEngine, 9000, 15000), 1.0, 1e-6);
    }
}

TEST(CarEngine, CurveFromTheParameterBlock)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        plain_engine({2000, 2500, 3000, 0xFFFF, 0xFFFE, 0});
        // The last argument is the power cap in PS; 0 means none.
        b.curve(kEngine, kParams, 0);
        EXPECT_EQ(guest_get(kEngine, ENGINE_TORQUE_COUNT), 6);
        EXPECT_EQ(guest_read_u16(kEngine + 2), 0);
        // The record stores guest addresses of its own arrays, 24 floats of keys at +12 and 24 of
        // values from +108. Being absolute, they would still point here if the record were copied
        // elsewhere.
        EXPECT_EQ(guest_get(kEngine, ENGINE_TORQUE_KEYS_ADDR), kEngine + 12);
        EXPECT_EQ(guest_get(kEngine, ENGINE_TORQUE_VALUES_ADDR), kEngine + 108);
        /* the last word 0 takes its predecessor, in the block itself */
        EXPECT_EQ(guest_get(kParams, PARAMS_CURVE_TORQUE, 5), int16_t(0xFFFE));
        const double kgf[6] = {20, 25, 30, -0.01, 655.34, 655.34}; /* 0xFFFF is -1, 0xFFFE 65534 */
        // Rpm becomes rad/s and kgf m becomes N m: 1000 rpm is about 104.72 and 20 kgf m is 196.
        for (uint32_t i = 0; i < 6; i++) {
            EXPECT_NEAR(guest_get(kEngine, ENGINE_TORQUE_KEYS, i), 1000.0 * (i + 1) * kRpm, 1e-3) << i;
            EXPECT_NEAR(guest_get(kEngine, ENGINE_TORQUE_VALUES, i), kgf[i] * 9.8, std::fabs(kgf[i]) * 1e-4) << i;
        }
        EXPECT_EQ(guest_get(kEngine, ENGINE_IDLE_RPM), 800);
        /* no top rpm byte: the last key's, at least the rev limit + 200 */
        EXPECT_EQ(guest_get(kEngine, ENGINE_TOP_RPM), 7200);
        // A rev limit of 2000 + 200 lies below the last key, so the key's 3000 wins. In the case
        // before, 7200 beat the last key's 6000.
        plain_engine({2000, 2500, 3000}, 20);
        b.curve(kEngine, kParams, 0);
        EXPECT_EQ(guest_get(kEngine, ENGINE_TOP_RPM), 3000);
        guest_set(kParams, PARAMS_TOP_RPM, 85);
        b.curve(kEngine, kParams, 0);
        EXPECT_EQ(guest_get(kEngine, ENGINE_TOP_RPM), 8500);
        EXPECT_EQ(guest_get(kEngine, ENGINE_POWER_CAP_ON), 0); /* no cap */
        EXPECT_EQ(guest_get(kEngine, ENGINE_POWER_CAP), 0.0f);

        /* scale factors: power scale 1.2 and percent 0.8 across the curve,
         * torque scale 1.1 and torque percent 90 */
        plain_engine({3000, 3000, 3000});
        guest_set(kParams, PARAMS_POWER_SCALE, 1200);
        guest_set(kParams, PARAMS_POWER_PERCENT, 80);
        guest_set(kParams, PARAMS_TORQUE_SCALE, 1100);
        guest_set(kParams, PARAMS_TORQUE_PERCENT, 90);
        b.curve(kEngine, kParams, 0);
        // The power percent applies at the first key and the power scale at the last, blending
        // between them to 1.0 in the middle. The torque factors apply to every key, so the first
        // value is 294 * 1.1 * 0.9 * 0.8, about 232.8 N m.
        const double f[3] = {0.8, 1.0, 1.2};
        for (uint32_t i = 0; i < 3; i++)
            EXPECT_NEAR(guest_get(kEngine, ENGINE_TORQUE_VALUES, i), 30 * 9.8 * 1.1 * 0.9 * f[i], 1e-2) << i;

        /* the drag term */
        guest_set(kParams, PARAMS_ENGINE_DRAG, 50);
        guest_write_u8(0x620E14, 0);
        b.curve(kEngine, kParams, 0);
        // The drag byte is in tenths of kgf m, so 50 is 49 N m at the last key. In linear mode it
        // is stored per rad/s of that key's speed.
        EXPECT_NEAR(guest_get(kEngine, ENGINE_DRAG), 5 * 9.8 / (3000 * kRpm), 1e-6);
        guest_write_u8(0x620E14, 1);
        b.curve(kEngine, kParams, 0);
        // The quadratic law yields 10/9 of the stored figure at the last key, so storing 0.9 * 49
        // = 44.1 makes the drag there 49 N m, as in linear mode.
        EXPECT_NEAR(guest_get(kEngine, ENGINE_DRAG), 5 * 9.8 * 0.9, 1e-4);
        guest_write_u8(0x620E14, 0);

        /* a power cap of 300 PS with a 10 % knee */
        guest_write_u8(0x620CE0, 10);
        b.curve(kEngine, kParams, 300);
        EXPECT_EQ(guest_get(kEngine, ENGINE_POWER_CAP_ON), 1);
        EXPECT_NEAR(guest_get(kEngine, ENGINE_POWER_CAP_KNEE), 0.1, 1e-7);
        // The limiter levels off at 1 - knee / 2 of the stored cap. Dividing by 0.95 makes up for
        // that, so the engine really flattens at 300 PS: about 220500 W wanted, about 232100 W
        // stored.
        EXPECT_NEAR(guest_get(kEngine, ENGINE_POWER_CAP), 300 * 9.8 * 716.2 * 2 * kPi / 60 / 0.95, 5.0);
    }
}

TEST(CarEngine, BoostFromTheParameterBlock)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        plain_engine({3000, 3000, 3000, 3000, 3000, 3000});
        guest_set(kParams, PARAMS_BOOST_MAX, 8);
        guest_set(kParams, PARAMS_BOOST_RPM, 0, 30);
        guest_set(kParams, PARAMS_BOOST_PEAK, 0, 10);
        guest_set(kParams, PARAMS_BOOST_SECOND, 0, 5);
        // Stage 1 is now complete. Rpm bytes count hundreds; the peak, maximum and second bytes
        // count tenths, the last ending up as the spool rate.
        b.curve(kEngine, kParams, 0);
        EXPECT_NEAR(guest_get(kEngine, ENGINE_BOOST_MAX), 0.8, 1e-6);
        EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_RPM, 0), 3000);
        EXPECT_NEAR(guest_get(kEngine, ENGINE_BOOST_PEAK, 0), 1.0, 1e-6);
        EXPECT_NEAR(guest_get(kEngine, ENGINE_SPOOL_RATE, 0), 0.5, 1e-6);
        EXPECT_NEAR(guest_get(kEngine, ENGINE_BOOST_CURVE, 0), 1.0 / 9e6, 1e-12);
        EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_RPM, 1), 0); /* stage 2 needs all three bytes */
        /* the torque carries the boost, capped at 1 + maximum */
        for (uint32_t i = 0; i < 6; i++) {
            // Shape 0 worked out independently of the code under test, since the shape byte is 0.
            double rpm = 1000.0 * (i + 1), boost;
            if (rpm < 3000)
                boost = 1.0 - (1.0 / 9e6) * (rpm - 3000) * (rpm - 3000);
            else if (rpm < 9000)
                boost = 1.0 - 0.25 * (1.0 / 9e6) * (rpm - 3000) * (rpm - 3000);
            else
                boost = 0;
            // Only the part of the boost above the maximum is taken off. At 3000 rpm the boost is
            // 1.0, so the torque is scaled by 1.8 / 2.0 = 0.9 to 264.6 N m. At 6000 rpm the boost
            // is 0.75, under the maximum, and the torque stays 294.
            double factor = std::min(1.0 + boost, 1.8) / (1.0 + boost);
            EXPECT_NEAR(guest_get(kEngine, ENGINE_TORQUE_VALUES, i), 30 * 9.8 * factor, 1e-3) << i;
        }
        guest_set(kParams, PARAMS_BOOST_RPM, 1, 50);
        guest_set(kParams, PARAMS_BOOST_PEAK, 1, 4);
        guest_set(kParams, PARAMS_BOOST_SECOND, 1, 2);
        guest_set(kParams, PARAMS_BOOST_SHAPE, 1, 7); /* a shape of 3 and more is 0 */
        b.curve(kEngine, kParams, 0);
        EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_RPM, 1), 5000);
        EXPECT_NEAR(guest_get(kEngine, ENGINE_BOOST_PEAK, 1), 0.4, 1e-6);
        EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_SHAPE, 1), 0);
        /* a stage-1 byte of 0 turns all boost off */
        guest_set(kParams, PARAMS_BOOST_PEAK, 0, 0);
        // Stage 2 and the maximum still have their bytes in the block, yet both must come out 0,
        // and the torque must return to the full 294 N m.
        b.curve(kEngine, kParams, 0);
        EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_MAX), 0.0f);
        for (uint32_t s = 0; s < 2; s++) {
            EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_RPM, s), 0);
            EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_PEAK, s), 0.0f);
            EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_CURVE, s), 0.0f);
        }
        for (uint32_t i = 0; i < 6; i++)
            EXPECT_NEAR(guest_get(kEngine, ENGINE_TORQUE_VALUES, i), 30 * 9.8, 1e-3);
    }
}

TEST(CarEngine, PeakFigures)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        /* torque rising to 4000 rpm, then falling; keys at 1000 ... 7000 */
        plain_engine({2000, 2500, 3000, 3200, 3100, 2900, 2500});
        b.curve(kEngine, kParams, 0);
        guest_fill(kRecord, 0, 256);
        // The scan reads the built engine record, so the curve has to be built first.
        b.scan(kEngine, kRecord, 0);
        EXPECT_EQ(guest_get(kRecord, PEAK_COUNT), 7);
        EXPECT_EQ(guest_get(kRecord, PEAK_TOP_RPM), 7200);
        for (uint32_t k = 0; k < 7; k++) {
            EXPECT_EQ(guest_get(kRecord, PEAK_RPM, k), int16_t(1000 * (k + 1)));
            double torque = std::vector<double>{20, 25, 30, 32, 31, 29, 25}[k];
            EXPECT_NEAR(guest_get(kRecord, PEAK_TORQUE_AT, k), torque, 1e-3) << k;
            // 716.2 turns kgf m times rpm into PS; at 4000 rpm that is 32 * 4000 / 716.2, about
            // 178.7.
            EXPECT_NEAR(guest_get(kRecord, PEAK_POWER_AT, k), torque * 1000 * (k + 1) / 716.2, 1e-2) << k;
        }
        EXPECT_EQ(guest_get(kRecord, PEAK_TORQUE_RPM), 4000);
        EXPECT_NEAR(guest_get(kRecord, PEAK_TORQUE), 32.0, 1e-3);
        /* power: the maximum of T(x) x / 716.2 over the 100 rpm steps */
        double best = 0;
        int best_rpm = 0;
        for (int x = 1000; x <= 7200; x += 100) {
            const double t[7] = {20, 25, 30, 32, 31, 29, 25};
            // Past the last key the torque holds at its last value. That decides the result here:
            // 25 * 7200 beats the best point between 6000 and 7000 rpm, so peak power lies at the
            // top rpm, about 251.3 PS.
            double xi = std::min(x, 7000) / 1000.0 - 1;
            // Held to 5 so that t[i + 1] stays in the array; at 7000 rpm the fraction is then 1.
            int i = std::min(int(xi), 5);
            double tx = t[i] + (t[i + 1] - t[i]) * (xi - i);
            // The small margin keeps the first of two equal steps from losing to rounding noise.
            if (tx * x / 716.2 > best + 1e-9) {
                best = tx * x / 716.2;
                best_rpm = x;
            }
        }
        EXPECT_EQ(guest_get(kRecord, PEAK_POWER_RPM), best_rpm);
        EXPECT_NEAR(guest_get(kRecord, PEAK_POWER), best, 1e-2);
        // The peak power call must agree exactly with the scan's figure, not just within a
        // tolerance.
        EXPECT_EQ(b.name[0] == 'e' ? sim_engine_peak_power(kSpec, 0) : sim_engine_peak_power_nf(kSpec, 0),
                  guest_get(kRecord, PEAK_POWER));
    }

    /* keys that round to the same hundred are listed once */
    plain_engine({3000, 3000, 3000});
    sim_engine_build_curve(kEngine, kParams, 0);
    // Set in the built record because the block's rpm bytes only express whole hundreds. The keys
    // stay ascending, 1010 before 1040, and both round to 1000.
    guest_set(kEngine, ENGINE_TORQUE_KEYS, 1, float(1040 * kRpm)); /* 1000 after rounding */
    guest_set(kEngine, ENGINE_TORQUE_KEYS, 0, float(1010 * kRpm));
    guest_fill(kRecord, 0, 256);
    sim_engine_scan_curve(kEngine, kRecord, 0);
    EXPECT_EQ(guest_get(kRecord, PEAK_COUNT), 2);
    EXPECT_EQ(guest_get(kRecord, PEAK_RPM, 0), 1000);
    EXPECT_EQ(guest_get(kRecord, PEAK_RPM, 1), 3000);
    guest_set(kEngine, ENGINE_POWER_CAP_ON, 1);
    guest_set(kEngine, ENGINE_POWER_CAP, 10000.0f);
    // Without a knee the power simply stops at the cap, 10000 W or about 13.6 PS. The curve
    // already makes about 41.9 PS at 1000 rpm, so the cap governs the whole scan.
    guest_set(kEngine, ENGINE_POWER_CAP_KNEE, 0.0f);
    guest_fill(kRecord, 0, 256);
    sim_engine_scan_curve(kEngine, kRecord, 0);
    double flat = 10000.0 / 9.8 / (2 * kPi / 60) / 716.2; /* torque x rpm at the cap */
    EXPECT_NEAR(guest_get(kRecord, PEAK_POWER), flat, flat * 1e-3);
    /* no torque: the peaks stay at 0 and their rpms at 0, nothing being
     * greater than the start */
    plain_engine({0, 0, 0});
    sim_engine_build_curve(kEngine, kParams, 0);
    guest_fill(kRecord, 0, 256);
    sim_engine_scan_curve(kEngine, kRecord, 0);
    EXPECT_EQ(guest_get(kRecord, PEAK_POWER), 0.0f);
    EXPECT_EQ(guest_get(kRecord, PEAK_POWER_RPM), 0);
    EXPECT_EQ(guest_get(kRecord, PEAK_TORQUE_RPM), 0);
}

TEST(CarEngine, CurveCountsBeyondTheRecordsPoints)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    for (const EngineBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // Fills all 24 places with valid points, so only the count written below is out of range.
        plain_engine(std::vector<int>(24, 3000));
        for (uint8_t count : {25, 30, 255}) {
            guest_set(kParams, PARAMS_CURVE_COUNT, count);
            // The two arrays end at kEngine + 204, which is kSpec + 512. A 25th value would land
            // on these bytes, and the pattern shows whether the fields there were really written
            // anew.
            guest_fill(kSpec + 512, 0xEE, 52); /* the fields behind the curve */
            b.curve(kEngine, kParams, 0);
            EXPECT_EQ(guest_get(kEngine, ENGINE_TORQUE_COUNT), 24) << int(count);
            EXPECT_NEAR(guest_get(kEngine, ENGINE_TORQUE_VALUES, 23), 30 * 9.8, 1e-3);
            EXPECT_EQ(guest_get(kEngine, ENGINE_BOOST_PEAK, 0), 0.0f); /* rebuilt, not a run-over key */
            // Clears twice the 256 bytes checked as the record, so the upper half serves as a
            // guard area for the loop below.
            guest_fill(kRecord, 0, 512);
            b.scan(kEngine, kRecord, 0);
            EXPECT_EQ(guest_get(kRecord, PEAK_COUNT), 24);
            EXPECT_EQ(guest_get(kRecord, PEAK_RPM, 23), 24000);
            for (uint32_t at = 256; at < 512; at++)
                ASSERT_EQ(guest_read_u8(kRecord + at), 0) << "past the record at +" << at;
        }
        /* a lying count in a built record is held to 24 as well */
        guest_set(kEngine, ENGINE_TORQUE_COUNT, 200);
        guest_fill(kRecord, 0, 512);
        b.scan(kEngine, kRecord, 0);
        EXPECT_LE(guest_get(kRecord, PEAK_COUNT), 24);
        for (uint32_t at = 256; at < 512; at++)
            ASSERT_EQ(guest_read_u8(kRecord + at), 0) << "past the record at +" << at;
    }
}
