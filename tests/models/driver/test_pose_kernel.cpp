/*
 * The pose kernel: the worked values, agreement with the C library in
 * double, bits pinned so that every host (and wine) gives the same, the
 * arc sine under both rounding modes, and the vector and quaternion
 * operations against their definitions in double.
 */
#include "models/driver/driver.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>

// Compares results as bit patterns, so a difference in the last place or between 0 and -0 shows
// where == or a tolerance would hide it. The copy through memcpy avoids reading a float through an
// integer pointer, which C++ leaves undefined.
static uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(PoseKernel, WorkedValues)
{
    EXPECT_NEAR(pose_sin(1.0f), 0.841471, 5e-7);
    EXPECT_NEAR(pose_cos(1.0f), 0.540302, 5e-7);
    EXPECT_NEAR(pose_sin(-2.5f), -0.598472, 5e-7);
    EXPECT_NEAR(pose_cos(-2.5f), -0.801144, 5e-7);
    EXPECT_NEAR(pose_bell(0.5f, 1.0f), 1.64127, 5e-6);
    EXPECT_NEAR(pose_bell(0.0f, 2.0f), 0.522928, 5e-7);
    // The literal rounds to 1 + 2^-23, the first float above 1, so the arc sine must give NaN from
    // the very first step outside its domain and not clamp.
    EXPECT_TRUE(std::isnan(pose_asin(1.0000001f)));
    EXPECT_TRUE(std::isnan(pose_asin(-1.0000001f)));
    // NaN clamps to the lower bound and not to NaN, so callers get a value in range from any
    // input.
    EXPECT_EQ(pose_clamp(NAN, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(pose_clamp(2.0f, 0.0f, 1.0f), 1.0f);
    // Unlike the arc sine, the arc cosine turns NaN into a number: the same result as for -1, the
    // low end of its domain.
    EXPECT_EQ(pose_acos(NAN), POSE_HALF_PI - pose_asin(-1.0f));
}

/* Arguments past the integer range saturate the turn count; the sanitizers
 * see no overflow on the way (the values themselves are noise). */
TEST(PoseKernel, HugeArgumentsStayDefined)
{
    // There is no expectation on the results. The test passes by returning, and a sanitizer build
    // is what gives it force. 3e9 already exceeds the largest 32-bit signed integer, 2147483647.
    for (float x : {-1e30f, -3e9f, -INFINITY, 1e30f, 3e9f, INFINITY, NAN}) {
        float s, c;
        (void)pose_sin(x);
        (void)pose_cos(x);
        pose_sincos(x, &s, &c);
    }
}

TEST(PoseKernel, ArcSineRoundsInTheCurrentMode)
{
    struct Case {
        int mode;
        // The two patterns are the floats on either side of pi/2, about 1.57079625 and 1.57079637.
        // Rounding to nearest takes the upper one and rounding toward zero the lower, with the
        // same magnitudes for the negative argument.
        uint32_t one, minus_one;
    } cases[] = {{FE_TOWARDZERO, 0x3FC90FDAu, 0xBFC90FDAu}, {FE_TONEAREST, 0x3FC90FDBu, 0xBFC90FDBu}};
    for (const Case &c : cases) {
        std::fesetround(c.mode);
        // Being volatile, the arguments are read at run time, after the mode is set. Otherwise the
        // compiler could evaluate the calls early, under the default rounding.
        volatile float one = 1.0f, minus_one = -1.0f;
        uint32_t got = bits(pose_asin(one)), got_minus = bits(pose_asin(minus_one));
        // Nearest rounding comes back before the expectations, so the test library and later tests
        // do not run in the changed mode.
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(got, c.one) << c.mode;
        EXPECT_EQ(got_minus, c.minus_one) << c.mode;
    }
}

TEST(PoseKernel, AgreesWithTheCLibraryInDouble)
{
    for (int i = 0; i <= 200000; i++) {
        // Each argument is computed from the index and not by adding a step, so rounding errors do
        // not pile up. The step is 1e-4 and both ends are hit exactly.
        float x = -10.0f + 20.0f * (float)i / 200000.0f;
        float s, c;
        pose_sincos(x, &s, &c);
        ASSERT_NEAR(pose_sin(x), std::sin((double)x), 1e-6) << x;
        ASSERT_NEAR(pose_cos(x), std::cos((double)x), 1e-6) << x;
        ASSERT_NEAR(s, std::sin((double)x), 1e-6) << x;
        ASSERT_NEAR(c, std::cos((double)x), 1e-6) << x;
    }
    for (int i = 0; i <= 200000; i++) {
        // The last index gives exactly 1 and the first exactly -1. That matters because the arc
        // sine is NaN one float beyond either end, which would fail the comparison.
        float x = -1.0f + 2.0f * (float)i / 200000.0f;
        ASSERT_NEAR(pose_asin(x), std::asin((double)x), 1e-6) << x;
        ASSERT_NEAR(pose_acos(x), std::acos((double)x), 1e-6) << x;
    }
    for (int i = 0; i <= 400; i++)
        for (int j = 0; j <= 400; j++) {
            // Index 200 gives exactly 0, so the grid covers both axes and the origin. For y = 0
            // and x < 0 the answer must be +pi, since -pi would miss by a whole turn.
            float y = -10.0f + 20.0f * (float)i / 400.0f, x = -10.0f + 20.0f * (float)j / 400.0f;
            ASSERT_NEAR(pose_atan2(y, x), std::atan2((double)y, (double)x), 1e-6) << y << " " << x;
        }
}

/* The kernel's exact results, the same on every host. */
TEST(PoseKernel, PinnedBits)
{
    // The separate and the combined routines have their own columns because they need not agree to
    // the bit: for -2.5 the cosine ends in C0 from one and BF from the other.
    struct Trig {
        float x;
        uint32_t sin, cos, sincos_sin, sincos_cos;
    } trig[] = {
        {0.0f, 0x00000000u, 0x3F800000u, 0x00000000u, 0x3F800000u},
        {1.0f, 0x3F576AA5u, 0x3F0A5141u, 0x3F576AA5u, 0x3F0A5141u},
        {-2.5f, 0xBF193579u, 0xBF4D17C0u, 0xBF193579u, 0xBF4D17BFu},
        {0.3f, 0x3E974E6Du, 0x3F7490EFu, 0x3E974E6Du, 0x3F7490EFu},
        {3.1415927f, 0x00000000u, 0xBF800000u, 0x00000000u, 0xBF800000u},
        {-7.75f, 0xBF7E9E06u, 0x3DD49250u, 0xBF7E9E06u, 0x3DD49250u},
        {9.99f, 0xBF091D49u, 0xBF582F2Au, 0xBF091D49u, 0xBF582F2Au},
        {0.001f, 0x3A83126Eu, 0x3F7FFFF7u, 0x3A83126Eu, 0x3F7FFFF7u},
        {100.0f, 0xBF01A156u, 0x3F5CC0FCu, 0xBF01A156u, 0x3F5CC0FCu},
    };
    for (const Trig &t : trig) {
        float s, c;
        pose_sincos(t.x, &s, &c);
        EXPECT_EQ(bits(pose_sin(t.x)), t.sin) << t.x;
        EXPECT_EQ(bits(pose_cos(t.x)), t.cos) << t.x;
        EXPECT_EQ(bits(s), t.sincos_sin) << t.x;
        EXPECT_EQ(bits(c), t.sincos_cos) << t.x;
    }
    // The arc cosine of 1 is pinned at 0xB4000000, which is -2^-23. The arc cosine of 0 is
    // 0x3FC90FDA, one last place below the arc sine of 1, and the difference keeps that step. A
    // caller must not assume the result is never negative.
    struct Arc {
        float x;
        uint32_t asin, acos;
    } arcs[] = {
        {0.0f, 0x00000000u, 0x3FC90FDAu},   {0.25f, 0x3E815F4Eu, 0x3FA8B806u},  {-0.49f, 0xBF031851u, 0x40054E01u},
        {0.5f, 0x3F060A92u, 0x3F860A91u},   {0.7f, 0x3F468073u, 0x3F4B9F41u},   {-0.9f, 0xBF8F549Bu, 0x402C323Au},
        {0.975f, 0x3FAC615Cu, 0x3E6573F0u}, {0.99f, 0x3FB6F1E4u, 0x3E10EFB0u},  {1.0f, 0x3FC90FDBu, 0xB4000000u},
    };
    for (const Arc &a : arcs) {
        EXPECT_EQ(bits(pose_asin(a.x)), a.asin) << a.x;
        EXPECT_EQ(bits(pose_acos(a.x)), a.acos) << a.x;
    }
    /* toward zero only the last bit of the inexact cases moves */
    std::fesetround(FE_TOWARDZERO);
    volatile float minus = -0.49f, one = 1.0f;
    // Toward zero the arc sine of 1 drops to 0x3FC90FDA, so the subtraction in the arc cosine
    // cancels to exactly 0 where nearest rounding left -2^-23.
    uint32_t minus_bits = bits(pose_asin(minus)), one_bits = bits(pose_acos(one));
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(minus_bits, 0xBF031850u);
    EXPECT_EQ(one_bits, 0x00000000u);
    struct Angle {
        float y, x;
        uint32_t angle;
    } angles[] = {{1, 1, 0x3F490FD9u},          {-1, 2, 0xBEED6339u}, {3, -0.5f, 0x3FDE3372u},
                  {-0.2f, -4, 0xC045DD55u}, {0, -1, 0x40490FDAu}, {5, 0, 0x3FC90FDAu}};
    for (const Angle &a : angles)
        EXPECT_EQ(bits(pose_atan2(a.y, a.x)), a.angle) << a.y << " " << a.x;
    EXPECT_EQ(pose_atan2(0.0f, 0.0f), 0.0f);
}

TEST(PoseKernel, SpeedProfile)
{
    // The second argument is a plain factor. For 0.05 and 2 the result is twice the mean of two
    // samples, 0.750647. Arguments below 0, at 1 or NaN all give the sample for 0, and 0.99999994,
    // the last float below 1, must land there too.
    struct Case {
        float a, s;
        double want;
    } cases[] = {{0.25f, 1.0f, (0.822244 + 1.20427) / 2}, {0.05f, 2.0f, 2 * (0.261464 + 0.489183) / 2},
                 {1.0f, 3.0f, 3 * 0.261464},              {-0.5f, 1.0f, 0.261464},
                 {NAN, 1.0f, 0.261464},                   {0.99999994f, 1.0f, 0.261464}};
    for (const Case &c : cases)
        EXPECT_NEAR(pose_bell(c.a, c.s), c.want, 2e-6) << c.a;
}

/* ---- vectors and quaternions against their definitions ---- */

using D4 = std::array<double, 4>;
using D3 = std::array<double, 3>;

// Components are stored x, y, z, w with the scalar last. The product is not commutative: as a
// rotation, b acts first and then a.
static D4 hamilton(const D4 &a, const D4 &b)
{
    return {a[3] * b[0] + b[3] * a[0] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] + b[3] * a[1] + a[2] * b[0] - a[0] * b[2],
            a[3] * b[2] + b[3] * a[2] + a[0] * b[1] - a[1] * b[0],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

/* q v q^-1 for a unit q */
static D3 rotate(const float q[4], const D3 &v)
{
    // The vector becomes a quaternion with scalar 0, and the conjugate serves as the inverse. With
    // a q of length n the result would be scaled by n squared.
    D4 qd = {q[0], q[1], q[2], q[3]}, vq = {v[0], v[1], v[2], 0}, inv = {-q[0], -q[1], -q[2], q[3]};
    D4 r = hamilton(hamilton(qd, vq), inv);
    return {r[0], r[1], r[2]};
}

// The axis may have any length but zero, which would divide by zero. The angle is halved because q
// acts on both sides of the vector: 0, 0, 1 with -1.2 gives z = -0.5646 and w = 0.8253.
static void unit_quat(float out[4], double ax, double ay, double az, double angle)
{
    double n = std::sqrt(ax * ax + ay * ay + az * az);
    out[0] = (float)(ax / n * std::sin(angle / 2));
    out[1] = (float)(ay / n * std::sin(angle / 2));
    out[2] = (float)(az / n * std::sin(angle / 2));
    out[3] = (float)std::cos(angle / 2);
}

static void expect_near3(const float *got, const D3 &want, double tolerance, const char *what)
{
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << " " << k;
}

TEST(PoseKernel, QuaternionProductRotationAndMatrix)
{
    const double axes[][4] = {{1, 2, 3, 0.7}, {-1, 0.5, 0.2, 2.9}, {0, 0, 1, -1.2}, {0.3, -0.8, 0.1, 3.1}};
    const D3 v = {0.3, -1.2, 2.5};
    for (const auto &a : axes)
        for (const auto &b : axes) {
            float qa[4], qb[4], ab[4];
            unit_quat(qa, a[0], a[1], a[2], a[3]);
            unit_quat(qb, b[0], b[1], b[2], b[3]);
            pose_quat_mul(ab, qa, qb);
            // The reference starts from the rounded float operands, so only the error of the
            // product itself is measured.
            D4 want = hamilton({qa[0], qa[1], qa[2], qa[3]}, {qb[0], qb[1], qb[2], qb[3]});
            for (int k = 0; k < 4; k++)
                EXPECT_NEAR(ab[k], want[k], 1e-6);
            /* b applied first */
            float vb[3], vab[3], fv[3] = {(float)v[0], (float)v[1], (float)v[2]};
            pose_quat_rotate(vb, qb, fv);
            pose_quat_rotate(vab, qa, vb);
            expect_near3(vab, rotate(ab, v), 2e-5, "product");
        }
    for (const auto &a : axes) {
        float q[4], m[9], r[3], fv[3] = {(float)v[0], (float)v[1], (float)v[2]};
        unit_quat(q, a[0], a[1], a[2], a[3]);
        pose_quat_rotate(r, q, fv);
        D3 want = rotate(q, v);
        expect_near3(r, want, 1e-5, "rotate");
        pose_quat_to_mat3(m, q);
        float mv[3];
        // The vector multiplies from the left: the three floats from m[3 * i] are the image of
        // axis i. Reading the matrix the other way round would give the inverse rotation.
        for (int j = 0; j < 3; j++)
            mv[j] = fv[0] * m[j] + fv[1] * m[3 + j] + fv[2] * m[6 + j];
        expect_near3(mv, want, 1e-5, "matrix");
        float axis[3] = {(float)a[0], (float)a[1], (float)a[2]}, aa[4];
        pose_vec3_normalize(axis);
        pose_quat_axis_angle(aa, axis, (float)a[3]);
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(aa[k], q[k], 1e-6);
    }
    /* the product may write over an operand */
    float qa[4], qb[4], kept[4];
    unit_quat(qa, 1, 2, 3, 0.7);
    unit_quat(qb, 0, 0, 1, -1.2);
    pose_quat_mul(kept, qa, qb);
    // Bit equality with the separate result catches a product that stores a component before it
    // has read all the operands.
    pose_quat_mul(qa, qa, qb);
    EXPECT_EQ(std::memcmp(kept, qa, sizeof kept), 0);
}

TEST(PoseKernel, ShortestArcAndAlignment)
{
    const float pairs[][6] = {{1, 0, 0, 0, 1, 0}, {0.6f, 0.8f, 0, 0, 0.6f, 0.8f}, {1, 0, 0, -1, 0, 0},
                              {0, 1, 0, 0, -1, 0}, {0, 0, -1, 0, 0, 1}, {0.36f, 0.48f, 0.8f, 0.36f, 0.48f, 0.8f}};
    for (const auto &p : pairs) {
        float q[4], out[3];
        pose_quat_from_to(q, p, p + 3);
        pose_quat_rotate(out, q, p);
        expect_near3(out, {p[3], p[4], p[5]}, 2e-6, "from_to");
    }
    /* opposite vectors turn half way about the stated axis */
    float q[4];
    // The cross product of opposite vectors is zero and names no axis, so one has to be chosen.
    // For this pair it is x.
    const float u[3] = {0, 0, -1}, v[3] = {0, 0, 1};
    pose_quat_from_to(q, u, v);
    EXPECT_NEAR(q[0], 1.0, 1e-6);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[2], 0.0f);

    struct Frames {
        float a[3], b[3], c[3], d[3];
    } frames[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}}, /* planes facing apart */
        {{0.6f, 0, 0.8f}, {0, 1, 0}, {0, 0.8f, 0.6f}, {1, 0, 0}},
    };
    /* the turn about the plane normal comes from an arc sine, which near
     * +-1 carries a float's last bit as about 3.5e-4 of angle */
    for (const Frames &f : frames) {
        // The turn must carry a to c and the normal a x b to c x d; b itself need not land on d.
        // In the third frame a stays put while the normal goes from +z to -z, a half turn about x.
        float r[4], out[3], k1[3], k2[3], turned[3];
        pose_quat_align(r, f.a, f.b, f.c, f.d);
        pose_quat_rotate(out, r, f.a);
        expect_near3(out, {f.c[0], f.c[1], f.c[2]}, 1e-3, "a to c");
        k1[0] = f.a[1] * f.b[2] - f.a[2] * f.b[1];
        k1[1] = f.a[2] * f.b[0] - f.a[0] * f.b[2];
        k1[2] = f.a[0] * f.b[1] - f.a[1] * f.b[0];
        k2[0] = f.c[1] * f.d[2] - f.c[2] * f.d[1];
        k2[1] = f.c[2] * f.d[0] - f.c[0] * f.d[2];
        k2[2] = f.c[0] * f.d[1] - f.c[1] * f.d[0];
        pose_vec3_normalize(k1);
        pose_vec3_normalize(k2);
        pose_quat_rotate(turned, r, k1);
        expect_near3(turned, {k2[0], k2[1], k2[2]}, 1e-3, "plane to plane");
    }
}

