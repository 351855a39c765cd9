/*
 * race_elimination_panel.cpp: the elimination mode over the race display:
 * the panel of cars remaining and the next one out, a pulsing border
 * while the player is last in the zone, the lightning strike as a car
 * goes and the banner that names it, on the 640 x 448 race screen.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdio.h>

namespace {

// Draws the elimination overlay from a status snapshot taken afresh on each call: the panel first,
// then the pulsing border, then the strike and the banner, so later pieces cover earlier ones.
// Nothing is kept between calls; the pulse and the blink follow the session's frame count, the
// strike and the banner the frames since the banner began. Rectangles go straight to the video
// layer, while text goes through a presentation hook and is left out when that hook is unset.
const char kPanelFont[] = "hm_16#1*86,88";
const char kSmallFont[] = "hm_16#1*78,80";
const char kBannerFont[] = "hb_24#0*125,125";
const uint32_t kStrikeFrames = 12, kBannerFrames = 150;

/* the bolt's rectangles from the top of the screen down */
const float kBolt[9][4] = {
    {318, 0, 5, 55},   {300, 50, 24, 5}, {304, 55, 5, 45},  {286, 95, 24, 5}, {292, 100, 5, 40},
    {276, 135, 22, 5}, {282, 140, 5, 50}, {264, 185, 24, 5}, {270, 190, 5, 30},
};

void fill(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, int alpha)
{
    // Clamped before the narrowing cast, which would wrap otherwise: 256 would become 0 and the
    // quad would vanish.
    const uint8_t colour[4] = {r, g, b, (uint8_t)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha)};
    video_draw_quad(NULL, x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

void text(RaceHud *hud, const char *font, float x, float y, int32_t align, const uint8_t colour[4], const char *s)
{
    const RacePresentHooks *h = race_present_hooks();
    if (h->hud_draw_text)
        h->hud_draw_text(h->user, hud, font, x, y, align, colour, s);
}

void draw_panel(RaceHud *hud, const EliminationStatus &st, uint32_t frame)
{
    static const uint8_t white[4] = {255, 255, 255, 255}, red[4] = {235, 45, 45, 255},
                         dark_red[4] = {105, 18, 18, 255}, grey[4] = {170, 170, 170, 210};
    char line[RACE_NAME_SIZE + 16];
    fill(430, 64, 196, 86, 0, 0, 0, 170);
    if (st.final_phase)
        text(hud, kPanelFont, 528, 48, 3, red, "ELIMINATION ZONE");
    snprintf(line, sizeof line, "REMAINING  %d/%d", st.running, st.elim_total);
    text(hud, kPanelFont, 438, 68, 0, white, line);
    if (st.player_last)
        snprintf(line, sizeof line, "YOU ARE LAST");
    else
        snprintf(line, sizeof line, "NEXT OUT  %s", st.last_name);
    // In the final phase the line changes between the two reds every 30 frames: bright for frames
    // 0 to 29, dark for 30 to 59. Outside it the line stays bright.
    text(hud, kPanelFont, 438, 88, 0, st.final_phase && (frame / 30) % 2 ? dark_red : red, line);
    float y = 108;
    // Rows land at y 108, 122 and 136; a fourth would start at 150, which is the panel's bottom
    // edge (64 + 86).
    for (int32_t k = 0; k < st.recent_count && k < 3 && y <= 149; k++, y += 14)
        text(hud, kSmallFont, 438, y, 0, grey, st.recent_names[k]);
}

void draw_banner(RaceHud *hud, const EliminationStatus &st, uint32_t frames)
{
    // Text fades with age, from 255 at frame 0 to 106 at frame 149, the last one drawn. The cast
    // would wrap for ages above 255, so kBannerFrames must not exceed 256.
    const uint8_t white[4] = {255, 255, 255, (uint8_t)(255 - frames)}, grey[4] = {170, 170, 170, (uint8_t)(255 - frames)};
    char line[RACE_NAME_SIZE + 16];
    fill(150, 128, 340, 116, 0, 0, 0, 190);
    if (st.banner_state == 3)
        snprintf(line, sizeof line, "ELIMINATED - P%d", st.final_place);
    else if (st.banner_state == 2)
        snprintf(line, sizeof line, "WINNER - %s", st.banner_name);
    else
        snprintf(line, sizeof line, "%s", st.banner_name);
    text(hud, kBannerFont, 320, 156, 3, white, line);
    if (st.banner_state != 2 && st.banner_state != 3)
        text(hud, kPanelFont, 320, 196, 3, white, "HAS BEEN ELIMINATED");
    // State 3 shows the place alone; the winner and the eliminated car's banner also get the count
    // of cars left.
    if (st.banner_state == 3)
        return;
    snprintf(line, sizeof line, "%d REMAINING", st.cars_left);
    text(hud, kSmallFont, 320, 218, 3, grey, line);
}

} // namespace

void race_draw_elimination_panel(RaceContext *c, RaceHud *hud)
{
    EliminationStatus st;
    // The status call stands last so that it gets a non-null session; st is filled by it and must
    // not be read if it fails.
    if (!c->session || !video_get_window() || !race_session_elimination_status(c->session, &st))
        return;
    uint32_t frame = race_session_frame(c->session);
    draw_panel(hud, st, frame);
    if (st.final_phase && st.player_last) {
        // One pulse lasts 30 frames and alpha stays within 0 to 45: the sine plus one runs from 0
        // to 2, times 22.95. Frame 0 gives 22.
        double a = (sin((double)frame * 2.0 * M_PI / 30.0) + 1.0) * 0.09 * 255.0;
        int alpha = (int)a;
        fill(0, 0, 640, 8, 235, 45, 45, alpha);
        fill(0, 440, 640, 8, 235, 45, 45, alpha);
        fill(0, 0, 8, 448, 235, 45, 45, alpha);
        fill(632, 0, 8, 448, 235, 45, 45, alpha);
    }
    if (!st.banner_state)
        return;
    uint32_t since = st.frames_since_banner;
    if (race_session_thunder_on(c->session) && since < kStrikeFrames) {
        // The flash loses 14 of alpha a frame, from 168 at frame 0 to 14 at frame 11, while the
        // bolt stays opaque throughout. The test above also keeps the unsigned subtraction from
        // wrapping.
        fill(0, 0, 640, 240, 255, 255, 255, (int)(kStrikeFrames - since) * 14);
        for (const auto &r : kBolt)
            fill(r[0], r[1], r[2], r[3], 255, 255, 255, 255);
    }
    if (since < kBannerFrames)
        draw_banner(hud, st, since);
}
