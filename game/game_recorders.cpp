/*
 * game_recorders.cpp: a finished race, championship round, mission or
 * licence test written into the career on a game object: the race's
 * record unit, the position counters, money and prize totals, the
 * calendar's diary entries, the licence test's ten best times, the
 * mileage and the championship context. A recorder that fails half-way
 * leaves what it wrote; the next push rebuilds the object.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <string.h>

// Writes the outcome of races, championship rounds, missions and licence tests into a career's
// script object, and reads parts of it back. The race, round and mission recorders start with
// recording_begin for the date and race key, share recording_race for record unit and prize, and
// end with a diary entry and the dirty mark. A licence attempt rebuilds a sorted list of times and
// writes no diary entry, while a licence visit writes just that entry. Mileage and the
// championship context work on the object directly, without a Recording.
enum {
    DIARY_EVENT = 3,
    DIARY_CHAMPIONSHIP = 4,
    DIARY_MISSION = 5,
    DIARY_LICENCE_VISIT = 6,
    RECORD_RACE = 2,
    RECORD_MISSION = 3,
    // Finished places use codes 1 to 6, which leaves 7 for a race without a finish.
    CODE_NOT_FINISHED = 7,
    // Slot 0 counts unfinished races and slots 1 to 6 the places, so an unfinished race has code 7
    // but slot 0.
    POSITION_COUNTERS = 7,
    LICENCE_ENTRIES = 10,
    // The first 8 bytes of a context record stay out of the stored blob; CONTEXT_SIZE is the rest.
    CONTEXT_OFFSET = 8,
    CONTEXT_SIZE = GAME_CHAMPIONSHIP_CONTEXT_SIZE - CONTEXT_OFFSET,
};

static_assert(sizeof(LicenceResult) == 12, "the race session passes the 12-byte licence record");

typedef struct Recording {
    AdhocContext *vm;
    AdhocObject *game;
    int64_t race_key;
    int32_t date; /* today, packed */
} Recording;

/* today as three numbers and an int race key of the label */
static int recording_begin(Recording *r, AdhocContext *vm, AdhocObject *game, const char *label)
{
    memset(r, 0, sizeof *r);
    r->vm = vm;
    r->game = game;
    int64_t today;
    // A null argument ends up as a null calendar, so the one test below covers them all.
    AdhocObject *calendar = vm && game && label ? game_object_member(vm, game, "calendar") : nullptr;
    if (!calendar || !game_today(vm, game, &today, &r->date))
        return 0;
    AdhocValue text, key;
    adhoc_make_string(&text, vm, label);
    // The key comes from a method of the calendar object. A failed call or a non-integer result
    // stops the recorder before it has changed the career.
    if (adhoc_call_method(vm, calendar, "_getRaceKey", 1, &text, &key) != 1 || !game_value_is_int(&key))
        return 0;
    r->race_key = key.payload.i;
    return 1;
}

// The caller fills the first eight bytes of data; the race key goes into the other eight, lowest
// byte first, so 0x1234 gives 0x34, 0x12 and six zeros. The entry joins the list only when its
// date and data are complete.
static void recording_diary(Recording *r, uint8_t data[16])
{
    AdhocObject *calendar = game_made_object(r->vm, r->game, "calendar");
    AdhocObject *entries = game_made_array(r->vm, calendar, "entries");
    AdhocObject *entry = adhoc_new_object(r->vm, "entry", calendar, nullptr, nullptr);
    game_set_int(r->vm, entry, "date", r->date);
    AdhocObject *bytes = adhoc_new_array(r->vm);
    uint64_t key = (uint64_t)r->race_key;
    for (int i = 0; i < 8; i++)
        data[8 + i] = (uint8_t)(key >> (8 * i));
    for (int i = 0; i < 16; i++) {
        AdhocValue v;
        adhoc_make_int(&v, data[i]);
        adhoc_array_push(r->vm, bytes, &v);
    }
    game_set_object(r->vm, entry, "data", bytes);
    AdhocValue v;
    adhoc_make_object_value(&v, entry);
    adhoc_array_push(r->vm, entries, &v);
}

