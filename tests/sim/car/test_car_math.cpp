/*
 * The game's trigonometry in both builds: its literal results, closeness
 * to the host's double functions (a wrong constant or a swapped step
 * shows as a large error), angle wrapping, the body axes, the square root
 * and the native-float table lookup.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "sim/core/race_core.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"

namespace {

// One row of entry points per build, so a test written once runs over both. The rows of kBuilds
// fill it by position, and many members share the signature float(float), so two swapped entries
// would still compile. Keep the member order and both rows in step.
struct MathBuild {
    const char *name;
    float (*sin)(float);
    float (*cos)(float);
    void (*sincos)(float, float *, float *);
    float (*tan)(float);
    float (*atan)(float);
    float (*atan2)(float, float);
    float (*wrap_any)(float);
    float (*wrap)(float);
    float (*diff)(float, float);
    void (*matrix)(uint32_t, uint32_t, uint32_t, float, float, float);
    float (*sqrt_abs)(float);
};

const MathBuild kBuilds[] = {
    {"exact", sim_math_sin, sim_math_cos, sim_math_sincos, sim_math_tan, sim_math_atan, sim_math_atan2,
     sim_math_wrap_angle_any, sim_math_wrap_angle, sim_math_angle_diff, sim_math_matrix_from_angles,
     sim_math_sqrt_abs},
    {"native-float", sim_math_sin_nf, sim_math_cos_nf, sim_math_sincos_nf, sim_math_tan_nf, sim_math_atan_nf,
     sim_math_atan2_nf, sim_math_wrap_angle_any_nf, sim_math_wrap_angle_nf, sim_math_angle_diff_nf,
     sim_math_matrix_from_angles_nf, sim_math_sqrt_abs_nf},
};

/* One unit in the last place of a value near 1. */
const double kUlp1 = std::ldexp(1.0, -23);

} // namespace

TEST(CarMath, LiteralResults)
{
    // Declared ahead of the table because the functions under test are called while `cases` is
    // being initialised, not in the loop that compares.
    HostRoundToZero rz;
    for (const MathBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // The expected values are bit patterns because 0.0f == -0.0f holds: a plain comparison
        // could not tell that atan2(-0, -0) gives +0 while sqrt_abs(-0) keeps its sign. 0x40490FDA
        // is the float just below the one nearest to pi, and 0x3FC90FDA is half of it. The two
        // wrap rows show a half-open range: the upper end goes to -3.1415925 and the lower end
        // stays put.
        const struct {
            const char *what;
            float got;
            uint32_t expect;
        } cases[] = {
            {"atan2(0, 0)", b.atan2(0.0f, 0.0f), 0x00000000},
            {"atan2(-0, -0)", b.atan2(-0.0f, -0.0f), 0x00000000},
            {"atan2(-0, 0)", b.atan2(-0.0f, 0.0f), 0x00000000},
            {"atan2(0, -0)", b.atan2(0.0f, -0.0f), 0x00000000},
            {"atan2(1, 0)", b.atan2(1.0f, 0.0f), 0x3FC90FDA},
            {"atan2(-1, 0)", b.atan2(-1.0f, 0.0f), 0xBFC90FDA},
            {"atan2(0, -1)", b.atan2(0.0f, -1.0f), 0x40490FDA},
            {"atan2(-0, -1)", b.atan2(-0.0f, -1.0f), 0x40490FDA},
            {"wrap(3.1415925)", b.wrap(float_of(0x40490FDA)), 0xC0490FDA},
            {"wrap(-3.1415925)", b.wrap(float_of(0xC0490FDA)), 0xC0490FDA},
            {"tan(1.5707964)", b.tan(float_of(0x3FC90FDB)), 0xFF7FFFFF},
            {"tan(-1.5707964)", b.tan(float_of(0xBFC90FDB)), 0xFF7FFFFF}, /* +0 numerator against -den */
            {"sin(0)", b.sin(0.0f), 0x00000000},
            {"tan(0)", b.tan(0.0f), 0x00000000},
            {"tan(-0)", b.tan(-0.0f), 0x00000000},
            {"atan(0)", b.atan(0.0f), 0x00000000},
            {"sqrt_abs(-0)", b.sqrt_abs(-0.0f), 0x80000000},
            {"sqrt_abs(0)", b.sqrt_abs(0.0f), 0x00000000},
            {"sqrt_abs(-4)", b.sqrt_abs(-4.0f), 0x40000000},
            {"sqrt_abs(2)", b.sqrt_abs(2.0f), 0x3FB504F3},
        };
        for (const auto &c : cases)
            EXPECT_EQ(bits_of(c.got), c.expect) << c.what;
    }
}

