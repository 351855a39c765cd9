/*
 * race_field_queries.cpp: what the race flow and display read of the
 * whole field (the entrants, the running order, the elimination state),
 * and the small helpers the field's files share. The queries exist once
 * and refresh the order with the exact build, also in a native-float
 * session.
 */
#define SIM_NF 0

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "race/lifted/race_session_local.h"

#define UNKNOWN_DRIVER "UNKNOWN DRIVER"
/* The last fifth of the leader's lap is the elimination's final phase. */
#define FINAL_PHASE_PROGRESS 0.8f

// Follows the chain from the race to its context, the course and the surface, then reads the
// length as a float. No link is tested for zero, so race must be a live race object with its
// course loaded.
float race_field_course_length(uint32_t race)
{
    uint32_t context = guest_get(race, RACE_CONTEXT);
    uint32_t course = guest_read_u32(context + GUEST_CONTEXT_COURSE);
    uint32_t surface = guest_read_u32(guest_read_u32(course + 4) + 0xDCu);
    return guest_read_f32(surface + 20);
}

// Converting a float outside the int32 range is undefined in C++, so NaN becomes 0 and both ends
// clamp before the cast, which then truncates toward zero.
int32_t race_float_to_i32(float v)
{
    if (!(v == v))
        return 0;
    // As a float this constant is 2147483648, so the test stops exactly at the first value that
    // would not fit.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)v;
}

// Ids count the official cars first and the phantoms after them: with 6 official cars, id 8 is
// phantom 2. The result is 0 for an id outside the field and for native phantoms, which have no
// guest car.
uint32_t race_entry_car(const RaceSession *s, int32_t id)
{
    if (id < 0 || id >= RACE_FIELD_MAX)
        return 0;
    if (id < s->official_count)
        return guest_race_car(s->race, id);
    int32_t j = id - s->official_count;
    if (s->ph.native || j >= s->phantom_count)
        return 0;
    return s->ph.guest_car[j];
}

void race_upper_name(char out[RACE_NAME_SIZE], const char *name)
{
    if (!name || !name[0])
        name = UNKNOWN_DRIVER;
    int k = 0;
    // Raises ASCII letters only; other bytes, such as those of UTF-8 letters, pass unchanged.
    // Stopping at RACE_NAME_CHARS leaves the last byte of out for the terminator.
    for (; k < RACE_NAME_CHARS && name[k]; k++)
        out[k] = name[k] >= 'a' && name[k] <= 'z' ? (char)(name[k] - 'a' + 'A') : name[k];
    out[k] = 0;
}

/* ------------------------------------------------------------------ */
/* Entrants and the running order                                       */

int race_session_set_entrant(RaceSession *s, int32_t index, const char *name, int32_t colour)
{
    if (!s || index < 0 || index >= RACE_FIELD_MAX)
        return 0;
    // The precision cuts a long name to what the record holds. A null name is stored as an empty
    // one, which race_upper_name later shows as the placeholder.
    snprintf(s->pos.entrant_name[index], RACE_NAME_SIZE, "%.*s", RACE_NAME_CHARS, name ? name : "");
    s->pos.entrant_colour[index] = colour;
    return 1;
}


int race_session_copy_positions(RaceSession *s, RacePositionEntry *out, int32_t capacity)
{
    if (!s || s->phantom_count <= 0 || !out || capacity <= 0)
        return 0;
    race_session_update_positions(s);
    int32_t n = s->pos.rank_count < capacity ? s->pos.rank_count : capacity;
    // rank_order maps a place to an entry id and entry is indexed by id, so out ends up in running
    // order, leader first.
    for (int32_t k = 0; k < n; k++)
        out[k] = s->pos.entry[s->pos.rank_order[k]];
    return n;
}

int race_session_rank_ids(RaceSession *s, uint8_t *out, int32_t capacity)
{
    if (!s || s->phantom_count <= 0 || !out || capacity <= 0)
        return 0;
    race_session_update_positions(s);
    int32_t n = s->pos.rank_count < capacity ? s->pos.rank_count : capacity;
    // The ids are single bytes, so the entry count is also the byte count.
    memcpy(out, s->pos.rank_order, (size_t)n);
    return n;
}

// The player is entry 0. Ranks start at 0 for the leader; -1 means there are no phantoms or the
// player is not in the order.
int32_t race_session_player_rank(RaceSession *s)
{
    if (!s || s->phantom_count <= 0)
        return -1;
    race_session_update_positions(s);
    for (int32_t k = 0; k < s->pos.rank_count; k++)
        if (s->pos.rank_order[k] == 0)
            return k;
    return -1;
}

// Returns an empty string, not null, for a bad index. Otherwise the pointer leads into the session
// itself, so it lasts no longer than the session and its text changes when
// race_session_set_entrant renames that entry.
const char *race_session_phantom_name(const RaceSession *s, int32_t phantom)
{
    if (!s || phantom < 0 || phantom >= s->phantom_count || s->official_count + phantom >= RACE_FIELD_MAX)
        return "";
    return s->pos.entrant_name[s->official_count + phantom];
}

/* ------------------------------------------------------------------ */
/* The elimination mode                                                 */

int race_session_elimination_on(const RaceSession *s) { return s ? s->elim.armed : 0; }

int race_session_player_eliminated(const RaceSession *s) { return s && s->elim.armed && s->elim.eliminated[0]; }