static void recording_result_diary(Recording *r, int kind, int code, uint32_t time_ms)
{
    // Bytes 2 and 3 stay zero, and the time fills bytes 4 to 7, little-endian.
    uint8_t data[16] = {0};
    data[0] = (uint8_t)kind;
    data[1] = (uint8_t)code;
    plat_write_u32le(data + 4, time_ms);
    recording_diary(r, data);
}

/* Adds to an integer counter (absent counts 0); 0 when `strict` and the
 * member holds something else. */
static int recording_add(AdhocContext *vm, AdhocObject *object, const char *name, int64_t amount, int strict)
{
    AdhocValue v;
    int64_t total = 0;
    if (adhoc_get_member(vm, object, name, &v) && v.tag != ADHOC_NIL) {
        // Without strict, a member of another type is converted and then replaced by an integer.
        if (strict && !game_value_is_int(&v))
            return 0;
        total = game_value_i64(&v);
    }
    game_set_int(vm, object, name, game_saturating_add(total, amount));
    return 1;
}

/* statistics.race_positions, made when missing; null when it holds
 * something other than seven numbers */
static AdhocObject *recording_positions(Recording *r)
{
    AdhocObject *statistics = game_made_object(r->vm, r->game, "statistics");
    AdhocValue v;
    // A missing member and a nil one both start a fresh array; anything else is checked but not
    // replaced.
    if (!adhoc_get_member(r->vm, statistics, "race_positions", &v) || v.tag == ADHOC_NIL) {
        AdhocObject *counters = adhoc_new_array(r->vm);
        AdhocValue zero;
        adhoc_make_int(&zero, 0);
        for (int i = 0; i < POSITION_COUNTERS; i++)
            adhoc_array_push(r->vm, counters, &zero);
        game_set_object(r->vm, statistics, "race_positions", counters);
        return counters;
    }
    AdhocObject *counters = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    if (!counters || adhoc_array_length(counters) != POSITION_COUNTERS)
        return nullptr;
    // All slots are checked before one is raised, so recording_count_position can read its slot
    // without a test.
    for (int i = 0; i < POSITION_COUNTERS; i++) {
        AdhocValue item;
        adhoc_array_get(&item, counters, i);
        if (!adhoc_is_number(&item))
            return nullptr;
    }
    return counters;
}

static void recording_count_position(Recording *r, AdhocObject *counters, int index)
{
    AdhocValue v;
    adhoc_array_get(&v, counters, index);
    int64_t n = game_value_i64(&v);
    // A full counter stays at its maximum instead of overflowing.
    adhoc_make_int(&v, n < INT64_MAX ? n + 1 : n);
    adhoc_array_set(counters, index, &v);
}

static int64_t recording_int(AdhocContext *vm, AdhocObject *object, const char *name, int64_t fallback)
{
    AdhocValue v;
    // Absent members and non-numbers both give the fallback, so callers pass a value that loses
    // the comparison after it, such as 255 for a position.
    return adhoc_get_member(vm, object, name, &v) && adhoc_is_number(&v) ? game_value_i64(&v) : fallback;
}

/* Folds one result into a record unit. */
static void recording_unit(Recording *r, AdhocObject *unit, int record_kind, int code, int finished,
                           int32_t position, uint32_t time_ms, int keep_score, int32_t score)
{
    AdhocContext *vm = r->vm;
    // The word is stored as a signed int, so 0x80000001 sits in the career as -2147483647; the
    // cast back to unsigned restores the same bits.
    uint32_t word = (uint32_t)recording_int(vm, unit, "original_record", GAME_RECORD_NONE);
    game_record_note_result(&word, record_kind, code);
    game_set_int(vm, unit, "original_record", (int32_t)word);
    // Best position and time move only with a finish, while the record word above takes unfinished
    // results too.
    if (finished) {
        int64_t best = recording_int(vm, unit, "best_position", 255);
        // Lower is better and 0 is first, so the fallback of 255 gives way to every clamped
        // position.
        game_set_int(vm, unit, "best_position", position < best ? position : best);
        int64_t best_time = recording_int(vm, unit, "best_time", GAME_NO_TIME);
        game_set_int(vm, unit, "best_time", (int64_t)time_ms < best_time ? (int64_t)time_ms : best_time);
    }
    if (keep_score) {
        // The score is limited before the comparison: 300 counts as 255 and -5 as 0.
        int32_t capped = score < 0 ? 0 : score > 255 ? 255 : score;
        int64_t best = recording_int(vm, unit, "best_score", 0);
        game_set_int(vm, unit, "best_score", capped > best ? capped : best);
    }
}

