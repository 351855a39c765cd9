/*
 * race_field_label.cpp: the list of cars of a field with phantoms, drawn
 * over the quick menus on the 640 x 480 screen: the phantoms in two
 * columns of the "extra" label for up to 20 cars, every car in four
 * columns beyond that.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"

#include <stdio.h>

namespace {

const uint8_t kPanel[4] = {0, 0, 0, 190}, kText[4] = {212, 212, 212, 255};

void label_text(RaceHud *hud, const char *font, float x, float y, const char *text)
{
    const RacePresentHooks *h = race_present_hooks();
    if (h->hud_draw_text && text)
        h->hud_draw_text(h->user, hud, font, x, y, 0, kText, text);
}

void panel(float x, float y, float w, float h)
{
    if (video_get_window())
        video_draw_quad(NULL, x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, kPanel);
}

} // namespace

void race_draw_field_label(RaceContext *c)
{
    if (!c || !c->scene_ready || !c->session || !c->disc)
        return;
    int32_t phantoms = race_session_phantom_count(c->session);
    RaceHud *hud = phantoms > 0 ? race_display_ready(c, 0) : NULL;
    if (!hud)
        return;
    int32_t official = race_session_official_count(c->session), field = official + phantoms;
    char line[64];
    if (field > 20) {
        int32_t rows = (field + 3) / 4;
        panel(6, 0, 628, (float)(9 * rows + 18));
        snprintf(line, sizeof line, "Field: %d cars", field);
        label_text(hud, "hm_16#1*70,70", 12, 2, line);
        for (int32_t i = 0; i < field; i++) {
            const char *name = i < official && i < RACE_OFFICIAL_MAX ? c->entry_names[i]
                                                                     : race_session_phantom_name(c->session, i - official);
            label_text(hud, "hm_16#1*45,45", (float)(i / rows * 156 + 12), (float)(i % rows * 9 + 18), name);
        }
        return;
    }
    panel(36, 0, 568, (float)(15 * ((phantoms + 1) / 2) + 18));
    snprintf(line, sizeof line, "Field: %d cars - %d extra", field, phantoms);
    label_text(hud, "hm_16#1*86,88", 46, 2, line);
    for (int32_t i = 0; i < phantoms; i++)
        label_text(hud, "hm_16#1*70,70", (float)(i % 2 * 284 + 46), (float)(i / 2 * 15 + 18),
                   race_session_phantom_name(c->session, i));
}
