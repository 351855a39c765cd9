/*
 * The control settings turned into constants and response curves, and the
 * curves themselves, in both builds.
 */
#include "control_test.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Builds response curves in guest memory, evaluates them and compares them with properties,
// formulas and exact bit patterns. All curves built directly share this one address, so each
// build_curve replaces the curve before it and evaluation has to follow its own build. The last
// test starts from the settings bytes instead and checks the constants that load_control_constants
// derives from them, a curve and the feedback sets included. Every test keeps a HostRoundToZero
// alive, since the native-float build calculates in the host's rounding mode.
#define CURVE_AT 0x1D30000u

// Comparing bits tells 0 from -0 and allows no rounding difference, which a float comparison or a
// tolerance would let pass.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// The percents -5 and 180 lie outside 0 to 100 on purpose: such settings must still give a curve
// from 0 to 1.
TEST(ControlCurves, EveryCurvePassesBothEndsAndIsOdd)
{
    ControlWorld w;
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds)
        for (uint32_t kind : {0u, 1u, 2u, 3u, 7u})
            for (int32_t percent : {-5, 0, 1, 25, 50, 99, 100, 180}) {
                SCOPED_TRACE(testing::Message() << b.name << " kind " << kind << " percent " << percent);
                b.build_curve(CURVE_AT, kind, percent);
                EXPECT_EQ(guest_read_u32(CURVE_AT), kind);
                EXPECT_NEAR(b.eval_curve(CURVE_AT, nullptr, 0.0f), 0.0f, 1e-5);
                EXPECT_NEAR(b.eval_curve(CURVE_AT, nullptr, 1.0f), 1.0f, 2e-5);
                for (float x : {0.03f, 0.25f, 0.5f, 0.8f, 1.0f}) {
                    float up = b.eval_curve(CURVE_AT, nullptr, x), down = b.eval_curve(CURVE_AT, nullptr, -x);
                    // Oddness is exact, not approximate: the negative side has to be the positive
                    // result with its sign turned, down to the last bit.
                    EXPECT_EQ(bits(down), bits(-up)) << x;
                }
            }
}

TEST(ControlCurves, ValuesAndSlopesAgainstTheFormulas)
{
    ControlWorld w;
    HostRoundToZero rz;
    struct Case {
        uint32_t kind;
        int32_t percent;
        double (*f)(double x, double p);
    };
    // For kind 1 at 40 percent, x = 0.6 gives 0.4 x 0.36 + 0.6 x 0.6 = 0.504. Kind 0 is the
    // identity whatever its percent.
    const Case cases[] = {
        /* y = e x^2 + (1 - e) x through (0,0), (1,1): the vertex form of kind 1 */
        {1, 40, [](double x, double p) { return p * x * x + (1 - p) * x; }},
        {3, 30, [](double x, double p) { return p * std::pow(x, 8) + (1 - p) * x; }},
        {0, 70, [](double x, double) { return x; }},
    };
    for (const ControlBuild &b : kControlBuilds)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " kind " << c.kind);
            b.build_curve(CURVE_AT, c.kind, c.percent);
            double p = c.percent * 0.01;
            for (double x : {0.1, 0.35, 0.6, 0.9}) {
                // The slopes of all three cases are positive, so a slope that was never written
                // shows up as -1.
                float slope = -1;
                float y = b.eval_curve(CURVE_AT, &slope, (float)x);
                EXPECT_NEAR(y, c.f(x, p), 2e-5) << x;
                // A central difference in double precision; its own error is far below the 1e-3
                // allowed.
                double h = 1e-4, numeric = (c.f(x + h, p) - c.f(x - h, p)) / (2 * h);
                EXPECT_NEAR(slope, numeric, 1e-3) << x;
            }
        }
    /* kind 2: y = k sqrt(x - x0) + y0, k = 1 + (100 - p) / 100 */
    for (const ControlBuild &b : kControlBuilds) {
        b.build_curve(CURVE_AT, 2, 50);
        // At 50 percent k is 1.5, x0 = -1.5625 / 9 = -0.1736 and y0 = -0.625. The curve then
        // passes (0, 0), and at x = 1 it gives 1.5 x 1.0833 - 0.625 = 1.
        double k = 1.5, x0 = -std::pow(k * k - 1, 2) / (4 * k * k), y0 = -k * std::sqrt(-x0);
        for (double x : {0.0, 0.2, 0.7, 1.0})
            EXPECT_NEAR(b.eval_curve(CURVE_AT, nullptr, (float)x), k * std::sqrt(x - x0) + y0, 2e-5) << b.name << x;
    }
}

