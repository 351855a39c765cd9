/*
 * hud_race_state.cpp: the race-state line above the meters (wrong-way
 * sign, automatic-drive and pit-lane notices, time limit, penalty, the
 * licence test's keep-leader count), the start information shown in the
 * first seconds of a race, and the refuelling gauge of a pit stop.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <stdio.h>

// Each function reads a HudFrame and draws through the RaceHud's elements, fonts and texts.
// hud_draw_race_state picks one message per call: the keep-leader count comes first, then a
// running penalty, then the state code, and it keeps the last code, the blink and the penalty
// clock in the record between frames. hud_draw_auvid_info takes its fades from hud_start_strengths
// and passes one of them to hud_draw_course_picture. Letter spacing lives in the shared hud_state,
// so code that widens it puts the old value back.
typedef struct HudStateText {
    // Null for a code that draws no text: code 0, or one shown as the wrong-way sign.
    const char *key;
    const char *fallback;
} HudStateText;

/* Codes 4..15; codes 1, 2, 3, 13 and 14 show the wrong-way sign. */
static const HudStateText hud_state_texts[16] = {
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"AutoDriveFullThrottle", "FULL THROTTLE"},
    {"AutoDriveReady", "GET READY TO DRIVE"},
    {"AutoDriveGo", "GO!"},
    {"PitTooFast", "Pit Lane entrance speed too high"},
    {"PitNotAllowed", "No Pitting-Stop allowed during last lap."},
    {"AutoDrive", "AUTO DRIVE"},
    {"SpeedLimit", "SPEED LIMIT"},
    {"InProgress", "In progress.."},
    {"ReturnToCourse", "Return to course"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"TimeLimit", ""},
};

static int hud_is_wrong_way(int32_t code) { return code == 1 || code == 2 || code == 3 || code == 13 || code == 14; }

// These codes are drawn with hud_state.spacing at 1.2.
static int hud_is_spaced(int32_t code) { return code == 7 || code == 8 || code == 9 || code == 11 || code == 12; }

static void hud_draw_state_line(HudFont *font, float y, const uint8_t colour[4], const char *text)
{
    hud_draw_string(font, 320.0f, y, 3, colour, text);
}

void hud_draw_race_state(RaceHud *hud, const HudFrame *frame, float dt)
{
    if (!hud || !frame)
        return;
    float y = frame->meter_style ? 348.0f : 430.0f;
    HudFont *font = hud_get_font(hud, "hn_20R");
    uint8_t grey[4] = {200, 200, 200, 255};
    char line[192];
    // This branch returns on both paths, so while the count shows, the penalty clock, stored state
    // code and blink stay as they were.
    if (frame->licence && frame->keep_leader > 0) {
        const char *format = hud_text(hud, "KeepLeader");
        if (!format[0] || !font)
            return;
        hud_format_number(line, sizeof line, format, (uint32_t)frame->keep_leader);
        hud_draw_state_line(font, y, grey, line);
        return;
    }
    // A frame without a penalty resets the clock, so the next penalty fades in from nothing.
    if (frame->penalty_frames < 1) {
        hud->penalty_time = 0.0f;
        // A code outside 0..15 becomes 0, which keeps the table index in range and draws nothing.
        int32_t code = frame->state_code >= 0 && frame->state_code < 16 ? frame->state_code : 0;
        // The blink restarts only when the code changes to a wrong-way one. Restarting it on each
        // frame would hold it at its beginning.
        if (code != hud->state_code && hud_is_wrong_way(code))
            hud_blink_set(&hud->warning_blink, 1.0f, 0.2f, 0.3f, 20.0f, 10.0f, 5, 0);
        hud->state_code = code;
        hud_blink_step(&hud->warning_blink, dt);
        if (hud_is_wrong_way(code)) {
            // The sign is centred on x 320 with its bottom edge on the text line y.
            const HudElement *e = hud_element(hud, HUD_EL_WRONGWAY);
            uint8_t c[4] = {255, 255, 255, (uint8_t)(hud->warning_blink.value * 255.0f)};
            if (e)
                hud_draw_element_uv(hud, HUD_EL_WRONGWAY, 320.0f - (float)e->width / 2.0f, y - (float)e->height,
                                    (float)e->width, (float)e->height, 0.0f, 0.0f, 1.0f, 1.0f, c);
            return;
        }
        const HudStateText *t = &hud_state_texts[code];
        if (!t->key || !font)
            return;
        const char *text = hud_text_or(hud, t->key, t->fallback);
        float spacing = hud_state.spacing;
        if (hud_is_spaced(code))
            hud_state.spacing = 1.2f;
        hud_draw_state_line(font, y, grey, text);
        hud_state.spacing = spacing;
        return;
    }
    const char *format = hud_text_or(hud, "Penalty", "%d sec. penalty");
    // Rounds frames up to whole seconds at 60 a second: 60 frames give 119 / 60 = 1, 61 give 120 /
    // 60 = 2. The 64-bit sum cannot overflow for a large count.
    int64_t seconds = ((int64_t)frame->penalty_frames + 59) / 60;
    hud_format_number(line, sizeof line, format, seconds);
    hud->penalty_time += dt;
    // Full strength is reached after 0.2 seconds of penalty; at 0.05 seconds it is a quarter.
    uint8_t red[4] = {200, 0, 0, hud_alpha_byte(fminf(hud->penalty_time / 0.2f, 1.0f))};
    if (font)
        hud_draw_state_line(font, y, red, line);
}

