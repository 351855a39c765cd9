/*
 * hud_analog.cpp: the analogue meter cluster at the bottom centre: speed
 * and rev dials with motion-blurred needles and a red zone, gear, digital
 * speed, shift lamp, odometer, warning signs, g-meter, tyre panel, pedal
 * bars, fuel gauge and the boost gauge of turbo cars.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <stdio.h>

static const float HUD_PI = 3.14159265358979f;

// One dial picture: the largest requested maximum it serves, its element, and the value at the end
// of its scale, by which the needle is placed.
typedef struct HudDialFace {
    float threshold;
    int32_t element;
    float maximum;
} HudDialFace;

// Rows must rise by threshold because the first match wins. The mph list stops at 240, so a larger
// maximum gets that face too.
static const HudDialFace hud_speed_faces_mph[] = {{80, 25, 80}, {160, 26, 160}, {240, 27, 240}};
static const HudDialFace hud_speed_faces_kmh[] = {{80, 25, 80}, {160, 26, 160}, {240, 27, 240}, {320, 28, 320}};
// The last row's huge threshold catches anything above 12000, and its needle is scaled to 18000.
static const HudDialFace hud_rev_faces[] = {{4000, 29, 4000},   {5000, 30, 5000},   {6000, 31, 6000},
                                            {7000, 32, 7000},   {8000, 33, 8000},   {9000, 34, 9000},
                                            {10000, 35, 10000}, {12000, 36, 12000}, {1e30f, 37, 18000}};

/* The first face whose threshold reaches the maximum, else the last. */
static const HudDialFace *hud_pick_face(const HudDialFace *faces, int32_t count, float maximum)
{
    // A maximum of 200 skips 80 and 160 and takes the 240 face. NaN matches no row and gets the
    // last one.
    for (int32_t i = 0; i < count; i++)
        if (faces[i].threshold >= maximum)
            return &faces[i];
    return &faces[count - 1];
}

// The speed dial's x is its left edge and the rev dial's its right edge, which places them
// symmetrically about x = 320.
static const HudPlacement hud_speed_dial = {152, 352, 130, 100, 0, 0};
static const HudPlacement hud_rev_dial = {488, 352, 130, 100, 1, 0};

static const HudPlacement hud_sign_places[3] = {
    {121, 452, 24, 24, 1, 2}, {154, 452, 24, 24, 1, 2}, {486, 452, 24, 24, 0, 2}};
static const uint8_t hud_sign_colours[3][3] = {{150, 184, 227}, {200, 0, 0}, {200, 0, 0}};

static float hud_speed_for_display(const HudFrame *frame)
{
    // Metres per second to km/h, then to mph if units is 1: 50 becomes 180 km/h or about 111.9
    // mph.
    float v = frame->speed * 3.6f;
    return frame->units == 1 ? v * 0.6214f : v;
}

/* Levels of the three signs: sign 0 by its code, sign 1 by its flag,
 * sign 2 as given. */
static void hud_sign_inputs(const HudFrame *frame, int32_t out[3])
{
    // Levels count in halves, so 2 is full colour. Code 2 gives level 3, which the analogue
    // cluster shows at 1.5 times the colour and hud_draw_sign replaces by its strength argument.
    // The mask keeps the index within the table.
    static const int32_t code_levels[4] = {0, 1, 3, 0};
    out[0] = code_levels[frame->sign0_code & 3];
    out[1] = frame->sign1_flag ? 2 : 0;
    out[2] = frame->sign2_level;
}

