/*
 * menu_results.cpp: the race session's entry points for writing a
 * finished race, licence test, mission or machine test into the career
 * of the host that shows the result. The game state does the
 * bookkeeping; each successful record is followed by a synchronisation
 * of the options and the save game tree. Nothing is rolled back: the
 * next career binding rebuilds the game object from the save game tree.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

// Carries results into a career through the game object found for a host. Most entry points check
// their arguments, hand the work to a game-state function and synchronise the options if it
// succeeds. The ranking tables for courses and machine tests work differently: they find the slot
// themselves, rearrange the script array and then have the game state read it back. The remaining
// functions copy driving statistics and mileage, check licences and open the presents page.
// Several take two hosts, so it matters which one is the career being written.
enum {
    // Also the mark of an empty ranking slot and the answer when no licence time can be looked up.
    RESULT_NO_TIME = 359999999,
    RESULT_SLOTS = 10,
    // This and the sizes below must match the array lengths written in the parameter lists. C++
    // treats such parameters as plain pointers, so the compiler does not check them.
    RESULT_EXPERIENCE = 384,
    RESULT_SKILL = 8,
    RESULT_CONTEXT = 144,
    RESULT_LICENCE_BYTE = 69,
};

static AdhocObject *result_game(MenuHost *host)
{
    // Turns a null host into a null game, so the callers' test of `game` covers both and comes
    // before any use of host->vm.
    return host ? menu_game_object(host) : nullptr;
}

static int result_synced(MenuHost *host, int ok)
{
    // Synchronises only after a successful write, and returns the result unchanged so that it can
    // end a chain of && tests.
    if (ok)
        menu_sync_options(host);
    return ok;
}

int32_t menu_record_date_now(void)
{
    int32_t year = 0, month = 0, day = 0;
    // The date is 0 if the platform cannot give one.
    if (!plat_local_date(int64_t(time(nullptr)), &year, &month, &day))
        return 0;
    // Year in the low 16 bits, month in the next 8, day in the top 8: 7 March 2009 packs to
    // 0x070307D9. The shifts are done unsigned and converted at the end.
    return int32_t((uint32_t(year) & 0xFFFF) | (uint32_t(month) << 16) | (uint32_t(day) << 24));
}

int menu_store_riding_car(MenuHost *host, const uint8_t oil[32])
{
    AdhocObject *game = result_game(host);
    // The tests stop at the first failure, so a missing host, game or oil state returns 0 before
    // anything is stored.
    return game && oil && result_synced(host, menu_game_store_oil_state(host->vm, game, oil));
}

int menu_record_event_result(MenuHost *host, const MenuEventResult *result, int32_t *best_position,
                             int32_t *prize_out)
{
    AdhocObject *game = result_game(host);
    // With no game or result the two output values are not written, so a caller must check the
    // return value before using them.
    return game && result &&
           result_synced(host, menu_game_record_event_result(host->vm, game, result, best_position, prize_out));
}

int menu_record_championship_result(MenuHost *host, const MenuChampionshipResult *result, int32_t *credited,
                                    int32_t *grand_paid)
{
    AdhocObject *game = result_game(host);
    return game && result &&
           result_synced(host,
                         menu_game_record_championship_result(host->vm, game, result, credited, grand_paid));
}

int menu_record_mission_result(MenuHost *host, const MenuEventResult *result, int32_t *credited)
{
    AdhocObject *game = result_game(host);
    // Missions use the same result structure as events but have their own bookkeeping and only one
    // output value.
    return game && result && result_synced(host, menu_game_record_mission_result(host->vm, game, result, credited));
}

int menu_record_license_attempt(MenuHost *host, const char *licence_id, MenuLicenceRecord *record,
                                int32_t attempt_state, uint32_t time_ms, int32_t date)
{
    AdhocObject *game = result_game(host);
    // A null record is refused just like a missing identifier; state, time and date are passed on
    // unexamined.
    return game && licence_id && record &&
           result_synced(host, menu_game_record_licence_attempt(host->vm, game, licence_id, record, attempt_state,
                                                                time_ms, date));
}

int menu_read_license_record(MenuHost *host, const char *licence_id, MenuLicenceRecord *out)
{
    AdhocObject *game = result_game(host);
    // Only reads, so nothing is synchronised afterwards.
    return game && licence_id && out && menu_game_read_licence_record(host->vm, game, licence_id, out);
}

uint32_t menu_get_license_time(MenuHost *host, const char *licence_id)
{
    AdhocObject *game = result_game(host);
    // The fallback is larger than any time that can be ranked, so a comparison with it treats the
    // licence as having no best time.
    return game && licence_id ? menu_game_licence_best_time(host->vm, game, licence_id)
                              : uint32_t(RESULT_NO_TIME);
}

int menu_store_license_record(MenuHost *host, const char *licence_id)
{
    AdhocObject *game = result_game(host);
    return game && licence_id && result_synced(host, menu_game_store_licence_visit(host->vm, game, licence_id));
}

int menu_read_championship_context(MenuHost *host, uint8_t out[144])
{
    AdhocObject *game = result_game(host);
    // Clears the buffer even if there is no game, so a failed call does not leave old contents in
    // it.
    if (out)
        memset(out, 0, RESULT_CONTEXT);
    return game && out && menu_game_read_championship_context(host->vm, game, out);
}

int menu_store_championship_context(MenuHost *host, const uint8_t record[144])
{
    AdhocObject *game = result_game(host);
    // Exactly 144 bytes are expected behind the pointer, the same block that
    // menu_read_championship_context fills.
    return game && record && result_synced(host, menu_game_store_championship_context(host->vm, game, record));
}

/* The championship context of the race just run, carried from the quick
 * selector into the career. */
