/*
 * hud_draw.cpp: the race display's frame: position counter and lap
 * count, lap times, licence targets, course map, steering icon, meter
 * cluster, gear hint, race state, messages, refuelling gauge, banner,
 * countdown and start information, in that order, for one view.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Bits of display_flags. A set bit hides its item, so zero hides nothing. HUD_HIDE_G_METER is also
// set during drawing, by the steering icon.
enum {
    HUD_HIDE_MAP = 0x02, HUD_HIDE_STEERING = 0x04, HUD_HIDE_METERS = 0x08, HUD_HIDE_TIMES = 0x10,
    HUD_HIDE_LAPS = 0x20, HUD_HIDE_POSITION = 0x40, HUD_HIDE_HINT = 0x100, HUD_HIDE_G_METER = 0x200
};

static const uint8_t hud_white[4] = {255, 255, 255, 255};
static const uint8_t hud_grey[4] = {200, 200, 200, 255};

// Replaces any banner still showing. hud_draw then holds the text for 1 second and fades it over
// 0.15. The record keeps just the pointer, so the text must stay alive until the banner ends.
void hud_show_race_start(RaceHud *hud)
{
    if (!hud)
        return;
    hud->banner_text = hud_text(hud, "RaceStart");
    hud->banner_hold = 1.0f;
    hud->banner_fade = 0.15f;
    hud->banner_time = 0.0f;
}

void hud_draw_position_counter(RaceHud *hud, int32_t position, const HudPlacement *p)
{
    if (!hud || !p)
        return;
    float bx, by;
    hud_place_box(p, 42.0f, 45.0f, &bx, &by);
    float bw = 42.0f, bh = 45.0f;
    // Zero in position_seen means no position has been drawn yet, so the first one appears at once
    // instead of rolling up from an old value.
    if (hud->position_seen == 0)
        hud->position_shown = (float)position;
    hud->position_seen = position;
    hud_draw_element_uv(hud, HUD_EL_POSITION_BASE, bx, by, bw, bh, 0.0f, 0.0f, 1.0f, 1.0f, hud_white);
    float target = (float)position, diff = target - hud->position_shown;
    if (diff != 0.0f) {
        // Each call closes a fifth of the gap, but at least 0.01: going from 5 to 3 shows 4.6,
        // then 4.28. The minimum makes the roll end exactly on the target, which brings the
        // fraction to 0. The pace follows the number of calls, not elapsed time.
        float step = fmaxf(fabsf(diff) * 0.2f, 0.01f);
        hud->position_shown = fabsf(diff) <= step ? target : hud->position_shown + (diff > 0.0f ? step : -step);
    }
    HudFont *font = hud_get_font(hud, "FC_26");
    if (!font)
        return;
    int32_t n = hud_trunc(floorf(hud->position_shown));
    // The fraction scrolls the digits: at 4.28 the 4 is raised by 0.28 of a line and the 5 follows
    // below it.
    float f = hud->position_shown - floorf(hud->position_shown), lh = hud_font_line_height(font);
    // The window hides the parts of both numbers that roll outside the plate. offset_y is added by
    // hand because this call goes straight to the video layer.
    video_set_clip_rect(0.0f, by + 8.0f + hud_state.offset_y, 640.0f, bh - 11.0f);
    float y = by + bh - 19.0f - f * lh;
    for (int32_t k = 0; k < 2; k++) {
        int64_t v = (int64_t)n + k;
        // The second number is needed just while rolling, and the roll brings in nothing above 12
        // from below.
        if (k == 1 && (f == 0.0f || v > 12))
            break;
        char text[16];
        snprintf(text, sizeof text, "%lld", (long long)v);
        if (v < 10) {
            // One-digit numbers are centred, with a 1 moved 4 units right. Longer ones are fitted
            // to 38 units, and that call's return value gives the step down to the next number.
            float x = bx + bw / 2.0f - 1.0f + (v == 1 ? 4.0f : 0.0f);
            hud_draw_string(font, x, y, 15, hud_grey, text);
            y += lh;
        } else {
            y += hud_draw_string_fitted(font, bx + bw / 2.0f, y, hud_grey, text, bw - 4.0f);
        }
    }
    // Ends the clip window so that later drawing is not cut. The return for a missing font comes
    // before the window is set, so it has nothing to undo.
    video_set_clip_rect(0.0f, 0.0f, 0.0f, 0.0f);
}

/* "%d/%d" (or "%d") centred on x, squeezed to 100 units. */
static void hud_draw_count(RaceHud *hud, int32_t a, int32_t b, int32_t limit, float x, float y, int32_t align)
{
    HudFont *font = hud_get_font(hud, "FC_26*80,80");
    if (!font)
        return;
    char text[32];
    a = a > limit ? limit : a;
    b = b > limit ? limit : b;
    if (b != 0)
        snprintf(text, sizeof text, "%d/%d", a, b);
    else
        snprintf(text, sizeof text, "%d", a);
    float width = hud_measure_string(font, text);
    // Only the horizontal scale shrinks: text 125 units wide is scaled by 0.8. Working on a copy
    // leaves the shared font's own scale alone.
    HudFont copy = hud_font_scaled(font, width > 100.0f ? 100.0f / width : 1.0f, 1.0f);
    hud_draw_string(&copy, x, y, align, hud_grey, text);
}

