/*
 * The console float unit: the literal patterns of its rules (cuts, zeros,
 * exponent 255, saturation, flushing, signs), and random sweeps against
 * the host unit under round toward zero wherever the two must agree.
 */
#include "sim/core/guest_fpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

struct Binary {
    uint32_t a, b;
    uint64_t expect; /* pattern and status bits */
};

float f(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

/* The host unit switched to round toward zero for one test. */
struct HostRoundToZero {
    int saved = std::fegetround();
    HostRoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~HostRoundToZero() { std::fesetround(saved); }
};

/* A random normal pattern with its exponent field in [lo, hi]. */
uint32_t random_normal(std::mt19937 &rng, uint32_t lo, uint32_t hi)
{
    uint32_t e = std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
    return (rng() & 0x807FFFFFu) | e << 23;
}

uint32_t exponent(uint32_t v) { return (v >> 23) & 0xFF; }

} // namespace

TEST(GuestFpu, AddAndSubtractPatterns)
{
    const Binary add[] = {
        {0x3F800000, 0x3F800000, 0x40000000},
        {0x3F800000, 0xBF800000, 0x00000000},             /* exact cancellation is +0 */
        {0x80000000, 0x80000000, 0x80000000},             /* -0 only when both are negative */
        {0x80000000, 0x00000000, 0x00000000},
        {0x00000001, 0x00000000, 0x00000000},             /* a denormal is a zero */
        {0x80000001, 0x80000000, 0x80000000},
        {0x007FFFFF, 0x00000000, 0x00000000},             /* v + 0 turns a denormal into +0 */
        {0x7F812345, 0x00000000, 0x7F812345},             /* exponent 255 passes through + 0 */
        {0x80000000, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x00000003, 0xBF800000, 0xBF800000},             /* one zero: the other operand unchanged */
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF | GUEST_FPU_SATURATED},
        {0x7F7FFFFF, 0x7F7FFFFF, 0x7FFFFFFF},             /* exponent 255 is ordinary: no saturation */
        {0xFF800000, 0xFF800000, 0xFFFFFFFF | GUEST_FPU_SATURATED},
        {0x3F800000, 0x33800000, 0x3F800000},             /* 1 + 2^-24 cuts to 1 */
        {0x3F800000, 0xBF800001, 0xB4000000},             /* negative difference takes the small one's sign */
        {0xBF800001, 0x3F800000, 0xB4000000},
        {0x00800001, 0x80800000, 0x00000000 | GUEST_FPU_FLUSHED},
        {0x80800001, 0x00800000, 0x80000000 | GUEST_FPU_FLUSHED},
        {0x4B000001, 0xCB000000, 0x3F800000},             /* cancellation normalises far left */
    };
    for (const Binary &c : add)
        EXPECT_EQ(guest_fadd(c.a, c.b), c.expect) << std::hex << c.a << " + " << c.b;

    const Binary sub[] = {
        {0x3F800000, 0x33800000, 0x3F7FFFFF}, /* exponent difference 24: the one bit left counts */
        {0x3F800000, 0x33000000, 0x3F800000}, /* difference 25: nothing left (round toward zero: 0x3F7FFFFF) */
        {0x3F800000, 0x3E800001, 0x3F400000}, /* the cut bit is lost (round toward zero: 0x3F3FFFFF) */
        {0x80000000, 0x00000000, 0x80000000}, /* two zeros: -0 only when a is negative and b is not */
        {0x00000000, 0x80000000, 0x00000000},
        {0x80000000, 0x80000000, 0x00000000},
        {0x40400000, 0x40400000, 0x00000000},
    };
    for (const Binary &c : sub)
        EXPECT_EQ(guest_fsub(c.a, c.b), c.expect) << std::hex << c.a << " - " << c.b;
}

