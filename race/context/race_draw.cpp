/*
 * race_draw.cpp: the race frame as the race view draws it: the scene
 * clock from the session's frame, then the view once the scene is
 * ready. The race display, the depth of field and the split battle's
 * halves come with their own code.
 */
#include "race/context/race_context_local.h"

int race_draw(RaceContext *c)
{
    if (!c)
        return 0;
    if (c->session)
        race_view_set_clock(c->view, race_session_frame(c->session) / 60.0);
    if (!c->scene_ready)
        return 0;
    return race_view_draw(c->view);
}
