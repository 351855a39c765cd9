/*
 * guest_helpers.cpp: the game's small clock, fade and easing routines used
 * by the menu's car widgets, and the music timer of the race step and the
 * music, computed the way the console computes them
 * (round toward zero; the constants are the game's own single-precision
 * values, which is why they are not the round 0.1 and 0.2).
 */
#include "sim/core/helpers/guest_helpers.h"

#include "platform/host/host.h"

static const float guest_fade_rate = 0.008333333f;   /* one 120th, per step */
static const float guest_ease_rate = 0.099999994f;
static const float guest_ease_rate_y = 0.19999999f;

void guest_clock_advance(float *time, int playing, int present, float step)
{
    if (!playing || !present)
        return;
    int saved = plat_fpu_round_zero();
    *time = *time + step;
    plat_fpu_restore(saved);
}

int music_timer_step(float *seconds, float step)
{
    if (!seconds || !(*seconds > 0.0f))
        return 0;
    int saved = plat_fpu_round_zero();
    float t = *seconds - step;
    plat_fpu_restore(saved);
    if (t > 0.0f) {
        *seconds = t;
        return 0;
    }
    *seconds = 0.0f;
    return 1;
}

float guest_fade_step(float value)
{
    int saved = plat_fpu_round_zero();
    float v = value + guest_fade_rate;
    if (v > 1.0f)
        v = 1.0f;
    plat_fpu_restore(saved);
    return v;
}

void guest_ease_view(float a[3], const float ga[3], float b[3], const float gb[3])
{
    int saved = plat_fpu_round_zero();
    for (int i = 0; i < 3; i++)
        a[i] = a[i] + (ga[i] - a[i]) * guest_ease_rate;
    for (int i = 0; i < 3; i++)
        b[i] = b[i] + (gb[i] - b[i]) * (i == 1 ? guest_ease_rate_y : guest_ease_rate);
    plat_fpu_restore(saved);
}

void guest_lerp_vec3(float a[3], const float b[3], float ratio)
{
    int saved = plat_fpu_round_zero();
    for (int i = 0; i < 3; i++)
        a[i] = a[i] + (b[i] - a[i]) * ratio;
    plat_fpu_restore(saved);
}

void guest_advance_clock_rz(float *time, uint32_t *playing, int32_t has_motion, float seconds, float duration,
                            float loop_start, int32_t loop)
{
    if (!has_motion)
        return;
    int saved = plat_fpu_round_zero();
    if (*playing)
        *time = *time + seconds;
    if (*time > duration) {
        if (loop) {
            *time = *time - (duration - loop_start);
        } else {
            *time = duration;
            *playing = 0;
        }
    }
    plat_fpu_restore(saved);
}