/* Errors in units of the last place of 1: the reductions by the game's pi
 * and the truncating unit cost a few. */
TEST(CarMath, CloseToTheHostFunctions)
{
    HostRoundToZero rz;
    std::mt19937 rng(38);
    // The first range reaches a little past a full turn on both sides (2 pi is about 6.283), so
    // the reductions are exercised; the wide one feeds the arctangents large arguments.
    std::uniform_real_distribution<float> angle(-6.5f, 6.5f), wide(-60.0f, 60.0f);
    for (const MathBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        // The largest error of each function over all samples, so one bad argument among the
        // 20,000 fails the test. The sincos results go into the same maxima as sin and cos and are
        // held to the same bounds.
        double worst_sin = 0, worst_cos = 0, worst_tan = 0, worst_atan = 0, worst_atan2 = 0;
        for (int i = 0; i < 20000; i++) {
            float x = angle(rng);
            worst_sin = std::max(worst_sin, std::fabs(double(b.sin(x)) - std::sin(double(x))));
            worst_cos = std::max(worst_cos, std::fabs(double(b.cos(x)) - std::cos(double(x))));
            float s, c;
            b.sincos(x, &s, &c);
            worst_sin = std::max(worst_sin, std::fabs(double(s) - std::sin(double(x))));
            worst_cos = std::max(worst_cos, std::fabs(double(c) - std::cos(double(x))));
            double t = std::tan(double(x));
            // The slope of the tangent is 1 + t * t, already 65 at t = 8, so nearer a pole a tiny
            // error in the reduced angle would swamp the result. The divisor makes the error
            // absolute below 1 and relative above it: at t = 4 an error of 4 units counts as 1.
            if (std::fabs(t) < 8.0) /* relative to the value: away from the poles */
                worst_tan = std::max(worst_tan, std::fabs(double(b.tan(x)) - t) / std::max(1.0, std::fabs(t)));
            float y = wide(rng);
            worst_atan = std::max(worst_atan, std::fabs(double(b.atan(y)) - std::atan(double(y))));
            // The angle sample serves as the second argument here; both values take either sign,
            // so all four quadrants are covered.
            worst_atan2 = std::max(worst_atan2, std::fabs(double(b.atan2(y, x)) - std::atan2(double(y), double(x))));
        }
        EXPECT_LT(worst_sin, 3 * kUlp1);
        EXPECT_LT(worst_cos, 6 * kUlp1);
        EXPECT_LT(worst_tan, 5 * kUlp1);
        EXPECT_LT(worst_atan, 2 * kUlp1);
        EXPECT_LT(worst_atan2, 4 * kUlp1);
    }
}

TEST(CarMath, SmallArgumentsKeepTheirRelativePrecision)
{
    // A ratio is tested because the absolute bounds above say little near zero: for sin(1e-6) an
    // error of 3.5e-7 is within three units of 2^-23, yet it is 35 percent of the result.
    HostRoundToZero rz;
    for (const MathBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        for (float x : {1e-6f, -3e-5f, 0.001f, -0.02f}) {
            EXPECT_NEAR(double(b.sin(x)) / std::sin(double(x)), 1.0, 2 * kUlp1) << x;
            EXPECT_NEAR(double(b.tan(x)) / std::tan(double(x)), 1.0, 2 * kUlp1) << x;
            EXPECT_NEAR(double(b.atan(x)) / std::atan(double(x)), 1.0, 2 * kUlp1) << x;
        }
    }
}