// Draws from back to front: red zone, face picture, then needle. Start and end are the needle
// angles in degrees for 0 and maximum, dial is the slot that remembers the last angle, and red is
// the value where the zone begins, 0 for none.
static void hud_draw_dial(RaceHud *hud, int32_t dial, const HudPlacement *p, int32_t face, float value,
                          float maximum, float pivot_offset, float start, float end, int32_t copies, float red)
{
    const HudElement *e = hud_element(hud, face);
    // The size comes from the placement, else from the element, else it is 0 when the element is
    // missing.
    float w = p->width > 0 ? (float)p->width : e ? (float)e->width : 0.0f;
    float h = p->height > 0 ? (float)p->height : e ? (float)e->height : 0.0f;
    float bx, by;
    hud_place_box(p, w, h, &bx, &by);
    // The zone and needle go straight to the video layer, so the vertical offset is added to their
    // pivot here; the face is passed its box without it.
    float px = bx + w / 2.0f + pivot_offset, py = by + h / 2.0f + 15.0f + hud_state.offset_y;
    uint8_t zone[4] = {153, 0, 0, (uint8_t)(255.0f * hud_clamp(hud_state.alpha, 0.0f, 1.0f))};
    if (red > 0.0f && maximum > 0.0f)
        for (float b = (end - start) * red / maximum + start; b < end; b += 0.5f) {
            // The last strip is shortened to stop at the end angle. Span is the arc length at
            // radius 50.3, about 0.44 for half a degree, and the extra 0.5 of height makes
            // neighbours overlap so that no gaps show.
            float d = fminf(0.5f, end - b), span = d * 50.32773f * HUD_PI / 180.0f;
            video_draw_quad_rotated(nullptr, px + 40.999996f, py - span / 2.0f - 0.25f, 18.655464f, span + 0.5f, px,
                                    py, b + d / 2.0f, zone);
        }
    uint8_t white[4] = {255, 255, 255, 255};
    hud_draw_element_uv(hud, face, bx, by, w, h, 0.0f, 0.0f, 1.0f, 1.0f, white);
    float ratio = maximum > 0.0f ? value / maximum : 0.0f;
    // The needle may run 2 degrees past the scale's end but not below its start.
    float angle = hud_clamp((end - start) * ratio + start, start, end + 2.0f);
    // A negative stored angle means there is no previous frame, so the needle appears in place
    // without a sweep.
    float previous = hud->needle_angles[dial] < 0.0f ? angle : hud->needle_angles[dial];
    hud->needle_angles[dial] = angle;
    uint8_t needle[4] = {200, 0, 0, (uint8_t)(42.0f * hud_clamp(hud_state.alpha, 0.0f, 1.0f))};
    // Motion blur: faint copies spread from the last angle to the new one, the final copy exactly
    // on it. Moving from 200 to 210 with 5 copies draws 202, 204, 206, 208 and 210; a needle at
    // rest stacks them and looks more solid.
    for (int32_t i = 1; i <= copies; i++)
        video_draw_quad_rotated(nullptr, px - 18.582f, py - 1.3345501f, 76.26f, 2.6691f, px, py,
                                previous + (float)i / (float)copies * (angle - previous), needle);
}

void hud_draw_digital_speed(RaceHud *hud, const HudPlacement *placement, int32_t speed)
{
    HudFont *font = hud_get_font(hud, "VX8meter#1");
    // A new sample is taken on every second call, and this runs before the font check so that the
    // samples stay current without a font. Calling it twice in a frame would double the sampling
    // rate.
    hud->speed_frames++;
    if (hud->speed_frames & 1) {
        hud->speed_previous = hud->speed_current;
        // The digits show speed without a sign. INT32_MIN has no positive counterpart, so it
        // becomes INT32_MAX.
        hud->speed_current = speed < 0 ? (speed == INT32_MIN ? INT32_MAX : -speed) : speed;
    }
    if (!font)
        return;
    char text[16];
    // Shows the larger of the last two samples, which steadies the digits: 99, 100, 99 still reads
    // 100 at the third sample.
    snprintf(text, sizeof text, "%3d",
             hud->speed_current > hud->speed_previous ? hud->speed_current : hud->speed_previous);
    // Places the text by the width of three zeros and draws it right-aligned, so the digits keep
    // their columns as the speed goes from 99 to 100.
    float digits = hud_measure_string(font, "000");
    float x = hud_place(placement->x_flags, (float)placement->x, digits) + digits;
    uint8_t blue[4] = {150, 184, 227, 255};
    hud_draw_string(font, x, (float)placement->y, 2, blue, text);
}

