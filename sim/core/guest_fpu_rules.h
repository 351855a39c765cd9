/*
 * guest_fpu_rules.h: how the console's multiplier and divider form the
 * 24-bit mantissa of a product and a quotient.
 *
 * These two rules are the only place where the console's multiply and
 * divide are modelled; everything else in the float unit (signs, zeros,
 * exponents, saturation, flushing) is known. The console's multiplier is
 * known to differ from the exact product in its low bits and not to be
 * symmetric in its operands, but its rule is not known yet, so both rules
 * below stand in with the truncated exact result. Being symmetric, the
 * multiply rule cannot show an operand-order slip in lifted code: such
 * slips stay hidden until the console's own rule replaces this one.
 *
 * They are plain inline functions rather than a replaceable pointer
 * because every guest multiply and divide goes through them.
 */
#ifndef KIVO_SIM_GUEST_FPU_RULES_H
#define KIVO_SIM_GUEST_FPU_RULES_H

#include <stdint.h>

/* ma, mb: 24-bit mantissas with the leading one (0x800000 ... 0xFFFFFF).
 * Returns the product's mantissa with its leading one at bit 23; *carry is
 * 1 when the product reached the next binade (its exponent gains one). */
static inline uint32_t guest_fmul_mantissa(uint32_t ma, uint32_t mb, int *carry)
{
    /* ma * mb, with ma's leading one added after the multiply so that the
     * multiply need not wait for it. 2^46 <= p < 2^48. */
    uint64_t p = (uint64_t)(ma & 0x7FFFFFu) * mb + ((uint64_t)mb << 23);
    int c = (int)(p >> 47);
    *carry = c;
    return (uint32_t)(p >> 23) >> c;
}

/* Returns the quotient's mantissa with its leading one at bit 23; *borrow
 * is 1 when ma < mb (the quotient fell into the binade below). */
static inline uint32_t guest_fdiv_mantissa(uint32_t ma, uint32_t mb, int *borrow)
{
    int b = ma < mb;
    *borrow = b;
    return (uint32_t)(((uint64_t)ma << (23 + b)) / mb);
}

#endif