TEST(CarMath, SineAndCosineShareOnePolynomial)
{
    /* the exact sine is the polynomial at the reduced argument */
    EXPECT_EQ(bits_of(sim_math_sin_poly(0.5f, 1.0f)), bits_of(sim_math_sin(0.5f)));
    // The second argument acts as a sign: -1 must give the exact negation, down to the last bit.
    EXPECT_EQ(bits_of(sim_math_sin_poly(0.5f, -1.0f)), bits_of(-sim_math_sin_poly(0.5f, 1.0f)));
    EXPECT_EQ(bits_of(sim_math_sin_poly(-0.0f, 1.0f)), 0u); /* u + 0 turns -0 into +0 */
}

TEST(CarMath, Wrapping)
{
    HostRoundToZero rz;
    // `turn` is exactly twice `pi_low` (the same mantissa, one exponent up) and `limit` is about
    // 9.424777. The tests need these very floats, since the next float after `limit` already takes
    // the other path.
    const float pi_low = float_of(0x40490FDA), limit = float_of(0x4116CBE3), turn = float_of(0x40C90FDA);
    for (const MathBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        /* up to 3 pi one turn, beyond it whole turns */
        EXPECT_EQ(b.wrap(limit), limit - turn);
        EXPECT_EQ(b.wrap(-limit), -limit + turn);
        EXPECT_EQ(b.wrap(1.0f), 1.0f);
        // Just past the limit on the positive side, and far past it on the negative side, the
        // quick wrap must return exactly what the general one does.
        EXPECT_EQ(b.wrap(std::nextafter(limit, 100.0f)), b.wrap_any(std::nextafter(limit, 100.0f)));
        EXPECT_EQ(b.wrap(-100.0f), b.wrap_any(-100.0f));
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> any(-2000.0f, 2000.0f);
        for (int i = 0; i < 5000; i++) {
            float x = any(rng), w = b.wrap_any(x);
            // The slack covers the game's turn being about 3e-7 short of 2 pi. An argument of 2000
            // is some 318 turns, so the result may drift by about 1e-4 radians, within the 1e-3
            // allowed here and in the check on whole turns.
            EXPECT_GE(w, -pi_low - 1e-3f) << x;
            EXPECT_LT(w, pi_low + 1e-3f) << x;
            /* the same direction: a whole number of turns away */
            double turns = (double(x) - double(w)) / (2 * std::acos(-1.0));
            EXPECT_NEAR(turns, std::round(turns), 1e-3) << x;
        }
        // The difference is taken the short way round: 3 - (-3) = 6 is more than half a turn, so
        // one turn comes off and about -0.283 is left. A difference already in range, as in the
        // last case, comes back unchanged.
        EXPECT_EQ(b.diff(3.0f, -3.0f), 6.0f - turn);
        EXPECT_EQ(b.diff(-3.0f, 3.0f), -6.0f + turn);
        EXPECT_EQ(b.diff(0.25f, 0.5f), -0.25f);
    }
}

TEST(CarMath, BodyAxesFromAngles)
{
    // The matrix functions write to guest addresses and the checks read them back with
    // guest_read_f32, so the world is set up before either.
    GuestWorld world(0);
    HostRoundToZero rz;
    // The rows lie 16 bytes apart and three floats of each are read, so they do not overlap.
    const uint32_t r0 = 0x700000, r1 = 0x700010, r2 = 0x700020;
    auto row = [](uint32_t at, int k) { return double(guest_read_f32(at + 4u * uint32_t(k))); };
    for (const MathBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        b.matrix(r0, r1, r2, 0.0f, 0.0f, 0.0f);
        // With all angles zero the first row points along the second axis and the second row along
        // the first; this is not the identity matrix. The comparison is by value, so a -0 from the
        // term -s3 * c1 passes too.
        const double zero[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(row(r0, k), zero[0][k]);
            EXPECT_EQ(row(r1, k), zero[1][k]);
            EXPECT_EQ(row(r2, k), zero[2][k]);
        }
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
        for (int i = 0; i < 200; i++) {
            float a1 = angle(rng), a2 = angle(rng), a3 = angle(rng);
            b.matrix(r0, r1, r2, a1, a2, a3);
            // These are the float overloads, since the angles are floats, so the reference carries
            // single-precision rounding of its own; the tolerance of 2e-6 leaves room for it.
            double s1 = std::sin(a1), c1 = std::cos(a1), s2 = std::sin(a2), c2 = std::cos(a2), s3 = std::sin(a3),
                   c3 = std::cos(a3);
            // With a1 = a2 = 0 this reduces to (-s3, c3, 0), (c3, s3, 0), (0, 0, 1): a3 turns the
            // first two rows within the plane, a1 tilts the first row out of it, and a2 mixes the
            // other two.
            const double expect[3][3] = {
                {-s3 * c1, c3 * c1, s1},
                {c3 * c2 - s3 * s1 * s2, s3 * c2 + c3 * s1 * s2, -c1 * s2},
                {c3 * s2 + s3 * s1 * c2, s3 * s2 - c3 * s1 * c2, c1 * c2},
            };
            const uint32_t rows[3] = {r0, r1, r2};
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++)
                    EXPECT_NEAR(row(rows[j], k), expect[j][k], 2e-6) << j << k;
            /* a rotation: orthonormal rows */
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++) {
                    double dot = 0;
                    for (int e = 0; e < 3; e++)
                        dot += row(rows[j], e) * row(rows[k], e);
                    EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 2e-6);
                }
        }
    }
}

