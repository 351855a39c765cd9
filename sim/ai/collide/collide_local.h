/*
 * collide_local.h: what the collision system's own files share: the
 * layout, the two division rules, and small readers of the contact's
 * pairs of floats.
 */
#ifndef KIVO_SIM_AI_COLLIDE_LOCAL_H
#define KIVO_SIM_AI_COLLIDE_LOCAL_H

#include <stdint.h>

#include <bit>

#include "sim/ai/collide/collide.h"
#include "sim/ai/collide/collide_layout.h"
#include "sim/ai/course/course.h"
#include "sim/car/car_math.h"
#include "sim/core/guest_runtime.h"

#define COLLIDE_FLOAT_MAX 0x7F7FFFFFu     /* 3.4028235e38 */
#define COLLIDE_PI 0x40490FDAu            /* 3.1415925 */
#define COLLIDE_TWO_PI 0x40C90FDAu        /* 6.283185 */
#define COLLIDE_RATE_MAX 0x427B53D0u      /* 62.831848 */
#define COLLIDE_CONSOLE_0_05 0x3D4CCCCCu
#define COLLIDE_CONSOLE_0_2 0x3E4CCCCCu
#define COLLIDE_SOUND_FLOOR 0x3E4CCCCCu   /* 0.19999999 */
#define COLLIDE_RESTING_TIME 0x3DCCCCCCu  /* 0.099999994 */
#define COLLIDE_HEIGHT_APART 4.0f         /* cars further apart in height never touch */
#define COLLIDE_HOLD_FRAMES 23

static inline int collide_sign_bit(float v) { return (int)(std::bit_cast<uint32_t>(v) >> 31); }

/* The divisor's "not zero": an unordered divisor divides. */
static inline int collide_nonzero(float b) { return !(b == 0.0f); }

static inline float collide_get(uint32_t record, GuestArray<float> a, int i) { return guest_get(record, a, (uint32_t)i); }

/* The wall point's position in the collision plane: (x, -z). */
static inline float wall_px(uint32_t q) { return guest_get(q, WALL_X); }
static inline float wall_py(uint32_t q) { return -guest_get(q, WALL_Z); }

#ifdef SIM_NF
/* a / b; for a zero b the largest float, negative when exactly one of the
 * operands' signs is. */
static inline float collide_safe_div(float a, float b)
{
    if (collide_nonzero(b))
        return sim_div(a, b);
    float big = sim_f(COLLIDE_FLOAT_MAX);
    return collide_sign_bit(a) != collide_sign_bit(b) ? -big : big;
}
#endif

#endif
