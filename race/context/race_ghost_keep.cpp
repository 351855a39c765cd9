/*
 * race_ghost_keep.cpp: the best-lap ghost the context keeps from race to
 * race: the best lap of a time trial (the car's state at the lap's start
 * and the lap's commands) kept when a race ends, handed out as a ghost
 * record and taken back from one, and installed into the next time
 * trial on the same course with the same car.
 */
#include <stdlib.h>
#include <string.h>

#include "race/context/race_context_local.h"

namespace {

// Keeps one best-lap ghost on the context and moves it between a session, a replay record and the
// next session. A lap just driven and an imported record both pass through keep, which gives the
// context its own copy of the commands. The course and car names are the ghost's key: they decide
// whether a new lap must beat it and whether it may be installed. An exported record borrows the
// context's buffers, so it is good only until the ghost is next replaced. Licence ghosts take
// their own path on both export and import.
int same_race(const RaceContext *c, const char *course, const char *car)
{
    return strcmp(c->ghost_course, course) == 0 && strcmp(c->ghost_car, car) == 0;
}

/* The ghost replaced whole; 0 (the old one kept) when the copy fails. */
int keep(RaceContext *c, const char *course, const char *car, const uint8_t *state, int32_t tick_offset,
         float fraction, int32_t time_ms, const uint8_t *steps, uint64_t count)
{
    // Copied before the old commands are freed, so that a failed allocation leaves the kept ghost
    // complete.
    uint8_t *copy = (uint8_t *)malloc((size_t)count * REPLAY_COMMAND_BYTES);
    if (!copy)
        return 0;
    memcpy(copy, steps, (size_t)count * REPLAY_COMMAND_BYTES);
    free(c->ghost_commands);
    c->ghost_commands = copy;
    c->ghost_command_count = count;
    memcpy(c->ghost_car_state, state, sizeof c->ghost_car_state);
    c->ghost_tick_offset = tick_offset;
    c->ghost_fraction = fraction;
    c->ghost_time = time_ms;
    snprintf(c->ghost_course, sizeof c->ghost_course, "%s", course);
    snprintf(c->ghost_car, sizeof c->ghost_car, "%s", car);
    c->ghost_kept = 1;
    return 1;
}

} // namespace

void race_keep_best_lap(RaceContext *c)
{
    race_keep_licence_attempt(c);
    // Laps shown by a replay are not kept, nor those driven outside a time trial.
    if (!c || !c->session || !c->time_trial || c->replay_playing)
        return;
    // Static, so shared between calls; keep copies it into the context before this returns.
    static uint8_t state[REPLAY_GHOST_STATE_BYTES];
    int32_t tick_offset = 0, best_ms = 0, count = 0;
    float fraction = 0.0f;
    const uint8_t *steps = NULL;
    // steps is not owned here and is copied by keep, so race_end calls this before it destroys the
    // session.
    if (!race_session_ghost_playback(c->session, state, &tick_offset, &fraction, &best_ms, &steps, &count) ||
        best_ms == RACE_NO_TIME || count <= 0)
        return;
    // On the same course with the same car only a strictly faster lap replaces the ghost: a tie at
    // 83456 ms keeps the old one. Another course or car replaces it whatever the time.
    if (c->ghost_kept && same_race(c, c->course_code, c->car_code) && best_ms >= c->ghost_time)
        return;
    keep(c, c->course_code, c->car_code, state, tick_offset, fraction, best_ms, steps, (uint64_t)count);
}

void race_ghost_record_head(const RaceContext *c, ReplayRecord *r, const char *course, const char *car,
                            int32_t time_ms)
{
    // Everything not set here stays zero; the caller adds the commands and the car's state.
    memset(r, 0, sizeof *r);
    r->kind = 1;
    snprintf(r->course, sizeof r->course, "%s", course);
    snprintf(r->car, sizeof r->car, "%s", car);
    r->car_colour = (uint32_t)c->car_colour;
    r->laps = 1;
    r->duration_ms = r->time_ms = (uint32_t)time_ms;
}

int race_export_ghost(RaceContext *c, ReplayRecord *r)
{
    // Run first, so the export includes a better lap from the race still in progress.
    race_keep_best_lap(c);
    if (!c || !r)
        return 0;
    // A licence ghost takes precedence over the kept one.
    if (race_export_licence_ghost(c, r))
        return 1;
    if (!c->ghost_kept)
        return 0;
    race_ghost_record_head(c, r, c->ghost_course, c->ghost_car, c->ghost_time);
    r->tyre_choice = (uint32_t)c->tyre;
    r->manual = (uint32_t)c->manual;
    r->assist_asm = (uint32_t)c->asm_aid;
    r->assist_tcs = (uint32_t)c->tcs;
    r->time_trial = 1;
    r->commands = c->ghost_commands;
    r->command_count = c->ghost_command_count;
    r->ghost_state = c->ghost_car_state;
    r->ghost_tick_offset = (uint32_t)c->ghost_tick_offset;
    // The float's bits are copied, not converted, and the import copies them back, so the fraction
    // survives exactly.
    memcpy(&r->ghost_fraction, &c->ghost_fraction, sizeof r->ghost_fraction);
    return 1;
}

int race_import_ghost(RaceContext *c, const ReplayRecord *r)
{
    if (!c || !r || r->kind != 1)
        return 0;
    // A record with more than one pose is a licence ghost; the checks below apply to command
    // ghosts.
    if (r->poses && r->pose_count > 1)
        return race_import_licence_ghost(c, r);
    // The count is held to the int32 range because installing the ghost passes it on as an
    // int32_t.
    if (!r->ghost_state || !r->commands || r->command_count == 0 || r->command_count > INT32_MAX)
        return 0;
    // The record must match the course and car now set on the context. Its time is not compared,
    // so an accepted import replaces even a faster ghost.
    if (strcmp(r->course, c->course_code) != 0 || strcmp(r->car, c->car_code) != 0)
        return 0;
    float fraction;
    memcpy(&fraction, &r->ghost_fraction, sizeof fraction);
    return keep(c, r->course, r->car, r->ghost_state, (int32_t)r->ghost_tick_offset, fraction, (int32_t)r->time_ms,
                r->commands, r->command_count);
}

void race_install_kept_ghost(RaceContext *c, const char *course, const char *car, int32_t time_trial,
                             int32_t exam_kind)
{
    // Cleared first, so that every refusal below leaves the ghost mode off. Installing needs a
    // field of exactly two official cars, and either a time trial or exam kind 1.
    if (c)
        c->ghost_mode = 0;
    /* an analysis replay rebuilds the logger's trace of the ghost too */
    if (!c || !c->session || (c->replay_requested && !c->analysis_mode) || !c->ghost_kept ||
        (!time_trial && exam_kind != 1) || race_session_official_count(c->session) != 2 ||
        !same_race(c, course, car))
        return;
    // The ghost mode is switched on only after the session has accepted the ghost; a failure is
    // logged and the race goes on without it.
    if (!race_session_set_ghost(c->session, c->ghost_car_state, c->ghost_tick_offset, c->ghost_fraction,
                                c->ghost_time, c->ghost_commands, (int32_t)c->ghost_command_count))
        fprintf(stderr, "race: the kept ghost could not be installed\n");
    else
        c->ghost_mode = 1;
}
