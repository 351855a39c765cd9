/*
 * hud_messages.cpp: the short texts the race announces (lap and section
 * times, speed traps, gaps), queued or joined in eight slots, faded in
 * and out over 0.15 s, with the picture of the car a gap refers to.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Turns race events into timed texts and draws them against a clock that hud_draw_messages
// advances by dt. The posting functions format a text and hand it to hud_post_message, which fills
// an expired slot and fixes its start time. Lap, section and speed texts queue one after another,
// while gaps join the latest start, 25 units lower and with an optional car picture. Colours and
// times stay in the slot, so drawing only has to work out the fade.
static const uint32_t HUD_GREY_WORD = 0x80C8C8C8u;
// Red sits in the low byte, so this is 150, 184, 227. The top byte is an opacity that is doubled
// when drawn, which makes 0x80 full strength.
static const uint32_t HUD_BLUE_WORD = 0x80E3B896u;
static const uint32_t HUD_RED_WORD = 0x800000C8u;
static const uint32_t HUD_LAP_BLUE_WORD = 0x80FF8080u;
// Ends 0.15 s before a three-second gap text, so the picture has gone when the text starts to
// fade.
static const float HUD_ICON_SECONDS = 2.85f;

// The smaller of the fade-in and fade-out ramps: an age of 0.075 gives 0.5. A negative age, from a
// text still waiting in the queue, gives 0.
static float hud_fade_strength(float age, float duration)
{
    return fminf(hud_clamp(age / 0.15f, 0.0f, 1.0f), hud_clamp((duration - age) / 0.15f, 0.0f, 1.0f));
}

float hud_post_message(RaceHud *hud, const char *text, uint32_t colour, float indent, float offset,
                       float duration, int join)
{
    if (!hud || !text)
        return -1.0f;
    HudMessage *slot = nullptr;
    // A waiting text ends in the future, so its slot is not taken for an expired one.
    for (HudMessage &m : hud->messages)
        if (hud->message_clock >= m.start + m.duration) {
            slot = &m;
            break;
        }
    // With no slot free the text is dropped and the queue times stay untouched; callers see -1.
    if (!slot)
        return -1.0f;
    float start;
    // With clock 5, last start 4, next free 7 and duration 3, a joined text starts at 5 and moves
    // next free to 8; a queued one starts at 7 and moves it to 10.
    if (join) {
        start = fmaxf(hud->message_last_start, hud->message_clock);
        hud->message_next_free = fmaxf(hud->message_next_free, start + duration);
    } else {
        start = fmaxf(hud->message_next_free, hud->message_clock);
        hud->message_next_free = start + duration;
    }
    hud->message_last_start = start;
    // Copies at most the slot's size less one, so callers may pass a local buffer and long texts
    // are cut.
    size_t length = strnlen(text, sizeof slot->text - 1);
    memcpy(slot->text, text, length);
    slot->text[length] = 0;
    slot->colour = colour;
    slot->x = 320.0f + indent;
    slot->y = 139.0f + offset;
    slot->start = start;
    slot->duration = duration;
    return start;
}

void hud_post_lap_time(RaceHud *hud, uint32_t ms)
{
    char text[16];
    hud_format_time(ms, text);
    hud_post_message(hud, text, HUD_GREY_WORD, 0.0f, 0.0f, 3.0f, 0);
}

void hud_post_section_time(RaceHud *hud, int32_t section, uint32_t ms)
{
    char time[16], text[64];
    hud_format_time(ms, time);
    snprintf(text, sizeof text, "%s%d   %s", hud_text(hud, "WordOfSectionTime"), section, time);
    hud_post_message(hud, text, HUD_GREY_WORD, 0.0f, 0.0f, 3.0f, 0);
}

void hud_post_speed(RaceHud *hud, float speed, int mph)
{
    char text[24];
    if (speed > 0.0f) {
        // Rounds to tenths: 87.26 becomes 873 and prints as 087.3. The cap at 999.9 keeps each
        // field to one digit.
        int32_t v = hud_trunc(floorf(fminf(speed, 999.9f) * 10.0f + 0.5f));
        snprintf(text, sizeof text, "%d%d%d.%d%s", v / 1000, v % 1000 / 100, v % 100 / 10, v % 10,
                 mph ? "mph" : "km/h");
    } else {
        snprintf(text, sizeof text, "%c%c%c.%c%s", 127, 127, 127, 127, mph ? "mph" : "km/h");
    }
    hud_post_message(hud, text, HUD_GREY_WORD, 0.0f, 0.0f, 3.0f, 0);
}

/* Gap posts wait for the display to have faded in at the race start. */
static int hud_gap_allowed(const RaceHud *hud) { return hud && hud->effective_alpha == 1.0f; }

