/*
 * studio_header.cpp: the studio's fixed corners: the title or logo with
 * the version and the self-update line at the top left, the disc, save,
 * car and mods lines at the top right, and the audio chip with the
 * launcher's volume sliders under the title. Positions are in UI scale
 * units from the window's top-left corner, not on the canvas.
 */
#include "frontend/studio/studio_local.h"

#include "frontend/integrations/integrations.h"
#include "frontend/launcher/launcher.h"

#include <math.h>
#include <stdio.h>

typedef struct StudioInk {
    uint8_t primary[4], secondary[4];
} StudioInk;

static StudioInk studio_ink(int light_on_dark, float alpha)
{
    StudioInk ink = light_on_dark ? StudioInk{{228, 230, 235, 240}, {150, 153, 160, 230}}
                                  : StudioInk{{38, 40, 45, 235}, {96, 99, 106, 230}};
    ink.primary[3] = (uint8_t)((float)ink.primary[3] * alpha);
    ink.secondary[3] = (uint8_t)((float)ink.secondary[3] * alpha);
    return ink;
}

static float studio_drawn_width(const StudioUi *ui, const char *text, float size)
{
    return studio_text_width(ui, text) * 0.8f * size * studio_ui_scale(ui);
}

static void studio_text_left(const StudioUi *ui, const char *text, float left, float y, const uint8_t ink[4],
                             float size)
{
    studio_draw_text(ui, text, left + studio_drawn_width(ui, text, size) / 2.0f, y, 0, 0, ink, size);
}

static void studio_text_right(const StudioUi *ui, const char *text, float right, float y, const uint8_t ink[4],
                              float size)
{
    studio_draw_text(ui, text, right - studio_drawn_width(ui, text, size) / 2.0f, y, 0, 0, ink, size);
}

static void studio_rect(float x, float y, float w, float h, const uint8_t colour[4])
{
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, colour);
}

void studio_draw_header(const StudioUi *ui, int light_on_dark)
{
    float s = studio_ui_scale(ui);
    float width = ui->width > 0 ? ui->width : 640.0f * s;
    StudioInk ink = studio_ink(light_on_dark, 1.0f);
    int lw = 0, lh = 0;
    VideoTexture *logo = launcher_logo_texture(light_on_dark ? 1 : 0, &lw, &lh);
    static const char version[] = "v0.4.0";
    if (logo && lh > 0) {
        static const uint8_t white[4] = {255, 255, 255, 255};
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
    float right = width - 16.0f * s, room = 0.55f * width - 16.0f * s;
    float size = studio_text_fit(ui, status->disc, 0.78f, room - 12.0f * s);
    float disc_width = studio_drawn_width(ui, status->disc, size);
    studio_text_right(ui, status->disc, right, 28.0f * s, ink.primary, size);
    static const uint8_t ready[4] = {40, 170, 80, 255}, not_ready[4] = {205, 50, 45, 255};
    studio_rect(right - disc_width - 12.0f * s, 21.0f * s, 7.0f * s, 7.0f * s, status->disc_ready ? ready : not_ready);
    const char *lines[3] = {status->save, status->car, status->mods};
    for (int i = 0; i < 3; i++) {
        if (!lines[i][0])
            continue;
        float fitted = studio_text_fit(ui, lines[i], 0.7f, room);
        studio_text_right(ui, lines[i], right, (43.0f + 15.0f * (float)i) * s, ink.secondary, fitted);
    }
}

void studio_draw_audio_chip(const StudioUi *ui, const LauncherVolumes *volumes, float alpha, int light_on_dark)
{
    if (alpha <= 0)
        return;
    alpha = fminf(alpha, 1.0f);
    float s = studio_ui_scale(ui);
    StudioInk ink = studio_ink(light_on_dark, alpha);
    float line = 79.0f * s;
    studio_text_left(ui, "Audio", 22.0f * s, line, ink.primary, 0.7f);
    studio_text_right(ui, "F8", 74.0f * s, line, ink.secondary, 0.55f);
    if (volumes->muted)
        studio_text_left(ui, "Music: Muted", 92.0f * s, line, ink.secondary, 0.7f);
    else
        studio_text_left(ui, "Music: On", 92.0f * s, line, ink.primary, 0.7f);
    studio_text_right(ui, "M", 192.0f * s, line, ink.secondary, 0.55f);
    if (volumes->overlay_open)
        studio_rect(22.0f * s, 84.0f * s, 52.0f * s, s, ink.primary);
    if (!volumes->muted)
        studio_rect(92.0f * s, 84.0f * s, 100.0f * s, s, ink.secondary);
    if (!volumes->overlay_open)
        return;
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
    studio_rect(16.0f * s, 90.0f * s, 228.0f * s, 94.0f * s, panel);
    studio_rect(16.0f * s, 90.0f * s, 228.0f * s, s, edge);
    static const char *const labels[2] = {"Music", "Effects"};
    const int32_t levels[2] = {volumes->music, volumes->effects};
    for (int row = 0; row < 2; row++) {
        float y = (row == 0 ? 108.0f : 136.0f) * s;
        int32_t level = levels[row] < 0 ? 0 : levels[row] > 128 ? 128 : levels[row];
        studio_text_left(ui, labels[row], 26.0f * s, y + 4.0f * s, bright, 0.7f);
        studio_rect(86.0f * s, y, 112.0f * s, 3.0f * s, track);
        float end = (86.0f + (float)level * 112.0f / 128.0f) * s;
        studio_rect(86.0f * s, y, end - 86.0f * s, 3.0f * s, bright);
        studio_rect(end - 3.0f * s, y - 5.0f * s, 6.0f * s, 13.0f * s, bright);
        char percent[16];
        snprintf(percent, sizeof percent, "%d%%", (int)((level * 100 + 64) / 128));
        studio_text_right(ui, percent, 234.0f * s, y, bright, 0.65f);
        if (volumes->selected == row)
            studio_rect(26.0f * s, y + 8.0f * s, 38.0f * s, s, bright);
    }
    studio_text_left(ui, "Drag sliders or use arrow keys", 26.0f * s, 172.0f * s, bright, 0.55f);
}