TEST(CarMath, NativeFloatLookup)
{
    GuestWorld world(0);
    HostRoundToZero rz;
    const uint32_t t = 0x700000;
    world.put_table(t, {0.0f, 1.0f, 2.0f, 4.0f}, {0.0f, 10.0f, 20.0f, 0.0f});
    // Outside the keys the end values hold: -1 gives the first value and 9 the last. Between keys
    // the result is linear: 3 is halfway from 2 to 4, so halfway from 20 to 0, which is 10.
    const struct {
        float x, expect;
    } cases[] = {
        {-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {2.0f, 20.0f},
        {3.0f, 10.0f}, {4.0f, 0.0f}, {9.0f, 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim_math_table_interp_nf(t, c.x), c.expect) << c.x;

    // A table of one entry has no segment to interpolate, so its value comes back for any
    // argument, NaN included.
    world.put_table(t, {5.0f}, {7.5f});
    for (float x : {-100.0f, 5.0f, 100.0f, std::nanf("")})
        EXPECT_EQ(sim_math_table_interp_nf(t, x), 7.5f) << x;
    // The 16-bit word at the start of the table acts as a signed entry count; zero and negative
    // counts must give 0 whatever keys and values follow.
    guest_write_i16(t, 0);
    EXPECT_EQ(sim_math_table_interp_nf(t, 1.0f), 0.0f);
    guest_write_i16(t, -3);
    EXPECT_EQ(sim_math_table_interp_nf(t, 1.0f), 0.0f);

    /* the same segment as both exact lookups, on random ascending keys */
    std::mt19937 rng(11);
    // The smallest step of 0.01 keeps the keys strictly ascending, so no segment has zero width to
    // divide by.
    std::uniform_real_distribution<float> step(0.01f, 3.0f), value(-50.0f, 50.0f);
    for (int round = 0; round < 200; round++) {
        int n = 2 + round % 11;
        std::vector<float> keys, values;
        float k = value(rng);
        for (int i = 0; i < n; i++) {
            keys.push_back(k);
            values.push_back(value(rng));
            k += step(rng);
        }
        world.put_table(t, keys, values);
        std::uniform_real_distribution<float> x_of(keys.front() - 1.0f, keys.back() + 1.0f);
        for (int i = 0; i < 20; i++) {
            // Tables have 2 to 12 entries. The first n lookups fall exactly on the keys, where a
            // search could pick the wrong neighbour; the other 8 or more are random and reach one
            // unit past either end.
            float x = i < n ? keys[size_t(i)] : x_of(rng);
            float nf = sim_math_table_interp_nf(t, x);
            EXPECT_NEAR(nf, sim_math_table_interp(t, x), 1e-3) << x;
            EXPECT_NEAR(nf, sim_math_table_interp_bisect(t, x), 1e-3) << x;
            if (i < n) {
                // On a key the native-float lookup must return the stored value exactly; agreement
                // with the two exact lookups is only asked to 1e-3.
                EXPECT_EQ(nf, values[size_t(i)]) << "on a key";
            }
        }
    }
}