TEST(GuestFpu, MultiplyAndDividePatterns)
{
    const Binary mul[] = {
        {0x7F000000, 0x40000000, 0x7F800000},
        {0x7F800000, 0x40000000, 0x7FFFFFFF | GUEST_FPU_SATURATED},
        {0x00800000, 0x3F000000, 0x00000000 | GUEST_FPU_FLUSHED},
        {0x80800000, 0x3F000000, 0x80000000 | GUEST_FPU_FLUSHED},
        {0x80000000, 0x3F800000, 0x80000000},  /* a zero: zero with the sign XOR */
        {0x00000001, 0xBF800000, 0x80000000},
        {0x7FC00000, 0x3F800000, 0x7FC00000},  /* exponent 255 is an ordinary number */
        {0x3FFFFFFF, 0x3FFFFFFF, 0x407FFFFE},  /* the carry into the next binade, cut */
        {0xC0400000, 0x40400000, 0xC1100000},
    };
    for (const Binary &c : mul)
        EXPECT_EQ(guest_fmul(c.a, c.b), c.expect) << std::hex << c.a << " * " << c.b;

    const Binary div[] = {
        {0x3F800000, 0x00000000, 0x7FFFFFFF | GUEST_FPU_DIVIDE_BY_ZERO},
        {0xBF800000, 0x00000000, 0xFFFFFFFF | GUEST_FPU_DIVIDE_BY_ZERO},
        {0x00000000, 0x00000000, 0x7FFFFFFF | GUEST_FPU_INVALID},
        {0x80000000, 0x00000000, 0xFFFFFFFF | GUEST_FPU_INVALID},
        {0x3F800000, 0x80000001, 0xFFFFFFFF | GUEST_FPU_DIVIDE_BY_ZERO}, /* a denormal divisor is a zero */
        {0x00000000, 0xC0400000, 0x80000000},
        {0x3F800000, 0x40400000, 0x3EAAAAAA},
        {0x00800000, 0x40000000, 0x00000000 | GUEST_FPU_FLUSHED},
        {0x7F800000, 0x3F000000, 0x7FFFFFFF | GUEST_FPU_SATURATED},
        {0x7F800000, 0x3F800000, 0x7F800000},
    };
    for (const Binary &c : div)
        EXPECT_EQ(guest_fdiv(c.a, c.b), c.expect) << std::hex << c.a << " / " << c.b;
}

TEST(GuestFpu, SquareRootAndConversionPatterns)
{
    const struct {
        uint32_t a, expect;
    } roots[] = {
        {0x40800000, 0x40000000}, {0xC0800000, 0x40000000}, {0x40000000, 0x3FB504F3},
        {0x7F800000, 0x5F800000}, {0x00000005, 0x00000000}, {0x80000000, 0x00000000},
        {0x7FFFFFFF, 0x5FB504F2}, {0x00800000, 0x20000000},
    };
    for (const auto &c : roots)
        EXPECT_EQ(guest_fsqrt(c.a), c.expect) << std::hex << c.a;

    const struct {
        uint32_t bits;
        int32_t expect;
    } to_int[] = {
        {0x4F000000, INT32_MAX}, {0xCF000000, INT32_MIN}, {0xBFC00000, -1},        {0x3F7FFFFF, 0},
        {0x00000001, 0},         {0x4EFFFFFF, 2147483520}, {0x7F812345, INT32_MAX}, {0xFFFFFFFF, INT32_MIN},
        {0x4B7FFFFF, 16777215},  {0xC0490FDB, -3},
    };
    for (const auto &c : to_int)
        EXPECT_EQ(guest_float_to_int(c.bits), c.expect) << std::hex << c.bits;

    const struct {
        int32_t v;
        uint32_t expect;
    } to_float[] = {
        {16777217, 0x4B800000}, {-16777217, 0xCB800000}, {16777219, 0x4B800001}, {INT32_MIN, 0xCF000000},
        {INT32_MAX, 0x4EFFFFFF}, {0, 0x00000000},        {-1, 0xBF800000},       {16777215, 0x4B7FFFFF},
    };
    for (const auto &c : to_float)
        EXPECT_EQ(guest_int_to_float(c.v), c.expect) << c.v;
}

/* Where the console's rules are IEEE round toward zero (normal operands
 * and results, exponents below 255) the host unit is the oracle. */
TEST(GuestFpu, AgreesWithHostRoundTowardZero)
{
    HostRoundToZero rz;
    std::mt19937 rng(37);
    for (int i = 0; i < 400000; i++) {
        uint32_t a = random_normal(rng, 1, 254);
        /* products and quotients that stay inside the normal range */
        int ea = int(exponent(a));
        uint32_t b = random_normal(rng, uint32_t(std::max(1, 129 - ea)), uint32_t(std::min(254, 379 - ea)));
        ASSERT_EQ(guest_fmul(a, b), bits(f(a) * f(b))) << std::hex << a << " * " << b;
        uint32_t c = random_normal(rng, uint32_t(std::max(1, ea - 126)), uint32_t(std::min(254, ea + 125)));
        ASSERT_EQ(guest_fdiv(a, c), bits(f(a) / f(c))) << std::hex << a << " / " << c;
        uint32_t r = random_normal(rng, 1, 254);
        ASSERT_EQ(guest_fsqrt(r), bits(std::sqrt(std::fabs(f(r))))) << std::hex << r;
        /* same-sign sums, exponent differences 0 ... 40 */
        uint32_t s = random_normal(rng, 41, 253);
        uint32_t t = (random_normal(rng, exponent(s) - 40, exponent(s)) & 0x7FFFFFFFu) | (s & 0x80000000u);
        ASSERT_EQ(guest_fadd(s, t), bits(f(s) + f(t))) << std::hex << s << " + " << t;
        ASSERT_EQ(guest_fadd(t, s), bits(f(t) + f(s))) << std::hex << t << " + " << s;
        int32_t v = int32_t(rng());
        ASSERT_EQ(guest_int_to_float(v), bits(float(v))) << v;
        uint32_t g = random_normal(rng, 1, 157);
        ASSERT_EQ(guest_float_to_int(g), int32_t(f(g))) << std::hex << g;
    }
}

