/*
 * ui_update.cpp: one frame of a project's motion, in the order the
 * drawing relies on: the page transition and the menu fade in whole
 * 1/60 s ticks, the hover glow and the pointer, the page's widgets, and
 * last the cursor, which follows widgets where this frame left them.
 */
#include "ui/ui_local.h"

#include <math.h>

/* One 1/60 s tick of the fade toward fade_to; the tick that would pass
 * it ends the fade on it. */
static void ui_fade_tick(UiProject *project)
{
    if (project->fade_done)
        return;
    float v = project->fade_value + project->fade_rate;
    int before = project->fade_rate > 0 ? v < project->fade_to : project->fade_rate < 0 && v > project->fade_to;
    if (before || v == project->fade_to) {
        project->fade_value = v;
        return;
    }
    project->fade_value = project->fade_to;
    project->fade_done = 1;
}

static void ui_update_transition_and_fade(UiProject *project, float seconds)
{
    if (!isfinite(seconds) || !(seconds > 0))
        return;
    float elapsed = project->fade_elapsed + seconds;
    project->fade_elapsed = elapsed < project->fade_seconds ? elapsed : project->fade_seconds;
    int64_t ticks = ui_tick_accumulate(&project->fade_tick, seconds);
    UiTransition *transition = &project->transition;
    for (int64_t t = 0; t < ticks; t++) {
        /* Both at rest, or the transition waiting for its release: the
         * remaining ticks of a stall only count. */
        if (project->fade_done && (!transition->active || transition->state == 1)) {
            if (transition->active)
                transition->steps += (uint64_t)(ticks - t);
            break;
        }
        ui_transition_step(transition);
        ui_fade_tick(project);
    }
}

void ui_update(UiProject *project, int32_t page, float seconds)
{
    if (!project)
        return;
    ui_update_transition_and_fade(project, seconds);
    ui_update_hover(project, seconds);
    ui_update_pointer_motion(project, seconds);
    UiWidget *root = ui_page_root(project, page);
    if (root)
        ui_step_widgets(project, root, seconds);
    ui_update_cursor(project, seconds);
}
