/*
 * guest_fpu.cpp: the float unit's square root and conversions, and the
 * switch of the host unit to round toward zero.
 */
#include "sim/core/guest_fpu.h"

#include <math.h>

#include "platform/host/host.h"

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

int32_t guest_float_to_int(uint32_t bits)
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

uint32_t guest_int_to_float(int32_t value)
{
    if (value == 0)
        return 0;
    uint32_t sign = value < 0 ? GUEST_FPU_SIGN : 0;
    uint32_t u = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    int top = 31 - std::countl_zero(u);
    uint32_t m = top >= 23 ? u >> (top - 23) : u << (23 - top);
    return sign | (uint32_t)(127 + top) << 23 | (m & 0x7FFFFFu);
}

void guest_fpu_round_to_zero(void) { (void)plat_fpu_round_zero(); }