void hud_format_total_time(uint32_t ms, char out[32])
{
    // 3725042 gives 1:02'05.042. Times of ten hours or more are held at 9:59'59.999 so the hour
    // stays one digit, while the top values, HUD_NO_TIME among them, give the pattern without
    // digits.
    if (ms < 359999998u) {
        if (ms > 35999999u)
            ms = 35999999u;
        snprintf(out, 32, "%u:%02u'%02u.%03u", ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u);
    } else {
        // Code 127 takes each digit's place. The array carries its own terminator, which the copy
        // by sizeof includes.
        const char dashes[] = {127, ':', 127, 127, '\'', 127, 127, '.', 127, 127, 127, 0};
        memcpy(out, dashes, sizeof dashes);
    }
}

static void hud_draw_total_time(RaceHud *hud, uint32_t ms)
{
    char text[32];
    hud_format_total_time(ms, text);
    HudFont *font = hud_get_font(hud, "hn_20R");
    if (font)
        hud_draw_string(font, hud_state.widescreen ? 646.0f : 550.0f, 58.0f, 3, hud_grey, text);
}

/* Steps 5 to 10: labels, position, lap count, times, licence targets. */
static void hud_draw_standing(RaceHud *hud, const HudFrame *f)
{
    int split = f->split_screen != 0;
    // A licence run shows a position only when several cars take part.
    int show_position = !(f->display_flags & HUD_HIDE_POSITION) && (!f->licence || f->several_cars);
    // Licence runs with pylons drop the lap count because the pylon count further down is drawn in
    // its place.
    int show_laps = !(f->display_flags & HUD_HIDE_LAPS) && !split && (!f->licence || f->pylon_total < 1);
    int show_times = !(f->display_flags & HUD_HIDE_TIMES);
    if (show_position && !split)
        hud_draw_element(hud, HUD_EL_POSITION, 6, 0, 56.0f, 21.0f, 0.0f, 0.0f, hud_white);
    if (show_laps)
        hud_draw_element(hud, HUD_EL_LAP, 6, 0, 135.0f, 21.0f, 0.0f, 0.0f, hud_white);
    if (show_times) {
        int32_t label = f->total_time_mode ? HUD_EL_TOTAL_TIME : HUD_EL_BEST_TIME;
        hud_draw_element(hud, label, split ? 2 : 14, 0, 550.0f, split ? 8.0f : 21.0f, 0.0f, 0.0f, hud_white);
        if (!f->licence && !f->total_time_mode)
            hud_draw_element(hud, HUD_EL_LAST_TIME, split ? 2 : 14, 0, 550.0f, split ? 55.0f : 74.0f, 0.0f, 0.0f,
                             hud_white);
    }
    if (show_position) {
        HudPlacement counter = split ? HudPlacement{45, 8, 42, 45, 2, 0} : HudPlacement{56, 86, 42, 45, 6, 1};
        hud_draw_position_counter(hud, f->position, &counter);
    }
    if (show_laps)
        hud_draw_count(hud, f->lap, f->total_laps, 999, hud_state.widescreen ? 39.0f : 135.0f, 74.0f, 3);
    if (show_times) {
        if (f->total_time_mode) {
            hud_draw_total_time(hud, f->total_time);
        } else {
            HudPlacement best = split ? HudPlacement{550, 42, 82, 15, 2, 0} : HudPlacement{550, 58, 82, 15, 14, 0};
            hud_draw_time(hud, &best, f->best_time, 0);
            if (!f->licence) {
                HudPlacement last = split ? HudPlacement{550, 90, 82, 15, 2, 0} : HudPlacement{550, 110, 82, 15, 14, 0};
                hud_draw_time(hud, &last, f->last_time, 0);
            }
        }
        // Outside the branch above, so the running lap time also appears in total-time mode.
        HudPlacement current = split ? HudPlacement{612, 170, 0, 0, 1, 1} : HudPlacement{335, 107, 0, 0, 2, 1};
        hud_draw_time(hud, &current, f->lap_time, 1);
    }
    // From here on everything belongs to an unfinished licence run. Its first target time sits at
    // y 110, the height of the last lap time, which licence runs leave out.
    if (!f->licence || f->finished)
        return;
    HudFont *font = hud_get_font(hud, "hn_20R");
    for (int32_t k = 0; k < 3; k++) {
        HudPlacement target = {608, 110 + 28 * k, 0, 0, 13, 0};
        hud_draw_time(hud, &target, f->target_times[k], 0);
        // Relies on the three mark elements having consecutive numbers, 43 to 45. Number 46 is
        // already the pylon.
        const HudElement *mark = hud_element(hud, HUD_EL_MARK_1ST + k);
        if (!mark || !font)
            continue;
        char text[16];
        hud_format_time(f->target_times[k], text);
        // The time is formatted and measured again to find its left end, using the same alignment
        // 13 and x 608 as the target. The mark then keeps a gap of 15 units however wide the text
        // is.
        float left = hud_place(13, 608.0f, hud_measure_string(font, text));
        hud_draw_element_uv(hud, HUD_EL_MARK_1ST + k, left - 15.0f - (float)mark->width,
                            (float)(target.y + 8) - (float)mark->height, (float)mark->width, (float)mark->height, 0.0f,
                            0.0f, 1.0f, 1.0f, hud_white);
    }
    if (f->pylon_total != 0) {
        hud_draw_count(hud, f->pylon_count, f->pylon_total, 9999999, hud_place(6, 135.0f, 0.0f), 74.0f, 11);
        hud_draw_element(hud, HUD_EL_PYLON, 6, 0, 135.0f, 20.0f, 30.0f, 35.0f, hud_white);
    }
}

