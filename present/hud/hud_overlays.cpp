/*
 * hud_overlays.cpp: what the race session draws through the race display
 * outside its frame: the followed car's name and the music caption in
 * replays, the race introduction, the replay plate, the pause line and
 * the race monitor's caption strip. Each entry sets the 640 x 480 screen
 * and its alpha factor itself.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Draws the overlays that lie outside the display's own frame, on a 640 x 480 screen. The followed
// car's name and the music caption keep their timers and alphas in RaceHud and move on by dt at
// each draw call, even when nothing becomes visible. The introduction, plates and strips keep no
// timers and take their strength from the caller's arguments. The replay plate also reads
// music_alpha, so its logo gives way while the music caption holds it up.
static void hud_overlay_begin(void)
{
    video_set_virtual_screen(640.0f, 480.0f);
    hud_state.alpha = 1.0f;
}

/* ---- followed car ---- */

static void hud_caption_step(RaceHud *hud, float dt)
{
    // State 1 fades in and holds, state 2 fades out, and other states leave the alpha as it is.
    if (hud->caption_state == 1) {
        // A negative hold stops the countdown, so the caption would stay up in state 1.
        if (hud->caption_hold >= 0.0f) {
            hud->caption_timer -= dt;
            if (hud->caption_timer < 0.0f)
                hud->caption_state = 2;
        }
        hud->caption_alpha += hud->caption_fade_in * dt;
    } else if (hud->caption_state == 2) {
        hud->caption_timer = 0.0f;
        hud->caption_alpha -= hud->caption_fade_out * dt;
    }
    hud->caption_alpha = hud_clamp(hud->caption_alpha, 0.0f, 1.0f);
}

void hud_draw_followed_car_name(RaceHud *hud, const char *name, int32_t car, int32_t view_mode,
                                uint32_t option_bits, int two_player, float dt)
{
    if (!hud)
        return;
    hud_overlay_begin();
    hud_caption_step(hud, dt);
    if (car != hud->caption_car) {
        // Recorded even if no caption starts, so a change made in view 0 or during a display fade
        // does not bring up a late caption afterwards.
        hud->caption_car = car;
        if (view_mode != 0 && hud->display_alpha == 1.0f) {
            // Copied because later calls draw this text without reading name again.
            snprintf(hud->caption_text, sizeof hud->caption_text, "%s", name ? name : "");
            hud->caption_alpha = 0.0f;
            hud->caption_hold = 4.75f;
            hud->caption_fade_in = hud->caption_fade_out = 4.0f;
            // The 4.75 s include the fade-in; at a rate of 4 per second the fade-out adds 0.25 s,
            // five seconds in all.
            hud->caption_timer = 4.75f;
            hud->caption_state = 1;
        }
    }
    // Tested after the timers have moved, so a hidden caption runs out like a visible one.
    if (!(view_mode == 4 || (option_bits & 0x80)) || !(hud->caption_alpha > 0.0f))
        return;
    HudFont *font = hud_get_font(hud, "hn_20R#1*90,90");
    if (!font)
        return;
    float limit = two_player ? 240.0f : 280.0f, width = hud_measure_string(font, hud->caption_text);
    // Only the width is squeezed: a name 350 wide under the limit of 280 is drawn at 0.8 of its
    // width and full height.
    HudFont copy = hud_font_scaled(font, width > limit ? limit / width : 1.0f, 1.0f);
    uint8_t c[4] = {200, 200, 200, hud_alpha_byte(hud->caption_alpha)};
    if (two_player)
        hud_draw_string(&copy, 320.0f, 430.0f, 3, c, hud->caption_text);
    else
        hud_draw_string(&copy, hud_place(4, 24.0f, 0.0f), 328.0f, 0, c, hud->caption_text);
}

/* ---- music caption ---- */

void hud_set_music_title(RaceHud *hud, const char *title, const char *second)
{
    if (!hud || !title)
        return;
    // An empty title forgets the last one seen, so the same title can be announced again later.
    if (!title[0])
        hud->music_seen[0] = 0;
    snprintf(hud->music_title, sizeof hud->music_title, "%s", title);
    snprintf(hud->music_second, sizeof hud->music_second, "%s", second ? second : "");
}

