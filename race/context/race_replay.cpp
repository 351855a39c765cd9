/*
 * race_replay.cpp: the replay of the race just run, and the restart of
 * the current race with the parameters it was prepared with. A replay is
 * the same race re-run on its recorded commands: the lifted race is
 * deterministic, so the commands alone reproduce it.
 */
#include <string.h>

#include "race/context/race_context_local.h"

int race_replay_refused(const RaceContext *c, char *msg, size_t size)
{
    if (!c || !c->session || race_session_phantom_count(c->session) <= 0)
        return 0;
    race_message(msg, size, "This race had %d cars; replays support the %d official cars.",
                         race_session_phantom_count(c->session) + race_session_official_count(c->session),
                         RACE_OFFICIAL_MAX);
    return 1;
}

int race_is_replay(const RaceContext *c) { return c ? c->replay_playing : 0; }

int race_restart(RaceContext *c, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !c->course_code[0]) {
        race_message(msg, size, "no race to restart");
        return 0;
    }
    if (c->prepared)
        return race_prepare(c, c->prepared_request.course, NULL, 0, NULL, NULL,
                            c->prepared_request.official_count - 1, &c->prepared_request, msg, size);
    char course[32], car[RACE_NAME_SIZE];
    snprintf(course, sizeof course, "%s", c->course_code);
    snprintf(car, sizeof car, "%s", c->car_code);
    static const char *names[RACE_OPPONENTS_MAX];
    for (int32_t i = 0; i < c->opponent_count && i < RACE_OPPONENTS_MAX; i++)
        names[i] = c->opponent_names[i];
    c->licence_held = 1;
    return race_prepare(c, course, car, c->car_colour, names, c->has_opponent_colours ? c->opponent_colours : NULL,
                        c->opponent_count, NULL, msg, size);
}

int race_start_replay(RaceContext *c, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || c->commands.count == 0 || !c->course_code[0]) {
        race_message(msg, size, "no replay");
        return 0;
    }
    if (c->commands.incomplete) {
        race_message(msg, size, "the recording is incomplete");
        return 0;
    }
    if (race_replay_refused(c, msg, size))
        return 0;
    c->replay_requested = 1;
    int ok = race_restart(c, msg, size);
    if (!ok)
        c->replay_requested = 0;
    return ok;
}
