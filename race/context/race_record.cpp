/*
 * race_record.cpp: what a finished race leaves in the game state: a
 * licence attempt, a mission, a career event or championship round
 * through the game-state natives of the race's menu host, and the best
 * times the quick menus show with the course and machine-test records.
 * The main loop's career race record says what ran and makes each
 * result count once; nothing is written after the first native that
 * fails.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "game/game.h"
#include "menu/menu.h"
#include "platform/app/app_loop.h"
#include "platform/host/host.h"
#include "race/context/race_context_local.h"
#include "race/lifted/race_career.h"

namespace {

// Turns a race that has ended into writes on the menu host and figures for the quick menus.
// race_record_result takes one path: record_licence handles an attempt whole, a mission is written
// directly, and a career event stores its car before the championship or plain event result.
// race_record_best_time is a separate entry for licence, machine-test and lap times. Both work on
// the record from app_career_race, whose result_recorded flag blocks a second result and whose
// shown_best fields carry the running bests. race_reset_shown_best puts those bests back to their
// starting values.
#define RACE_MODE_MACHINE_TEST 15
#define RACE_ROW_GRAND_PRIZE 44

/* Year in the low 16 bits, month 1 ... 12 in bits 16 ... 23, day in
 * bits 24 ... 31; 0 without the local time. */
int32_t record_date_now(void)
{
    int32_t year = 0, month = 0, day = 0;
    if (!plat_local_date((int64_t)time(NULL), &year, &month, &day))
        return 0;
    // Day 15 of month 3 gives 0x0F03 in the upper half, with the year below it. The mask keeps the
    // year from spilling into the month.
    return (int32_t)(((uint32_t)year & 0xFFFFu) | ((uint32_t)month << 16) | ((uint32_t)day << 24));
}

// Returns 1 when there is nothing to write, so a replay or a second call does not look like a
// failure to the caller.
int record_licence(RaceContext *c, CareerRaceRecord *career, MenuHost *host, MenuHost *refresh)
{
    if (career->result_recorded || c->replay_playing)
        return 1;
    int32_t state = 0, time_ms = 0;
    MenuLicenceRecord attempt;
    const char *id = career->licence_code;
    // The stored licence record must be read before the attempt is recorded, because it is passed
    // along with the new state and time. The chain stops at the first failure and leaves
    // result_recorded clear.
    if (!race_licence_result(c, &state, &time_ms) || !menu_read_license_record(host, id, &attempt) ||
        !menu_record_license_attempt(host, id, &attempt, state, (uint32_t)time_ms, record_date_now()))
        return 0;
    // Asked for only after the attempt is recorded. race_record_best_time later shows this kept
    // value for a licence race.
    uint32_t best = menu_get_license_time(host, id);
    career->licence_best_ms = (int32_t)best;
    menu_bind_career_natives(refresh);
    menu_set_quick_best_time((int32_t)best);
    printf("licence attempt %s: state %d time %u best %u\n", id, state, (uint32_t)time_ms, best);
    fflush(stdout);
    career->result_recorded = 1;
    race_keep_licence_ghost(c);
    menu_set_quick_can_save_ghost(race_has_ghost(c));
    return 1;
}

/* The round's points added to the standings by the whole field's order
 * (the official cars by place without phantoms). */
int add_round_points(const RaceContext *c, CareerRaceRecord *career, int finished, uint8_t order[RACE_OFFICIAL_MAX])
{
    const CoreRaceTables *tables = core_race_tables();
    // order is also an output: record_championship uses it afterwards to lay out the result by
    // official place.
    if (!tables || race_finishing_order(c, order) != RACE_OFFICIAL_MAX)
        return 0;
    uint8_t field[RACE_FIELD_MAX];
    int32_t n = race_field_order(c, field, RACE_FIELD_MAX);
    // Without a field order the official order stands in, so points still go by place among the
    // official cars.
    if (n <= 0) {
        memcpy(field, order, RACE_OFFICIAL_MAX);
        n = RACE_OFFICIAL_MAX;
    }
    race_add_round_points(career->field, field, n, finished,
                          (const int8_t *)(tables->bytes + CORE_RACE_DRIVER_POINTS));
    return 1;
}

