/*
 * photo_controls.cpp: the lens conversion, the settings keys of replay
 * photos with their presets, the zoom and shutter steps, the car box a
 * replay camera stays out of, and the preset generator.
 */
#include "models/photo/shot/photo_shot_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// Holds the input side of a shot: lens conversion, key presses, preset stepping, timed steps,
// zoom, the car box test and the preset random numbers. All lasting state (shot, preset array,
// step clock, zoom ramp, random word) belongs to the caller and is changed through pointers. The
// shot stores a focal length, and photo_zoom_fov works on the angle derived from it. In
// photo_apply_presses the settings change before the preset does, so they are stored with the
// preset being left.
float photo_focal_to_fov(float focal)
{
    if (!isfinite(focal) || focal < 0.1f || focal > 10000)
        return 0;
    /* focal lengths count to 0.1 mm */
    float f10 = truncf(focal * 10);
    // A focal length of 35.67 counts as 35.6 and gives about 37.3 degrees.
    return atanf(24 / (f10 * 2 / 10)) * 114.591553f;
}

float photo_fov_to_focal(float fov)
{
    // An angle of 0 makes this infinite, which photo_focal_to_fov answers with 0.
    return 12 / tanf(fov * PHOTO_RAD * 0.5f);
}

int32_t photo_aperture_index(float aperture)
{
    /* a script's float: NaN and values past the integers saturate first */
    int32_t i = !(aperture == aperture) ? 0 : aperture >= 2147483520.0f ? INT32_MAX
                : aperture <= -2147483648.0f ? INT32_MIN : (int32_t)truncf(aperture);
    // Fractions are already dropped, so 5.9 gives 5; NaN arrives as 0 and becomes 1.
    return i < 1 ? 1 : i > 16 ? 16 : i;
}

static int32_t step_index(int32_t index, int32_t d, int32_t top)
{
    // The sum is taken in 64 bits because an index near the int32 limits would overflow before the
    // clamp.
    int64_t v = (int64_t)index + d;
    return v < 0 ? 0 : v > top ? top : (int32_t)v;
}

static void next_filter(char filter[24])
{
    // "none" follows "mature" and also any name not recognised here.
    const char *next = "none";
    if (strncmp(filter, "none", 24) == 0)
        next = "monochrome";
    else if (strncmp(filter, "monochrome", 24) == 0)
        next = "mature";
    memset(filter, 0, 24);
    strcpy(filter, next);
}

static int step_preset(PhotoShot *shot, uint32_t presses, PhotoShot *presets)
{
    if (!presets || !(presses & (PHOTO_KEY_PREVIOUS_PRESET | PHOTO_KEY_NEXT_PRESET)))
        return 0;
    int32_t count = shot->preset_count, index = shot->preset_index;
    if (count < 1 || count > PHOTO_PRESET_MAX || index < 0 || index >= count)
        return 0;
    // The current edits go back into their slot first; without this, stepping away would lose
    // them.
    presets[index] = *shot;
    // Next wins when both keys are pressed. The ends wrap: with 5 presets, next from 4 leads to 0.
    int32_t next = presses & PHOTO_KEY_NEXT_PRESET ? index + 1 : index - 1;
    next = next < 0 ? count - 1 : next >= count ? 0 : next;
    *shot = presets[next];
    shot->preset_index = next;
    return 1;
}

int photo_apply_presses(PhotoShot *shot, uint32_t presses, const PhotoCameraTables *tables, PhotoShot *presets)
{
    if (!shot || !tables)
        return 0;
    // Up and down pressed together cancel out, here and for exposure and white balance.
    float aperture = shot->aperture + (float)!!(presses & PHOTO_KEY_APERTURE_UP) -
                     (float)!!(presses & PHOTO_KEY_APERTURE_DOWN);
    shot->aperture = fmaxf(1, fminf(16, aperture));
    int32_t e = !!(presses & PHOTO_KEY_EXPOSURE_UP) - !!(presses & PHOTO_KEY_EXPOSURE_DOWN);
    shot->exposure_index = step_index(shot->exposure_index, e, 20);
    // photo_filter_params multiplies by 0.125 again, so the table value itself ends up as the
    // power of two.
    shot->brightness = tables->exposure_values[shot->exposure_index] * 8;
    int32_t w = !!(presses & PHOTO_KEY_BALANCE_UP) - !!(presses & PHOTO_KEY_BALANCE_DOWN);
    shot->wb_index = step_index(shot->wb_index, w, 10);
    // Both forms are kept in step: photo_filter_params reads wb_kelvin for a replay shot and
    // white_balance otherwise.
    shot->white_balance = shot->wb_index - 6;
    shot->wb_kelvin = tables->colour_temperatures[shot->wb_index];
    if (presses & PHOTO_KEY_FILTER)
        next_filter(shot->colour_filter);
    if (presses & PHOTO_KEY_PORTRAIT) {
        shot->portrait = !shot->portrait;
        shot->roll = shot->portrait ? 90.0f : 0.0f;
    }
    if (presses & PHOTO_KEY_AUTOFOCUS) {
        shot->manual_focus = 0;
        shot->focus_request = 1;
    }
    if (presses & PHOTO_KEY_MANUAL_FOCUS)
        shot->manual_focus = !shot->manual_focus;
    return step_preset(shot, presses, presets);
}

