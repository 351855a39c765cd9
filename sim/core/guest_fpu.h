/*
 * guest_fpu.h: the console's float unit, done with integers.
 *
 * Floats travel as 32-bit patterns. The console's unit differs from IEEE
 * single precision: an exponent field of 0 is a zero of its sign (no
 * denormals), an exponent field of 255 is an ordinary exponent (no
 * infinities or NaNs), every result is cut toward zero, overflow
 * saturates to the largest magnitude 0x7FFFFFFF (with the sign) and
 * underflow flushes to a zero of the result's sign. An addition first cuts
 * the smaller operand to the bits at most one place below the larger one's
 * last mantissa bit, so differences can come out one unit above what
 * round toward zero gives.
 *
 * Each operation returns the result pattern in the low 32 bits and status
 * bits above it. The operations are inline: lifted code does every float
 * operation of its exact build through them, and the host then keeps the
 * patterns in registers without a call.
 *
 * Nothing here depends on the host float unit or its rounding mode, so the
 * results are the same on every host and compiler.
 */
#ifndef KIVO_SIM_GUEST_FPU_H
#define KIVO_SIM_GUEST_FPU_H

#include <stdint.h>

#include <bit>

#include "sim/core/guest_fpu_rules.h"

/* Status bits above the result (read by no lifted code; for tests and
 * tracing). */
#define GUEST_FPU_SATURATED (1ull << 32)    /* exponent above 255: largest magnitude */
#define GUEST_FPU_FLUSHED (1ull << 33)      /* exponent below 1: zero of the result's sign */
#define GUEST_FPU_DIVIDE_BY_ZERO (1ull << 34)
#define GUEST_FPU_INVALID (1ull << 35)      /* 0 / 0 */

#define GUEST_FPU_SIGN 0x80000000u
#define GUEST_FPU_MAX 0x7FFFFFFFu

static inline uint32_t guest_fpu_exponent(uint32_t bits) { return (bits >> 23) & 0xFFu; }
static inline uint32_t guest_fpu_mantissa(uint32_t bits) { return (bits & 0x7FFFFFu) | 0x800000u; }

/* Packs sign, exponent (any int) and a mantissa with its leading one at bit
 * 23, saturating or flushing out-of-range exponents. */
static inline uint64_t guest_fpu_pack(uint32_t sign, int32_t exponent, uint32_t mantissa)
{
    if (exponent > 255)
        return GUEST_FPU_SATURATED | sign | GUEST_FPU_MAX;
    if (exponent < 1)
        return GUEST_FPU_FLUSHED | sign;
    return sign | ((uint32_t)exponent << 23) | (mantissa & 0x7FFFFFu);
}

/* The whole rules of addition and multiplication. guest_fadd and guest_fmul
 * handle the common cases inline (normal operands, no saturation, no
 * flushing, no deep cancellation) and call these for the rest. */
uint64_t guest_fadd_general(uint32_t a, uint32_t b);
uint64_t guest_fmul_general(uint32_t a, uint32_t b);

static inline uint64_t guest_fadd(uint32_t a, uint32_t b)
{
    uint32_t ea = guest_fpu_exponent(a), eb = guest_fpu_exponent(b);
    if (ea - 1u < 254u && eb - 1u < 254u) [[likely]] {
        if (ea < eb) { /* a becomes the operand with the larger exponent */
            uint32_t t = a;
            a = b;
            b = t;
            t = ea;
            ea = eb;
            eb = t;
        }
        uint32_t d = ea - eb;
        if (d >= 25) /* the cut leaves nothing of b */
            return a;
        /* Mantissas in half units of a's last place: b's cut to the bits
         * from one place below a's last one is exactly 2mb >> d. */
        uint32_t big = guest_fpu_mantissa(a) << 1, small = (guest_fpu_mantissa(b) << 1) >> d;
        uint32_t base = a & 0xFF800000u; /* sign and exponent of the result before normalising */
        /* Normalising shifts by a data bit rather than branching on it:
         * that bit is as good as random in lifted code. */
        if ((int32_t)(a ^ b) >= 0) {
            uint32_t t = big + small; /* 2^24 <= t < 2^26: a carry raises the exponent, never past 255 */
            uint32_t c = t >> 25;
            return base + ((t >> 1) >> c) + (c << 23) - 0x800000u;
        }
        uint32_t t = big - small;
        /* Equal exponents with the larger mantissa in b: the difference
         * takes b's sign (the exponent is the same). */
        uint32_t negative = (uint32_t)((int32_t)t >> 31);
        t = (t ^ negative) - negative;
        base ^= negative & GUEST_FPU_SIGN;
        if (t - 0x800000u < 0x1800000u && ea > 1) [[likely]] { /* a shift of at most one place */
            uint32_t c = t >> 24;
            return base + (t >> c) + (c << 23) - 0x1000000u;
        }
        if (t == 0) /* exact cancellation gives +0 */
            return 0;
        if (t < 0x800000u) {
            /* Deep cancellation (differences of nearby coordinates): only
             * from exponents at most one apart, where nothing of b was cut,
             * so t is exact and normalising only shifts it up. */
            int top = 31 - std::countl_zero(t);
            int32_t e = (int32_t)ea + top - 24;
            if (e >= 1)
                return (base & GUEST_FPU_SIGN) | (uint32_t)e << 23 | ((t << (23 - top)) & 0x7FFFFFu);
        }
    } else if (ea == 0 || eb == 0) {
        /* Zeros are common in lifted code (axes, flat courses): a zero
         * operand gives the other one, two zeros the AND of their signs. */
        return ea != 0 ? a : eb != 0 ? b : a & b & GUEST_FPU_SIGN;
    }
    return guest_fadd_general(a, b);
}

