/*
 * collide_trig.cpp: the gadgets' sine, cosine and arc tangent, our own so
 * that a race replays to the bit on every host: C libraries differ in the
 * last bits of sinf, cosf and atan2f, and gadget hits reach the race
 * through the cars' reaction states and the race manager.
 *
 * The work is done in IEEE double with operations alone (no library call,
 * no fused multiply-add: the sim build turns contraction off), so every
 * host gives the same bits under the same rounding mode; the error before
 * the final rounding is far below a single's half unit.
 */
#include <fenv.h>
#include <stdint.h>

#include <bit>

#include "sim/ai/collide/collide.h"

namespace {

/* pi/2 in four pieces of 33 bits or fewer: k times each of the first
 * three is exact for |k| < 2^20. */
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_4 = 8.47842766036889956997e-32;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLow = 1.22464679914735317720e-16; /* pi - kPi */
constexpr double kPio2 = 1.57079632679489655800e+00;
constexpr double kPio2Low = 6.12323399573676588610e-17;
constexpr double kTwoPi = 6.28318530717958623200e+00;

bool is_nan(double v) { return v != v; }

double pow2(int e) /* 2^e for -1022 <= e <= 1023 */
{
    return std::bit_cast<double>((uint64_t)(e + 1023) << 52);
}

/* |x| mod kTwoPi, exactly, by long division of the two mantissas; for
 * finite |x| >= 2^20 only, where the four pieces would not suffice. */
double fmod_two_pi(double ax)
{
    uint64_t bx = std::bit_cast<uint64_t>(ax), bp = std::bit_cast<uint64_t>(kTwoPi);
    int ex = (int)(bx >> 52) - 1075, ep = (int)(bp >> 52) - 1075;
    uint64_t mx = (bx & ((1ull << 52) - 1)) | (1ull << 52);
    uint64_t mp = (bp & ((1ull << 52) - 1)) | (1ull << 52);
    for (; ex > ep; ex--) {
        if (mx >= mp)
            mx -= mp;
        mx <<= 1;
    }
    if (mx >= mp)
        mx -= mp;
    return (double)mx * pow2(ep);
}

/* x = r + q pi/2 with |r| a little over pi/4 at most. */
double reduce(double x, int *q)
{
    double ax = x < 0 ? -x : x;
    if (ax >= 1048576.0) {
        double r = fmod_two_pi(ax);
        x = x < 0 ? -r : r;
    }
    double t = x * kTwoOverPi;
    int64_t k = (int64_t)(t + (t < 0 ? -0.5 : 0.5));
    double kd = (double)k;
    *q = (int)(k & 3);
    return (((x - kd * kPio2_1) - kd * kPio2_2) - kd * kPio2_3) - kd * kPio2_4;
}

double kernel_sin(double r)
{
    double z = r * r;
    double p = 1.58969099521155010221e-10;
    p = p * z - 2.50507602534068634195e-08;
    p = p * z + 2.75573137070700676789e-06;
    p = p * z - 1.98412698298579493134e-04;
    p = p * z + 8.33333333332248946124e-03;
    p = p * z - 1.66666666666666324348e-01;
    return r + (r * z) * p;
}

double kernel_cos(double r)
{
    double z = r * r;
    double p = -1.13596475577881948265e-11;
    p = p * z + 2.08757232129817482790e-09;
    p = p * z - 2.75573143513906633035e-07;
    p = p * z + 2.48015872894767294178e-05;
    p = p * z - 1.38888888888741095749e-03;
    p = p * z + 4.16666666666666019037e-02;
    return (1.0 - 0.5 * z) + (z * z) * p;
}

double sin_of(double x, int shift)
{
    int q;
    double r = reduce(x, &q);
    switch ((q + shift) & 3) {
    case 0: return kernel_sin(r);
    case 1: return kernel_cos(r);
    case 2: return -kernel_sin(r);
    default: return -kernel_cos(r);
    }
}

/* The series' terms +-1 / (2n + 1), as each rounding mode divides them. */
constexpr int kAtanTerms = 15;
constexpr int kRoundingModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

double atan_term(int n) { return (n & 1 ? -1.0 : 1.0) / (double)(2 * n + 1); }

struct AtanTerms {
    double term[4][kAtanTerms];
    AtanTerms()
    {
        const int saved = fegetround();
        for (int m = 0; m < 4; m++) {
            fesetround(kRoundingModes[m]);
            for (int n = 0; n < kAtanTerms; n++)
                term[m][n] = atan_term(n);
        }
        fesetround(saved);
    }
};

/* The terms of the caller's rounding mode, or NULL for one not known. */
const double *atan_terms()
{
    static const AtanTerms terms;
    const int mode = fegetround();
    for (int m = 0; m < 4; m++)
        if (kRoundingModes[m] == mode)
            return terms.term[m];
    return nullptr;
}

/* atan(t) for 0 <= t <= 1: two halvings of the angle bring t below
 * tan(pi/16), where the series converges fast. */
double atan_unit(double t)
{
    for (int i = 0; i < 2; i++)
        t = t / (1.0 + __builtin_sqrt(1.0 + t * t));
    double z = t * t, sum = 0.0;
    /* the terms divided once per mode: the same quotients, off the chain */
    if (const double *term = atan_terms())
        for (int n = kAtanTerms - 1; n >= 0; n--)
            sum = term[n] + z * sum;
    else
        for (int n = kAtanTerms - 1; n >= 0; n--)
            sum = atan_term(n) + z * sum;
    return 4.0 * (t * sum);
}

} // namespace

float kivo_sinf(float x)
{
    double d = (double)x;
    if (is_nan(d - d))
        return (float)(d - d);
    return (float)sin_of(d, 0);
}

float kivo_cosf(float x)
{
    double d = (double)x;
    if (is_nan(d - d))
        return (float)(d - d);
    return (float)sin_of(d, 1);
}

float kivo_atan2f(float y, float x)
{
    double dy = (double)y, dx = (double)x;
    if (is_nan(dx) || is_nan(dy))
        return (float)(dx + dy);
    bool neg_y = std::bit_cast<uint32_t>(y) >> 31, neg_x = std::bit_cast<uint32_t>(x) >> 31;
    double ay = neg_y ? -dy : dy, ax = neg_x ? -dx : dx;
    double a;
    const double inf = std::bit_cast<double>(0x7FF0000000000000ull);
    if (ay == 0.0) {
        a = neg_x ? kPi : 0.0;
        return (float)(neg_y ? -a : a);
    }
    if (ax == 0.0 || (ay == inf && ax != inf)) {
        a = kPio2 + kPio2Low;
    } else if (ax == inf) {
        a = ay == inf ? kPio2 * 0.5 : 0.0;
    } else if (ay <= ax) {
        a = atan_unit(ay / ax);
    } else {
        a = (kPio2 - atan_unit(ax / ay)) + kPio2Low;
    }
    if (neg_x)
        a = (kPi - a) + kPiLow;
    return (float)(neg_y ? -a : a);
}