/* The start texts' and course picture's strengths at start clock a with
 * start length b. 0 and 0 when nothing is shown. */
static void hud_start_strengths(const HudFrame *frame, float *text, float *picture)
{
    // A NaN clock fails the comparison with itself and counts as 0.
    float a = frame->start_clock == frame->start_clock ? frame->start_clock : 0.0f, b = (float)frame->start_length;
    *text = *picture = 0.0f;
    if (frame->auvid) {
        // Both rise over 0.1 from clock 0.2 and fall over the last 0.3. With b = 3 the text ends
        // at t = 2.5 and the picture at t = 2, so at clock 2.55 the text is at 0.15 / 0.3 = 0.5
        // and the picture is gone.
        float t = a - 0.2f;
        *text = fminf(fmaxf(t / 0.1f, 0.0f), hud_clamp((hud_clamp(b - 0.5f, 2.0f, 3.5f) - t) / 0.3f, 0.0f, 1.0f));
        *picture = fminf(fmaxf(t / 0.1f, 0.0f), hud_clamp((hud_clamp(b, 0.0f, 2.0f) - t) / 0.3f, 0.0f, 1.0f));
        return;
    }
    if (frame->start_length == 0 || frame->prestart_frames <= 0)
        return;
    // Here the rise takes 0.5 and the fall 1. With b = 6 the text ends at t = 2.5 and the picture
    // at t = 1; with b of 5 or less the picture never appears.
    float t = a - 0.5f;
    *text = fminf(fmaxf(2.0f * t, 0.0f), hud_clamp(hud_clamp(b - 3.5f, 2.0f, 5.0f) - t, 0.0f, 1.0f));
    *picture = fminf(fmaxf(2.0f * t, 0.0f), hud_clamp(hud_clamp(b - 5.0f, 0.0f, 5.0f) - t, 0.0f, 1.0f));
}

void hud_draw_course_picture(RaceHud *hud, float strength)
{
    // Written as a negated comparison so that a NaN strength is refused too.
    if (!hud->course_picture || !(strength > 0.0f))
        return;
    uint8_t c[4] = {255, 255, 255, hud_alpha_byte(strength)};
    float w = (float)hud->picture_width, h = (float)hud->picture_height;
    // Anchored by its lower right corner at 604, 441, so pictures of different sizes line up
    // there.
    video_draw_quad(hud->course_picture, 604.0f - w, 441.0f - h + hud_state.offset_y, w, h, 0.0f, 0.0f, 1.0f, 1.0f,
                    c);
}

void hud_draw_auvid_info(RaceHud *hud, const HudFrame *frame)
{
    if (!hud || !frame)
        return;
    float c, p;
    hud_start_strengths(frame, &c, &p);
    if (!(c > 0.0f) && !(p > 0.0f))
        return;
    hud_state.alpha = 1.0f;
    // The two text lines need more than one official car; the course picture below does not.
    if (c > 0.0f && frame->official_cars > 1) {
        float spacing = hud_state.spacing;
        hud_state.spacing = 1.2f;
        uint8_t grey[4] = {200, 200, 200, hud_alpha_byte(c)}, orange[4] = {230, 134, 0, hud_alpha_byte(c)};
        hud_draw_text(hud, "hb_24#1", 320.0f, 264.0f, 15, grey, hud_text(hud, "AuvidRaceFormat1"));
        const char *format = hud_text(hud, "AuvidRaceFormat2");
        if (format[0]) {
            char line[128];
            hud_format_number(line, sizeof line, format, frame->auvid_points);
            hud_draw_text(hud, "hb_24#1*130,130", 320.0f, 304.0f, 15, orange, line);
        }
        hud_state.spacing = spacing;
    }
    hud_draw_course_picture(hud, p);
}

void hud_draw_refuel_gauge(RaceHud *hud, float fuel, float capacity)
{
    // Refuses a zero, negative or NaN capacity before the division.
    if (!hud || !(capacity > 0.0f))
        return;
    float f = hud_clamp(fuel / capacity, 0.0f, 1.0f);
    uint8_t white[4] = {255, 255, 255, 255}, orange[4] = {242, 168, 94, 255};
    /* Drawn as plain rectangles where a picture is missing. */
    const struct {
        // Array order is drawing order: background, bar, then the scale over the bar. The bar's
        // width follows the fuel, so 30 of 60 gives 155 * 0.5 = 77.5, and its whole picture is
        // squeezed into that width rather than cropped.
        int32_t element;
        float x, y, w, h;
        const uint8_t *colour;
    } parts[3] = {{HUD_EL_REFUEL_BG, 192, 45, 256, 26, white},
                  {HUD_EL_REFUEL_BAR, 207, 45, 155.0f * f, 26, orange},
                  {HUD_EL_REFUEL_SCALE, 206, 52, 157, 12, white}};
    for (const auto &part : parts) {
        if (hud_element(hud, part.element))
            hud_draw_element_uv(hud, part.element, part.x, part.y, part.w, part.h, 0.0f, 0.0f, 1.0f, 1.0f,
                                part.colour);
        else
            hud_fill_rect(part.x, part.y, part.w, part.h, part.colour);
    }
    char text[32];
    // The numbers use the unclamped fuel, unlike the bar. Adding a half rounds to nearest, so 42.6
    // reads as 43.
    snprintf(text, sizeof text, "%d/%d", hud_trunc(fuel + 0.5f), hud_trunc(capacity + 0.5f));
    hud_draw_text(hud, "hn_20R", 433.0f, 63.0f, 2, orange, text);
}