void hud_draw_tyre_panel(RaceHud *hud, const HudFrame *frame)
{
    HudPlacement p;
    // The first matching mode decides the place. The y values are bottom edges, and only the last
    // place moves outward in widescreen.
    if (frame->total_time_mode)
        p = {30, 436, 40, 68, 0, 1};
    else if (frame->split_screen)
        p = {32, 464, 40, 68, 0, 1};
    else if (frame->meter_style)
        p = {26, 465, 40, 68, 0, 1};
    else
        p = {58, 464, 40, 68, 4, 1};
    float x, y;
    hud_place_box(&p, 40.0f, 68.0f, &x, &y);
    uint8_t panel[4] = {128, 123, 135, 255};
    hud_draw_element_uv(hud, HUD_EL_TIRE_WEAR, x, y, 40.0f, 68.0f, 0.0f, 0.0f, 1.0f, 1.0f, panel);
    hud_draw_tyre_cells(frame, x, y, 1.0f);
}

// Takes the panel's top left corner and a scale e, so a panel drawn at another size can use it as
// well.
void hud_draw_tyre_cells(const HudFrame *frame, float x, float y, float e)
{
    static const float cells[4][2] = {{4, 8}, {30, 8}, {4, 50}, {30, 50}};
    /* The cells' alpha takes the alpha factor twice, as the game's does. */
    uint8_t a = (uint8_t)(255.0f * hud_clamp(hud_state.alpha, 0.0f, 1.0f));
    for (int i = 0; i < 4; i++) {
        // The colours lie packed, three bytes per tyre in the order of the cells table: upper
        // left, upper right, lower left, lower right.
        const uint8_t *rgb = frame->tyre_colours + 3 * i;
        uint8_t c[4] = {rgb[0], rgb[1], rgb[2], a};
        hud_fill_rect(x + cells[i][0] * e, y + cells[i][1] * e, 6.0f * e, 11.0f * e, c);
    }
}

