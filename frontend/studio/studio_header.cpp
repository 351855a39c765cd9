/*
 * studio_header.cpp: the studio's fixed corners: the title or logo with
 * the version and the self-update line at the top left, the disc, save,
 * car and mods lines at the top right, the audio chip with the
 * launcher's volume sliders under the title, and the clock that fades in
 * with the idle showcase. Positions are in UI scale
 * units from the window's top-left corner, not on the canvas.
 */
#include "frontend/studio/studio_local.h"

#include "frontend/integrations/integrations.h"
#include "frontend/launcher/launcher.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

// Draws the studio's corner texts, the volume chip and the showcase clock as flat quads and text,
// straight from the records it is handed and without changing them. The header and the chip take
// their two inks from one helper and place things in UI units times the UI scale, while the clock
// scales by window height and uses the launcher font. Right-aligned texts are measured first and
// then drawn from the left, so the measuring and drawing factors must stay equal. The clock turns
// the wall time into three strings before it draws, and gives up if that fails.
typedef struct StudioInk {
    uint8_t primary[4], secondary[4];
} StudioInk;

// Only the alpha bytes are scaled, so a primary alpha of 240 at 0.5 becomes 120. `alpha` must lie
// in 0 to 1, as a larger product would not fit the byte; the audio chip clamps its own before
// calling.
static StudioInk studio_ink(int light_on_dark, float alpha)
{
    StudioInk ink = light_on_dark ? StudioInk{{228, 230, 235, 240}, {150, 153, 160, 230}}
                                  : StudioInk{{38, 40, 45, 235}, {96, 99, 106, 230}};
    ink.primary[3] = (uint8_t)((float)ink.primary[3] * alpha);
    ink.secondary[3] = (uint8_t)((float)ink.secondary[3] * alpha);
    return ink;
}

// The width in pixels that a text takes at `size`: the measured width times 0.8, the size and the
// UI scale. The same product is repeated in the fitted variant and on the mods page, so a change
// of the factor has to reach them all.
static float studio_drawn_width(const StudioUi *ui, const char *text, float size)
{
    return studio_text_width(ui, text) * 0.8f * size * studio_ui_scale(ui);
}

static void studio_text_left(const StudioUi *ui, const char *text, float left, float y, const uint8_t ink[4],
                             float size)
{
    studio_draw_text_left(ui, text, left, y, 0, 0, ink, size);
}

// Drawing is left-anchored, so the left edge is worked out from the width: a right edge of 234 and
// a text 30 wide start at 204.
static void studio_text_right(const StudioUi *ui, const char *text, float right, float y, const uint8_t ink[4],
                              float size)
{
    studio_draw_text_left(ui, text, right - studio_drawn_width(ui, text, size), y, 0, 0, ink, size);
}

/* Right-aligned and shrunk to fit `room`; the drawn width. */
static float studio_text_right_fitted(const StudioUi *ui, const char *text, float right, float y, float room,
                                      const uint8_t ink[4], float size)
{
    float s = studio_ui_scale(ui), width = studio_text_width(ui, text), drawn = width * 0.8f * size * s;
    // Width grows in proportion to size, so one division finds the fitting size: 400 drawn at size
    // 0.8 into a room of 300 gives 0.6. The second test keeps an empty text, 0 wide, from dividing
    // by zero when the room is negative.
    if (drawn > room && drawn > 0) {
        // A negative room in a very narrow window becomes size 0 rather than a mirrored text.
        size = fmaxf(0.0f, room) * size / drawn;
        drawn = width * 0.8f * size * s;
    }
    studio_draw_text_left(ui, text, right - drawn, y, 0, 0, ink, size);
    return drawn;
}

static void studio_rect(float x, float y, float w, float h, const uint8_t colour[4])
{
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, colour);
}

