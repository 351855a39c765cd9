/*
 * showroom_backdrop.cpp: the pictures behind the car, made on the
 * processor and shared by the GPU passes and the software frame: the
 * plain gradient, the room composed from its four lighting variants by
 * the light motion's weights, and the generated floor with its soft spot
 * that stands in for a shadow.
 */
#include "models/showroom/showroom_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* The gradient runs from row 250 to row 400. */
static const float kGradientTop = 250.0f, kGradientSpan = 150.0f;

// Fills width by SHOWROOM_HEIGHT RGBA pixels without padding between rows. With a tint of 1 the
// dark version runs from 26 down to 78 in each channel; the light one runs from about 254 to about
// 242.
void showroom_plain_gradient(uint8_t *pixels, int width, int dark, const float tint[3])
{
    static const float k_top[3] = {0, 2, 1}, k_bottom[3] = {0, 1, 0};
    float top[3], bottom[3];
    for (int c = 0; c < 3; c++) {
        // A missing tint, or a channel that is not above 0, counts as 1.
        float t = tint && tint[c] > 0 ? tint[c] : 1.0f;
        if (dark) {
            top[c] = 14 * t + 12;
            bottom[c] = 62 * t + 16;
        } else {
            top[c] = (0.18f * t + 0.82f) * 254 - k_top[c];
            bottom[c] = (0.3f * t + 0.7f) * 242 - k_bottom[c];
        }
    }
    for (int y = 0; y < SHOWROOM_HEIGHT; y++) {
        float d = ((float)y - kGradientTop) / kGradientSpan;
        d = d < 0 ? 0 : (d > 1 ? 1 : d);
        // Smoothstep flattens both ends of the ramp: row 325 gives d = 0.5 and an even mix, rows
        // up to 250 keep the top colour, rows from 400 on the bottom one.
        float smooth = (3 - 2 * d) * d * d;
        uint8_t row[4];
        for (int c = 0; c < 3; c++) {
            float v = (bottom[c] - top[c]) * smooth + top[c] + 0.5f;
            row[c] = (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        row[3] = 255;
        uint8_t *p = pixels + (size_t)y * (size_t)width * 4;
        for (int x = 0; x < width; x++)
            memcpy(p + (size_t)x * 4, row, 4);
    }
}

float showroom_light_time(const Showroom *s)
{
    const AssetMotion *motion = showroom_light_motion(s);
    return motion ? asset_motion_wrap_time(motion, s->light_clock) : 0.0f;
}

static int ensure_backdrop_image(Showroom *s)
{
    if (!s->backdrop_image)
        s->backdrop_image = (uint8_t *)malloc((size_t)SHOWROOM_PIXELS * 4);
    return s->backdrop_image != nullptr;
}

// The returned pixels belong to the showroom and the next composition overwrites them. Null means
// there is nothing to draw yet.
const uint8_t *showroom_compose_backdrop(Showroom *s)
{
    if (s->plain_backdrop) {
        // The gradient is kept until plain_image_valid is cleared, so a change of width, tint or
        // darkness must clear it to show.
        if (!s->plain_image_valid) {
            if (!ensure_backdrop_image(s))
                return nullptr;
            showroom_plain_gradient(s->backdrop_image, s->screen_width, s->backdrop_dark, s->backdrop_tint);
            s->plain_image_valid = 1;
        }
        return s->backdrop_image;
    }
    const AssetMotion *motion = showroom_light_motion(s);
    if (s->room_images_state != 1 || !motion || !ensure_backdrop_image(s))
        return nullptr;
    float lt = showroom_light_time(s), w[4];
    showroom_light_weights(motion, lt, w);
    float scale = showroom_light_named(motion, "ColorScale", lt, 1.0f);
    float sum = w[0] + w[1] + w[2] + w[3];
    // Weights adding up to more than 1 are brought back to 1 before the colour scale applies: a
    // sum of 2 halves each. Smaller sums stay as they are and darken the room.
    for (float &v : w)
        v *= (sum > 1 ? 1 / sum : 1) * scale;
    size_t bytes = (size_t)s->screen_width * SHOWROOM_HEIGHT * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        for (int c = 0; c < 3; c++) {
            float v = 0;
            // Weights at or below 0 are skipped, so the sum cannot go negative and only the upper
            // clamp is needed.
            for (int k = 0; k < SHOWROOM_LEVELS; k++)
                if (w[k] > 0)
                    v += w[k] * (float)s->room_images[k][i + c];
            s->backdrop_image[i + c] = (uint8_t)(v > 255 ? 255 : v);
        }
        s->backdrop_image[i + 3] = 255;
    }
    return s->backdrop_image;
}

uint8_t showroom_floor_value(int x, int y, int spot, float centre)
{
    float fy = (float)y;
    // A glow centred on row 253 over a slow fall towards the bottom: row 253 gives 60 + 111 -
    // 12.4, stored as 158.
    float base = expf(-((fy - 253) / 65) * ((fy - 253) / 65)) * 60 + 111 - fy * 22 / 448;
    float value = base;
    if (spot) {
        // The spot is an ellipse around (centre, 298), scaled by 185 across and 22 down. In its
        // middle the floor loses 32 percent, so 133 becomes 90.
        float a = ((float)x - centre) / 185, e = ((fy - 298) / 22) * ((fy - 298) / 22);
        value = (1 - 0.32f * expf(-2 * (a * a + e))) * base;
    }
    return (uint8_t)(value < 0 ? 0 : (value > 255 ? 255 : value));
}

int showroom_needs_spot(const Showroom *s)
{
    // With no car on screen the spot is drawn as well.
    return !s->shown_car || !s->shown_car->shadow;
}

float showroom_bottom_shadow(const Showroom *s)
{
    if (!showroom_studio_ready(s))
        return 0.55f;
    float v = showroom_light_named(s->light_motion, "bottomShadow", showroom_light_time(s), 0);
    // A value of 0 or less also gives 0.55, and anything above 1 is held at 1.
    return v > 0 ? (v < 1 ? v : 1) : 0.55f;
}