// Runs two separate fades: music_alpha, which the replay plate reads, and music_text_alpha, which
// drives the text drawn here.
void hud_draw_music_caption(RaceHud *hud, float dt, int may_start)
{
    if (!hud)
        return;
    int fresh = hud->music_title[0] && strcmp(hud->music_title, hud->music_seen) != 0;
    // While may_start is 0 a new title stays fresh, so the hold is set back to 11 s on each call
    // and begins to run down once the caption starts.
    if (fresh)
        hud->music_hold = 11.0f;
    if (hud->music_hold > 0.0f) {
        hud->music_hold -= dt;
        // Full strength is reached in half a second; the way down takes three.
        hud->music_alpha += 2.0f * dt;
    } else {
        hud->music_alpha -= dt / 3.0f;
    }
    hud->music_alpha = hud_clamp(hud->music_alpha, 0.0f, 1.0f);
    if (may_start && fresh) {
        hud->music_phase = 0;
        hud->music_timer = 0.5f;
        // The copies take the size of the destination, so music_title and music_second must be at
        // least as large as the buffers they fill.
        memcpy(hud->music_seen, hud->music_title, sizeof hud->music_seen);
        // The text on screen has its own copy, so a title set while starting is not allowed leaves
        // it unchanged.
        memcpy(hud->music_shown, hud->music_title, sizeof hud->music_shown);
        memcpy(hud->music_shown_second, hud->music_second, sizeof hud->music_shown_second);
    }
    // Phase 0 lowers the text for 0.5 s, phase 1 raises and holds it for 10 s, and the last phase
    // lets it fade over a second.
    if (hud->music_phase == 0) {
        hud->music_timer -= dt;
        if (hud->music_timer < 0.0f) {
            hud->music_phase = 1;
            // Added to the timer, not assigned, so the overshoot of phase 0 counts towards phase
            // 1: -0.01 becomes 9.99.
            hud->music_timer += 10.0f;
        }
        hud->music_text_alpha -= dt;
    } else if (hud->music_phase == 1) {
        hud->music_timer -= dt;
        if (hud->music_timer < 0.0f)
            hud->music_phase = 2;
        hud->music_text_alpha += dt;
    } else {
        hud->music_text_alpha -= dt;
    }
    hud->music_text_alpha = hud_clamp(hud->music_text_alpha, 0.0f, 1.0f);
    if (!(hud->music_text_alpha > 0.0f) || !hud->music_shown[0])
        return;
    // The spacing is shared by the text drawing, so it is put back afterwards.
    float spacing = hud_state.spacing;
    hud_state.spacing = 0.7f;
    uint8_t c[4] = {200, 200, 200, (uint8_t)(hud->music_text_alpha * 255.0f)};
    hud_draw_text(hud, "Gaiji#1", 25.0f, 432.0f, 0, c, "n");
    hud_draw_text(hud, "hm_16#1*90,90", 41.0f, 432.0f, 0, c, hud->music_shown);
    if (hud->music_shown_second[0])
        hud_draw_text(hud, "hc_20#1*70,70", 41.0f, 450.0f, 0, c, hud->music_shown_second);
    hud_state.spacing = spacing;
}

void hud_draw_music_title(RaceHud *hud, float dt)
{
    if (!hud)
        return;
    video_set_virtual_screen(640.0f, 480.0f);
    hud_draw_music_caption(hud, dt, 1);
}

/* ---- race introduction ---- */

static const char *const hud_power_units[7] = {"PS", "HP", "BHP", "CH", "kW", "CV", "PF"};

// Compounds above 12 have no short name and show a dash; 3 looks up TireShort_03.
static void hud_compound_text(const RaceHud *hud, int32_t compound, char *out, size_t size)
{
    if (compound > 12) {
        snprintf(out, size, "-");
        return;
    }
    char key[24];
    snprintf(key, sizeof key, "TireShort_%02d", compound);
    snprintf(out, size, "%s", hud_text(hud, key));
}

/* The power, tyre and mode texts of the information line. */
void hud_intro_texts(const RaceHud *hud, const HudIntro *intro, char power[32], char tyres[64],
                            char mode[96])
{
    int32_t unit = intro->power_unit >= 0 && intro->power_unit <= 6 ? intro->power_unit : 1;
    // The factors start from a power in PS: 400 prints as 394HP or 294kW. A unit outside the table
    // falls back to HP.
    float factor = unit == 1 || unit == 2 ? 0.98619f : unit == 4 ? 0.7355f : 1.0f;
    float converted = intro->power * factor;
    if (intro->power > 0.0f && converted > 0.0f)
        snprintf(power, 32, "%d%s", hud_trunc(converted), hud_power_units[unit]);
    else
        snprintf(power, 32, "--%s", hud_power_units[unit]);
    char front[24], rear[24];
    hud_compound_text(hud, intro->front_compound, front, sizeof front);
    hud_compound_text(hud, intro->rear_compound, rear, sizeof rear);
    // The sizes here repeat those in the parameter list, so callers must supply buffers at least
    // that large.
    snprintf(tyres, 64, "%s/%s", front, rear);
    // A mode without a text shows a dash, and a number below 1 is left off the name.
    const char *name = hud_text(hud, intro->mode_key);
    if (!name[0])
        snprintf(mode, 96, "-");
    else if (intro->mode_number >= 1)
        snprintf(mode, 96, "%s%d", name, intro->mode_number);
    else
        snprintf(mode, 96, "%s", name);
}

