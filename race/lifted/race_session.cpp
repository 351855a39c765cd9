/*
 * race_session.cpp: what a session has once for both builds: its
 * messages, the official entries' addresses and the teardown.
 */
#include <stdio.h>
#include <stdlib.h>

#include "race/lifted/race_session_local.h"

// The spacing is uneven: neighbours lie 0x35E0 bytes apart except the second and third, so an
// entry's address must come from this table, not from a stride.
const uint32_t kRaceGuestEntries[RACE_OFFICIAL_MAX] = {0x1BD7710u, 0x1BDACF0u, 0x1CD9190u,
                                                       0x1CDC770u, 0x1CDFD50u, 0x1CE3330u};

void race_message(char *msg, size_t size, const char *format, ...)
{
    if (!msg || size == 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(msg, size, format, args);
    va_end(args);
}

void race_session_teardown(RaceSession *s)
{
    race_field_teardown(s);
    GuestRuntime *rt = guest_runtime();
    // The runtime's pointers are cleared only while they still refer to this session, which leaves
    // another owner's in place; it must happen before the frees below, as ops lies inside s.
    if (rt->spec_ops == &s->ops)
        rt->spec_ops = NULL;
    if (rt->base == s->guest)
        rt->base = NULL;
    db_specdb_close(s->specdb);
    disc_close_volume(s->volume);
    race_free_course_gadgets(s->gadgets);
    free(s->best_commands);
    free(s->ghost.commands);
    free(s->guest);
    free(s);
}

void race_session_destroy(RaceSession *session)
{
    if (session)
        race_session_teardown(session);
}

int32_t race_session_countdown_of(uint32_t race, int32_t car)
{
    // The start timer is shared through the race's context and each car adds its own offset: timer
    // 100 with offset 60 gives 160.
    uint32_t context = guest_get(race, RACE_CONTEXT);
    return guest_read_i32(context + GUEST_CONTEXT_START_TIMER) + guest_get(race, RACE_START_OFFSETS, (uint32_t)car);
}