/* The unit of the label, made when missing; *failed after a script error
 * in the record index. */
static AdhocObject *recording_unit_of(Recording *r, const char *label, int *failed)
{
    AdhocValue text;
    adhoc_make_string(&text, r->vm, label);
    return game_race_unit(r->vm, r->game, &text, 1, failed);
}

static int32_t recording_credit(Recording *r, int32_t prize)
{
    // A zero or negative prize touches neither the account nor the prize_money total.
    if (prize <= 0)
        return 0;
    game_credit_money(r->vm, r->game, prize);
    recording_add(r->vm, game_made_object(r->vm, r->game, "statistics"), "prize_money", prize, 0);
    return prize;
}

/* One race's outcome as the recorders fold it in. */
typedef struct RaceOutcome {
    int finished;
    int32_t position; /* 0 first, clamped to 5 */
    int code;         /* place + 1, or 7 not finished */
    uint32_t time_ms;
    int keep_score;
    int32_t score;
} RaceOutcome;

static RaceOutcome recording_outcome(int finished, int32_t position, uint32_t time_ms, int keep_score, int32_t score)
{
    RaceOutcome o;
    o.finished = finished;
    // Position 7 becomes 5, which gives code 6 when finished. An unfinished race keeps its clamped
    // position, but its code ignores it.
    o.position = position < 0 ? 0 : position > 5 ? 5 : position;
    o.code = finished ? o.position + 1 : CODE_NOT_FINISHED;
    o.time_ms = time_ms;
    o.keep_score = keep_score;
    o.score = score;
    return o;
}

/* The steps of every race result: the position counters (when
 * `counted`), the race's unit (when the record index knows the label)
 * and the prize of a finished race. 0 when the counters hold something
 * else than seven numbers or the record index raised an error. */
static int recording_race(Recording *r, const char *label, int record_kind, int counted, const RaceOutcome *o,
                          int32_t prize, AdhocObject **out_unit, int32_t *out_paid)
{
    // The counters come first, so when they are refused neither the record unit nor the money has
    // changed.
    if (counted) {
        AdhocObject *counters = recording_positions(r);
        if (!counters)
            return 0;
        // A win, position 0, raises slot 1.
        recording_count_position(r, counters, o->finished ? o->position + 1 : 0);
    }
    int failed;
    AdhocObject *unit = recording_unit_of(r, label, &failed);
    if (failed)
        return 0;
    // An unknown label is no failure: the prize is still credited, and the caller gets a null unit
    // it must allow for.
    if (unit)
        recording_unit(r, unit, record_kind, o->code, o->finished, o->position, o->time_ms, o->keep_score, o->score);
    *out_unit = unit;
    *out_paid = recording_credit(r, o->finished ? prize : 0);
    return 1;
}

int game_record_event_result(AdhocContext *vm, AdhocObject *game, const char *race_label, int finished,
                             int32_t position, uint32_t time_ms, int32_t driver_kind, int32_t score,
                             int32_t prize, int32_t *best_position, int32_t *prize_out)
{
    Recording r;
    // Driver kinds 0 and 2 keep their score; for other kinds best_score is left alone.
    RaceOutcome o = recording_outcome(finished, position, time_ms, driver_kind == 0 || driver_kind == 2, score);
    AdhocObject *unit;
    int32_t paid;
    // The outputs are written after both steps have succeeded, so a return of 0 leaves the
    // caller's variables as they were.
    if (!recording_begin(&r, vm, game, race_label) || !recording_race(&r, race_label, RECORD_RACE, 1, &o, prize, &unit, &paid))
        return 0;
    if (prize_out)
        *prize_out = paid;
    if (best_position) {
        // Only the low byte is replaced: 0x00012305 with a best of 2 becomes 0x00012302. Without a
        // unit the byte is 255.
        int64_t best = unit ? recording_int(vm, unit, "best_position", 255) : 255;
        *best_position = (int32_t)(((uint32_t)*best_position & ~0xFFu) | ((uint32_t)best & 0xFF));
    }
    recording_result_diary(&r, DIARY_EVENT, o.code, time_ms);
    game_mark_dirty(vm, game);
    return 1;
}

