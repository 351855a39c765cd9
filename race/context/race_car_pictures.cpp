/*
 * race_car_pictures.cpp: the car pictures the race display, the result
 * screens and the race monitor ask the race for. Each is one loaded car of
 * the race view drawn alone into the caller's rectangle; the context is
 * the callers' owner.
 */
#include "race/context/race_context_local.h"

#include <string.h>

namespace {

RaceContext *owner_context(void *owner)
{
    RaceContext *c = (RaceContext *)owner;
    return c && c->view ? c : NULL;
}

/* The part of a widget path after its last '.'. */
const char *widget_leaf(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot ? dot + 1 : name;
}

} // namespace

/* The view's icon has no opacity of its own: a faded icon is drawn whole
 * while it shows at all. */
void race_hud_car_icon(void *owner, int32_t car, float x, float y, float w, float h, float alpha)
{
    RaceContext *c = owner_context(owner);
    if (c && car >= 0 && alpha > 0.0f)
        race_view_draw_car_icon(c->view, car, x, y, w, h);
}

void race_draw_car_icon(void *owner, int32_t car, float x, float y, float w, float h, const uint8_t *)
{
    RaceContext *c = owner_context(owner);
    if (c && car >= 0)
        race_view_draw_car_icon(c->view, car, x, y, w, h);
}

void race_monitor_draw_widget(void *owner, const char *name, float x, float y, float w, float h, const uint8_t *)
{
    RaceContext *c = owner_context(owner);
    if (!c || !name || !c->race_monitor)
        return;
    const RacePresentHooks *p = race_present_hooks();
    if (!strcmp(widget_leaf(name), "current_car") && p->raceui_monitor_selected_car) {
        int32_t car = p->raceui_monitor_selected_car(p->user, c->race_monitor);
        if (car >= 0)
            race_view_draw_car_large(c->view, car, x, y, w, h);
    }
}