TEST(PoseKernel, SlerpSignedAngleAndNormalize)
{
    float p[4], q[4], out[4];
    unit_quat(p, 1, 0, 0, 0.4);
    unit_quat(q, 0, 1, 0, 1.0);
    for (int k = 0; k < 4; k++)
        q[k] = -q[k]; /* p . q < 0 */
    // The ends return the inputs bit for bit, even q with its sign unflipped, although the path
    // between them runs toward -q.
    pose_quat_slerp(out, p, q, 0.0f);
    EXPECT_EQ(std::memcmp(out, p, sizeof p), 0);
    pose_quat_slerp(out, p, q, 1.0f);
    EXPECT_EQ(std::memcmp(out, q, sizeof q), 0);
    /* half way: the normalised sum of p and the nearer -q */
    pose_quat_slerp(out, p, q, 0.5f);
    double sum[4], n = 0;
    for (int k = 0; k < 4; k++) {
        sum[k] = (double)p[k] - q[k];
        n += sum[k] * sum[k];
    }
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(out[k], sum[k] / std::sqrt(n), 1e-6);
    // Equal inputs have no angle between them, and the usual formula would divide by its sine,
    // zero.
    pose_quat_slerp(out, p, p, 0.3f);
    EXPECT_EQ(std::memcmp(out, p, sizeof p), 0);

    const float a[3] = {1, 0, 0}, b[3] = {0, 2, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, along[3] = {3, 0, 0};
    EXPECT_NEAR(pose_signed_angle(a, b, up), 1.5707963, 1e-6);
    EXPECT_NEAR(pose_signed_angle(a, b, down), -1.5707963, 1e-6);
    // A vector along the axis has no direction around it, and the result is then exactly 0.
    EXPECT_EQ(pose_signed_angle(along, b, a), 0.0f);
    const float tilted[3] = {1, 0, 5};
    EXPECT_NEAR(pose_signed_angle(tilted, b, up), 1.5707963, 1e-6);

    float zero[3] = {0, 0, 0}, v[3] = {3, 0, 4};
    // A zero vector stays zero and does not become NaN through a division by its length.
    pose_vec3_normalize(zero);
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[2], 0.0f);
    pose_vec3_normalize(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
}
