/*
 * race_draw.cpp: one drawing of the race view: the scene clock from the
 * session's frame, then the view once the scene is ready (the exhaust
 * flames and the driving line handed over first), with a count of the
 * cars drawn while phantoms run, or a split battle's two halves
 * (race_split_cameras.cpp). The race display and the depth of field's
 * passes come with their own code.
 */
#include "race/context/race_context_local.h"

namespace {

/* the view's draws while phantoms ran, over the whole program */
uint32_t phantom_draws;

} // namespace

int race_draw_view(RaceContext *c)
{
    if (!c)
        return 0;
    if (c->session)
        race_view_set_clock(c->view, race_session_frame(c->session) / 60.0);
    if (!c->scene_ready)
        return 0;
    race_sound_feed_afterfire(c);
    race_update_assist_line(c);
    /* a split battle draws its two halves instead of the one view */
    if (c->split_battle)
        return race_draw_split_halves(c);
    int drawn = race_view_draw(c->view);
    if (drawn) {
        race_draw_pit_scene(c);
        race_draw_licence_scene(c);
    }
    int32_t phantoms = c->session ? race_session_phantom_count(c->session) : 0;
    if (phantoms > 0) {
        if (phantom_draws % 120 == 0) {
            printf("phantom draw: submitted=%d drawn=%d frame=%u\n", phantoms, race_view_drawn_car_count(),
                   phantom_draws);
            fflush(stdout);
        }
        phantom_draws++;
    }
    return drawn;
}
