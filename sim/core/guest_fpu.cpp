/*
 * guest_fpu.cpp: the float unit's whole rules of addition and
 * multiplication (behind their inline paths), its square root and
 * conversions, and the switch of the host unit to round toward zero.
 */
#include "sim/core/guest_fpu.h"

#include <math.h>

#include <bit>

#include "platform/host/host.h"

uint64_t guest_fadd_general(uint32_t a, uint32_t b)
{
    uint32_t ea = guest_fpu_exponent(a), eb = guest_fpu_exponent(b);
    if (ea == 0 || eb == 0) {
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
     * one's last bit, aligned on six extra bits: for d >= 1 that is
     * (m >> (d - 1)) << 5, and (2m >> d) << 5 covers d = 0 as well. From
     * d = 25 on nothing is left. */
    uint32_t small = ((guest_fpu_mantissa(b) << 1) >> (d < 31 ? d : 31)) << 5;
    uint32_t sign = a & GUEST_FPU_SIGN;
    uint32_t t;
    if ((a ^ b) & GUEST_FPU_SIGN) {
        int32_t diff = (int32_t)(big - small);
        if (diff <= 0) { /* only when d = 0 */
            if (diff == 0)
                return 0; /* exact cancellation gives +0 */
            diff = -diff;
            sign = b & GUEST_FPU_SIGN;
        }
        t = (uint32_t)diff;
    } else {
        t = big + small;
    }
    /* Normalise with the top bit at 29 (23 mantissa bits above the six
     * extra ones); the shift cuts toward zero. */
    int top = 31 - std::countl_zero(t);
    uint32_t mantissa = (uint32_t)(((uint64_t)t << 23) >> top);
    return guest_fpu_pack(sign, (int32_t)ea + top - 29, mantissa);
}

uint64_t guest_fmul_general(uint32_t a, uint32_t b)
{
    uint32_t sign = (a ^ b) & GUEST_FPU_SIGN;
    uint32_t ea = guest_fpu_exponent(a), eb = guest_fpu_exponent(b);
    if (ea == 0 || eb == 0)
        return sign;
    int carry;
    uint32_t q = guest_fmul_mantissa(guest_fpu_mantissa(a), guest_fpu_mantissa(b), &carry);
    return guest_fpu_pack(sign, (int32_t)(ea + eb) - 127 + carry, q);
}

/* Integer square root of r < 2^48. The double estimate is only a start:
 * r is exact in a double, so its root is within one of the true floor
 * whatever the host rounding mode, and the two checks make it exact. */
static uint32_t guest_isqrt48(uint64_t r)
{
    uint64_t s = (uint64_t)sqrt((double)r);
    if (s * s > r)
        s--;
    if ((s + 1) * (s + 1) <= r)
        s++;
    return (uint32_t)s;
}

uint64_t guest_fsqrt(uint32_t a)
{
    uint32_t e = guest_fpu_exponent(a);
    if (e == 0)
        return 0;
    uint64_t r = (uint64_t)guest_fpu_mantissa(a) << ((e & 1) ? 23 : 24);
    return ((e + 127) >> 1) << 23 | (guest_isqrt48(r) & 0x7FFFFFu);
}

void guest_fpu_round_to_zero(void) { (void)plat_fpu_round_zero(); }
