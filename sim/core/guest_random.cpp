/*
 * guest_random.cpp: the game's random numbers. The exact bit layout of
 * the game's generator is not known yet; this keeps what is known (the
 * state step, the rotation mix, a result in [0, 1) with 0 giving 0.0) and
 * builds the float the usual way, from a mantissa under exponent 0.
 */
#include <bit>

#include "sim/core/race_core.h"

float guest_random_float(int32_t *state)
{
    uint32_t s = (uint32_t)*state * 17u + 17u;
    *state = (int32_t)s;
    uint32_t v = s ^ std::rotl(s, 16);
    return std::bit_cast<float>((uint32_t)guest_fsub(0x3F800000u | (v >> 9), 0x3F800000u));
}