TEST(ControlCurves, Literals)
{
    ControlWorld w;
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        // The vertex form divides by the curvature, so a percent of 0 needs a small value in its
        // place.
        b.build_curve(CURVE_AT, 1, 0);
        EXPECT_EQ(guest_read_u32(CURVE_AT + 12), 0x3A83126Eu); /* curvature 0.001, not 0 */
        b.build_curve(CURVE_AT, 2, 35);
        EXPECT_EQ(bits(b.eval_curve(CURVE_AT, nullptr, -0.25f)), bits(-b.eval_curve(CURVE_AT, nullptr, 0.25f)));
        b.build_curve(CURVE_AT, 3, 250);
        // 100 times the float nearest 0.01, rounded toward zero, falls just short of 1. The
        // expected value is therefore worked with the build's own mul.
        EXPECT_EQ(guest_read_f32(CURVE_AT + 12), b.mul(100.0f, std::bit_cast<float>(0x3C23D70Au))); /* as 100 */
        b.build_curve(CURVE_AT, 3, -40);
        // A negative percent counts as 0: the eighth power gets weight 0 and the linear term at +8
        // gets 1, which is the identity.
        EXPECT_EQ(guest_read_f32(CURVE_AT + 12), 0.0f);
        EXPECT_EQ(guest_read_f32(CURVE_AT + 8), 1.0f);

        // Division by zero gives the largest finite float, not infinity or NaN. Its sign combines
        // the signs of both operands, zeros included, so -0 / -0 is positive.
        EXPECT_EQ(bits(b.safe_divide(1.0f, 0.0f)), 0x7F7FFFFFu);
        EXPECT_EQ(bits(b.safe_divide(-1.0f, 0.0f)), 0xFF7FFFFFu);
        EXPECT_EQ(bits(b.safe_divide(1.0f, -0.0f)), 0xFF7FFFFFu);
        EXPECT_EQ(bits(b.safe_divide(-0.0f, -0.0f)), 0x7F7FFFFFu);
        EXPECT_EQ(b.safe_divide(3.0f, 2.0f), 1.5f);
    }
}

