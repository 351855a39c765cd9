/*
 * photo_numbers.cpp: the photograph's numbers: the filter of a shot, the
 * lens passes that give depth of field, the lens samples, the shutter's
 * open time and the blends of car poses between two frames. The ones the
 * console computes with its float unit run under round toward zero.
 */
#include "models/photo/shot/photo_shot_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// Turns shot settings, samples and frame fractions into the numbers a photograph is drawn with:
// colour gains, lens shifts, exposure times, blended poses, focus distances and screen rectangles.
// photo_fill_lens_samples makes points in a unit disc, and photo_lens_offset scales one of them
// into a camera offset with its matching projection shift. Shutter codes become seconds, then a
// fraction of a frame, then a time for each pass, which suits the blend functions' t. Functions
// that switch the rounding mode put the old one back before they return, so checks that return
// early come before the switch.
void photo_filter_params(const PhotoShot *shot, PhotoFilterParams *out)
{
    if (!shot || !out)
        return;
    int mode = plat_fpu_round_zero();
    // A brightness of 8 doubles every gain, and -8 halves it.
    float g = exp2f(shot->brightness * 0.125f);
    float kelvin = shot->replay ? shot->wb_kelvin : (float)shot->white_balance * 2000 / 5 + 5500;
    // 5500 is neutral. At 7500 c is 0.2, so the first gain drops to 0.8 g and the third rises to
    // 1.2 g.
    float c = (kelvin - 5500) * 0.199999988f / 2000;
    PhotoFilterParams p = {{(1 - c) * g, g, (1 + c) * g}, 0, 1 - shot->contrast * 0.099999994f, 1};
    // The comparison is bounded by the field's size, so a name filling it without a terminator is
    // not read past its end.
    if (strncmp(shot->colour_filter, "monochrome", sizeof shot->colour_filter) == 0) {
        p.saturation = 0;
    } else if (strncmp(shot->colour_filter, "mature", sizeof shot->colour_filter) == 0) {
        p.saturation = 0.29999998f;
        p.gain[0] *= 1.5f;
        p.gain[1] *= 0.949999988f;
        p.gain[2] *= 0.599999964f;
    }
    *out = p;
    plat_fpu_restore(mode);
}

int photo_lens_offset(float focal, float f_number, float focus, float aspect, float focal_y,
                      const PhotoLensSample *sample, float offset[2], float shift[2])
{
    // Cleared before the checks, so a refused call leaves a centred lens.
    offset[0] = offset[1] = shift[0] = shift[1] = 0;
    /* the values divide: a film or a script may hold any of them */
    if (!sample || !isfinite(focal) || !(focal > 0) || !isfinite(f_number) || !(f_number > 0) ||
        !isfinite(aspect) || !(aspect > 0) || !isfinite(focal_y) || !(focus == focus))
        return 0;
    int mode = plat_fpu_round_zero();
    // Focal 50, aspect 0.75, focal_y 2 and f_number 4 give 0.005; doubling the f-number halves it.
    float r = (focal * 0.001f) / sqrtf(aspect * aspect + 1) * 0.5f * focal_y / (f_number * 2);
    offset[0] = r * sample->x;
    offset[1] = r * sample->y;
    /* a focus nearer than 10 cm stands for one at infinity */
    float f = focus < 0.1f ? 10000 : focus;
    // The shift cancels the offset's parallax at distance f, so points there stay put from pass to
    // pass while nearer and farther ones spread into blur.
    shift[0] = (focal_y / aspect) * offset[0] / f;
    shift[1] = offset[1] / f * focal_y;
    plat_fpu_restore(mode);
    return 1;
}

float photo_mt_random01(std::mt19937 *generator)
{
    /* under round toward zero the largest word stays below 1 */
    return (float)(uint32_t)(*generator)() * 2.3283064365386963e-10f;
}

int photo_fill_lens_samples(PhotoLensSample *out, int32_t count)
{
    if (!out || count < 1 || count > PHOTO_MAX_LENS_SAMPLES)
        return 0;
    int mode = plat_fpu_round_zero();
    // The fixed seed makes each call yield the same list, and a shorter list is the start of a
    // longer one.
    std::mt19937 generator(PHOTO_LENS_SEED);
    for (int32_t i = 0; i < count; i++) {
        float a, b;
        // Pairs outside the unit circle are drawn again, which keeps the points even over the
        // disc. Changing the order of draws changes every later sample.
        do {
            a = 2 * photo_mt_random01(&generator) - 1;
            b = 2 * photo_mt_random01(&generator) - 1;
        } while (a * a + b * b > 1);
        out[i].x = a;
        out[i].y = b;
        out[i].z = photo_mt_random01(&generator);
        out[i].w = photo_mt_random01(&generator);
    }
    plat_fpu_restore(mode);
    return 1;
}

