/*
 * view_light.cpp: the race view's lighting arithmetic: the sun of an hour
 * and of a course's sun direction (an air-mass model of its colour, with
 * sky and haze tints), the scaling of a scene's lights by a car's shade
 * values, and the gadget shadows' alpha and planar projection.
 */
#include "render/view/view.h"

#include <math.h>
#include <string.h>

// Pi / 180, turning degrees into radians.
static const float VIEW_DEGREES = 0.017453292f;
/* The sun's path is tilted 35 degrees from the vertical. */
static const float VIEW_SUN_TILT = 0.610865235f;
/* Sky and haze after dusk. */
static const float VIEW_NIGHT_TINT[3] = {0.002f, 0.003f, 0.006f};

static float view_clampf(float x, float lo, float hi)
{
    // A NaN fails both comparisons and is returned unchanged, so callers that may get one test
    // with isfinite first.
    return x < lo ? lo : (x > hi ? hi : x);
}

/* Sunlight through an air mass m, scaled to unit luminance. */
static void view_sun_colour(float m, float out[3])
{
    // Blue fades fastest and red slowest, so a longer path gives a redder sun; at m = 0 all three
    // are 1 and the result is white.
    float raw[3] = {expf(-0.0428f * m), expf(-0.1f * m), expf(-0.24414f * m)};
    // The floor keeps the division finite when a very large air mass drives all three channels
    // toward 0.
    float y = fmaxf(0.2126f * raw[0] + 0.7152f * raw[1] + 0.0722f * raw[2], 1e-6f);
    for (int k = 0; k < 3; k++)
        out[k] = raw[k] / y;
}

// The result has unit length for any phi. At phi = 0 it is about (0, 0.819, -0.574), the sun's
// highest point, and past 90 degrees either way y turns negative.
static void view_sun_direction(float phi, float out[3])
{
    out[0] = -sinf(phi);
    out[1] = cosf(VIEW_SUN_TILT) * cosf(phi);
    out[2] = -sinf(VIEW_SUN_TILT) * cosf(phi);
}

SunLight *view_sun_light_base(SunLight *out, float hour)
{
    memset(out, 0, sizeof *out);
    // Clamping to 7..17 keeps the sun above the horizon: at 7 the angle is -75 degrees and y about
    // 0.21. An hour that is not finite counts as noon.
    float a = isfinite(hour) ? view_clampf(hour, 7.0f, 17.0f) : 12.0f;
    out->hour = a;
    view_sun_direction((a - 12.0f) * 15.0f * VIEW_DEGREES, out->direction);
    float y = out->direction[1];
    view_sun_colour(1.0f / fmaxf(y, 0.08f), out->sun_colour);
    float g = 0.35f * y + 0.65f;
    out->sky_colour[0] = g * 0.65f;
    out->sky_colour[1] = g * 0.78f;
    out->sky_colour[2] = g;
    // Blends by height from (1, 0.69, 0.4) at the horizon to (0.65, 0.78, 1) overhead.
    out->haze_colour[0] = 1.0f - y + 0.65f * y;
    out->haze_colour[1] = 0.69f * (1.0f - y) + 0.78f * y;
    out->haze_colour[2] = 0.4f * (1.0f - y) + y;
    return out;
}

SunLight *view_sun_light_at_hour(SunLight *out, float hour)
{
    // The double fmodf brings negative hours into range: -2 becomes 22, and 26 becomes 2.
    float a = isfinite(hour) ? fmodf(fmodf(hour, 24.0f) + 24.0f, 24.0f) : 12.0f;
    view_sun_light_base(out, a);
    // The base call clamped the hour to 7..17, so its colours stand for the nearest daylight hour.
    // The true hour and direction are put back here, and the fades below darken those colours.
    out->hour = a;
    view_sun_direction((a - 12.0f) * 0.2617994f, out->direction);
    for (int k = 0; k < 3; k++)
        out->reverse[k] = -out->direction[k];
    float y = out->direction[1];
    float c = view_clampf((y + 0.12f) / 0.2f, 0.0f, 1.0f);
    // A smooth step from night at y = -0.12 to full day at y = 0.08; y = -0.02 gives c = 0.5 and
    // an even mix.
    float s = c * c * (3.0f - 2.0f * c);
    // The sun itself fades out earlier than the sky: half strength at y = 0.04, nothing at or
    // below the horizon.
    float e = view_clampf(y / 0.08f, 0.0f, 1.0f);
    for (int k = 0; k < 3; k++) {
        out->sun_colour[k] *= e;
        out->sky_colour[k] = s * out->sky_colour[k] + (1.0f - s) * VIEW_NIGHT_TINT[k];
        out->haze_colour[k] = s * out->haze_colour[k] + (1.0f - s) * VIEW_NIGHT_TINT[k];
    }
    return out;
}