int menu_record_championship_race(MenuHost *career, MenuHost *quick)
{
    uint8_t context[RESULT_CONTEXT];
    // If the read fails, the career is left as it was.
    if (!menu_read_championship_context(quick, context)) {
        fprintf(stderr, "cannot read championship context\n");
        return 0;
    }
    return menu_store_championship_context(career, context);
}

// Copies in one of two directions: with `store` zero from the career into the buffers, otherwise
// from the buffers into the career. The experience block is kept once in the statistics, while the
// skill block belongs to the course's own unit.
int menu_sync_vuvid_stats(MenuHost *host, const char *course_label, uint8_t experience[384], uint8_t skill[8],
                          int store)
{
    AdhocObject *game = result_game(host);
    // A missing label is given length 64, so the range test below rejects it along with labels too
    // long for the local buffer.
    size_t length = course_label ? strlen(course_label) : 64;
    if (!game || !experience || !skill || length >= 64)
        return 0;
    char label[64];
    snprintf(label, sizeof label, "%s", course_label);
    // A label ending in "24" uses the unit of the course without that ending, so "x24" and "x"
    // share one skill block. The length test keeps the index from going below zero.
    if (length > 1 && strcmp(label + length - 2, "24") == 0)
        label[length - 2] = 0;
    AdhocContext *ctx = host->vm;
    AdhocObject *statistics = menu_member_object(ctx, game, "statistics");
    AdhocObject *unit = menu_course_unit(host, label);
    if (!statistics || !unit)
        return 0;
    if (!store) {
        // Zeros are the valid answer for a career that has no block yet.
        memset(experience, 0, RESULT_EXPERIENCE);
        memset(skill, 0, RESULT_SKILL);
        AdhocValue v;
        // A missing or nil member is accepted and leaves the zeros. A member that exists must
        // deliver all 384 bytes; 380, for example, makes the call fail. The skill block follows
        // the same rule with 8 bytes.
        if (adhoc_get_own_member(ctx, statistics, "v_uvid_experience_kz7", &v) && v.tag != ADHOC_NIL &&
            menu_game_read_blob(ctx, statistics, "v_uvid_experience_kz7", experience, RESULT_EXPERIENCE) !=
                RESULT_EXPERIENCE)
            return 0;
        if (adhoc_get_own_member(ctx, unit, "v_uvid_skill_kz7", &v) && v.tag != ADHOC_NIL &&
            menu_game_read_blob(ctx, unit, "v_uvid_skill_kz7", skill, RESULT_SKILL) != RESULT_SKILL)
            return 0;
        return 1;
    }
    if (!menu_game_write_blob(ctx, statistics, "v_uvid_experience_kz7", experience, RESULT_EXPERIENCE) ||
        !menu_game_write_blob(ctx, unit, "v_uvid_skill_kz7", skill, RESULT_SKILL))
        return 0;
    // The blocks were written straight into script objects, so the game is marked as changed
    // before the synchronisation.
    menu_game_mark_dirty(ctx, game);
    menu_sync_options(host);
    return 1;
}

