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

static inline uint64_t guest_fadd(uint32_t a, uint32_t b)
{
    uint32_t ea = guest_fpu_exponent(a), eb = guest_fpu_exponent(b);
    if (ea == 0 || eb == 0) [[unlikely]] {
        if (ea != 0)
            return a;
        if (eb != 0)
            return b;
        return a & b & GUEST_FPU_SIGN;
    }
    if (eb > ea) { /* a becomes the operand with the larger exponent; a tie keeps a */
        uint32_t t = a;
        a = b;
        b = t;
        t = ea;
        ea = eb;
        eb = t;
    }
    uint32_t d = ea - eb;
    uint32_t big = guest_fpu_mantissa(a) << 6;
    /* The small mantissa cut to its bits from one place below the big
     * one's last bit, aligned on the six extra bits: for d >= 1 that is
     * (m >> (d - 1)) << 5, and (2m >> d) << 5 covers d = 0 as well. From
     * d = 25 on nothing is left. */
    uint32_t small = ((guest_fpu_mantissa(b) << 1) >> (d < 31 ? d : 31)) << 5;
    uint32_t sign = a & GUEST_FPU_SIGN;
    uint32_t t;
    if ((a ^ b) & GUEST_FPU_SIGN) {
        int32_t diff = (int32_t)(big - small);
        if (diff <= 0) [[unlikely]] { /* only when d = 0 */
            if (diff == 0)
                return 0; /* exact cancellation gives +0 */
            diff = -diff;
            sign = b & GUEST_FPU_SIGN;
        }
        t = (uint32_t)diff;
    } else {
        t = big + small;
    }
    /* Normalise with the top bit at 29 (23 mantissa bits above 6 extra
     * ones); the shift cuts toward zero. */
    int top = 31 - std::countl_zero(t);
    uint32_t mantissa = (uint32_t)(((uint64_t)t << 23) >> top);
    return guest_fpu_pack(sign, (int32_t)ea + top - 29, mantissa);
}

static inline uint64_t guest_fsub(uint32_t a, uint32_t b) { return guest_fadd(a, b ^ GUEST_FPU_SIGN); }

static inline uint64_t guest_fmul(uint32_t a, uint32_t b)
{
    uint32_t sign = (a ^ b) & GUEST_FPU_SIGN;
    uint32_t ea = guest_fpu_exponent(a), eb = guest_fpu_exponent(b);
    if (ea == 0 || eb == 0) [[unlikely]]
        return sign;
    int carry;
    uint32_t q = guest_fmul_mantissa(guest_fpu_mantissa(a), guest_fpu_mantissa(b), &carry);
    return guest_fpu_pack(sign, (int32_t)(ea + eb) - 127 + carry, q);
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
 * saturate to 0x7FFFFFFF or 0x80000000. */
int32_t guest_float_to_int(uint32_t bits);
/* Exact below 2^24 in magnitude, the mantissa cut toward zero above. */
uint32_t guest_int_to_float(int32_t value);

/* Sets the host rounding mode to toward zero. The caller saves the host
 * floating-point environment before and restores it after the lifted code
 * it runs. */
void guest_fpu_round_to_zero(void);

#endif