/* Differences: exact (so the host's) while the exponents differ by at most
 * one; from two on the cut can leave the result one unit above the
 * host's, never more and never below. */
TEST(GuestFpu, DifferencesAtMostOneUnitAboveHost)
{
    HostRoundToZero rz;
    std::mt19937 rng(38);
    int above = 0;
    for (int i = 0; i < 400000; i++) {
        uint32_t s = random_normal(rng, 60, 253);
        uint32_t d = i % 2 ? rng() % 2 : rng() % 30;
        uint32_t t = (random_normal(rng, exponent(s) - d, exponent(s) - d) & 0x7FFFFFFFu) | (~s & 0x80000000u);
        float host = f(s) + f(t);
        if (std::fpclassify(host) == FP_SUBNORMAL)
            continue;
        uint32_t guest = uint32_t(guest_fadd(s, t));
        uint32_t h = bits(host);
        if (d <= 1) {
            ASSERT_EQ(guest, h) << std::hex << s << " + " << t;
            continue;
        }
        ASSERT_EQ(guest & 0x80000000u, h & 0x80000000u);
        uint32_t step = (guest & 0x7FFFFFFFu) - (h & 0x7FFFFFFFu);
        ASSERT_LE(step, 1u) << std::hex << s << " + " << t;
        above += step;
    }
    EXPECT_GT(above, 1000) << "the cut must show against round toward zero";
}

/* The 25-step digit-by-digit root of the rule, digit by digit. */
static uint32_t reference_root_mantissa(uint32_t m, int even_exponent)
{
    uint64_t x = (uint64_t)m << (even_exponent ? 24 : 23) << 2; /* two more places for the 25th digit */
    uint64_t root = 0, rem = 0;
    for (int step = 0; step < 25; step++) {
        rem = (rem << 2) | (x >> 48 & 3);
        x <<= 2;
        uint64_t trial = (root << 2) | 1;
        root <<= 1;
        if (rem >= trial) {
            rem -= trial;
            root |= 1;
        }
    }
    return uint32_t(root >> 1) & 0x7FFFFFu; /* the last digit dropped */
}

TEST(GuestFpu, SquareRootOfEveryMantissa)
{
    for (uint32_t parity = 0; parity < 2; parity++) {
        uint32_t e = 127 + parity; /* odd, then even */
        for (uint32_t m = 0; m < 0x800000u; m++) {
            uint32_t expect = ((e + 127) >> 1) << 23 | reference_root_mantissa(m | 0x800000u, e % 2 == 0);
            uint64_t got = guest_fsqrt(e << 23 | m);
            if (got != expect)
                FAIL() << std::hex << (e << 23 | m) << ": " << got << " against " << expect;
        }
    }
}

/* The inline paths of addition and multiplication against the whole rule,
 * over patterns of every kind: zeros, denormals, exponent 255, close and
 * far exponents, both signs. */
TEST(GuestFpu, InlinePathsFollowTheWholeRule)
{
    std::mt19937 rng(39);
    const uint32_t edges[] = {0, 1, 2, 126, 127, 128, 253, 254, 255};
    for (int i = 0; i < 2000000; i++) {
        uint32_t a = rng(), b = rng();
        switch (i % 4) {
        case 0: /* close exponents */
            b = (b & 0x807FFFFFu) | ((exponent(a) + rng() % 5 - 2) & 0xFF) << 23;
            break;
        case 1: /* edge exponents */
            a = (a & 0x807FFFFFu) | edges[rng() % 9] << 23;
            b = (b & 0x807FFFFFu) | edges[rng() % 9] << 23;
            break;
        case 2: /* near-cancellation */
            b = (a ^ 0x80000000u) + (rng() % 64) - 32;
            break;
        default:
            break;
        }
        ASSERT_EQ(guest_fadd(a, b), guest_fadd_general(a, b)) << std::hex << a << " + " << b;
        ASSERT_EQ(guest_fsub(a, b), guest_fadd_general(a, b ^ 0x80000000u)) << std::hex << a << " - " << b;
        ASSERT_EQ(guest_fmul(a, b), guest_fmul_general(a, b)) << std::hex << a << " * " << b;
    }
}