int game_record_championship_result(AdhocContext *vm, AdhocObject *game, const char *round_label,
                                    const char *championship_label, int finished, int final_round,
                                    int32_t position, uint32_t time_ms, int32_t driver_kind, int32_t score,
                                    int32_t prize, const int32_t points[6], uint16_t grand_prize,
                                    int32_t *credited, int32_t *grand_paid)
{
    Recording r;
    RaceOutcome o = recording_outcome(finished, position, time_ms, driver_kind == 0 || driver_kind == 2, score);
    AdhocObject *round;
    int32_t paid;
    // The argument checks stand before recording_race, so a final round without points is turned
    // away before the career changes. In other rounds points may be null.
    if (!championship_label || (final_round && !points) || !recording_begin(&r, vm, game, round_label) ||
        !recording_race(&r, round_label, RECORD_RACE, 1, &o, prize, &round, &paid))
        return 0;
    int32_t grand = 0;
    if (final_round) {
        int ahead = 0, level = 0;
        // points[0] is the car being recorded. With {20, 25, 20, 10, 8, 0}, ahead is 1 and level
        // is 2: second place and no grand prize. With {20, 20, 10, 8, 5, 0}, ahead is 0 and level
        // is 1: first in the standing, yet no grand prize.
        for (int i = 1; i < 6; i++) {
            ahead += points[i] > points[0];
            level += points[i] >= points[0];
        }
        int failed;
        // The championship's unit takes the standing as a finished result. Its time is
        // GAME_NO_TIME, which does not beat the equal fallback, so no best time arises from it.
        AdhocObject *championship = recording_unit_of(&r, championship_label, &failed);
        if (failed)
            return 0;
        /* the standing counts the cars with more points */
        if (championship)
            recording_unit(&r, championship, RECORD_RACE, ahead + 1, 1, ahead, GAME_NO_TIME, o.keep_score, score);
        // The grand prize needs more points than every other car. A value of 500 credits 50000,
        // and even the largest 16-bit value times 100 fits an int32_t.
        if (level == 0)
            grand = recording_credit(&r, (int32_t)grand_prize * 100);
    }
    // credited already includes the grand prize; adding grand_paid to it would count that prize
    // twice.
    if (credited)
        *credited = paid + grand;
    if (grand_paid)
        *grand_paid = grand;
    // The diary gets the code and time of this round, not the championship standing.
    recording_result_diary(&r, DIARY_CHAMPIONSHIP, o.code, time_ms);
    game_mark_dirty(vm, game);
    return 1;
}

int game_record_mission_result(AdhocContext *vm, AdhocObject *game, const char *label, int finished,
                               int32_t position, uint32_t time_ms, int32_t score, int32_t prize, int32_t *credited)
{
    Recording r;
    // Missions take no driver kind, so their score is kept in every case.
    RaceOutcome o = recording_outcome(finished, position, time_ms, 1, score);
    AdhocObject *unit;
    int32_t paid;
    // The 0 for counted leaves race_positions alone: missions do not add to the race places.
    if (!recording_begin(&r, vm, game, label) || !recording_race(&r, label, RECORD_MISSION, 0, &o, prize, &unit, &paid))
        return 0;
    if (credited)
        *credited = paid;
    recording_result_diary(&r, DIARY_MISSION, o.code, time_ms);
    game_mark_dirty(vm, game);
    return 1;
}

/* --- licence tests --- */

static int64_t licence_entry_time(AdhocContext *vm, AdhocObject *list, int32_t i)
{
    AdhocValue v;
    adhoc_array_get(&v, list, i);
    AdhocObject *entry = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    // An entry that is no object or has no numeric time counts as GAME_NO_TIME and so ranks behind
    // real times.
    return entry ? recording_int(vm, entry, "time", GAME_NO_TIME) : (int64_t)GAME_NO_TIME;
}