int32_t photo_take_steps(double *step_time, uint64_t *last_ns, uint64_t now_ns)
{
    /* a clock going back counts as no time */
    double elapsed = now_ns > *last_ns ? (double)(now_ns - *last_ns) / 1e9 : 0.0;
    *step_time += elapsed < 0.25 ? elapsed : 0.25;
    *last_ns = now_ns;
    int32_t steps = 0;
    // The remainder carries over: from zero, 40 ms gives 2 steps and leaves about 6.7 ms.
    while (*step_time >= 1.0 / 60) {
        *step_time -= 1.0 / 60;
        steps++;
    }
    return steps;
}

void photo_step_shutter(PhotoShot *shot, int d, int *last_d)
{
    if (!shot || !last_d)
        return;
    // Holding a direction moves one step only; a release or a reversal arms the next.
    if (d != 0 && d != *last_d)
        shot->shutter_index = step_index(shot->shutter_index, d, 18);
    *last_d = d;
}

float photo_zoom_fov(const PhotoShot *shot, int u, int32_t *ramp)
{
    float fov = photo_focal_to_fov(shot->focal);
    if (u == 0) {
        *ramp = 0;
        return fov;
    }
    *ramp = *ramp < 0 ? 1 : *ramp >= 18 ? 18 : *ramp + 1;
    // The rate climbs from about 0.28% on the first step to 5% from the eighteenth on.
    float factor = 1 + (float)*ramp * 0.049999997f / 18;
    fov = u > 0 ? fov * factor : fov / factor;
    fov = fminf(shot->max_fov > 0 ? shot->max_fov : 83.2f, fov);
    return fmaxf(shot->min_fov, fov);
}

int photo_outside_car_box(const float p[3], const float e[4], float fov, float near_plane, float dist)
{
    // The margin around the box grows as the field narrows: with the near plane at 0.1 it is about
    // 0.62 at 60 degrees and 1.3 at 10.
    float h = near_plane * 0.700207531f / tanf(fov * 0.5f * 0.0174532905f) + 0.5f;
    float length = sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    int inside = length - h <= 5 && fabsf(p[0]) <= e[2] * 0.5f + h && 0 <= p[1] && p[1] <= h + e[3] &&
                 -e[0] - h <= p[2] && p[2] <= h + e[1];
    /* the angle under which 0.7 m appear at dist */
    float narrowest = 2 * atanf(1 / ((2 * dist) / 0.7f)) / 0.0174532905f;
    // A camera clear of the box still fails when its field is too narrow: at dist 10 the limit is
    // about 4 degrees.
    return !inside && !(fov < narrowest);
}

float photo_preset_random(uint32_t *s)
{
    *s = (*s + 1) * 17u;
    uint32_t v = *s ^ ((*s << 16) | (*s >> 16));
    if (v == 0)
        return 0;
    // Zero was returned above because __builtin_clz is undefined for it. With k = 0 the exponent
    // 126 gives 0.5 up to just below 1, and each further leading zero halves that range. A state
    // of 0 becomes 17, v is 0x00110011 and k is 11, so the result lies just above 1/4096.
    int k = __builtin_clz(v);
    /* the shift reaches 33 for v = 1: done in 64 bits, the low 32 kept */
    uint32_t mantissa = (uint32_t)((uint64_t)v << (k + 2)) >> 9;
    uint32_t bits = ((uint32_t)(126 - k) << 23) | mantissa;
    float out;
    memcpy(&out, &bits, 4);
    return out;
}

uint32_t photo_preset_seed(uint64_t (*clock)(void))
{
    return (uint32_t)(clock ? clock() : plat_now_ns());
}
