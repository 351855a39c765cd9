/*
 * launcher_buttons.cpp: the row of large buttons along the bottom of the
 * launcher screens (the setup wizard's, the studio's) with the hint line
 * under it, and the pointer test that goes with it. Positions are design
 * units of a 640 x 448 screen turned into pixels by the caller's layout.
 */
#include "frontend/launcher/launcher_local.h"

#include <math.h>

// Turns a layout's scale, offsets and per-button highlight into hit zones and draw calls. One
// function places a slot for both the pointer test and the drawing, so a label and its hit zone
// share a centre. Drawing runs back to front: bar, shadowed labels with the focus underline, then
// the hint. The layout is only read, and opacities are clamped to 0..255 before they become bytes.
static uint8_t launcher_alpha(float value)
{
    return (uint8_t)(value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value);
}

// Splits the 640 units into count + 1 equal gaps: four buttons sit at 128, 256, 384 and 512, three
// at 160, 320 and 480. A count of zero or less is spaced as four, which also avoids a bad divisor.
float launcher_button_centre(const LauncherLayout *layout, int slot)
{
    int count = layout->count > 0 ? layout->count : 4;
    return 640.0f / (float)(count + 1) * (float)(slot + 1) * layout->scale + layout->x_offset;
}

int launcher_button_at(const LauncherLayout *layout, float x, float y)
{
    float o = layout->scale;
    if (y < 345.0f * o + layout->y_offset || y > 418.0f * o + layout->y_offset)
        return -1;
    // With four buttons the centres are 128 units apart, so zones of 64 either side meet; the
    // strict comparison leaves the exact midpoint to neither.
    for (int i = 0; i < layout->count && i < 4; i++)
        if (fabsf(x - launcher_button_centre(layout, i)) < 64.0f * o)
            return i;
    return -1;
}

static void launcher_draw_bar(const LauncherLayout *l, float a)
{
    float o = l->scale, top = 363.0f * o + l->y_offset, bottom = 418.0f * o + l->y_offset;
    uint8_t bar_alpha = launcher_alpha(235.0f * a);
    const uint8_t bar[4][4] = {{62, 64, 70, bar_alpha}, {62, 64, 70, bar_alpha}, {32, 34, 38, bar_alpha},
                               {32, 34, 38, bar_alpha}};
    video_draw_quad_gradient(nullptr, 0.0f, top, l->width, bottom - top, 0, 0, 1, 1, bar);
    const uint8_t top_line[4] = {255, 255, 255, launcher_alpha(110.0f * a)};
    video_draw_quad(nullptr, 0.0f, top, l->width, fmaxf(1.0f, 0.7f * o), 0, 0, 1, 1, top_line);
    const uint8_t below[4] = {0, 0, 0, launcher_alpha(240.0f * a)};
    video_draw_quad(nullptr, 0.0f, bottom, l->width, l->height - bottom, 0, 0, 1, 1, below);
    const uint8_t bottom_line[4] = {70, 72, 76, launcher_alpha(255.0f * a)};
    video_draw_quad(nullptr, 0.0f, bottom, l->width, fmaxf(1.0f, 0.5f * o), 0, 0, 1, 1, bottom_line);
}

void launcher_draw_button_row(const LauncherLayout *l, const char *const *labels, const int *enabled, int focused,
                              const char *hint, float alpha)
{
    if (!l)
        return;
    float o = l->scale, a = alpha;
    launcher_draw_bar(l, a);
    for (int i = 0; labels && i < l->count && i < 4; i++) {
        float h = l->highlight[i];
        // A disabled label stays at grey 105 whatever its highlight; an enabled one goes from 175
        // at highlight 0 to 255 at 1. A null enabled array greys them all.
        uint8_t g = enabled && enabled[i] ? (uint8_t)(int)(175.0f + 80.0f * h) : 105;
        float c = launcher_button_centre(l, i);
        float s = (0.5f + 0.05f * h) * o / 1.5f;
        float y = (400.0f - 4.0f * h) * o + l->y_offset;
        // Measured at the highlighted scale, so the label grows around its centre.
        float w = launcher_text_width(labels[i], s);
        float x = c - w / 2.0f;
        const uint8_t shadow[4] = {0, 0, 0, launcher_alpha(120.0f * a)};
        launcher_draw_text(labels[i], x + o, y + o, s, shadow);
        const uint8_t face[4] = {g, g, g, launcher_alpha(255.0f * a)};
        launcher_draw_text(labels[i], x, y, s, face);
        if (i == focused) {
            const uint8_t line[4] = {255, 255, 255, launcher_alpha((float)(int)(170.0f * h * a))};
            video_draw_quad(nullptr, x, y + 7.0f * o, w, fmaxf(1.0f, 0.8f * o), 0, 0, 1, 1, line);
        }
    }
    if (hint) {
        float s = 0.42f * o / 1.5f;
        const uint8_t colour[4] = {214, 216, 220, launcher_alpha(255.0f * a)};
        launcher_draw_text(hint, l->width / 2.0f - launcher_text_width(hint, s) / 2.0f, 437.0f * o + l->y_offset, s,
                           colour);
    }
}