int32_t race_session_elim_serial(const RaceSession *s) { return s && s->elim.armed ? s->elim.serial : 0; }

int32_t race_session_thunder_on(const RaceSession *s) { return s && s->elim.armed ? s->elim.thunder : 0; }

// The switch is stored even while the mode is not armed, but race_session_thunder_on reports 0
// until it is.
void race_session_set_thunder(RaceSession *s, int32_t on)
{
    if (s)
        s->elim.thunder = on != 0;
}

// Reading consumes the flag, so one failure is reported to one caller. The lap, running count and
// time of the failure stay readable afterwards.
int race_session_take_player_failed(RaceSession *s)
{
    if (!s)
        return 0;
    int failed = s->elim.player_failed != 0;
    s->elim.player_failed = 0;
    return failed;
}

int32_t race_session_player_failed_lap(const RaceSession *s) { return s ? s->elim.player_failed_lap : 0; }
int32_t race_session_player_failed_running(const RaceSession *s) { return s ? s->elim.player_failed_running : 0; }
uint32_t race_session_player_failed_ms(const RaceSession *s) { return s ? s->elim.player_failed_ms : 0; }

namespace {

/* The running entries (neither eliminated nor finished) after a refresh;
 * 0 when the test actions may not act. */
int32_t test_action_running(RaceSession *s)
{
    if (!s || !s->elim.armed || s->elim.over || s->elim.eliminated[0] || race_session_start_countdown(s, 0) > 0)
        return 0;
    race_session_update_positions(s);
    int32_t running = 0;
    for (int32_t k = 0; k < s->pos.rank_count; k++) {
        const RacePositionEntry &e = s->pos.entry[s->pos.rank_order[k]];
        running += !e.eliminated && !e.finished;
    }
    return running;
}

} // namespace

int32_t race_session_request_strike(RaceSession *s)
{
    int32_t running = test_action_running(s);
    if (running == 0)
        return 0;
    // Entry 0 is the player. A negative lap is passed as 0, and the last argument is what sets
    // this call apart from the one in race_session_request_fail.
    return custom_eliminate_car(s, 0, s->elim.lap < 0 ? 0 : s->elim.lap, running, 1);
}

int32_t race_session_request_fail(RaceSession *s)
{
    int32_t running = test_action_running(s);
    // At least three cars must still be running, the player included, for the request to act.
    if (running <= 2)
        return 0;
    custom_eliminate_car(s, 0, s->elim.lap < 0 ? 0 : s->elim.lap, running, 0);
    // The outcome is taken from the player_failed flag after the call, not from the call's own
    // result.
    return s->elim.player_failed ? running : 0;
}

int race_session_elimination_status(RaceSession *s, EliminationStatus *out)
{
    if (!s || !out || !s->elim.armed)
        return 0;
    race_session_update_positions(s);
    memset(out, 0, sizeof *out);
    const RaceElimination &el = s->elim;
    const RacePositions &p = s->pos;
    // One pass in running order finds both ends: the first entry still running is the leader and
    // the last one seen is the car at risk. Both stay -1 when nobody is running.
    int32_t leader = -1, last = -1, running = 0;
    for (int32_t k = 0; k < p.rank_count; k++) {
        const RacePositionEntry &e = p.entry[p.rank_order[k]];
        if (e.eliminated || e.finished)
            continue;
        running++;
        if (leader < 0)
            leader = e.id;
        last = e.id;
    }
    out->elim_total = el.total > 0 ? el.total : s->official_count + s->phantom_count;
    out->running = running;
    out->last_id = last;
    out->player_last = last == 0;
    if (last >= 0)
        race_upper_name(out->last_name, p.entrant_name[last]);
    // Progress is measured from the elimination's start point, not from the course's zero. With
    // length 5000 and start_dist 200, a leader at 4300 has done 4100, or 0.82, which is in the
    // final phase. At 100 the difference is -100, wraps to 4900 and gives 0.98. The length test
    // keeps the division away from zero.
    float length = race_field_course_length(s->race);
    if (leader >= 0 && length > 1.0f) {
        float d = p.entry[leader].distance;
        d = sim_sub(d > 0.0f ? d : 0.0f, el.start_dist);
        if (d < 0.0f)
            d = sim_add(d, length);
        if (d >= length)
            d = sim_sub(d, length);
        float progress = sim_div(d, length);
        // Both comparisons are false for NaN, so an undefined progress also ends as 0.
        out->leader_progress = progress > 1.0f ? 1.0f : progress > 0.0f ? progress : 0.0f;
    }
    out->final_phase = !el.over && out->leader_progress >= FINAL_PHASE_PROGRESS;
    // recent_names holds three names, so the count is capped before it drives the loop.
    out->recent_count = el.recent_count > 3 ? 3 : el.recent_count;
    for (int32_t k = 0; k < out->recent_count; k++)
        race_upper_name(out->recent_names[k], el.recent_names[k]);
    out->banner_state = el.banner_state;
    out->final_place = el.final_place;
    out->cars_left = el.cars_left;
    memcpy(out->banner_name, el.banner_name, RACE_NAME_SIZE);
    // The subtraction is unsigned: a banner frame later than the current one, or a negative one,
    // would wrap to a huge age, so it gives 0.
    out->frames_since_banner = s->frame >= (uint32_t)el.banner_frame ? s->frame - (uint32_t)el.banner_frame : 0;
    return 1;
}