static inline uint64_t guest_fsub(uint32_t a, uint32_t b) { return guest_fadd(a, b ^ GUEST_FPU_SIGN); }

static inline uint64_t guest_fmul(uint32_t a, uint32_t b)
{
    /* Exponent fields kept in place: their sum less 128 << 23 is the
     * result's exponent minus one, which the mantissa's leading one then
     * adds back. It must lie in 0 ... 253 so that a carry ends at 255. */
    uint32_t xa = a & 0x7F800000u, xb = b & 0x7F800000u;
    uint32_t e = xa + xb - (128u << 23);
    if (xa != 0 && xb != 0 && e < (254u << 23)) [[likely]] {
        int carry;
        uint32_t q = guest_fmul_mantissa(guest_fpu_mantissa(a), guest_fpu_mantissa(b), &carry);
        uint32_t base = e | ((a ^ b) & GUEST_FPU_SIGN);
        return base + q + ((uint32_t)carry << 23);
    }
    if (xa == 0 || xb == 0) /* a zero of the product's sign */
        return (a ^ b) & GUEST_FPU_SIGN;
    return guest_fmul_general(a, b);
}

static inline uint64_t guest_fdiv(uint32_t a, uint32_t b)
{
    uint32_t sign = (a ^ b) & GUEST_FPU_SIGN;
    uint32_t ea = guest_fpu_exponent(a), eb = guest_fpu_exponent(b);
    if (eb == 0) [[unlikely]]
        return (ea == 0 ? GUEST_FPU_INVALID : GUEST_FPU_DIVIDE_BY_ZERO) | sign | GUEST_FPU_MAX;
    if (ea == 0) [[unlikely]]
        return sign;
    int borrow;
    uint32_t q = guest_fdiv_mantissa(guest_fpu_mantissa(a), guest_fpu_mantissa(b), &borrow);
    return guest_fpu_pack(sign, (int32_t)ea - (int32_t)eb + 127 - borrow, q);
}

/* Square root of |a|: the 24-bit mantissa (one place further for an even
 * exponent) through a 25-step digit-by-digit root whose last digit is
 * dropped, which is the integer square root. */
uint64_t guest_fsqrt(uint32_t a);

/* Truncates toward zero; magnitudes from 2^31 on (and exponent 255)
 * saturate to 0x7FFFFFFF or 0x80000000. Inline like the operations: the
 * trigonometry and the table lookups of both builds convert on every
 * call. */
static inline int32_t guest_float_to_int(uint32_t bits)
{
    uint32_t e = guest_fpu_exponent(bits);
    int negative = (bits & GUEST_FPU_SIGN) != 0;
    if (e >= 127 + 31)
        return negative ? INT32_MIN : INT32_MAX;
    if (e < 127)
        return 0;
    uint32_t m = guest_fpu_mantissa(bits);
    uint32_t v = e >= 150 ? m << (e - 150) : m >> (150 - e);
    return negative ? -(int32_t)v : (int32_t)v;
}

/* Exact below 2^24 in magnitude, the mantissa cut toward zero above. */
static inline uint32_t guest_int_to_float(int32_t value)
{
    if (value == 0)
        return 0;
    uint32_t sign = value < 0 ? GUEST_FPU_SIGN : 0;
    uint32_t u = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    int top = 31 - std::countl_zero(u);
    uint32_t m = top >= 23 ? u >> (top - 23) : u << (23 - top);
    return sign | (uint32_t)(127 + top) << 23 | (m & 0x7FFFFFu);
}

/* Sets the host rounding mode to toward zero. The caller saves the host
 * floating-point environment before and restores it after the lifted code
 * it runs. */
void guest_fpu_round_to_zero(void);

#endif