TEST(ControlCurves, LoadControlConstants)
{
    HostRoundToZero rz;
    for (const ControlBuild &b : kControlBuilds) {
        SCOPED_TRACE(b.name);
        // CTL_SET_MEAN_GAIN_ON is not written before the first load, so each pass counts on a new
        // world starting with it at zero.
        ControlWorld w;
        // Rise and fall for throttle, brake and side in turn, in hundredths of a second. The share
        // per frame is 100 / (60 x travel), at most 1: travel 20 gives 1/12, travel 1 would give
        // 1.67 and is capped.
        const uint8_t travel[6] = {0, 1, 5, 20, 255, 2};
        for (uint32_t i = 0; i < 6; i++)
            guest_write_u8(CTL_SET_PEDAL_TRAVEL + i, travel[i]);
        guest_write_u8(CTL_SET_ASSIST_WINDOW, 0);
        guest_write_u8(CTL_SET_LINE_ASSIST, 2);
        guest_write_u8(CTL_SET_CORRECTION_LOW, 0);
        // Counted in steps of 10 km/h and stored in m/s: 6 becomes 60 / 3.6 = 16.67.
        guest_write_u8(CTL_SET_CORRECTION_HIGH, 6);
        guest_write_u8(CTL_SET_GAIN_NORMAL, 0);
        guest_write_u8(CTL_SET_GAIN_ROUGH, 10);
        guest_write_u8(CTL_SET_MEAN_GAIN, 7);
        guest_write_u8(CTL_SET_BLEND_START, 30);
        guest_write_u8(CTL_SET_BLEND_END, 90);
        // The byte is read as signed; taken as unsigned, 0xF6 would give 2.46 instead of -0.1.
        guest_write_u8(CTL_SET_ASSIST_CHANGE, 0xF6); /* -10 */
        guest_write_u8(CTL_SET_CURVE_THROTTLE, 1);
        guest_write_u8(CTL_SET_CURVE_THROTTLE + 1, 0);
        b.load_control_constants(w.world.race);
        /* travel 0 or 1: immediate; 5 hundredths: a third per frame */
        EXPECT_EQ(guest_read_f32(CTL_THROTTLE_RISE), 1.0f);
        EXPECT_EQ(guest_read_f32(CTL_THROTTLE_FALL), 1.0f);
        EXPECT_NEAR(guest_read_f32(CTL_BRAKE_RISE), 1.0 / 3, 1e-6);
        EXPECT_NEAR(guest_read_f32(CTL_BRAKE_FALL), 1.0 / 12, 1e-6);
        EXPECT_NEAR(guest_read_f32(CTL_SIDE_RISE), 100.0 / (60 * 255), 1e-7);
        EXPECT_NEAR(guest_read_f32(CTL_SIDE_FALL), 100.0 / 120, 1e-6);
        EXPECT_EQ(guest_read_u32(CTL_ASSIST_WINDOW), 0x40C90FDAu); /* a full turn */
        EXPECT_EQ(guest_read_i32(CTL_LINE_ASSIST), 2);
        EXPECT_EQ(guest_read_u32(CTL_CORRECTION_LOW), 0x4031C71Bu); /* at least 10 km/h */
        EXPECT_NEAR(guest_read_f32(CTL_CORRECTION_HIGH), 60 / 3.6, 1e-4);
        EXPECT_EQ(guest_read_u32(CTL_GAIN_NORMAL), 0x39800000u); /* 1/4096 */
        EXPECT_NEAR(guest_read_f32(CTL_GAIN_ROUGH), 900.0 / (10 * 60 * 4096), 1e-9);
        EXPECT_EQ(guest_read_f32(CTL_MEAN_GAIN), 0.0f); /* its switch is off */
        EXPECT_EQ(guest_read_i32(CTL_BLEND_ON), 1);
        EXPECT_EQ(guest_read_i32(CTL_BLEND_ON + 4), 0);
        EXPECT_NEAR(guest_read_f32(CTL_BLEND_END), 25.0, 1e-4);
        EXPECT_NEAR(guest_read_f32(CTL_ASSIST_CHANGE), -0.1, 1e-6);
        EXPECT_EQ(guest_read_u32(CTL_CURVE_THROTTLE + 12), 0x3A83126Eu);
        /* the feedback sets are built last: their damping tables are linked */
        EXPECT_EQ(guest_read_i16(CTL_FEEDBACK_SETS + FB_DAMPING_TABLE), 3);
        // Checked on the second set, so a pointer to the first set's keys would fail.
        EXPECT_EQ(guest_read_u32(CTL_FEEDBACK_SETS + CTL_FEEDBACK_SET_SIZE + FB_DAMPING_TABLE + 4),
                  CTL_FEEDBACK_SETS + CTL_FEEDBACK_SET_SIZE + FB_DAMPING_KEYS);

        guest_write_u8(CTL_SET_MEAN_GAIN_ON, 1);
        guest_set(w.world.race, RACE_TYPE, 2);
        // Only the switch and the race type differ from the first load. The line assist byte still
        // holds 2, so the 0 comes from the race type alone.
        b.load_control_constants(w.world.race);
        EXPECT_EQ(guest_read_i32(CTL_LINE_ASSIST), 0); /* off in race type 2 */
        EXPECT_EQ(guest_read_f32(CTL_MEAN_GAIN), 7.0f);
    }
}

} // namespace
