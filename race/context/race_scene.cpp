/*
 * race_scene.cpp: the race scene's load, polled once a frame while the
 * loading fade runs: it waits for the race view's loader, makes the race
 * display and the pause screen and preloads their fonts one per call,
 * then builds the pit crews and the course particles and lets the race
 * be stepped and drawn.
 */
#include "race/context/race_context_local.h"

int race_load_scene(RaceContext *c)
{
    if (!c)
        return -1;
    if (!c->scene_loading)
        return c->scene_ready ? 1 : -1;
    if (!c->scene_building) {
        int polled = race_view_poll_loader(c->view, 0);
        if (polled == 0)
            return 0;
        if (polled < 0) {
            race_end(c);
            return -1;
        }
        c->scene_building = 1;
    }
    if (!race_display_prepare(c) || !race_prepare_pause_screen(c))
        return 0;
    c->scene_building = 0;
    c->scene_loading = 0;
    c->scene_ready = 1;
    race_pit_scene_load(c);
    race_particles_load(c);
    race_sound_begin(c);
    return 1;
}