/* Step 13: the steering icon, four motion-blurred copies. */
static void hud_draw_steering(RaceHud *hud, HudFrame *f)
{
    // Latched, so the icon stays hidden until the first steering input and then remains when the
    // wheel is centred again.
    if (f->steering != 0.0f)
        hud->steering_seen = 1;
    if (f->split_screen || !hud->steering_seen || (f->controller_kind != 0 && f->controller_kind != 3) ||
        (f->display_flags & HUD_HIDE_STEERING))
        return;
    // NaN differs from itself and becomes 0 here. Otherwise it would be stored as the previous
    // angle and spoil the next frame's blur too.
    float steering = f->steering == f->steering ? f->steering : 0.0f;
    float angle = steering * -90.0f;
    // A quarter of the turn since the last drawn angle. Going from 0 to 0.4 gives an angle of -36
    // and a step of -9, so the copies lie at 0, -9, -18 and -27. Without a previous angle the step
    // is 0 and all four coincide.
    float step = hud->steering_previous_valid ? (angle - hud->steering_previous) / 4.0f : 0.0f;
    const HudElement *e = hud_element(hud, HUD_EL_STEERING);
    if (e) {
        uint8_t c[4] = {255, 255, 255, (uint8_t)(255.0f * 0.4375f * hud_clamp(hud_state.alpha, 0.0f, 1.0f))};
        for (int k = 4; k >= 1; k--)
            video_draw_quad_rotated(e->texture, 235.0f, 365.0f + hud_state.offset_y, 170.0f, 170.0f, 320.0f,
                                    450.0f + hud_state.offset_y, angle - (float)k * step, c);
    }
    // The frame here is hud_draw's local copy, so the caller's flags stay unchanged. The meters
    // drawn later receive this copy, which is why the steering icon has to come first.
    f->display_flags |= HUD_HIDE_G_METER;
    hud->steering_previous = angle;
    hud->steering_previous_valid = 1;
}