static int64_t result_distance(double value)
{
    // Only NaN differs from itself. It needs its own answer because converting it to an integer is
    // undefined.
    if (!(value == value))
        return 0;
    // The limits lie just inside the 64-bit range of about 9.22e18, so the final cast always fits.
    // That cast drops the fraction: 12.9 becomes 12.
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(value);
}

int menu_commit_career_mileage(MenuHost *host, MenuHost *other, double a_uvid, double v_uvid, int32_t *pending)
{
    // Nothing pending counts as success. The flag is cleared only at the very end, so a failed
    // call leaves it set and the mileage can be added by a later one.
    if (!pending || !*pending)
        return 1;
    AdhocObject *game = result_game(host);
    if (!game)
        return 0;
    // The other host is synchronised before the career natives are bound to this one, and the
    // distance is added only after that binding.
    menu_sync_options(other);
    menu_bind_career_natives(host);
    if (!menu_game_add_career_mileage(host->vm, game, result_distance(a_uvid), result_distance(v_uvid)))
        return 0;
    menu_game_mark_dirty(host->vm, game);
    menu_sync_options(host);
    // After a successful add the natives go back to the other host.
    menu_bind_career_natives(other);
    *pending = 0;
    return 1;
}

/* Shifts slots [slot, 9) down by one and puts the entry into the slot. */
static void result_insert_entry(AdhocContext *ctx, AdhocObject *entries, int32_t slot, AdhocObject *entry)
{
    // The array keeps its length, so the last of at most ten entries falls out. The slot must lie
    // inside the array, which both callers check first.
    int32_t n = adhoc_array_length(entries);
    int32_t last = (n < RESULT_SLOTS ? n : RESULT_SLOTS) - 1;
    // Runs from the end so that each entry is read before it is overwritten. With ten entries and
    // slot 7, entry 8 moves to 9, 7 moves to 8, and the new one goes into 7.
    for (int32_t i = last; i > slot; i--) {
        AdhocValue prev;
        adhoc_array_get(&prev, entries, i - 1);
        adhoc_array_set(entries, i, &prev);
    }
    AdhocValue v;
    adhoc_make_object_value(&v, entry);
    adhoc_array_set(entries, slot, &v);
}

static int result_snapshot(MenuHost *host)
{
    AdhocObject *game = result_game(host);
    // The rankings are changed as script objects, so the game state has to read them back from the
    // script side.
    return game && menu_game_pull_from_vm(host->vm, game, 1);
}

int menu_insert_course_record(MenuHost *host, const char *course_label, const char *car, uint32_t time_ms)
{
    if (!host || !course_label || !car || time_ms == RESULT_NO_TIME)
        return 0;
    AdhocContext *ctx = host->vm;
    AdhocObject *entries = menu_unit_entries(ctx, menu_course_unit(host, course_label));
    if (!entries)
        return 0;
    int32_t slot = 0;
    while (slot < RESULT_SLOTS) {
        uint32_t t = uint32_t(menu_entry_time(ctx, entries, slot));
        // Stops at the first empty or slower slot. An equal time does not stop the search, so the
        // older record stays ahead: with 80000 and 81000 in the table, a new 81000 goes into slot
        // 2.
        if (t == RESULT_NO_TIME || t > time_ms)
            break;
        slot++;
    }
    char passcode[33];
    // Slot 10 means the time did not qualify, and a shorter array is respected too. The passcode
    // is made before the table is touched, so a failure there leaves the ranking unchanged.
    if (slot >= RESULT_SLOTS || slot >= adhoc_array_length(entries) ||
        !menu_make_record_passcode(host, car, time_ms, passcode))
        return 0;
    AdhocObject *entry = menu_new_record_entry(ctx, int32_t(time_ms), menu_record_date_now(), car, passcode);
    result_insert_entry(ctx, entries, slot, entry);
    return result_snapshot(host);
}