int record_championship(RaceContext *c, CareerRaceRecord *career, MenuHost *host, const MenuEventResult *round,
                        QuickRaceInfo *info, int32_t *prize)
{
    int32_t kept[RACE_OFFICIAL_MAX];
    // The totals before this round, needed at the end to work out what each car gained;
    // add_round_points changes career->field in place.
    memcpy(kept, career->field, sizeof kept);
    uint8_t order[RACE_OFFICIAL_MAX];
    if (!add_round_points(c, career, round->finished, order))
        return 0;
    MenuChampionshipResult r;
    memset(&r, 0, sizeof r);
    r.round = *round;
    // Places count from 0, so 5 is the last of the six official ones; a position of 8 is stored as
    // 5.
    r.round.position = round->position > 5 ? 5 : round->position;
    r.championship_label = career->event_label;
    // round counts from 0: with a round_count of 5, round 4 is the final one.
    r.final_round = career->round + 1 == career->round_count;
    memcpy(r.points, career->field, sizeof r.points);
    // Two bytes of the race row, low byte first: 0x10 and 0x27 give 0x2710, which is 10000.
    r.grand_prize = (uint16_t)(c->prepared_race_row[RACE_ROW_GRAND_PRIZE] |
                               c->prepared_race_row[RACE_ROW_GRAND_PRIZE + 1] << 8);
    int32_t grand = 0;
    if (!menu_record_championship_result(host, &r, prize, &grand) || !race_get_result_by_position(c, info))
        return 0;
    // These fields must be set after race_get_result_by_position has filled info.
    info->player_grid = r.round.position;
    info->grand_prize = grand;
    info->alternative_values = 1;
    info->session_number = career->round;
    info->final_session = r.final_round;
    int32_t ahead = 0;
    // A tie counts against the player: with 20 points against 20, 25 and 10, two cars are ahead
    // and the rank is 2. Rank 0 leads.
    for (int32_t k = 1; k < RACE_OFFICIAL_MAX; k++)
        ahead += career->field[k] >= career->field[0];
    info->series_rank = ahead;
    // With alternative_values set, the power and weight arrays carry points: a car going from 12
    // to 18 shows 18 as its total and 6 as this round's gain.
    for (int32_t place = 0; place < RACE_OFFICIAL_MAX; place++) {
        int32_t car = order[place];
        info->alternative_power[place] = career->field[car];
        info->alternative_weight[place] = career->field[car] - kept[car];
    }
    const int32_t *f = career->field;
    printf("championship %s round %d of %d: position %d points %d %d %d %d %d %d\n", round->label,
           career->round + 1, career->round_count, r.round.position, f[0], f[1], f[2], f[3], f[4], f[5]);
    fflush(stdout);
    return 1;
}

/* The riding car's oil state, the V-Uvid statistics and the mileage of
 * a career event, before its result. */
int record_event_car(RaceContext *c, CareerRaceRecord *career, MenuHost *host)
{
    uint8_t oil[32];
    uint32_t a_uvid = 0, v_uvid = 0;
    // The mileage is only kept in the career record here, and marked pending once every step
    // before it has succeeded.
    if (!race_store_vuvid_stats(c, host) || !race_copy_oil_state(c, oil) || !menu_store_riding_car(host, oil) ||
        !race_player_mileage(c, &a_uvid, &v_uvid))
        return 0;
    career->mileage_a = a_uvid;
    career->mileage_v = v_uvid;
    career->mileage_pending = 1;
    return 1;
}

/* The career record names the race the career started last; the race
 * running is that one only when it was prepared as such. */
int licence_running(const RaceContext *c, const CareerRaceRecord *career)
{
    return career->licence && c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

// Missions count as career races here; licences are left out, so a race never matches both this
// test and licence_running.
int career_running(const RaceContext *c, const CareerRaceRecord *career)
{
    return career->career_race && !career->licence && c->prepared;
}

} // namespace

void race_add_round_points(int32_t totals[RACE_OFFICIAL_MAX], const uint8_t *order, int32_t count, int player_finished,
                           const int8_t points[RACE_OFFICIAL_MAX])
{
    if (!totals || !order || !points)
        return;
    // A car numbered 6 or above scores nothing but still uses up its place, and so does car 0, the
    // player, when it did not finish. With order 0, 7, 3 and points 10, 6, 4, an unfinished player
    // gets nothing and car 3 gets 4.
    for (int32_t place = 0; place < count && place < RACE_OFFICIAL_MAX; place++) {
        int32_t car = order[place];
        if (car < RACE_OFFICIAL_MAX && (car != 0 || player_finished))
            totals[car] += points[place];
    }
}

void race_reset_shown_best(void)
{
    CareerRaceRecord *career = app_career_race();
    // Starting values for the comparisons in race_record_best_time: a lower time replaces the
    // first, a higher speed the second.
    career->shown_best_ms = RACE_NO_TIME;
    career->shown_best_speed = 0;
    menu_set_quick_best_time(RACE_NO_TIME);
    menu_set_quick_best_speed(0);
}