// A negative start means the text was dropped, so its picture is left out too. There is one
// picture, and a new one replaces it.
static void hud_start_icon(RaceHud *hud, float start, int32_t car, float x)
{
    if (car < 0 || start < 0.0f)
        return;
    hud->icon_start = start;
    hud->icon_car = car;
    hud->icon_x = x;
    hud->icon_y = 161.0f;
}

void hud_post_gap(RaceHud *hud, int32_t gap_ms, int32_t kind, int32_t car)
{
    if (!hud_gap_allowed(hud))
        return;
    char time[16], text[32];
    // Widened before negating, because the lowest 32-bit value has no positive counterpart.
    uint32_t magnitude = gap_ms < 0 ? (uint32_t)(-(int64_t)gap_ms) : (uint32_t)gap_ms;
    hud_format_time(magnitude, time);
    snprintf(text, sizeof text, "%c %s", gap_ms >= 0 ? '+' : 127, time);
    // Kinds 1 and 2 force blue or red; otherwise the sign decides, and a gap of zero is blue
    // despite its plus sign.
    uint32_t colour = kind == 1 ? HUD_BLUE_WORD : kind == 2 ? HUD_RED_WORD : gap_ms <= 0 ? HUD_BLUE_WORD : HUD_RED_WORD;
    float start = hud_post_message(hud, text, colour, car >= 0 ? 32.0f : 0.0f, 25.0f, 3.0f, 1);
    hud_start_icon(hud, start, car, 231.0f);
}

void hud_post_lap_gap(RaceHud *hud, int32_t laps, int32_t car)
{
    if (!hud_gap_allowed(hud))
        return;
    char text[64];
    int64_t magnitude = laps < 0 ? -(int64_t)laps : laps;
    snprintf(text, sizeof text, "%c%lld %s", laps >= 0 ? '+' : 127, (long long)magnitude,
             hud_text(hud, magnitude == 1 ? "WordOfLap" : "WordOfLaps"));
    float start = hud_post_message(hud, text, laps < 0 ? HUD_LAP_BLUE_WORD : HUD_RED_WORD, car >= 0 ? 32.0f : 0.0f,
                                   25.0f, 3.0f, 1);
    hud_start_icon(hud, start, car, 238.0f);
}

void hud_draw_messages(RaceHud *hud, float dt)
{
    if (!hud)
        return;
    hud->message_clock += dt;
    HudFont *font = nullptr;
    for (const HudMessage &m : hud->messages) {
        float s = hud_fade_strength(hud->message_clock - m.start, m.duration);
        if (!(s > 0.0f))
            continue;
        if (!font)
            font = hud_get_font(hud, "hn_20R");
        if (!font)
            break;
        float a = (float)(m.colour >> 24) * 2.0f * s * hud_state.alpha;
        uint8_t c[4];
        hud_word_rgba(c, m.colour, a >= 255.0f ? 255 : a > 0.0f ? (int)a : 0);
        hud_draw_string(font, m.x, m.y, 3, c, m.text);
    }
    if (!hud->icon_callback || hud->icon_car < 0)
        return;
    float c = hud_fade_strength(hud->message_clock - hud->icon_start, HUD_ICON_SECONDS);
    if (c > 0.0f && hud_state.alpha > 0.0f)
        hud->icon_callback(hud->icon_owner, hud->icon_car, hud->icon_x, hud->icon_y - 16.0f, 64.0f, 32.0f,
                           hud_state.alpha * c);
    else if (hud->message_clock > hud->icon_start + HUD_ICON_SECONDS)
        hud->icon_car = -1;
}