void hud_draw_g_meter(RaceHud *hud, const HudFrame *frame)
{
    if (frame->display_flags & 0x200)
        return;
    // NaN fails the comparison with itself and is shown as 0, the centre.
    float lateral = frame->lateral_g == frame->lateral_g ? frame->lateral_g : 0.0f;
    float t = hud_clamp(lateral, -2.0f, 2.0f) * 0.5f;
    uint8_t white[4] = {255, 255, 255, 255}, blue[4] = {150, 184, 227, 255};
    hud_draw_element_uv(hud, HUD_EL_G_BASE, 213.0f, 440.0f, 214.0f, 24.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    const HudElement *point = hud_element(hud, HUD_EL_G_POINT);
    // The point is centred on x = 320 and moves about 50.5 units per g, stopping at 2 g either
    // side. It is drawn at its picture's own size, so a missing picture skips it.
    if (point)
        hud_draw_element_uv(hud, HUD_EL_G_POINT, 320.0f + 101.008f * t - (float)point->width / 2.0f,
                            448.0f - (float)point->height / 2.0f, (float)point->width, (float)point->height, 0.0f,
                            0.0f, 1.0f, 1.0f, blue);
}

void hud_gear_text(int32_t gear, char out[2])
{
    // Gear 0 is reverse, 1 to 9 show their digit, and other values show '0', which keeps the text
    // to one character.
    out[0] = gear == 0 ? 'R' : (char)('0' + (gear > 0 && gear < 10 ? gear : 0));
    out[1] = 0;
}

static void hud_draw_pedals_and_fuel(RaceHud *hud, const HudFrame *frame)
{
    if (hud_element(hud, HUD_EL_PEDAL_BAR)) {
        uint8_t red[4] = {240, 0, 0, 255}, blue[4] = {150, 184, 227, 255};
        float b = hud_clamp(frame->brake, 0.0f, 1.0f);
        // The bar grows upward from y = 431.5, and the texture is cropped by the same share, so
        // the picture is uncovered and not squashed. A brake of 0.5 draws 29 units from y = 402.5
        // with the lower half of the picture.
        if (b > 0.0f)
            hud_draw_element_uv(hud, HUD_EL_PEDAL_BAR, 273.0f, 431.5f - 58.0f * b, 20.0f, 58.0f * b, 0.0f, 1.0f - b,
                                1.0f, 1.0f, red);
        float t = hud_clamp(frame->throttle, 0.0f, 1.0f);
        // The swapped horizontal texture coordinates mirror the brake's picture.
        if (t > 0.0f)
            hud_draw_element_uv(hud, HUD_EL_PEDAL_BAR, 347.0f, 431.5f - 58.0f * t, 20.0f, 58.0f * t, 1.0f, 1.0f - t,
                                0.0f, 1.0f, blue);
    }
    // Also true for a NaN capacity; it guards the division below and leaves out the whole fuel
    // gauge.
    if (!(frame->fuel_capacity > 0.0f))
        return;
    float f = hud_clamp(frame->fuel / frame->fuel_capacity, 0.0f, 1.0f);
    uint8_t white[4] = {255, 255, 255, 255};
    hud_draw_element_uv(hud, HUD_EL_FUEL_A0, 130.0f, 371.0f, 38.0f, 64.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    // Fuel is shown in tenths, rounded to the nearest: a quarter tank gives 3, and below a
    // twentieth no level is drawn.
    int32_t n = (int32_t)floorf(10.0f * f + 0.5f);
    if (n > 0 && hud_element(hud, HUD_EL_FUEL_A1)) {
        // h is the part cut off at the top, in units of the 64-unit picture. Each tenth uncovers
        // 5.2, with 4 more from 6 up: n = 5 cuts 34, n = 6 cuts 24.8 and n = 10 cuts 4. The
        // texture starts at h / 64 so that the level stays in line with the gauge beneath.
        float h = 60.0f - 5.2f * (float)n - (n < 6 ? 0.0f : 4.0f);
        uint8_t c[4];
        if (n < 3)
            hud_rgba(c, 200, 0, 0, 255);
        else
            hud_rgba(c, 150, 184, 227, 255);
        hud_draw_element_uv(hud, HUD_EL_FUEL_A1, 130.0f, 371.0f + h, 38.0f, 64.0f - h, 0.0f, h / 64.0f, 1.0f, 1.0f, c);
    }
}

/* One band of the boost needle across its width, between the fractions
 * lo and hi of the half-width on one side. */
static void hud_boost_band(float px, float py, float angle, float lo, float hi, int red, float alpha)
{
    float r = angle * HUD_PI / 180.0f, cs = cosf(r), sn = sinf(r);
    // The needle tapers: it reaches 13.5 behind the pivot and 22.95 ahead, and narrows from back
    // to front.
    const float back = -13.5f, front = 22.95f, half_back = 1.6038f, half_front = 1.002375f;
    float local[4][2] = {{back, half_back * lo}, {front, half_front * lo}, {front, half_front * hi},
                         {back, half_back * hi}};
    // The corners are turned here and handed over as finished points, so the vertical offset has
    // to be added by hand.
    float points[8];
    for (int i = 0; i < 4; i++) {
        points[2 * i] = px + local[i][0] * cs - local[i][1] * sn;
        points[2 * i + 1] = py + hud_state.offset_y + local[i][0] * sn + local[i][1] * cs;
    }
    uint8_t c[4] = {(uint8_t)red, 0, 0, (uint8_t)(42.0f * hud_clamp(alpha, 0.0f, 1.0f))};
    video_fill_quad_points(points, c);
}

static void hud_draw_boost_gauge(RaceHud *hud, const HudFrame *frame)
{
    if (!frame->turbo)
        return;
    uint8_t black[4] = {0, 0, 0, 255}, white[4] = {255, 255, 255, 255};
    // The same picture is drawn twice, black beneath the needle and white above it. The needle
    // must stay between the two.
    hud_draw_element_uv(hud, HUD_EL_BOOST, 495.0f, 377.0f, 54.0f, 54.0f, 0.0f, 0.0f, 1.0f, 1.0f, black);
    float boost = frame->boost == frame->boost ? frame->boost : 0.0f;
    // The scale turns 216 degrees for a boost of 2.4: 1.2 points to 198 and 2.4 to 306, with 2
    // degrees to spare.
    float angle = hud_clamp(boost / 2.4f * 216.0f + 90.0f, 90.0f, 308.0f);
    // Slot 2 belongs to this gauge; hud_draw_analog_meters gives 0 and 1 to the speed and rev
    // dials.
    float previous = hud->needle_angles[2] < 0.0f ? angle : hud->needle_angles[2];
    hud->needle_angles[2] = angle;
    // Fractions of the needle's half-width with their red level, darker towards the edges.
    static const float bands[3][3] = {{-1.0f / 3.0f, 1.0f / 3.0f, 177}, {1.0f / 3.0f, 2.0f / 3.0f, 132},
                                      {2.0f / 3.0f, 1.0f, 86}};
    for (int i = 1; i <= 5; i++) {
        float a = previous + (float)i / 5.0f * (angle - previous);
        for (const auto &band : bands) {
            hud_boost_band(522.0f, 404.0f, a, band[0], band[1], (int)band[2], hud_state.alpha);
            // The centre band already covers both sides, so only the outer two are mirrored.
            // Mirroring the centre too would blend it twice.
            if (band[0] > 0.0f)
                hud_boost_band(522.0f, 404.0f, a, -band[1], -band[0], (int)band[2], hud_state.alpha);
        }
    }
    hud_draw_element_uv(hud, HUD_EL_BOOST, 495.0f, 377.0f, 54.0f, 54.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
}

void hud_draw_analog_meters(RaceHud *hud, const HudFrame *frame)
{
    if (!hud || !frame)
        return;
    int mph = frame->units == 1;
    float speed = hud_speed_for_display(frame);
    uint8_t white[4] = {255, 255, 255, 255}, blue[4] = {150, 184, 227, 255}, black[4] = {0, 0, 0, 255};
    // The panel goes first because the dials, lamp and digits are drawn on top of it.
    hud_draw_element_uv(hud, HUD_EL_PANEL_BASE, 152.0f, 350.0f, 336.0f, 102.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    if (frame->extras) {
        HudFont *odd = hud_get_font(hud, "VX8oddmeter#1");
        // Whole kilometres are the odometer divided by 1000, miles by 1600: 123456 shows 000123 or
        // 000077. The cap at 999999 keeps six digits.
        uint32_t km = frame->odometer / (mph ? 160u : 100u) / 10u;
        char text[16];
        snprintf(text, sizeof text, "%06u", km > 999999u ? 999999u : km);
        if (odd)
            hud_draw_string(odd, 217.0f - hud_measure_string(odd, text) / 2.0f, 407.0f, 0, blue, text);
    }
    const HudElement *lamp = hud_element(hud, HUD_EL_TIMING_LAMP);
    if (lamp) {
        // An unlit lamp is drawn black, not left out.
        uint8_t c[4] = {(uint8_t)(frame->shift_lamp ? 255 : 0), 0, 0, 255};
        hud_draw_element_uv(hud, HUD_EL_TIMING_LAMP, 423.0f - (float)lamp->width / 2.0f,
                            390.0f - (float)lamp->height / 2.0f, (float)lamp->width, (float)lamp->height, 0.0f, 0.0f,
                            1.0f, 1.0f, c);
    }
    // The face follows the car's dial maximum and not its current speed, so the scale doesn't
    // change while driving.
    const HudDialFace *sf = mph ? hud_pick_face(hud_speed_faces_mph, 3, frame->speed_dial_max)
                                : hud_pick_face(hud_speed_faces_kmh, 4, frame->speed_dial_max);
    // Both dials sweep 220 degrees. On the 240 face, 120 points to 146 + 110 = 256.
    hud_draw_dial(hud, 0, &hud_speed_dial, sf->element, speed, sf->maximum, 1.0f, 146.0f, 366.0f, 5, 0.0f);
    const HudDialFace *rf = hud_pick_face(hud_rev_faces, 9, (float)frame->rev_dial_max);
    hud_draw_dial(hud, 1, &hud_rev_dial, rf->element, frame->engine_speed, rf->maximum, -1.0f, 174.0f, 394.0f, 8,
                  frame->rev_limit);
    hud_draw_element_uv(hud, HUD_EL_GEAR_BASE, 308.0f, 362.0f, 24.0f, 26.0f, 0.0f, 0.0f, 1.0f, 1.0f, white);
    char gear[2];
    hud_gear_text(frame->gear, gear);
    hud_draw_string(hud_get_font(hud, "VX8meter#1"), 320.0f, 376.0f, 15, black, gear);
    HudPlacement digital = {318, 411, 0, 0, 2, 0};
    hud_draw_digital_speed(hud, &digital, hud_trunc(speed + 0.5f));
    if (frame->extras) {
        int32_t levels[3];
        hud_sign_inputs(frame, levels);
        for (int i = 0; i < 3; i++) {
            // Level 3 gives 1.5, so the clamp is needed: sign 0 goes from 150, 184, 227 to 225,
            // 255, 255. Level 0 draws the sign black.
            float k = (float)levels[i] / 2.0f;
            uint8_t c[4];
            hud_rgba(c, (int)hud_clamp(hud_sign_colours[i][0] * k, 0.0f, 255.0f),
                     (int)hud_clamp(hud_sign_colours[i][1] * k, 0.0f, 255.0f),
                     (int)hud_clamp(hud_sign_colours[i][2] * k, 0.0f, 255.0f), 255);
            const HudPlacement *p = &hud_sign_places[i];
            // Adding i relies on the three sign elements having consecutive numbers in the order
            // of the levels.
            hud_draw_element(hud, HUD_EL_SIGN_ASM + i, p->x_flags, p->y_flags, (float)p->x, (float)p->y,
                             (float)p->width, (float)p->height, c);
        }
    }
    hud_draw_element_uv(hud, mph ? HUD_EL_MPH : HUD_EL_KMPH, 306.0f, 419.0f, 28.0f, 9.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                        white);
    hud_draw_g_meter(hud, frame);
    if (frame->extras)
        hud_draw_tyre_panel(hud, frame);
    hud_draw_pedals_and_fuel(hud, frame);
    hud_draw_boost_gauge(hud, frame);
}

/* A sign of the compact cluster: held one frame after it goes dark. */
void hud_draw_sign(RaceHud *hud, int32_t sign, int32_t level, float strength)
{
    // The x flags combine centring with a shift of 96 units to the left in widescreen.
    static const HudPlacement places[3] = {
        {119, 464, 24, 24, 6, 1}, {147, 464, 24, 24, 6, 1}, {175, 464, 24, 24, 6, 1}};
    if (sign < 0 || sign > 2)
        return;
    float s = level == 3 ? strength : (float)level / 2.0f;
    // Takes the brighter of this frame's and the last frame's level, so a sign that flickers off
    // for one frame stays lit.
    float k = fmaxf(s, hud->sign_levels[sign]);
    uint8_t c[4];
    hud_rgba(c, (int)hud_clamp(hud_sign_colours[sign][0] * k, 0.0f, 255.0f),
             (int)hud_clamp(hud_sign_colours[sign][1] * k, 0.0f, 255.0f),
             (int)hud_clamp(hud_sign_colours[sign][2] * k, 0.0f, 255.0f), 255);
    const HudPlacement *p = &places[sign];
    hud_draw_element(hud, HUD_EL_SIGN_ASM + sign, p->x_flags, p->y_flags, (float)p->x, (float)p->y, (float)p->width,
                     (float)p->height, c);
    // Stores this frame's own level and not the held k, which would keep the sign lit for good.
    // The hold lasts one frame only if each sign is drawn once per frame.
    hud->sign_levels[sign] = s;
}

void hud_draw_signs_held(RaceHud *hud, const HudFrame *frame)
{
    int32_t levels[3];
    hud_sign_inputs(frame, levels);
    // Strength 1 shows a level 3 sign at its plain colour here, unlike the brighter one in the
    // analogue cluster.
    for (int i = 0; i < 3; i++)
        hud_draw_sign(hud, i, levels[i], 1.0f);
}