float photo_shutter_seconds(int32_t code)
{
    // Code -60 means 1/60 s, 50 means 0.5 s and 0 means 1 s. Negating after the conversion to
    // float avoids overflow for the lowest integer.
    if (code < 0)
        return 1 / -(float)code;
    return code > 0 ? (float)code / 100 : 1.0f;
}

float photo_shutter_fraction(float seconds)
{
    // Measured against a 60th of a second: 1/120 s gives 0.5, anything from 1/60 s up gives 1.
    return fminf(1, seconds / 0.0166666657f);
}

float photo_pass_time(float fraction, int32_t pass, int32_t count)
{
    // Four passes at fraction 0.5 fall at 0, 0.125, 0.25 and 0.375; the end itself is not reached.
    return count > 0 ? (float)pass / (float)count * fraction : 0.0f;
}

void photo_lerp_floats(float *out, const float *a, const float *b, int32_t count, float t)
{
    for (int32_t i = 0; i < count; i++)
        out[i] = (1 - t) * a[i] + t * b[i];
}

static float into_turn(float v)
{
    // NaN and angles beyond 20 turns become 0, which also bounds the loops below.
    if (!(v >= -7200 && v <= 7200))
        return 0;
    while (v < 0)
        v += 360;
    while (v >= 360)
        v -= 360;
    return v;
}

float photo_lerp_angle(float a, float b, float t)
{
    int mode = plat_fpu_round_zero();
    a = into_turn(a);
    b = into_turn(b);
    // Takes the short way round: 350 to 10 blends as 350 to 370, so halfway is 360. The result is
    // not wrapped back below 360.
    if (fabsf(a - b) > 180) {
        if (a > b)
            b += 360;
        else
            a += 360;
    }
    float r = (1 - t) * a + t * b;
    plat_fpu_restore(mode);
    return r;
}

float photo_clamp_below(float a, float b, float c)
{
    int mode = plat_fpu_round_zero();
    // A b of 0 means no limit.
    if (b != 0)
        a = fminf(b - c, a);
    plat_fpu_restore(mode);
    return a;
}

float photo_focus_from_depth(float d, int reversed_depth)
{
    // With planes at 0.2 and 20000 worked in, depth 1 gives 0.2 and depth 0 gives 20000; the other
    // form runs the opposite way.
    if (reversed_depth)
        return 4000 / (d * 19999.8f + 0.2f);
    return 8000 / (20000.2f - (2 * d - 1) * 19999.8f);
}

float photo_focus_from_planes(float d, float n, float f, int reversed_depth)
{
    if (reversed_depth)
        return n * f / ((f - n) * d + n);
    return 2 * n * f / (n + f - (2 * d - 1) * (f - n));
}

int photo_fit_film_rect(int32_t width, int32_t height, int portrait, float rect[4])
{
    /* the film's sizes come from a saved file and divide here */
    if (width < 1 || width > PHOTO_MAX_SIDE || height < 1 || height > PHOTO_MAX_SIDE || !rect)
        return 0;
    float a = (float)width / (float)height;
    if (portrait)
        a = 1 / a;
    float w = rect[2], h = rect[3];
    // In a 1920 x 1080 rectangle an aspect of 1.5 narrows the width to 1620 and moves x by 150. An
    // empty height takes the other branch, so it is never divided by.
    if (h > 0 && w / h > a) {
        float fitted = roundf(h * a);
        rect[0] += (w - fitted) / 2;
        rect[2] = fitted;
    } else {
        float fitted = roundf(w / a);
        rect[1] += (h - fitted) / 2;
        rect[3] = fitted;
    }
    return 1;
}

void photo_display_rect(const PhotoShot *shot, const float face[4], float out[4])
{
    float s = isfinite(shot->image_scale) ? fminf(16, fmaxf(1, shot->image_scale)) : 1.0f;
    float x = face[0], y = face[1], w = face[2], h = face[3];
    // Scaling is about the face's centre. Both offsets count in 960ths of its height, so an ofs_x
    // of 96 on a height of 1080 moves the picture by 108.
    out[0] = (w - w * s) / 2 + x + h * shot->ofs_x / 960;
    out[1] = (h - h * s) / 2 + y + h * shot->ofs_y / 960;
    out[2] = w * s;
    out[3] = h * s;
}

int photo_map_icons(const PhotoShot *shot, float width, float height, const float car_size[2],
                    const float camera_size[2], float car_at[2], float camera_at[2])
{
    float extent = shot->scene.map_extent;
    if (!isfinite(extent) || !(extent > 0))
        return 0;
    // One scale serves both axes: with width 200 and extent 100, a car 10 along x from the camera
    // sits 20 right of centre. Half the icon's size then comes off to give its corner.
    float k = width / extent;
    car_at[0] = (shot->car[0] - shot->camera[0]) * k + width / 2 - car_size[0] / 2;
    car_at[1] = (shot->car[2] - shot->camera[2]) * k + height / 2 - car_size[1] / 2;
    camera_at[0] = width / 2 - camera_size[0] / 2;
    camera_at[1] = height / 2 - camera_size[1] / 2;
    return 1;
}