SunLight *view_sun_light(SunLight *out, const float direction[3], int night)
{
    view_sun_light_at_hour(out, night ? 22.0f : 12.0f);
    float length = sqrtf(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // Written as a negation so that a NaN length also lands here. Sun and direction become zero,
    // while the sky and haze of the default hour stay.
    if (!(length > 1e-6f)) {
        memset(out->direction, 0, sizeof out->direction);
        memset(out->reverse, 0, sizeof out->reverse);
        memset(out->sun_colour, 0, sizeof out->sun_colour);
        return out;
    }
    // At night the given direction is turned round before it is stored.
    float sign = night ? -1.0f : 1.0f;
    for (int k = 0; k < 3; k++) {
        out->direction[k] = sign * direction[k] / length;
        out->reverse[k] = -out->direction[k];
    }
    if (night) {
        memset(out->sun_colour, 0, sizeof out->sun_colour);
        return out;
    }
    float u = view_clampf(out->direction[1], 0.0f, 1.0f);
    // One air mass is taken off, so a sun straight overhead (u = 1) is pure white; u = 0.5 leaves
    // an air mass of 1.
    view_sun_colour(1.0f / fmaxf(u, 0.08f) - 1.0f, out->sun_colour);
    float g = 0.35f * u + 0.65f;
    out->sky_colour[0] = 0.65f * g;
    out->sky_colour[1] = 0.78f * g;
    out->sky_colour[2] = g;
    out->haze_colour[0] = 0.65f * u + (1.0f - u);
    out->haze_colour[1] = 0.69f * (1.0f - u) + 0.78f * u;
    out->haze_colour[2] = 0.4f * (1.0f - u) + u;
    return out;
}

/* A shade factor from the stored pair (c, d) = (1 - a, 1 - k): the course's
 * k where the shade values are 0, 1 where both are 1. */
static float view_shade_factor(float c, float d, float shade_a, float shade_b)
{
    // With c = 0.25 and d = 0.4, shade values 0, 0 give 0.6, values 0, 1 give 0.75 * 0.4 + 0.6 =
    // 0.9, and 1, 1 give 1.
    return (1.0f - (1.0f - shade_a) * c) * d * shade_b + (1.0f - d);
}

void view_scale_lights(const SceneLights *stored, const float shade[6], float shade_a, float shade_b,
                       SceneLights *out)
{
    *out = *stored;
    float ambient = view_shade_factor(shade[0], shade[1], shade_a, shade_b);
    float diffuse = view_shade_factor(shade[2], shade[3], shade_a, shade_b);
    float specular = view_shade_factor(shade[4], shade[5], shade_a, shade_b);
    // The count is held within the arrays' size, as the loop writes to three of them.
    int count = stored->light_count < 0 ? 0 : (stored->light_count > RENDER_MAX_LIGHTS ? RENDER_MAX_LIGHTS
                                                                                          : stored->light_count);
    for (int j = 0; j < count; j++)
        for (int k = 0; k < 3; k++) {
            out->ambients[j][k] *= ambient;
            out->diffuses[j][k] *= diffuse;
            out->speculars[j][k] *= specular;
        }
}

float view_shadow_alpha(float t, float scale, float lit, float shaded)
{
    // t = 1 gives lit and t = 0 gives shaded: with lit 0.2, shaded 0.6, t 0.25 and scale 0.5 the
    // alpha is 0.5 * 0.5 = 0.25.
    return (shaded + (lit - shaded) * t) * scale;
}

void view_planar_shadow_matrix(const float plane[4], const float light[3], float out[16])
{
    // Every coordinate comes out multiplied by g, so users divide by out[15]. A light parallel to
    // the plane makes g 0, which view_gadget_shadow rejects.
    float g = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2];
    for (int r = 0; r < 4; r++) {
        // The translation lands in out[12] to out[14]. For the plane (0, 1, 0, 0) and light (0, 1,
        // 0), the point (2, 3, 4) maps to (2, 0, 4).
        for (int c = 0; c < 3; c++)
            out[4 * r + c] = (r == c ? g : 0.0f) - plane[r] * light[c];
        out[4 * r + 3] = r == 3 ? g : 0.0f;
    }
}