/* Step 15: the gear-hint digit. */
static void hud_draw_gear_hint(RaceHud *hud, const HudFrame *f, float dt)
{
    int32_t digit = f->hint_digit;
    // A steady hint and a blinking one differ in the cycles value given to the blink, which is
    // stepped on both paths. The fade takes 0.2 seconds each way.
    if (!f->hint_blink && digit >= 1) {
        hud->hint_blink.cycles = 0;
        hud_blink_step(&hud->hint_blink, dt);
        hud->hint_digit = digit;
        hud->hint_fade += 5.0f * dt;
    } else {
        hud->hint_blink.cycles = -1;
        hud_blink_step(&hud->hint_blink, dt);
        if (digit >= 1) {
            hud->hint_digit = digit;
            hud->hint_fade += 5.0f * dt;
        } else {
            // hint_digit is left as it was, so the old digit is still there to fade out.
            hud->hint_fade -= 5.0f * dt;
        }
    }
    hud->hint_fade = hud_clamp(hud->hint_fade, 0.0f, 1.0f);
    // Tested after the blink and fade have been stepped, so both keep running while the hint is
    // hidden.
    if ((f->display_flags & (HUD_HIDE_HINT | HUD_HIDE_METERS)) || f->total_time_mode || !(hud->hint_fade > 0.0f) ||
        hud->hint_digit < 1)
        return;
    HudPlacement p = f->meter_style ? HudPlacement{320, 341, 44, 34, 2, 2}
                                    : HudPlacement{497, 419, 44, 32, (uint8_t)(f->split_screen ? 1 : 13), 0};
    float bx, by;
    hud_place_box(&p, 44.0f, (float)p.height, &bx, &by);
    float level = f->hint_blink ? hud->hint_blink.value : 1.0f;
    uint8_t red[4] = {240, 0, 0, hud_alpha_byte(level * hud->hint_fade)};
    // Capped at 9 because the buffer holds one character and its terminator.
    char text[2] = {(char)('0' + (hud->hint_digit > 9 ? 9 : hud->hint_digit)), 0};
    hud_draw_text(hud, "VX8meter#1", bx + 22.0f, by + (float)p.height - 16.0f, 15, red, text);
}

float hud_countdown_strength(const HudFrame *f, float start_alpha, int32_t *number)
{
    *number = 0;
    if (f->auvid || f->countdown_frames <= 0)
        return 0.0f;
    // Frames are rounded up to whole seconds at 60 per second: 150 frames give 3, and 120 give 2.
    // The 64-bit sum keeps the added 59 from overflowing.
    int32_t c = f->countdown_frames, w = (int32_t)(((int64_t)c + 59) / 60);
    *number = w;
    // Pylon licence runs do not show 2 and 1, though the number itself is still returned.
    if (f->licence && f->pylon_total >= 1 && (w == 1 || w == 2))
        return 0.0f;
    // Each number is at full strength for the first 0.65 seconds of its second and gone by 0.8.
    // With 150 frames left, 0.5 seconds have passed and the 3 is full; with 130 left, 0.83 have
    // passed and it is out.
    if (w < 4)
        return hud_clamp((0.8f - (float)(60 * w - c) / 60.0f) / 0.15f, 0.0f, 1.0f);
    // Numbers from 4 up do not pulse. They wait until the display is fully faded in and the count
    // has moved off its starting value.
    return f->countdown_frames != f->prestart_frames && start_alpha == 1.0f ? 1.0f : 0.0f;
}

float hud_start_fade(const HudFrame *f)
{
    // The fade begins after start_length, counted as 2 seconds at most, and lasts half a second:
    // with a start_length of 3 it runs from clock 2.0 to 2.5.
    if (f->auvid)
        return hud_clamp(2.0f * (f->start_clock - hud_clamp((float)f->start_length, 0.0f, 2.0f)), 0.0f, 1.0f);
    // Hidden while 270 or more frames remain, half shown at 255 and full from 240 down.
    if (f->prestart_frames >= 1)
        return hud_clamp(2.0f * (4.5f - (float)f->prestart_frames / 60.0f), 0.0f, 1.0f);
    return 1.0f;
}

/* Steps 20 and 21: the banner and the countdown, both in "FC_48". */
static void hud_draw_banner_and_countdown(RaceHud *hud, const HudFrame *f, float dt, float start_alpha)
{
    if (hud->banner_text) {
        hud->banner_time += dt;
        // With a hold of 1 and a fade of 0.15, the strength at 1.075 seconds is 0.5. Clearing
        // banner_text at the end is what marks the banner as over, and hud_draw tests it for the
        // music caption.
        float s = hud->banner_time <= hud->banner_hold
                      ? 1.0f
                      : 1.0f - (hud->banner_time - hud->banner_hold) / hud->banner_fade;
        if (hud->banner_fade == 0.0f || s <= 0.0f) {
            hud->banner_text = nullptr;
        } else {
            uint8_t c[4] = {200, 200, 200, hud_alpha_byte(s)};
            hud_draw_text(hud, "FC_48", 320.0f, 224.0f, 3, c, hud->banner_text);
        }
    }
    int32_t w;
    // Called before the test because it also fills in w, the number printed below.
    float s = hud_countdown_strength(f, start_alpha, &w);
    if (!(s > 0.0f))
        return;
    char text[16];
    snprintf(text, sizeof text, "%d", w);
    uint8_t colour[4] = {200, 200, 200, hud_alpha_byte(s)};
    hud_draw_text(hud, "FC_48", 320.0f, 224.0f, 3, colour, text);
}