int hud_draw_race_intro(RaceHud *hud, const HudIntro *intro, float seconds)
{
    if (!hud || !intro)
        return 0;
    float t = seconds - 0.1f;
    // Rises for one second from 0.1 s and falls between 5.1 and 6.1 s; 0.6 s and 5.6 s both give
    // 0.5. Outside that span the function returns before touching shared state.
    float s = fminf(fmaxf(t, 0.0f), hud_clamp(6.0f - t, 0.0f, 1.0f));
    if (!(s > 0.0f))
        return 0;
    hud_overlay_begin();
    hud_draw_course_picture(hud, s);
    char power[32], tyres[64], mode[96], line[192];
    hud_intro_texts(hud, intro, power, tyres, mode);
    const char *args[3] = {power, tyres, mode};
    hud_format_text(line, sizeof line, hud_text(hud, "RaceInfoFormat"), args, 3);
    float spacing = hud_state.spacing;
    hud_state.spacing = 1.2f;
    uint8_t c[4] = {200, 200, 200, hud_alpha_byte(s)};
    if (intro->course)
        hud_draw_text(hud, "hb_24#1", 320.0f, 220.0f, 15, c, intro->course);
    // The result reports the information line alone: an empty line or a font that is not found
    // gives 0, even if the course name was drawn.
    int drawn = line[0] && hud_draw_text(hud, "hm_16#1", 320.0f, 260.0f, 3, c, line);
    hud_state.spacing = spacing;
    return drawn;
}

/* ---- plates and strips ---- */

/* A race text as rich text centred on x with its line centred on y. */
static void hud_draw_centred_rich(RaceHud *hud, const char *spec, float x, float y, const uint8_t colour[4],
                                  const char *text)
{
    HudFont *font = hud_get_font(hud, spec);
    if (!font || !text[0])
        return;
    // The first call only measures; the second draws from the left edge found with that width.
    float width = hud_draw_rich_text(hud, font, 0.0f, 0.0f, colour, text, 0);
    // Rich text is drawn on a baseline, so the centre is converted here: line height 20, ascent 15
    // and y = 100 give 105.
    float baseline = y - hud_font_line_height(font) / 2.0f * font->scale_y + hud_font_ascent(font) * font->scale_y;
    hud_draw_rich_text(hud, font, x - width / 2.0f, baseline, colour, text, 1);
}

void hud_draw_replay_plate(RaceHud *hud, const char *key, float alpha, int logo)
{
    if (!hud)
        return;
    hud_overlay_begin();
    if (logo && hud->music_alpha < 1.0f) {
        // The logo peaks at 128 of 255 and weakens as the music caption rises: a music_alpha of
        // 0.25 leaves 96.
        uint8_t c[4] = {255, 255, 255, (uint8_t)((1.0f - hud->music_alpha) * 128.0f)};
        hud_draw_element_uv(hud, HUD_EL_LOGO_MINI, 415.0f, 388.92856f, 188.0f, 53.571426f, 0.0f, 0.0f, 1.0f, 1.0f, c);
    }
    // Comes after the logo, which is therefore drawn even without a plate.
    if (!key || !(alpha > 0.0f))
        return;
    uint8_t a = (uint8_t)(fminf(alpha, 1.0f) * 255.0f);
    uint8_t plate[4] = {228, 132, 0, a}, black[4] = {0, 0, 0, a};
    hud_draw_element_uv(hud, HUD_EL_REPLAY_PLATE, 20.0f, 19.821428f, 132.0f, 21.42857f, 0.0f, 0.0f, 1.0f, 1.0f,
                        plate);
    // The point is the centre of the plate: 20 + 132 / 2 across, and 19.82 + 21.43 / 2 down.
    hud_draw_centred_rich(hud, "hn_14#1*100,107", 86.0f, 30.535713f, black, hud_text(hud, key));
}

void hud_draw_pause_message(RaceHud *hud)
{
    if (!hud)
        return;
    hud_overlay_begin();
    uint8_t black[4] = {0, 0, 0, 255}, grey[4] = {165, 165, 167, 255};
    hud_fill_rect(0.0f, 438.0f, 640.0f, 42.0f, black);
    hud_draw_centred_rich(hud, "hn_14#1*107,107", 320.0f, 458.57144f, grey, hud_text(hud, "SimplePauseMessage"));
}

void hud_draw_caption_strip(RaceHud *hud, const char *key, float alpha)
{
    if (!hud || !key || !key[0] || !(alpha > 0.0f))
        return;
    hud_overlay_begin();
    uint8_t a = (uint8_t)(fminf(alpha, 1.0f) * 255.0f);
    uint8_t black[4] = {0, 0, 0, a}, grey[4] = {165, 165, 167, a};
    hud_fill_rect(0.0f, 438.0f, 640.0f, 42.0f, black);
    hud_draw_centred_rich(hud, "hn_14#1*107,107", 320.0f, 458.57144f, grey, hud_text(hud, key));
}
