/*
 * hud_compact.cpp: the compact meter cluster at the bottom right: unit
 * plate with digital speed, segmented rev bar with its red-zone line,
 * gear, shift lamp, pedal bars, fuel bar, g-meter, signs and tyre panel;
 * in total-time mode only the plate, speed, tyre panel and fuel bar.
 */
#include "present/hud/hud_local.h"

#include <math.h>

/* Items at the right edge take their widescreen x directly. */
static float hud_edge_x(float x) { return hud_state.widescreen ? x + 96.0f : x; }

// Each bar grows upward from a fixed foot at y 458: a throttle of 0.25 gives a top of 402 + 42 =
// 444 and a height of 14. In widescreen the group moves 96 units left, the mirror of the 96 that
// hud_edge_x adds on the right.
void hud_draw_pedal_bars(RaceHud *hud, float throttle, float brake)
{
    float x0 = hud_state.widescreen ? -70.0f : 26.0f;
    uint8_t white[4] = {255, 255, 255, 255};
    hud_draw_element_uv(hud, HUD_EL_PEDALS, x0, 398.0f, 22.0f, 66.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    const struct {
        float value, x;
        uint8_t colour[4];
    } bars[2] = {{throttle, x0 + 17.0f, {150, 184, 227, 255}}, {brake, x0 + 1.0f, {240, 0, 0, 255}}};
    for (const auto &bar : bars) {
        float level = hud_clamp(bar.value, 0.0f, 1.0f);
        if (level > 0.0f)
            hud_fill_rect(bar.x, 402.0f + (1.0f - level) * 56.0f, 4.0f, 56.0f * level, bar.colour);
    }
}

void hud_draw_fuel_bar(RaceHud *hud, const HudPlacement *placement, float fuel, float capacity)
{
    if (!hud || !placement)
        return;
    const HudElement *base = hud_element(hud, HUD_EL_FUEL_B0);
    // A placement width or height of zero or less falls back to the frame element's own size, and
    // to 0 when that element is missing.
    float w = placement->width > 0 ? (float)placement->width : base ? (float)base->width : 0.0f;
    float h = placement->height > 0 ? (float)placement->height : base ? (float)base->height : 0.0f;
    float x, y;
    hud_place_box(placement, w, h, &x, &y);
    uint8_t white[4] = {255, 255, 255, 255}, blue[4] = {150, 184, 227, 255};
    hud_draw_element_uv(hud, HUD_EL_FUEL_B0, x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, white);
    const HudElement *bar = hud_element(hud, HUD_EL_FUEL_B1);
    // Leaving here keeps the empty frame already drawn. The negated comparison also catches a NaN
    // capacity, and the width test protects the division that finds the texture edge.
    if (!bar || !(capacity > 0.0f) || bar->width <= 0)
        return;
    // The level is rounded to whole tenths, so 37 of 100 becomes 3.7 + 0.5, floored to n = 4.
    int32_t n = (int32_t)floorf(10.0f * hud_clamp(fuel / capacity, 0.0f, 1.0f) + 0.5f);
    // n = 4 gives 35.8 units, n = 6 gives 50.2 with the extra 4, and n = 10 gives 71. An empty
    // tank still shows 15 units. The same width sets the right texture edge below, so the picture
    // is cropped and not squeezed.
    float bw = 15.0f + 5.2f * (float)n + (n < 6 ? 0.0f : 4.0f);
    hud_draw_element_uv(hud, HUD_EL_FUEL_B1, x, y, bw, 11.0f, 0.0f, 0.0f, bw / (float)bar->width, 1.0f, blue);
}

static void hud_draw_rev_bar(RaceHud *hud, const HudFrame *frame)
{
    if (!hud_element(hud, HUD_EL_REV_BAR) || !(frame->rev_limit > 0.0f))
        return;
    float x = hud_edge_x(454.0f);
    uint8_t shadow[4] = {0, 0, 0, 128}, white[4] = {255, 255, 255, 255}, line[4] = {153, 0, 0, 224};
    hud_draw_element_uv(hud, HUD_EL_REV_BAR, x, 454.0f, 160.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f, shadow);
    // The factor 0.7 puts the rev limit at seven tenths of the bar, about 112 units along, which
    // is where the line drawn last begins. The rest of the bar is for speeds above the limit.
    float fraction = hud_clamp(frame->engine_speed * 0.7f / frame->rev_limit, 0.0f, 1.0f);
    // Snaps down to one of 40 segments of 4 units. At 0.8 of the limit, 0.56 becomes 22 segments,
    // or 0.55, and 88 units are lit over the dark full-length copy.
    fraction = floorf(fraction * 40.0f) / 40.0f;
    if (fraction > 0.0f)
        hud_draw_element_uv(hud, HUD_EL_REV_BAR, x, 454.0f, 160.0f * fraction, 10.0f, 0.0f, 0.0f, fraction, 1.0f,
                            white);
    hud_fill_rect(x + 112.8f, 451.0f, 159.0f - 112.8f, 2.0f, line);
}

void hud_draw_compact_meters(RaceHud *hud, const HudFrame *frame)
{
    if (!hud || !frame)
        return;
    int mph = frame->units == 1;
    // Metres per second become km/h, then mph when units is 1: 50 gives 180 km/h or about 111.9
    // mph. The half added at the calls below is for rounding.
    float speed = frame->speed * 3.6f * (mph ? 0.6214f : 1.0f);
    uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
    int32_t plate = mph ? HUD_EL_SPEED_MPH : HUD_EL_SPEED_KMPH;
    // This mode returns early and ignores extras for the tyre panel. Plate and digits both sit 12
    // units higher than in the normal layout, so move them together.
    if (frame->total_time_mode) {
        hud_draw_element_uv(hud, plate, hud_edge_x(532.0f), 408.0f, 82.0f, 26.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
        HudPlacement digital = {581, 426, 0, 0, 13, 1};
        hud_draw_digital_speed(hud, &digital, hud_trunc(speed + 0.5f));
        hud_draw_tyre_panel(hud, frame);
        HudPlacement fuel = {74, 422, 86, 11, 0, 1};
        if (frame->fuel_capacity > 0.0f)
            hud_draw_fuel_bar(hud, &fuel, frame->fuel, frame->fuel_capacity);
        return;
    }
    hud_draw_element_uv(hud, plate, hud_edge_x(532.0f), 420.0f, 82.0f, 26.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    HudPlacement digital = {581, 438, 0, 0, 13, 1};
    hud_draw_digital_speed(hud, &digital, hud_trunc(speed + 0.5f));
    HudPlacement fuel = {107, 434, 86, 11, 4, 1};
    // The capacity is tested here as well because hud_draw_fuel_bar would otherwise still draw its
    // empty frame.
    if (frame->extras && frame->fuel_capacity > 0.0f)
        hud_draw_fuel_bar(hud, &fuel, frame->fuel, frame->fuel_capacity);
    hud_draw_rev_bar(hud, frame);
    float gx = hud_edge_x(502.0f);
    hud_draw_element_uv(hud, HUD_EL_GEAR_BASE, gx, 420.0f, 24.0f, 26.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    char gear[2];
    hud_gear_text(frame->gear, gear);
    hud_draw_string(hud_get_font(hud, "VX8meter#1"), gx + 12.0f, 434.0f, 15, black, gear);
    const HudElement *lamp = hud_element(hud, HUD_EL_TIMING_LAMP);
    if (lamp) {
        // The lamp is drawn in both states, with a red colour when lit and an opaque black one
        // when not.
        uint8_t c[4] = {(uint8_t)(frame->shift_lamp ? 255 : 0), 0, 0, 255};
        // Subtracting the width pins the lamp's right edge 4 units left of the gear plate,
        // whatever the size of its picture.
        hud_draw_element_uv(hud, HUD_EL_TIMING_LAMP, hud_edge_x(498.0f) - (float)lamp->width, 436.0f,
                            (float)lamp->width, (float)lamp->height, 0.0f, 0.0f, 1.0f, 1.0f, c);
    }
    if (frame->extras)
        hud_draw_tyre_panel(hud, frame);
    hud_draw_pedal_bars(hud, frame->throttle, frame->brake);
    hud_draw_g_meter(hud, frame);
    if (frame->extras)
        hud_draw_signs_held(hud, frame);
}
