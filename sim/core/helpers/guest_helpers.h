/*
 * guest_helpers.h: small routines of the game carried over as they are,
 * which the menu toolkit, the race session and the race presentation use
 * without the race core. Each computes on the host float unit switched to
 * round toward zero, as the console's unit rounds, and restores the
 * previous mode before it returns.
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

/* A figure's floor position and heading around a car. */
typedef struct GuestFigurePlacement {
    float x, z;
    float heading_deg;
    float height0, height1;
} GuestFigurePlacement;

/* Counts a positive timer down by the step: 1 in the call in which it
 * reaches 0 (it then stays 0), else 0. The race step and the music share
 * it. */
int music_timer_step(float *seconds, float step);

/* trunc(clamp(x * 128, 0, 255)): an opacity on the console's 1/128 alpha
 * scale. A NaN gives 0. */
int guest_alpha_byte_rz(float x);
/* enabled and x > limit: relative ? x - (limit - offset) : limit; else x. */
float guest_clamp_above_rz(float x, int enabled, float limit, float offset, int relative);
/* Split-screen offsets: mode 2 gives (0.7 x 0.25, 0.7 x 0.75) for side 0
 * and the pair swapped for the other side, each cut to a multiple of
 * 1/16; other modes (0, 0). */
void guest_view_split_offsets(int mode, int side, float out[2]);
/* out[0] = 0.75 with the flag, else 1; out[1] = 1/1.098 for type 2,
 * 1/0.914 for type 3, else 1. */
void guest_view_aspect(int type, int flag, float out[2]);
/* rise = max(lift, 0); drop i = -min(lift, limit i) when lift > 0, else 0. */
void guest_lift_suspension(float lift, const float limits[4], float *rise, float drops[4]);
/* Placement code 1 ... 10 around the car extent e[8] (other codes put the
 * figure at the origin); the distance fills both heights, height1 is 0
 * with the flag. The second flag is accepted and not used. */
void guest_place_figure(GuestFigurePlacement *out, const float e[8], int code, float heading_deg, float distance,
                        int flag, int flag2);

#endif
