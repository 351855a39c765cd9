/*
 * guest_view_helpers.cpp: the race presentation's small console-rounded
 * routines (layer opacity, split-screen and aspect scales, the pit jack's
 * suspension lift, crew figure placement). The constants are single
 * precision as the game has them; the library is built so that the
 * compiler folds nothing under the switched mode.
 */
#include "sim/core/helpers/guest_helpers.h"

#include "platform/host/host.h"

int guest_alpha_byte_rz(float x)
{
    int saved = plat_fpu_round_zero();
    float v = x * 128.0f;
    int alpha;
    if (!(v > 0.0f)) /* also a NaN, whose conversion would be undefined */
        alpha = 0;
    else if (v > 255.0f)
        alpha = 255;
    else
        alpha = (int)v;
    plat_fpu_restore(saved);
    return alpha;
}

float guest_clamp_above_rz(float x, int enabled, float limit, float offset, int relative)
{
    if (!enabled || !(x > limit))
        return x;
    if (!relative)
        return limit;
    int saved = plat_fpu_round_zero();
    float v = x - (limit - offset);
    plat_fpu_restore(saved);
    return v;
}

/* v cut down to a multiple of 1/16 (v is positive here). */
static float guest_sixteenths(float v) { return (float)(int)(v * 16.0f) / 16.0f; }

void guest_view_split_offsets(int mode, int side, float out[2])
{
    if (mode != 2) {
        out[0] = out[1] = 0.0f;
        return;
    }
    int saved = plat_fpu_round_zero();
    float near_side = guest_sixteenths(0.7f * 0.25f), far_side = guest_sixteenths(0.7f * 0.75f);
    plat_fpu_restore(saved);
    out[0] = side == 0 ? near_side : far_side;
    out[1] = side == 0 ? far_side : near_side;
}

void guest_view_aspect(int type, int flag, float out[2])
{
    int saved = plat_fpu_round_zero();
    out[0] = flag ? 0.75f : 1.0f;
    out[1] = type == 2 ? 1.0f / 1.098f : type == 3 ? 1.0f / 0.914f : 1.0f;
    plat_fpu_restore(saved);
}

void guest_lift_suspension(float lift, const float limits[4], float *rise, float drops[4])
{
    *rise = lift > 0.0f ? lift : 0.0f;
    for (int i = 0; i < 4; i++)
        drops[i] = lift > 0.0f ? -(lift < limits[i] ? lift : limits[i]) : 0.0f;
}

void guest_place_figure(GuestFigurePlacement *out, const float e[8], int code, float heading_deg, float distance,
                        int flag, int flag2)
{
    (void)flag2; /* what the game does with it is not known */
    int saved = plat_fpu_round_zero();
    float middle = (e[2] + e[5]) / 2.0f;
    float x = 0.0f, z = 0.0f, heading = heading_deg;
    if (code >= 1 && code <= 8) {
        x = code == 3 || code == 4 ? e[3] - e[4] / 2.0f : e[0] - e[1] / 2.0f;
        switch ((code - 1) / 2) {
        case 0: z = e[2]; break;
        case 1: z = e[5]; break;
        case 2: z = middle; break;
        default: z = e[2] + 0.75f * (e[5] - e[2]); break;
        }
        if (code % 2 == 0) {
            x = -x;
            heading = heading + 180.0f;
        }
    } else if (code == 9) {
        z = middle - e[6];
        heading = heading - 90.0f;
    } else if (code == 10) {
        z = middle + e[7];
        heading = heading + 90.0f;
    }
    plat_fpu_restore(saved);
    out->x = x;
    out->z = z;
    out->heading_deg = heading;
    out->height0 = distance;
    out->height1 = flag ? 0.0f : distance;
}
