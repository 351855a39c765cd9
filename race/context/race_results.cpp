/*
 * race_results.cpp: the small read-only queries through which the result
 * recording and the main loop learn how the race went.
 */
#include "race/context/race_context_local.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_runtime.h"

#define RACE_MODE_MACHINE_TEST 15

int32_t race_player_position(const RaceContext *c)
{
    RaceCarStatus me;
    if (!c || !c->session || !race_session_car_status(c->session, 0, &me))
        return -1;
    if (race_session_phantom_count(c->session) > 0) {
        int32_t place = race_session_player_rank(c->session);
        if (place >= 0)
            return place;
    }
    int32_t ahead = 0;
    for (int32_t i = 1; i < race_session_official_count(c->session); i++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, i, &st))
            return -1;
        ahead += st.place < me.place;
    }
    return ahead;
}

int32_t race_finishing_order(const RaceContext *c, uint8_t out[RACE_OFFICIAL_MAX])
{
    if (!c || !c->session || !out)
        return 0;
    int32_t n = race_session_official_count(c->session), place[RACE_OFFICIAL_MAX];
    for (int32_t i = 0; i < n; i++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, i, &st))
            return 0;
        place[i] = st.place;
        /* after every car already listed whose place is at most this one's */
        int32_t at = i;
        while (at > 0 && place[out[at - 1]] > place[i]) {
            out[at] = out[at - 1];
            at--;
        }
        out[at] = (uint8_t)i;
    }
    return n;
}

double race_time_since_finish(const RaceContext *c) { return c && c->scene_ready ? c->finish_time : -1.0; }

int race_player_car_values(const RaceContext *c, int32_t *a, int32_t *b, int32_t *v)
{
    /* the gearbox's top speed of the player's setup with its bounds */
    return c && race_session_gear_top_speed(c->session, 0, a, b, v);
}

int race_licence_result(const RaceContext *c, int32_t *state, int32_t *time)
{
    if (!c || !c->session || !c->prepared ||
        (c->prepared_request.exam_kind != 1 && c->prepared_request.exam_kind != 2))
        return 0;
    return race_session_licence_progress(c->session, state, time);
}

int race_machine_test_result(const RaceContext *c, int32_t *kind, uint32_t *time, float *value)
{
    if (!c || !c->session || c->race_mode != RACE_MODE_MACHINE_TEST || c->replay_playing)
        return 0;
    uint32_t car = race_session_car_address(c->session, 0);
    if (!car || !guest_get(car, CAR_FINISHED))
        return 0;
    if (kind)
        *kind = c->laps < 4 ? c->laps : 0;
    if (time)
        *time = guest_get(car, CAR_BEST_LAP);
    if (value)
        *value = guest_get(car, CAR_TOP_SPEED);
    return 1;
}

int32_t race_entry_for_position(const RaceContext *c, int32_t place)
{
    if (!c || !c->session)
        return -1;
    /* the official cars; phantoms have no place of their own in this
     * build's session */
    for (int32_t i = 0; i < race_session_official_count(c->session); i++) {
        uint32_t car = race_session_car_address(c->session, i);
        if (car && guest_get(car, CAR_PLACE) == place)
            return guest_get(car, CAR_TAKES_NO_PART) ? -1 : i;
    }
    return -1;
}

/* The result screen's own answer ends the race. Where none could be
 * opened (no movie on the disc, a licence test, a split battle) the race
 * holds RACE_RESULT_HOLD seconds past the player's finish (a replay holds
 * as long past its last command), and in a split battle past the second
 * player's finish too, then counts as done with. A mission ends through
 * its own presentation instead. */
#define RACE_RESULT_HOLD 3.0

int race_result_screen_done(const RaceContext *c)
{
    if (c && c->result_screen) {
        const RacePresentHooks *h = race_present_hooks();
        return h->raceui_result_done && h->raceui_result_done(h->user, (ResultScreen *)c->result_screen);
    }
    if (!c || !c->session || c->finish_time < RACE_RESULT_HOLD)
        return 0;
    if (c->prepared && c->prepared_request.exam_kind == 3)
        return 0;
    if (c->split_battle) {
        uint32_t second = race_session_car_address(c->session, 1);
        if (!second || !guest_get(second, CAR_FINISHED))
            return 0;
    }
    return 1;
}