// Returns 1 when the result is stored or there is nothing to store, and 0 for a null context or a
// failed step.
int race_record_result(RaceContext *c, MenuHost *host, MenuHost *refresh)
{
    if (!c)
        return 0;
    CareerRaceRecord *career = app_career_race();
    if (licence_running(c, career))
        return record_licence(c, career, host, refresh);
    if (!career_running(c, career) || career->result_recorded || c->replay_playing)
        return 1;
    int32_t position = race_player_position(c);
    RaceCarStatus st;
    if (position < 0 || !race_session_car_status(c->session, 0, &st))
        return 0;
    MenuEventResult round;
    memset(&round, 0, sizeof round);
    char round_code[32];
    round.label = career->event_label;
    // The label then points into the local round_code, so it is copied into info.race_label before
    // this method returns.
    if (career->championship && race_next_round_code(career->event_label, career->round, round_code, NULL))
        round.label = round_code;
    round.finished = st.finished;
    round.position = position;
    // A car that did not finish is recorded with RACE_NO_TIME and no prize.
    round.time_ms = st.finished ? (uint32_t)st.lap_start : RACE_NO_TIME;
    round.driver_kind = race_vuvid_mode(c);
    round.score = st.laps_total;
    round.prize = st.finished ? (int32_t)game_race_prize(c->prepared_race_row, position) : 0;
    menu_sync_options(refresh);
    menu_bind_career_natives(host);
    QuickRaceInfo info;
    int32_t prize = 0;
    // Missions are handled before record_event_car, so they store no oil state, V-Uvid statistics
    // or mileage.
    if (career->mission) {
        if (!menu_record_mission_result(host, &round, &prize) || !race_get_result_by_position(c, &info))
            return 0;
        printf("mission %s: through %d position %d time %u prize %u\n", round.label, round.finished, position,
               round.time_ms, (uint32_t)prize);
        fflush(stdout);
    } else if (!record_event_car(c, career, host)) {
        return 0;
    } else if (career->championship) {
        if (!record_championship(c, career, host, &round, &info, &prize))
            return 0;
    } else {
        int32_t best_position = 0;
        if (!menu_record_event_result(host, &round, &best_position, &prize) || !race_get_result_by_position(c, &info))
            return 0;
    }
    // Set only after the chosen path has stored its result; each path has also filled info by now.
    career->result_recorded = 1;
    snprintf(info.race_label, sizeof info.race_label, "%s", round.label);
    info.prize = prize;
    info.session_finished = 1;
    info.can_replay = race_has_replay_commands(c);
    menu_set_quick_race_info(&info);
    menu_bind_career_natives(refresh);
    menu_set_quick_session_result(refresh, 1, prize);
    return 1;
}

void race_record_best_time(RaceContext *c, MenuHost *host, const char *course, const void *record)
{
    if (!c)
        return;
    CareerRaceRecord *career = app_career_race();
    // record, when given, is read as the car code to store in place of the context's own.
    const char *car = record ? (const char *)record : c->car_code;
    if (licence_running(c, career)) {
        menu_set_quick_best_time(career->licence_best_ms);
        return;
    }
    int32_t kind = 0;
    uint32_t time_ms = 0;
    float speed = 0.0f;
    if (c->race_mode == RACE_MODE_MACHINE_TEST) {
        if (!race_machine_test_result(c, &kind, &time_ms, &speed))
            return;
        // Kind 1 becomes record 3 on the lasvegas course and 0 elsewhere, kind 2 becomes 1, and
        // any other kind becomes 2, the speed record.
        int32_t record_kind = kind == 1 ? (course && strcmp(course, "lasvegas") == 0 ? 3 : 0) : kind == 2 ? 1 : 2;
        if (record_kind == 2) {
            // Adding 5 before dividing by ten rounds to the nearest unit: a speed of 50 gives
            // 180005 / 10, cut to 18000.
            int32_t value = (int32_t)truncf((speed * 60.0f * 60.0f + 5.0f) / 10.0f);
            if (value > career->shown_best_speed)
                career->shown_best_speed = value;
            menu_set_quick_best_speed(career->shown_best_speed);
            // A speed test passes no time to the native, and a timed test passes a speed of 0. The
            // native gets this run's figure, not the best shown.
            time_ms = RACE_NO_TIME;
        } else {
            if (time_ms < (uint32_t)career->shown_best_ms)
                career->shown_best_ms = (int32_t)time_ms;
            menu_set_quick_best_time(career->shown_best_ms);
            speed = 0.0f;
        }
        menu_record_machine_test(host, record_kind, car, time_ms, speed);
        return;
    }
    RaceCarStatus st;
    // A best_lap of 0 means no lap was timed; it must not be taken for a record of zero.
    uint32_t best = race_session_car_status(c->session, 0, &st) && st.best_lap != 0 ? (uint32_t)st.best_lap
                                                                                     : RACE_NO_TIME;
    // Only a lap below the best shown so far is offered as a course record: after 92000, a lap of
    // 93000 is not inserted. Career races, split battles and replays insert nothing but still
    // update the shown best.
    if (best < (uint32_t)career->shown_best_ms) {
        if (!career_running(c, career) && !c->split_battle && !c->replay_playing)
            menu_insert_course_record(host, course, car, best);
        career->shown_best_ms = (int32_t)best;
    }
    menu_set_quick_best_time(career->shown_best_ms);
    menu_set_quick_can_save_ghost(race_has_ghost(c));
}
