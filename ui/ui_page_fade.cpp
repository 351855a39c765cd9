/*
 * ui_page_fade.cpp: starting the black fade over the menus and asking
 * about it; ui_update walks it in equal steps per 1/60 s tick.
 */
#include "ui/ui_local.h"

#include <math.h>
#include <string.h>

// Turns a requested fade into clamped ends and a change per tick, and reports its current value
// and the time left. Starting a fade also ends a running page transition.
static float ui_fade_clamp(float v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0; /* NaN counts as 0 */
}

void ui_start_fade(UiProject *project, float from, float to, float seconds)
{
    if (!project)
        return;
    project->transition.active = 0;
    project->cursor_hold_transition = to >= from && to > 0;
    if (to <= from && project->pointer_image_reset_pending) {
        project->pointer_image[0] = 0;
        project->pointer_image_reset_pending = 0;
    }
    project->fade_from = ui_fade_clamp(from);
    project->fade_to = ui_fade_clamp(to);
    project->fade_elapsed = 0;
    project->fade_tick = 0;
    // A zero, negative, infinite or NaN duration becomes 0, which puts the value at its end and
    // marks the fade done at once.
    project->fade_seconds = isfinite(seconds) && seconds > 0 ? seconds : 0;
    project->fade_value = project->fade_seconds > 0 ? project->fade_from : project->fade_to;
    project->fade_done = project->fade_seconds == 0 || project->fade_from == project->fade_to;
    // Going from 0 to 1 in 0.5 s takes 30 ticks of 1/30 each.
    project->fade_rate =
        project->fade_seconds > 0 ? (project->fade_to - project->fade_from) / (project->fade_seconds * 60) : 0;
}

float ui_fade_value(const UiProject *project)
{
    return project ? project->fade_value : 0;
}

float ui_fade_remaining(const UiProject *project)
{
    if (project->fade_done || project->fade_rate == 0)
        return 0;
    // One extra tick is counted: 0.5 left at 1/30 per tick is 15 + 1 ticks, about 0.27 s.
    return (fabsf(project->fade_to - project->fade_value) / fabsf(project->fade_rate) + 1) / 60;
}
