/*
 * guest_helpers.h: small routines of the game carried over as they are,
 * which the menu toolkit uses without the race core. Each computes on the
 * host float unit switched to round toward zero, as the console's unit
 * rounds, and restores the previous mode before it returns.
 */
#ifndef KIVO_SIM_CORE_HELPERS_GUEST_HELPERS_H
#define KIVO_SIM_CORE_HELPERS_GUEST_HELPERS_H

#include <stdint.h>

/* time += step when both flags are set. */
void guest_clock_advance(float *time, int playing, int present, float step);
/* value + 1/120, at most 1. */
float guest_fade_step(float value);
/* Eases a toward ga (0.1 per axis) and b toward gb (0.1 in x and z, 0.2 in y). */
void guest_ease_view(float a[3], const float ga[3], float b[3], const float gb[3]);
/* a += (b - a) * ratio per axis. */
void guest_lerp_vec3(float a[3], const float b[3], float ratio);
/* Motion clock: advances while playing, then wraps to the loop start or stops at the end. */
void guest_advance_clock_rz(float *time, uint32_t *playing, int32_t has_motion, float seconds, float duration,
                            float loop_start, int32_t loop);

#endif
