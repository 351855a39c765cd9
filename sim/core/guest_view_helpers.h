/*
 * guest_view_helpers.h: small routines of the game's race presentation,
 * computed the way the console computes them: each switches the host
 * float unit to round toward zero and restores the previous mode before it
 * returns.
 */
#ifndef KIVO_SIM_GUEST_VIEW_HELPERS_H
#define KIVO_SIM_GUEST_VIEW_HELPERS_H

/* A figure's floor position and heading around a car. */
typedef struct GuestFigurePlacement {
    float x, z;
    float heading_deg;
    float height0, height1;
} GuestFigurePlacement;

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
