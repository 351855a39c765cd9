/*
 * ui_image_storage_icon.cpp: the small storage icon drawn in place of the
 * memory-card header picture: a rounded body with a hub, an arm and a
 * ring cut out, over a soft shadow.
 */
#include "ui/ui_local.h"

#include <math.h>

// Computes the icon as 30 x 30 RGBA pixels without any picture file. Each pixel tests 16 sample
// points against the shape, and the share that hits is blended over a blurred shadow mask.
#define UI_ICON_SIZE 30

static int ui_icon_in_rounded_rect(float x, float y)
{
    const float x0 = 4.5f, x1 = 20.5f, y0 = 4.5f, y1 = 24.5f, r = 2.0f;
    if (x < x0 || x > x1 || y < y0 || y > y1)
        return 0;
    // The nearest point of the rectangle shrunk by r; only near a corner do both axes differ. At
    // (5, 5) it is (6.5, 6.5), and 4.5 > 4 puts the point outside.
    float cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
    float cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
    float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

static float ui_icon_segment_distance(float x, float y)
{
    const float ax = 18.0f, ay = 21.5f, bx = 14.5f, by = 15.0f;
    float vx = bx - ax, vy = by - ay;
    float t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
    // Clamping to the segment's ends gives the arm round caps instead of an endless line.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return sqrtf(dx * dx + dy * dy);
}

static int ui_icon_inside(float x, float y)
{
    if (!ui_icon_in_rounded_rect(x, y))
        return 0;
    float dx = x - 12.5f, dy = y - 12.5f;
    float r = sqrtf(dx * dx + dy * dy);
    // Hub and arm are tested before the ring, so they stay solid where the ring would cut them.
    if (r < 1.4f)
        return 1;
    if (ui_icon_segment_distance(x, y) <= 0.8f)
        return 1;
    if (r > 2.4f && r < 6.0f)
        return 0;
    if (y > 20.0f && y < 21.6f && x < 10.0f)
        return 0;
    return 1;
}

static int ui_icon_shadow_mask(int x, int y)
{
    return x >= 5 && x <= 21 && y >= 5 && y <= 25;
}

void ui_make_storage_icon(uint8_t out[UI_ICON_SIZE * UI_ICON_SIZE * 4])
{
    for (int y = 0; y < UI_ICON_SIZE; y++) {
        for (int x = 0; x < UI_ICON_SIZE; x++) {
            int hits = 0;
            for (int k = 0; k < 4; k++)
                for (int i = 0; i < 4; i++)
                    hits += ui_icon_inside(x + (i + 0.5f) / 4, y + (k + 0.5f) / 4);
            float coverage = hits / 16.0f;

            int mask = 0;
            // Averaging the mask over 3 x 3 pixels softens the shadow's edge.
            for (int j = -1; j <= 1; j++)
                for (int i = -1; i <= 1; i++)
                    mask += ui_icon_shadow_mask(x + i, y + j);
            int inner = x >= 4 && x <= 20 && y >= 4 && y <= 24;
            float shadow = mask / 9.0f * (inner ? 0.22f : 0.55f);

            float a = (1 - coverage) * shadow + coverage;
            uint8_t *p = &out[(y * UI_ICON_SIZE + x) * 4];
            // White over black with straight alpha, so the colour is divided by the alpha:
            // coverage 0.25 over shadow 0.22 gives grey 154 and alpha 106. The test avoids
            // dividing by zero.
            uint8_t grey = a > 0 ? (uint8_t)lroundf(255 * coverage / a) : 0;
            p[0] = p[1] = p[2] = grey;
            p[3] = (uint8_t)lroundf(255 * a);
        }
    }
}