void hud_draw(RaceHud *hud, const HudFrame *frame, float dt)
{
    if (!hud || !frame)
        return;
    int split = frame->split_screen != 0;
    hud_state.offset_y = 0.0f;
    video_set_virtual_screen(640.0f, split ? 240.0f : 480.0f);
    // finish_seen holds last frame's state, so this runs once, on the frame where the race ends.
    // Setting it on every finished frame would restart the banner's clock each time.
    if (frame->finished && !hud->finish_seen && !frame->licence) {
        hud->banner_text = hud_text(hud, "RaceFinish");
        hud->banner_hold = 3.7f;
        hud->banner_fade = 0.3f;
        hud->banner_time = 0.0f;
        hud->display_fade_rate = 4.0f;
    }
    hud->finish_seen = frame->finished != 0;
    // Licence runs get no finish banner but fade the display at the same rate, from 1 to 0 in a
    // quarter of a second.
    if (frame->licence && frame->finished)
        hud->display_fade_rate = 4.0f;
    hud->display_alpha = fmaxf(hud->display_alpha - dt * hud->display_fade_rate, 0.0f);
    hud_state.alpha = hud->display_alpha;
    // The finish fade and the start fade multiply. hud_state is shared by the whole process, so
    // the alpha is set afresh for each view.
    hud_state.alpha *= hud_start_fade(frame);
    hud->effective_alpha = hud_state.alpha;
    hud_draw_standing(hud, frame);
    // Stepped even when the map is hidden, so the blink keeps its timing.
    hud_blink_step(&hud->map_blink, dt);
    if (!(frame->display_flags & HUD_HIDE_MAP))
        hud_draw_course_map(hud, frame, hud->map_blink.value);
    // The lower items use coordinates for a screen 480 high. In split screen this moves them up
    // into the 240-high view, so y 420 lands at 180.
    hud_state.offset_y = split ? -240.0f : 0.0f;
    // Everything below uses the copy, because the steering icon changes its flags.
    HudFrame copy = *frame;
    hud_draw_steering(hud, &copy);
    if (!(copy.display_flags & HUD_HIDE_METERS)) {
        if (copy.meter_style)
            hud_draw_analog_meters(hud, &copy);
        else
            hud_draw_compact_meters(hud, &copy);
    }
    hud_draw_gear_hint(hud, &copy, dt);
    hud_draw_race_state(hud, &copy, dt);
    hud_state.offset_y = split ? -71.0f : 0.0f;
    // Messages are not drawn in a replay with the times hidden, but their clock still advances, so
    // their start times do not fall behind.
    if (copy.replay && (copy.display_flags & HUD_HIDE_TIMES))
        hud->message_clock += dt;
    else
        hud_draw_messages(hud, dt);
    if (copy.refuelling && copy.fuel_capacity > 0.0f)
        hud_draw_refuel_gauge(hud, copy.fuel, copy.fuel_capacity);
    // The faded alpha is saved and full alpha set, because the banner and countdown carry their
    // own strength. Under the display's alpha the finish banner would vanish in 0.25 seconds
    // instead of lasting 4.
    float start_alpha = hud_state.alpha;
    hud_state.alpha = 1.0f;
    hud_state.offset_y = split ? -104.0f : 0.0f;
    hud_draw_banner_and_countdown(hud, &copy, dt, start_alpha);
    hud_state.offset_y = 0.0f;
    if (!copy.licence)
        hud_draw_auvid_info(hud, &copy);
    // Comes after the banner step, which may just have cleared banner_text. The last argument is
    // true only with the display fully shown and no banner up.
    if (copy.replay)
        hud_draw_music_caption(hud, dt, start_alpha == 1.0f && !hud->banner_text);
    // Leaves a 448-high virtual screen for whatever is drawn next, in place of the 480 or 240 used
    // here.
    video_set_virtual_screen(640.0f, 448.0f);
}