int game_record_licence_attempt(AdhocContext *vm, AdhocObject *game, const char *licence_id, LicenceResult *record,
                                int32_t attempt_state, uint32_t time_ms, int32_t date)
{
    Recording r;
    // The date and key in r go unused here: the new list entry takes the date argument.
    if (!record || !recording_begin(&r, vm, game, licence_id))
        return 0;
    // The hook works on the caller's record, so it runs only after recording_begin has succeeded.
    // GAME_LICENCE_NOTHING counts as success with nothing to store.
    uint32_t code = game_hook_licence_note_result(record, attempt_state, time_ms);
    if (code == GAME_LICENCE_NOTHING)
        return 1;
    int failed;
    AdhocObject *unit = recording_unit_of(&r, licence_id, &failed);
    if (failed || !unit)
        return 0;
    game_set_int(vm, unit, "original_record", (int32_t)record->record_word);
    /* the ten best times: the new one goes before the first slower one,
     * after those of equal time, and the tenth falls out */
    AdhocObject *old = game_array_member(vm, unit, "license_record");
    AdhocObject *list = adhoc_new_array(vm);
    int32_t old_count = old ? adhoc_array_length(old) : 0;
    int placed = 0;
    // i walks the old list and does not advance for the new entry. With old times 70000, 72000 and
    // 75000 and a new 72000, the first two are copied, the new one goes in at i = 2, 75000 follows
    // in the same step, and six fillers complete the ten.
    for (int32_t i = 0; adhoc_array_length(list) < LICENCE_ENTRIES; i++) {
        AdhocValue v;
        // The bounds test comes first, so a null old list, whose count is 0, is never read.
        if (!placed && (i >= old_count || licence_entry_time(vm, old, i) > (int64_t)time_ms)) {
            adhoc_make_object_value(&v, game_new_licence_entry(vm, unit, time_ms, date, code));
            adhoc_array_push(vm, list, &v);
            placed = 1;
            // When the new entry takes the tenth place, going on would push the old one as an
            // eleventh.
            if (adhoc_array_length(list) == LICENCE_ENTRIES)
                break;
        }
        if (i < old_count) {
            adhoc_array_get(&v, old, i);
        } else {
            // Fillers bring a short list to exactly ten entries, and their GAME_NO_TIME lets later
            // results go in front of them.
            adhoc_make_object_value(&v, game_new_licence_entry(vm, unit, GAME_NO_TIME, 0, GAME_LICENCE_NOTHING));
        }
        adhoc_array_push(vm, list, &v);
    }
    game_set_object(vm, unit, "license_record", list);
    game_mark_dirty(vm, game);
    return 1;
}

static AdhocObject *licence_unit(AdhocContext *vm, AdhocObject *game, const char *licence_id)
{
    if (!vm || !game || game_hook_licence_index(licence_id) < 0)
        return nullptr;
    AdhocValue text;
    adhoc_make_string(&text, vm, licence_id);
    // The 0 asks for an existing unit only, where recording_unit_of passes 1 to have it made. With
    // a null failure pointer, an error looks the same as a missing unit.
    return game_race_unit(vm, game, &text, 0, nullptr);
}

int game_read_licence_record(AdhocContext *vm, AdhocObject *game, const char *licence_id, LicenceResult *out)
{
    AdhocObject *unit = out ? licence_unit(vm, game, licence_id) : nullptr;
    if (!unit)
        return 0;
    // Only the record word comes from the career; the other two fields are reset, and the stored
    // best time is read through game_licence_best_time.
    out->record_word = (uint32_t)recording_int(vm, unit, "original_record", GAME_RECORD_NONE);
    out->result_code = GAME_LICENCE_NOTHING;
    out->best_time_ms = GAME_NO_TIME;
    return 1;
}

uint32_t game_licence_best_time(AdhocContext *vm, AdhocObject *game, const char *licence_id)
{
    AdhocObject *unit = licence_unit(vm, game, licence_id);
    AdhocObject *list = unit ? game_array_member(vm, unit, "license_record") : nullptr;
    if (!list || adhoc_array_length(list) == 0)
        return GAME_NO_TIME;
    // The list is kept fastest first, so entry 0 is the best time. Values outside 0 to
    // GAME_NO_TIME are reported as no time.
    int64_t time = licence_entry_time(vm, list, 0);
    return time < 0 || time > GAME_NO_TIME ? (uint32_t)GAME_NO_TIME : (uint32_t)time;
}