int menu_record_machine_test(MenuHost *host, int32_t kind, const char *car, uint32_t time_ms, float top_speed)
{
    if (!host || !car)
        return 0;
    AdhocContext *ctx = host->vm;
    AdhocObject *entries = menu_unit_entries(ctx, menu_machine_unit(host, kind));
    if (!entries)
        return 0;
    // Kind 2 ranks by highest speed, the other kinds by lowest time.
    int by_speed = kind == 2;
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // speeds.
    if (by_speed ? !(top_speed > 0.0f) : time_ms == RESULT_NO_TIME)
        return 0;
    int32_t slot = 0;
    for (; slot < RESULT_SLOTS; slot++) {
        if (by_speed) {
            float s = menu_entry_speed(ctx, entries, slot);
            // A speed of zero marks an empty slot here. As with times, an equal value stays behind
            // the older entry.
            if (s == 0.0f || s < top_speed)
                break;
        } else {
            uint32_t t = uint32_t(menu_entry_time(ctx, entries, slot));
            if (t == RESULT_NO_TIME || t > time_ms)
                break;
        }
    }
    char passcode[33];
    if (slot >= RESULT_SLOTS || slot >= adhoc_array_length(entries) ||
        !menu_make_record_passcode(host, car, by_speed ? 0 : time_ms, passcode))
        return 0;
    // Each entry carries the empty value in the field it is not ranked by: a speed entry gets
    // RESULT_NO_TIME, and a timed entry gets speed 0.
    AdhocObject *entry = menu_new_record_entry(ctx, by_speed ? RESULT_NO_TIME : int32_t(time_ms),
                                               menu_record_date_now(), car, passcode);
    AdhocValue speed;
    adhoc_make_float(&speed, by_speed ? top_speed : 0.0);
    adhoc_set_member(ctx, entry, "speed", &speed);
    result_insert_entry(ctx, entries, slot, entry);
    return result_snapshot(host);
}

int menu_has_race_licence(MenuHost *host, const char *race_label)
{
    // Indexed by the licence number minus one, so the order must follow the values 1 to 5 in the
    // race row.
    static const char *const prefixes[5] = {"l0b", "l0a", "lib", "lia", "l0s"};
    if (!host || !race_label || !race_label[0])
        return 0;
    uint8_t row[DB_RACE_ROW_SIZE];
    if (!menu_find_race_row(host, race_label, row))
        return 0;
    uint8_t licence = row[RESULT_LICENCE_BYTE];
    // Numbers outside the table cannot be looked up in the career, so the decision is made with no
    // licence passed.
    if (licence == 0 || licence > 5)
        return menu_licence_allows(licence, 0);
    AdhocContext *ctx = host->vm;
    AdhocValue v, prefix, passed;
    AdhocObject *game = result_game(host);
    // A career without a race record is not an error; the licence simply counts as not passed.
    AdhocObject *record = game && adhoc_get_own_member(ctx, game, "race_record", &v)
                              ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                              : nullptr;
    adhoc_make_string(&prefix, ctx, prefixes[licence - 1]);
    int is_passed = record && adhoc_call_method(ctx, record, "isLicensePassed", 1, &prefix, &passed) == 1 &&
                    adhoc_is_true(&passed);
    // Only the bit of the required licence is ever set. For licence 3 the prefix is "lib" and a
    // pass gives bit 2, value 4.
    return menu_licence_allows(licence, is_passed ? 1u << (licence - 1) : 0);
}

int menu_show_entitled_presents(MenuHost *host)
{
    if (!host)
        return 0;
    AdhocContext *ctx = host->vm;
    // The natives are bound to this host before the script method below runs.
    menu_bind_career_natives(host);
    // Marks every page as not entered. The byte count equals the page count, so each flag must be
    // one byte wide.
    memset(host->page_entered, 0, size_t(host->page_count));
    AdhocValue v, list;
    AdhocObject *presents = adhoc_get_own_member(ctx, host->project_module, "PresentRoot", &v)
                                ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                : nullptr;
    if (!presents || adhoc_call_method(ctx, presents, "makeEntitledPresentListByProject", 0, nullptr, &list) != 1)
        return 0;
    AdhocObject *array = adhoc_as_object(&list, ADHOC_KIND_ARRAY);
    if (!array)
        return 0;
    // Synchronises once the list has been made and before either branch changes the page.
    menu_sync_options(host);
    if (adhoc_array_length(array) == 0) {
        // With nothing to present, the page on top of the stack starts again, or page 0 if the
        // stack is empty.
        menu_start_page(host, host->page_depth > 0 ? host->page_stack[host->page_depth - 1] : 0);
        return 1;
    }
    // The list must be in place before the presents page is started.
    adhoc_set_member(ctx, presents, "current_list", &list);
    for (int32_t page = 0; page < host->page_count; page++) {
        UiWidget *root = menu_page_root(host, page);
        // The page is found by its root widget, whose script object must be the same object as
        // PresentRoot. If no page matches, the function returns 0 and starts nothing.
        if (root && menu_widget_object(host, root) == presents) {
            host->page_entered[page] = 0;
            menu_start_page(host, page);
            return 1;
        }
    }
    return 0;
}
