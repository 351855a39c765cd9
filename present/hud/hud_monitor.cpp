/*
 * hud_monitor.cpp: the race monitor's widgets drawn natively: colour
 * chips, the segmented colour bar and the car-condition panel.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <string.h>

// Draws the race monitor's widgets from plain values passed by the caller. Chips are split into
// stacked bands that hud_band paints as vertical gradients, and the colour bar is a row of equal
// cells. Both put alpha straight into their colours and leave the virtual screen alone. The
// condition panel does set the screen and hud_state.alpha, because the shared element drawing it
// calls reads them.
enum { HUD_CHIP_PRESENT = 0x1000000, HUD_CHIP_BLEND = 0x4000000, HUD_CHIP_REVERSED = 0x8000000 };

// Band edges as fractions of the height: a half, a quarter and two eighths, so the first colour
// takes the largest share.
static const float hud_bands_normal[5] = {0.0f, 0.5f, 0.75f, 0.875f, 1.0f};
static const float hud_bands_reversed[5] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0f};

static void hud_band(float x, float y, float width, float height, float from, float to, const uint8_t a[4],
                     const uint8_t b[4])
{
    // a belongs to the from edge. In the reversed table from is larger than to, so the colours
    // swap and the rectangle still gets a positive height: 1.0 to 0.5 fills the lower half with a
    // at the bottom.
    const uint8_t *top = from <= to ? a : b, *bottom = from <= to ? b : a;
    float lo = fminf(from, to), hi = fmaxf(from, to);
    uint8_t c[4][4];
    memcpy(c[0], top, 4);
    memcpy(c[1], top, 4);
    memcpy(c[2], bottom, 4);
    memcpy(c[3], bottom, 4);
    video_draw_quad_gradient(nullptr, x, y + lo * height, width, (hi - lo) * height, 0.0f, 0.0f, 1.0f, 1.0f, c);
}

void hud_draw_color_chips(const uint32_t chips[4], float x, float y, float width, float height, float alpha)
{
    if (!chips || !(alpha > 0.0f))
        return;
    int32_t n = 0;
    // Counting stops at the first chip without the present flag; later chips are ignored.
    while (n < 4 && (chips[n] & HUD_CHIP_PRESENT))
        n++;
    if (n == 0)
        return;
    // The top byte of a chip holds flags, so opacity comes from the argument alone.
    uint8_t a = (uint8_t)(fminf(alpha, 1.0f) * 255.0f);
    uint8_t colours[4][4];
    for (int32_t i = 0; i < n; i++)
        hud_word_rgba(colours[i], chips[i], a);
    if (n == 1) {
        hud_band(x, y, width, height, 0.0f, 1.0f, colours[0], colours[0]);
        return;
    }
    // The first chip's flags decide direction and blending for the whole set.
    const float *table = (chips[0] & HUD_CHIP_REVERSED) ? hud_bands_reversed : hud_bands_normal;
    int blend = (chips[0] & HUD_CHIP_BLEND) != 0;
    // Blending runs between neighbours, so three colours make two bands, 0 to 0.5 and 0.5 to 1;
    // unblended they make three.
    int32_t bands = blend ? n - 1 : n;
    for (int32_t k = 1; k <= bands; k++) {
        // The last band is stretched to the far edge, which leaves no gap with fewer than four
        // bands.
        float from = table[k - 1], to = k == bands ? table[4] : table[k];
        const uint8_t *first = colours[k - 1], *second = blend ? colours[k] : colours[k - 1];
        hud_band(x, y, width, height, from, to, first, second);
    }
}

void hud_draw_color_bar(const uint32_t *colours, int32_t count, int32_t highlighted, float x, float y, float width,
                        float height, float alpha)
{
    if (!colours || count < 1 || !(alpha > 0.0f))
        return;
    float w = width / (float)count;
    for (int32_t i = 0; i < count; i++) {
        // Here the top byte is an opacity, doubled so that 0x80 reaches full strength.
        float a = (float)(colours[i] >> 24) * 2.0f * alpha;
        uint8_t c[4];
        hud_word_rgba(c, colours[i], a >= 255.0f ? 255 : (int)a);
        video_draw_quad(nullptr, x + (float)i * w, y, w, height, 0.0f, 0.0f, 1.0f, 1.0f, c);
        // Marks the lower fifth of the cell; an index outside the row marks nothing.
        if (i == highlighted) {
            uint8_t light[4] = {200, 200, 200, hud_alpha_byte(alpha)};
            video_draw_quad(nullptr, x + (float)i * w, y + 0.8f * height, w, 0.2f * height, 0.0f, 0.0f, 1.0f, 1.0f,
                            light);
        }
    }
}

void hud_draw_car_condition(RaceHud *hud, const HudFrame *frame, float x, float y, float width, float height,
                            float alpha)
{
    (void)width;
    if (!hud || !frame || !(alpha > 0.0f))
        return;
    video_set_virtual_screen(640.0f, 480.0f);
    hud_state.alpha = fminf(alpha, 1.0f);
    // e is the size of one panel unit: the 68-unit panel takes 80 percent of the height. A height
    // of 85 gives e = 1 and a top margin of 8.5.
    float x0 = x + 8.0f, y0 = y + 0.1f * height, e = 0.8f * height / 68.0f;
    uint8_t panel[4] = {128, 123, 135, 255};
    hud_draw_element_uv(hud, HUD_EL_TIRE_WEAR, x0, y0, 40.0f * e, 68.0f * e, 0.0f, 0.0f, 1.0f, 1.0f, panel);
    hud_draw_tyre_cells(frame, x0, y0, e);
    if (frame->fuel_capacity > 0.0f) {
        // The bar starts right of the panel; with x0 = 108 and e = 1 that is 164. Flooring first
        // also rounds negative positions downwards.
        HudPlacement p = {hud_trunc(floorf(x0 + 48.0f * e + 8.0f)), hud_trunc(floorf(y + height / 2.0f)), 86, 11, 0,
                          1};
        hud_draw_fuel_bar(hud, &p, frame->fuel, frame->fuel_capacity);
    }
}
