/*
 * race_record.cpp: what a finished race leaves in the game state. Quick
 * races, split battles and replays have nothing to record. A prepared
 * career race (licence, mission, event or championship round) is
 * recorded through the menu host's game-state natives, which this build
 * does not reach yet: such a result is reported as not recorded, never
 * as recorded, so that the main loop ends the run without saving a
 * career the race did not update.
 */
#include "race/context/race_context_local.h"

int race_record_result(RaceContext *c, MenuHost *, MenuHost *)
{
    if (!c)
        return 0;
    if (!c->prepared || c->replay_playing)
        return 1;
    return 0;
}

/* Quick races keep no course records in this build. */
void race_record_best_time(RaceContext *, MenuHost *, const char *, const void *) {}

/* The race's presentation in this build is its pause request: the race
 * itself stays for the quick menu. */
void race_reset_presentation(RaceContext *c)
{
    if (c)
        c->quit_requested = 0;
}