int game_store_licence_visit(AdhocContext *vm, AdhocObject *game, const char *licence_id)
{
    /* the class and test number follow from the test's index: sixteen
     * tests in each of the first five classes, then five and forty */
    static const int kFirst[7] = {0, 16, 32, 48, 64, 80, 85};
    int index = game_hook_licence_index(licence_id);
    Recording r;
    if (index < 0 || !recording_begin(&r, vm, game, licence_id))
        return 0;
    // Searches down from the last class for the first start not above the index. Index 37 stops at
    // k = 2, whose start is 32, and is stored as class 2, test 37 - 32 + 1 = 6.
    int k = 6;
    while (k > 0 && index < kFirst[k])
        k--;
    uint8_t data[16] = {0};
    data[0] = DIARY_LICENCE_VISIT;
    data[1] = (uint8_t)k;
    data[2] = (uint8_t)(index - kFirst[k] + 1);
    recording_diary(&r, data);
    game_mark_dirty(vm, game);
    return 1;
}

/* --- mileage and the championship context --- */

int game_add_career_mileage(AdhocContext *vm, AdhocObject *game, int64_t a_uvid_distance, int64_t v_uvid_distance)
{
    if (!vm || !game)
        return 0;
    AdhocObject *statistics = game_made_object(vm, game, "statistics");
    AdhocValue a, v;
    // Both members are checked before either is raised, so a wrong type in one cannot leave only
    // the other distance updated.
    if ((adhoc_get_member(vm, statistics, "a_uvid_distance", &a) && a.tag != ADHOC_NIL && !game_value_is_int(&a)) ||
        (adhoc_get_member(vm, statistics, "v_uvid_distance", &v) && v.tag != ADHOC_NIL && !game_value_is_int(&v)))
        return 0;
    recording_add(vm, statistics, "a_uvid_distance", a_uvid_distance, 1);
    recording_add(vm, statistics, "v_uvid_distance", v_uvid_distance, 1);
    game_mark_dirty(vm, game);
    return 1;
}

int game_read_championship_context(AdhocContext *vm, AdhocObject *game, uint8_t out[GAME_CHAMPIONSHIP_CONTEXT_SIZE])
{
    if (!out)
        return 0;
    memset(out, 0, GAME_CHAMPIONSHIP_CONTEXT_SIZE);
    AdhocObject *championship = vm ? game_object_member(vm, game, "championship") : nullptr;
    AdhocValue v;
    // A career without a stored context is a success with an all-zero record; only an unusable
    // blob returns 0.
    if (!championship || !adhoc_get_member(vm, championship, "context_kz7", &v) || v.tag == ADHOC_NIL)
        return 1;
    if (game_read_blob(vm, championship, "context_kz7", out + CONTEXT_OFFSET, CONTEXT_SIZE) != CONTEXT_SIZE) {
        // A failed read may have filled part of the record, so it is cleared again.
        memset(out, 0, GAME_CHAMPIONSHIP_CONTEXT_SIZE);
        return 0;
    }
    return 1;
}

int game_store_championship_context(AdhocContext *vm, AdhocObject *game,
                                    const uint8_t record[GAME_CHAMPIONSHIP_CONTEXT_SIZE])
{
    if (!vm || !game || !record)
        return 0;
    AdhocObject *championship = game_made_object(vm, game, "championship");
    const uint8_t *context = record + CONTEXT_OFFSET;
    // The blob goes first: if it cannot be written, the two suspended members keep their old
    // values.
    if (!championship || !game_write_blob(vm, championship, "context_kz7", context, CONTEXT_SIZE))
        return 0;
    /* bytes 0 to 31: the suspended race code, NUL-terminated */
    AdhocValue code;
    // A code that fills all 32 bytes has no terminator, so the length is bounded instead of
    // relying on one.
    adhoc_new_string_n(&code, vm, context, strnlen((const char *)context, 32));
    adhoc_set_member(vm, championship, "suspended_racecode", &code);
    // Index 33 counts from the context's start, which makes it byte 41 of the full record.
    game_set_int(vm, championship, "suspended_session", context[33]);
    game_mark_dirty(vm, game);
    return 1;
}