void studio_draw_header(const StudioUi *ui, int light_on_dark)
{
    float s = studio_ui_scale(ui);
    // Without a known window width the right column is laid out as if the window were 640 units
    // wide.
    float width = ui->width > 0 ? ui->width : 640.0f * s;
    StudioInk ink = studio_ink(light_on_dark, 1.0f);
    float live = scene_live_value();
    if (live > 0) {
        /* the scene behind is as bright as its place: the texts get a shade */
        uint8_t top = (uint8_t)(215.0f * fminf(live, 1.0f));
        // The first two corners carry the alpha and the last two are clear, so the shade fades out
        // over its 165 units. A live value of 0.4 gives an alpha of 86; values over 1 are capped
        // at 215.
        const uint8_t shade[4][4] = {{0, 0, 0, top}, {0, 0, 0, top}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        video_draw_quad_gradient(nullptr, 0, 0, width, 165.0f * s, 0, 0, 1, 1, shade);
        if (light_on_dark) {
            // Over the live scene the grey secondary ink is swapped for a lighter one, alpha
            // included. The primary ink stays as it is.
            static const uint8_t secondary[4] = {205, 208, 214, 235};
            memcpy(ink.secondary, secondary, sizeof secondary);
        }
    }
    int lw = 0, lh = 0;
    VideoTexture *logo = launcher_logo_texture(light_on_dark ? 1 : 0, &lw, &lh);
    static const char version[] = "v0.4.0";
    if (logo && lh > 0) {
        static const uint8_t white[4] = {255, 255, 255, 255};
        // The height is fixed at 46 units and the width follows the picture's proportions: 200 by
        // 100 pixels give 92 units. The test for a positive height above protects this division.
        float drawn = 46.0f * s * (float)lw / (float)lh;
        video_draw_quad(logo, 16.0f * s, 10.0f * s, drawn, 46.0f * s, 0, 0, 1, 1, white);
        studio_text_left(ui, version, 22.0f * s + drawn, 54.0f * s, ink.secondary, 0.7f);
    } else {
        studio_text_left(ui, "KIVO ENGINE", 16.0f * s, 38.0f * s, ink.primary, 1.9f);
        studio_text_left(ui, version, 17.0f * s, 52.0f * s, ink.secondary, 0.7f);
    }
    const char *update = update_status_text();
    if (update && update[0])
        studio_text_left(ui, update, 17.0f * s, 66.0f * s, ink.secondary, 0.62f);

    const StudioStatus *status = studio_status();
    // The right column may use 55 percent of the width less the margin, which keeps long paths
    // away from the title. At 1280 pixels and scale 1 the texts end at 1264 and have 688 to fill.
    float right = width - 16.0f * s, room = 0.55f * width - 16.0f * s;
    // The disc line gives up 12 more units because the status square stands to its left, and its
    // drawn width is kept to place that square.
    float disc_width =
        studio_text_right_fitted(ui, status->disc, right, 28.0f * s, room - 12.0f * s, ink.primary, 0.78f);
    const char *lines[3] = {status->save, status->car, status->mods};
    for (int i = 0; i < 3; i++) {
        // An empty line is skipped but its row stays reserved: save, car and mods sit at 43, 58
        // and 73 whichever of them are present.
        if (!lines[i][0])
            continue;
        studio_text_right_fitted(ui, lines[i], right, (43.0f + 15.0f * (float)i) * s, room, ink.secondary, 0.7f);
    }
    static const uint8_t ready[4] = {40, 170, 80, 255}, not_ready[4] = {205, 50, 45, 255};
    // Placed from the width after shrinking, so the square stays beside the text even when a long
    // disc message was reduced.
    studio_rect(right - disc_width - 12.0f * s, 21.0f * s, 7.0f * s, 7.0f * s, status->disc_ready ? ready : not_ready);
}

void studio_draw_audio_chip(const StudioUi *ui, const LauncherVolumes *volumes, float alpha, int light_on_dark)
{
    if (alpha <= 0)
        return;
    // The alpha bytes below are multiplied by this, and 255 times anything over 1 would not fit a
    // byte.
    alpha = fminf(alpha, 1.0f);
    float s = studio_ui_scale(ui);
    StudioInk ink = studio_ink(light_on_dark, alpha);
    auto faded = [alpha](uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t out[4]) {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = (uint8_t)((float)a * alpha);
    };
    uint8_t panel[4], edge[4], track[4], bright[4];
    faded(12, 13, 16, 225, panel);
    faded(255, 255, 255, 90, edge);
    faded(120, 124, 131, 210, track);
    faded(235, 237, 241, 255, bright);
    static const char *const labels[2] = {"Music", "Effects"};
    // Clamped copies keep the knob on its track and the percentage within 0 to 100: -5 counts as 0
    // and 200 as 128. The caller's record is left alone.
    const int32_t levels[2] = {volumes->music < 0 ? 0 : volumes->music > 128 ? 128 : volumes->music,
                               volumes->effects < 0 ? 0 : volumes->effects > 128 ? 128 : volumes->effects};
    const float rows[2] = {108.0f * s, 136.0f * s};
    int open = volumes->overlay_open;
    /* the bars first and the texts over them, so the batch changes
     * texture twice instead of at every row */
    if (open)
        studio_rect(22.0f * s, 84.0f * s, 52.0f * s, s, ink.primary);
    if (!volumes->muted)
        studio_rect(92.0f * s, 84.0f * s, 100.0f * s, s, ink.secondary);
    if (open) {
        studio_rect(16.0f * s, 90.0f * s, 228.0f * s, 94.0f * s, panel);
        studio_rect(16.0f * s, 90.0f * s, 228.0f * s, s, edge);
        for (int row = 0; row < 2; row++) {
            // The track runs from 86 to 198 units for levels 0 to 128. Level 64 ends at 142, and
            // the 6 unit knob is centred there, from 139 to 145.
            float y = rows[row], end = (86.0f + (float)levels[row] * 112.0f / 128.0f) * s;
            studio_rect(86.0f * s, y, 112.0f * s, 3.0f * s, track);
            studio_rect(86.0f * s, y, end - 86.0f * s, 3.0f * s, bright);
            studio_rect(end - 3.0f * s, y - 5.0f * s, 6.0f * s, 13.0f * s, bright);
            // The selected row is marked by a line under its label, which is drawn later at the
            // same left edge.
            if (volumes->selected == row)
                studio_rect(26.0f * s, y + 8.0f * s, 38.0f * s, s, bright);
        }
    }
    float line = 79.0f * s;
    studio_text_left(ui, "Audio", 22.0f * s, line, ink.primary, 0.7f);
    studio_text_right(ui, "F8", 74.0f * s, line, ink.secondary, 0.55f);
    if (volumes->muted)
        studio_text_left(ui, "Music: Muted", 92.0f * s, line, ink.secondary, 0.7f);
    else
        studio_text_left(ui, "Music: On", 92.0f * s, line, ink.primary, 0.7f);
    studio_text_right(ui, "M", 192.0f * s, line, ink.secondary, 0.55f);
    // A closed chip is complete here; the rest belongs to the panel.
    if (!open)
        return;
    for (int row = 0; row < 2; row++) {
        float y = rows[row];
        studio_text_left(ui, labels[row], 26.0f * s, y + 4.0f * s, bright, 0.7f);
        char percent[16];
        // Adding 64, half of 128, rounds to the nearest percent: level 1 gives 164 / 128 = 1, and
        // level 127 gives 12764 / 128 = 99.
        snprintf(percent, sizeof percent, "%d%%", (int)((levels[row] * 100 + 64) / 128));
        studio_text_right(ui, percent, 234.0f * s, y, bright, 0.65f);
    }
    studio_text_left(ui, "Drag sliders or use arrow keys", 26.0f * s, 172.0f * s, bright, 0.55f);
}

/* The weekday of a Gregorian date, 0 for Sunday. */
static int studio_weekday(int year, int month, int day)
{
    // January and February count as the end of the year before, so a leap day comes last and the
    // month offsets are the same in every year. For 3 March 2024: 2024 + 506 - 20 + 5 + 2 + 3 =
    // 2520, which leaves 0 by 7, a Sunday.
    static const int shift[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year--;
    int w = (year + year / 4 - year / 100 + year / 400 + shift[month - 1] + day) % 7;
    // The remainder takes the sign of the dividend, so a negative sum is lifted back into 0 to 6
    // before it indexes the day names.
    return w < 0 ? w + 7 : w;
}

int studio_clock_texts(int64_t seconds, char hours[4], char minutes[4], char date[16])
{
    static const char *const days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    static const char *const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    int32_t year, month, day, hour, minute;
    // The month is checked because it indexes both the shift table and the month names. On failure
    // the three buffers are not written, so callers must test the result.
    if (!plat_local_date(seconds, &year, &month, &day) || !plat_local_clock(seconds, &hour, &minute) || month < 1 ||
        month > 12)
        return 0;
    int weekday = studio_weekday(year, month, day);
    // The sizes are written out because array parameters are pointers here and sizeof would give a
    // pointer's size. They must match the lengths in the declaration.
    snprintf(hours, 4, "%02d", (int)hour);
    snprintf(minutes, 4, "%02d", (int)minute);
    snprintf(date, 16, "%s %02d %s", days[weekday], (int)day, months[month - 1]);
    return 1;
}

/* The sum of the glyph advances with the spacing between letters. */
static float studio_spaced_width(const char *text, float scale, float spacing)
{
    size_t n = strlen(text);
    // Five letters have four gaps. The empty text needs its own case, since n - 1 would wrap round
    // to a huge unsigned number.
    return n ? launcher_text_width(text, scale) + spacing * (float)(n - 1) : 0.0f;
}

void studio_draw_clock(const StudioUi *ui, float fade, double seconds)
{
    // At a fade of 0.004 the strongest alpha is about 1 of 255, so nothing visible is lost. The
    // font has to be loaded before the widths below are measured.
    if (fade <= 0.004f || !launcher_font_load())
        return;
    fade = fminf(fade, 1.0f);
    char hours[4], minutes[4], date[16];
    if (!studio_clock_texts((int64_t)time(nullptr), hours, minutes, date))
        return;
    // Sizes are designed for a window 720 high: at 1080 everything is 1.5 times as large.
    float d = ui->height > 0 ? ui->height / 720.0f : 1.0f;
    float ts = 1.15f * d, tsp = 4.4f * d, ds = 0.38f * d, dsp = 2.6f * d;
    // The time is measured in three pieces because the colon is drawn in an ink of its own.
    float wh = studio_spaced_width(hours, ts, tsp), wc = studio_spaced_width(":", ts, tsp);
    float wm = studio_spaced_width(minutes, ts, tsp);
    float time_width = wh + tsp + wc + tsp + wm;
    // The wider of the time and the date sets the width of both the plate and the accent line.
    float u = fmaxf(time_width, studio_spaced_width(date, ds, dsp));
    const uint8_t plate[4][4] = {{0, 0, 0, (uint8_t)(118 * fade)},
                                 {0, 0, 0, 0},
                                 {0, 0, 0, (uint8_t)(72 * fade)},
                                 {0, 0, 0, 0}};
    video_draw_quad_gradient(nullptr, 0, 0, 72.0f * d + u, 160.0f * d, 0, 0, 1, 1, plate);
    // Called once for the shadow and once for the ink, so both passes share the same spacing. The
    // offsets repeat the sum in `time_width`.
    auto time_line = [&](float x, float y, const uint8_t ink[4], const uint8_t colon[4]) {
        launcher_draw_text_spaced(hours, x, y, ts, tsp, ink);
        launcher_draw_text_spaced(":", x + wh + tsp, y, ts, tsp, colon);
        launcher_draw_text_spaced(minutes, x + wh + tsp + wc + tsp, y, ts, tsp, ink);
    };
    const uint8_t shadow[4] = {0, 0, 0, (uint8_t)(150 * fade)};
    time_line(36.0f * d, 56.0f * d, shadow, shadow);
    launcher_draw_text_spaced(date, 36.0f * d, 120.0f * d, ds, dsp, shadow);
    // One beat a second: 1.0 at whole values of `seconds`, 0.55 half way between. `seconds` drives
    // only this pulse; the digits come from the wall clock.
    float pulse = ((float)cos(2.0 * 3.14159265358979 * seconds) * 0.5f + 0.5f) * 0.45f + 0.55f;
    const uint8_t ink[4] = {238, 240, 244, (uint8_t)(250 * fade)};
    const uint8_t colon[4] = {238, 240, 244, (uint8_t)(250 * fade * pulse)};
    time_line(34.0f * d, 54.0f * d, ink, colon);
    const uint8_t date_ink[4] = {205, 208, 214, (uint8_t)(220 * fade)};
    launcher_draw_text_spaced(date, 34.0f * d, 120.0f * d, ds, dsp, date_ink);
    const uint8_t accent[4] = {244, 36, 61, (uint8_t)(235 * fade)};
    // The accent is 62 percent of the block's width and at least one pixel thick in small windows.
    video_draw_quad(nullptr, 34.0f * d, 162.0f * d, 0.62f * u, fmaxf(1.0f, d), 0, 0, 1, 1, accent);
}
