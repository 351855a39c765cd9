/*
 * pose_kernel.cpp: the pose code's single-precision kernel: sine, cosine
 * and arc functions by fixed approximations with their own range
 * reduction, vectors and quaternions. Every expression is written in the
 * order the console evaluates it, and the only host functions used are
 * the square root and absolute value, so the same inputs give the same
 * bits on every host. The float minimum and maximum are written out here
 * with the C library's NaN rule (a NaN operand gives the other one), which
 * keeps them inline and alike on every host.
 */
#include "models/driver/driver.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

static inline uint32_t float_bits(float f)
{
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

static inline float bits_float(uint32_t b)
{
    float f;
    memcpy(&f, &b, 4);
    return f;
}

static inline float float_min(float a, float b)
{
    return (b < a || a != a) ? b : a;
}

static inline float float_max(float a, float b)
{
    return (b > a || a != a) ? b : a;
}


/* Two arguments at once, lane by lane: each lane gives the bits of one. */
typedef float FloatPair __attribute__((vector_size(8)));

/* The odd sine polynomial on the reduced argument, for one float or a
 * pair (constants broadcast to both lanes). */
template <typename T> static T odd_poly(T r)
{
    T r2 = r * r;
    T r3 = r2 * r;
    T r4 = r2 * r2;
    T r5 = r4 * r;
    T r7 = r2 * r * r4;
    T r9 = r4 * r * r4;
    T bracket = r + r3 * -0.16666657f + r5 * 0.0083330255f + r7 * -0.00019807414f;
    return r9 * 2.601887e-6f + bracket;
}

float pose_sin(float x)
{
    float shifted = POSE_REDUCE_HALF_PI + x;
    int32_t k = plat_trunc_i32(POSE_INV_PI * shifted);
    int32_t b = shifted < 0.0f ? 1 : 0;
    /* a huge negative argument saturates k at INT32_MIN: the step below
     * it wraps instead of overflowing (the result is noise either way) */
    float r = x - (float)(int32_t)((uint32_t)k - (uint32_t)b) * POSE_REDUCE_PI;
    return (int32_t)(k & 1) == b ? odd_poly(r) : odd_poly(-r);
}

float pose_cos(float x)
{
    int32_t k = plat_trunc_i32(POSE_INV_PI * x);
    int32_t b = x < 0.0f ? 1 : 0;
    float r = x - POSE_REDUCE_HALF_PI - (float)(int32_t)((uint32_t)k - (uint32_t)b) * POSE_REDUCE_PI;
    return (int32_t)((k & 1) == 0) == b ? odd_poly(r) : odd_poly(-r);
}

void pose_sincos(float x, float *out_sin, float *out_cos)
{
    uint32_t n = float_bits(x) >> 31;
    int32_t k = plat_trunc_i32(POSE_INV_PI * x);
    /* c = -1 when n xor (k is odd), else 1; x' = x + (n ? pi : 0) */
    float c = bits_float(0x3f800000u | ((n ^ ((uint32_t)k & 1u)) << 31));
    float xs = x + bits_float(float_bits(POSE_REDUCE_PI) & (0u - n));
    float d = (float)k * POSE_REDUCE_PI;
    float h = float_min(POSE_REDUCE_PI - xs + d, xs - d);
    FloatPair r = {-c * (xs - POSE_REDUCE_HALF_PI - d), c * h};
    FloatPair p = odd_poly(r);
    *out_cos = p[0];
    *out_sin = p[1];
}

/* ---- arc sine ---- */

static const float asin_pio2_lo = 7.5497894e-8f;

/* The rational part of the arc sine. */
static float asin_ratio(float t)
{
    float p = t * (0.16666666f + t * (-0.3255658f + t * (0.20121253f + t * (-0.040055536f + t * (7.91535e-4f + t * 3.479331e-5f)))));
    float q = 1.0f + t * (-2.4033947f + t * (2.0209455f + t * (-0.6882839f + t * 0.07703815f)));
    return p / q;
}

/* Square root of a positive finite float, rounded to nearest whatever
 * the rounding mode: the double root, rounded to 24 bits by hand. The
 * root of a float never lies within a double unit of a point halfway
 * between two floats, so the double root, in any rounding mode, falls on
 * the same side of that point as the exact one. Agrees bit for bit with
 * the bit-by-bit integer method on every positive float under every
 * mode. */
static float nearest_sqrt(float x)
{
    double d = __builtin_sqrt((double)x);
    uint64_t b;
    memcpy(&b, &d, sizeof b);
    b = (b + (1ull << 28)) & ~((1ull << 29) - 1);
    memcpy(&d, &b, sizeof d);
    return (float)d;
}

float pose_asin(float x)
{
    uint32_t hx = float_bits(x);
    uint32_t ix = hx & 0x7fffffffu;
    if (ix == 0x3f800000u)
        return x * POSE_HALF_PI + x * asin_pio2_lo;
    if (ix > 0x3f800000u)
        return bits_float(0x7fc00000u);
    if (ix < 0x3f000000u) {
        if (ix < 0x32000000u)
            return x;
        float t = x * x;
        return x + x * asin_ratio(t);
    }
    float t = (1.0f - fabsf(x)) * 0.5f;
    float s = nearest_sqrt(t);
    float r = asin_ratio(t);
    float result;
    if (ix >= 0x3f79999au) {
        result = POSE_HALF_PI - (2.0f * (s + s * r) - asin_pio2_lo);
    } else {
        float f = bits_float(float_bits(s) & 0xfffff000u);
        float k = (t - f * f) / (s + f);
        float p = 2.0f * s * r - (asin_pio2_lo - 2.0f * k);
        float q = POSE_QUARTER_PI - 2.0f * f;
        result = POSE_QUARTER_PI - (p - q);
    }
    return (hx >> 31) ? -result : result;
}

float pose_clamp(float x, float lo, float hi)
{
    return float_min(hi, float_max(lo, x));
}

float pose_acos(float x)
{
    return POSE_HALF_PI - pose_asin(pose_clamp(x, -1.0f, 1.0f));
}

float pose_atan2(float y, float x)
{
    if (y == 0.0f && x == 0.0f)
        return 0.0f;
    float ay = fabsf(y), ax = fabsf(x);
    float r = float_min(ay, ax) / float_max(ay, ax);
    int folded = r > 0.41421357f;
    if (folded)
        r = (1.0f - r) / (r + 1.0f);
    float r2 = r * r;
    float r3 = r2 * r;
    float r4 = r2 * r2;
    float r5 = r4 * r;
    float g = (r + r3 * 0.7777778f + r5 * 0.06772487f) * (1.0f / (1.0f + 1.1111112f * r2 + 0.23809524f * r4));
    float angle = folded ? 0.7853982f - g : g;
    if (ay >= ax)
        angle = POSE_HALF_PI - angle;
    if (x < 0.0f)
        angle = POSE_PI - angle;
    return (float_bits(y) >> 31) ? -angle : angle;
}

float pose_bell(float a, float s)
{
    static const float table[11] = {0.261464f, 0.489183f, 0.822244f, 1.20427f,  1.51858f, 1.64127f,
                                    1.51858f,  1.20427f,  0.822244f, 0.489183f, 0.261464f};
    if (!(a > 0.0f && a < 1.0f))
        return 0.261464f * s;
    float ten = 10.0f * a;
    int32_t i = plat_trunc_i32(ten);
    if (i > 9) /* a just below 1 can round up to 10 */
        i = 9;
    float f = ten - (float)i;
    return ((1.0f - f) * table[i] + f * table[i + 1]) * s;
}

/* ---- vectors ---- */

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static void cross3(float out[3], const float a[3], const float b[3])
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void pose_vec3_normalize(float v[3])
{
    float length = sqrtf(dot3(v, v));
    if (length == 0.0f)
        return;
    v[0] = v[0] / length;
    v[1] = v[1] / length;
    v[2] = v[2] / length;
}

/* a minus its part along the unit axis n. */
static void project_across(float out[3], const float a[3], const float n[3])
{
    float along = dot3(a, n);
    for (int i = 0; i < 3; i++)
        out[i] = a[i] - along * n[i];
}

static int is_zero3(const float v[3])
{
    return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
}

float pose_signed_angle(const float a[3], const float b[3], const float n[3])
{
    float pa[3], pb[3];
    project_across(pa, a, n);
    project_across(pb, b, n);
    if (is_zero3(pa) || is_zero3(pb))
        return 0.0f;
    pose_vec3_normalize(pa);
    pose_vec3_normalize(pb);
    float angle = pose_acos(dot3(pa, pb));
    float c[3];
    cross3(c, pa, pb);
    return dot3(n, c) < 0.0f ? -angle : angle;
}

/* ---- quaternions ---- */

void pose_quat_axis_angle(float out[4], const float axis[3], float angle)
{
    float s, c;
    pose_sincos(angle / 2.0f, &s, &c);
    out[0] = axis[0] * s;
    out[1] = axis[1] * s;
    out[2] = axis[2] * s;
    out[3] = c;
}

void pose_quat_from_to(float out[4], const float u[3], const float v[3])
{
    float d = dot3(u, v);
    float axis[3];
    float angle;
    if (d + 1.0f > 0.0f) {
        cross3(axis, u, v);
        pose_vec3_normalize(axis);
        angle = pose_acos(d);
    } else {
        angle = POSE_PI;
        if (v[0] != 0.0f) {
            axis[0] = -v[1];
            axis[1] = v[0];
            axis[2] = 0.0f;
        } else if (v[1] != 0.0f) {
            axis[0] = 0.0f;
            axis[1] = -v[2];
            axis[2] = v[1];
        } else if (v[2] != 0.0f) {
            axis[0] = v[2];
            axis[1] = 0.0f;
            axis[2] = -v[0];
        } else {
            axis[0] = 1.0f;
            axis[1] = 0.0f;
            axis[2] = 0.0f;
        }
    }
    pose_quat_axis_angle(out, axis, angle);
}

void pose_quat_mul(float out[4], const float a[4], const float b[4])
{
    float ax = a[0], ay = a[1], az = a[2], aw = a[3];
    float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    float x = aw * bx + bw * ax + (ay * bz - by * az);
    float y = aw * by + bw * ay + (az * bx - bz * ax);
    float z = aw * bz + bw * az + (ax * by - bx * ay);
    float w = 2.0f * (aw * bw) + (-ax * bx - ay * by - az * bz - aw * bw);
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void pose_quat_rotate(float out[3], const float q[4], const float v[3])
{
    float x = q[0], y = q[1], z = q[2], w = q[3];
    float vx = v[0], vy = v[1], vz = v[2];
    float rx = (0.5f - y * y - z * z) * vx + (x * y - w * z) * vy + (w * y + z * x) * vz;
    float ry = (0.5f - z * z - x * x) * vy + (w * z + x * y) * vx + (z * y - w * x) * vz;
    float rz = (z * x - w * y) * vx + (w * x + z * y) * vy + (0.5f - x * x - y * y) * vz;
    out[0] = 2.0f * rx;
    out[1] = 2.0f * ry;
    out[2] = 2.0f * rz;
}

void pose_quat_align(float out[4], const float a[3], const float b[3], const float c[3], const float d[3])
{
    float k1[3], k2[3];
    cross3(k1, a, b);
    pose_vec3_normalize(k1);
    cross3(k2, c, d);
    pose_vec3_normalize(k2);
    float q1[4];
    if (dot3(k1, k2) > -0.5f) {
        pose_quat_from_to(q1, k1, k2);
    } else {
        /* planes facing apart: a quarter turn about a first keeps the
         * shortest arc well defined */
        float quarter[4], turned[3], rest[4];
        pose_quat_axis_angle(quarter, a, POSE_HALF_PI);
        pose_quat_rotate(turned, quarter, k1);
        pose_quat_from_to(rest, turned, k2);
        pose_quat_mul(q1, rest, quarter);
    }
    float a1[3];
    pose_quat_rotate(a1, q1, a);
    float theta = POSE_HALF_PI - pose_asin(pose_clamp(dot3(a1, c), -1.0f, 1.0f));
    float ac[3];
    cross3(ac, a1, c);
    if (dot3(k2, ac) < 0.0f)
        theta = 6.283185f - theta;
    float spin[4];
    pose_quat_axis_angle(spin, k2, theta);
    pose_quat_mul(out, spin, q1);
}

void pose_quat_slerp(float out[4], const float p[4], const float q[4], float t)
{
    if (t == 0.0f || t == 1.0f) {
        const float *pick = t == 0.0f ? p : q;
        memcpy(out, pick, 4 * sizeof(float));
        return;
    }
    float c = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3];
    float qq[4] = {q[0], q[1], q[2], q[3]};
    if (c < 0.0f) {
        for (int i = 0; i < 4; i++)
            qq[i] = -qq[i];
        c = -c;
    }
    float theta = pose_acos(c);
    float s = pose_sin(theta);
    if (s == 0.0f) {
        memcpy(out, p, 4 * sizeof(float));
        return;
    }
    float wp = pose_sin((1.0f - t) * theta) / s;
    float wq = pose_sin(t * theta) / s;
    for (int i = 0; i < 4; i++)
        out[i] = wp * p[i] + wq * qq[i];
}

void pose_quat_to_mat3(float m[9], const float q[4])
{
    float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m[1] = 2.0f * x * y + 2.0f * z * w;
    m[2] = 2.0f * x * z - 2.0f * y * w;
    m[3] = 2.0f * x * y - 2.0f * z * w;
    m[4] = 1.0f - 2.0f * z * z - 2.0f * x * x;
    m[5] = 2.0f * y * z + 2.0f * x * w;
    m[6] = 2.0f * x * z + 2.0f * y * w;
    m[7] = 2.0f * y * z - 2.0f * x * w;
    m[8] = 1.0f - 2.0f * x * x - 2.0f * y * y;
}
