/*
 * menu_course_records.cpp: which courses the player may choose, the
 * course table's figures, and the ten best results of each course and of
 * the four machine tests, kept in the career state (`main.game`) and
 * seeded once from the records of an imported console save.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// RECORD_NO_TIME marks an empty slot and, read as milliseconds, is 99:59'59.999, so it compares as
// slower than any shorter time. A console record is an 8-byte key, then ten entries of 48 bytes up
// to offset 488; the other fields read here lie at 552 and 560.
enum {
    RECORD_NO_TIME = 359999999,
    RECORD_SLOTS = 10,
    RECORD_AVAILABLE = 128,
    RECORD_CONSOLE_SIZE = 568,
    RECORD_CONSOLE_MAX = 132,
    RECORD_CONSOLE_ENTRY = 48,
    RECORD_COURSE_ROW = 22,
    RECORD_MACHINE_UNITS = 4,
    RECORD_PASSCODE = 32,
};

void menu_load_course_tables(MenuHost *host)
{
    static const char *const paths[2] = {"/specdb/VX8_US2560/COURSE.dbt", "/specdb/VX8_US2560/COURSE.idi"};
    if (host)
        menu_read_tables(host, paths, 2, host->course_tables, host->course_table_sizes, &host->course_tables_loaded);
}

// Reads the tables through host without testing it, so callers must rule out a null host first. A
// null or unknown label gives 0.
static int record_course_id(MenuHost *host, const char *label, uint32_t *id)
{
    menu_load_course_tables(host);
    return label && db_label_to_id(host->course_tables[MENU_COURSE_INDEX], host->course_table_sizes[MENU_COURSE_INDEX],
                                   label, id);
}

// Goes from label to id through the index table and from id to the row, whose byte 17 is the
// figure. A null host, an unknown course or a row of another size than 22 bytes gives 0.
int32_t menu_course_max_cars(MenuHost *host, const char *label)
{
    uint32_t id = 0;
    uint8_t row[RECORD_COURSE_ROW];
    if (!host || !record_course_id(host, label, &id) ||
        db_row_by_id(host->course_tables[MENU_COURSE_ROWS], host->course_table_sizes[MENU_COURSE_ROWS], id, row,
                     sizeof row) != RECORD_COURSE_ROW)
        return 0;
    return row[17];
}

/* ------------------------------------------------------------------ */
/* Units and entries                                                    */

static AdhocObject *record_own_object(AdhocContext *ctx, AdhocObject *object, const char *name, int kind)
{
    AdhocValue v;
    // Looks only at the object's own members, and a null object gives null. Callers can therefore
    // chain lookups without testing each step.
    return object && adhoc_get_own_member(ctx, object, name, &v) ? adhoc_as_object(&v, kind) : nullptr;
}

// An empty slot is an ordinary entry with RECORD_NO_TIME, date 0 and null car and passcode. The
// readers tell it from a result by its time, not by a missing entry.
AdhocObject *menu_new_record_entry(AdhocContext *ctx, int32_t time, int32_t date, const char *car,
                                   const char *passcode)
{
    AdhocObject *entry = adhoc_new_object(ctx, "entry", nullptr, nullptr, nullptr);
    menu_set_int_member(ctx, entry, "time", time);
    menu_set_int_member(ctx, entry, "date", date);
    menu_set_text_member(ctx, entry, "car", car);
    menu_set_text_member(ctx, entry, "passcode", passcode);
    return entry;
}

static void record_push_object(AdhocContext *ctx, AdhocObject *array, AdhocObject *object)
{
    AdhocValue v;
    adhoc_make_object_value(&v, object);
    adhoc_array_push(ctx, array, &v);
}

/* The `ranking` array of a holder in `main.game`, made when missing. */
static AdhocObject *record_ranking(MenuHost *host, const char *holder_name)
{
    AdhocContext *ctx = host->vm;
    AdhocObject *holder = menu_member_object(ctx, menu_game_object(host), holder_name);
    if (!holder)
        return nullptr;
    AdhocObject *ranking = record_own_object(ctx, holder, "ranking", ADHOC_KIND_ARRAY);
    if (!ranking) {
        ranking = adhoc_new_array(ctx);
        AdhocValue v;
        adhoc_make_object_value(&v, ranking);
        // Attached to the holder at once, so the next call finds this array rather than making
        // another and losing the units in it.
        adhoc_set_member(ctx, holder, "ranking", &v);
    }
    return ranking;
}

/* The console records' first record of the course fills the unit. */
static void record_seed_course_unit(MenuHost *host, AdhocObject *unit, uint64_t key)
{
    AdhocContext *ctx = host->vm;
    AdhocObject *holder = menu_member_object(ctx, menu_game_object(host), "course_record");
    AdhocValue v;
    // Without imported records the unit keeps the ten empty entries it was created with.
    if (!holder || !adhoc_get_own_member(ctx, holder, "records_kz7", &v) || v.tag == ADHOC_NIL)
        return;
    uint8_t *blob = (uint8_t *)calloc(1, RECORD_CONSOLE_SIZE * RECORD_CONSOLE_MAX);
    // If the allocation failed, size is 0, the loop below does not run and free gets a null
    // pointer, which is allowed.
    size_t size = blob ? menu_game_read_blob(ctx, holder, "records_kz7", blob, RECORD_CONSOLE_SIZE * RECORD_CONSOLE_MAX)
                       : 0;
    menu_load_car_tables(host);
    AdhocObject *entries = menu_unit_entries(ctx, unit);
    // The division counts whole records, so a cut-off one at the end is ignored: 1200 bytes hold 2
    // records, not 3.
    for (size_t r = 0; entries && r < size / RECORD_CONSOLE_SIZE; r++) {
        const uint8_t *record = blob + r * RECORD_CONSOLE_SIZE;
        if (plat_read_u64le(record) != key)
            continue;
        for (int32_t slot = 0; slot < RECORD_SLOTS; slot++) {
            // Slot 3, for example, starts at 8 + 3 * 48 = 152. Within an entry the time is at 0,
            // the date at 4, the car key at 8 and the 32-byte passcode at 16, which fills the 48
            // bytes.
            const uint8_t *e = record + 8 + slot * RECORD_CONSOLE_ENTRY;
            uint32_t time = plat_read_u32le(e);
            uint64_t car = plat_read_u64le(e + 8);
            // The lookup takes a 32-bit id, so a key with anything in its upper half gets no label
            // instead of being cut down to some other car's id.
            const char *label = car >> 32 ? nullptr
                                          : db_id_to_label(host->car_tables.image[MENU_CAR_INDEX],
                                                           host->car_tables.size[MENU_CAR_INDEX], uint32_t(car));
            // One byte longer than the passcode and zeroed, so the 32 copied bytes, which carry no
            // terminator of their own, still end as a string. An empty slot gets an empty
            // passcode.
            char passcode[RECORD_PASSCODE + 1] = "";
            if (time != RECORD_NO_TIME)
                memcpy(passcode, e + 16, RECORD_PASSCODE);
            AdhocObject *entry = menu_new_record_entry(ctx, int32_t(time), int32_t(plat_read_u32le(e + 4)), label,
                                                       passcode);
            AdhocValue ev;
            adhoc_make_object_value(&ev, entry);
            // Replaces the empty entry at this place, or appends if the array has no such slot.
            if (!adhoc_array_set(entries, slot, &ev))
                adhoc_array_push(ctx, entries, &ev);
        }
        menu_game_write_blob(ctx, unit, "v_uvid_skill_kz7", record + 552, 8);
        menu_set_int_member(ctx, unit, "best_score", record[560]);
        break;
    }
    free(blob);
}

// Makes a unit with all ten slots present, so code that shifts or replaces entries finds a full
// array. It belongs to no ranking yet; the caller must push it.
static AdhocObject *record_new_unit(AdhocContext *ctx, int with_speed)
{
    AdhocObject *unit = adhoc_new_object(ctx, "MCourseRecordUnit", nullptr, nullptr, nullptr);
    AdhocObject *entries = adhoc_new_array(ctx);
    AdhocValue v;
    adhoc_make_object_value(&v, entries);
    adhoc_set_member(ctx, unit, "entries", &v);
    for (int32_t i = 0; i < RECORD_SLOTS; i++) {
        AdhocObject *entry = menu_new_record_entry(ctx, RECORD_NO_TIME, 0, nullptr, nullptr);
        // Machine units are also ranked by speed, where 0 means empty as RECORD_NO_TIME does for
        // times.
        if (with_speed) {
            adhoc_make_float(&v, 0.0);
            adhoc_set_member(ctx, entry, "speed", &v);
        }
        record_push_object(ctx, entries, entry);
    }
    return unit;
}

// Finds the course's unit, or makes, seeds and stores one. Since the new unit stays in the
// ranking, the console records are consulted just the first time a course is asked for. Returns
// null for a null host, an unknown label or a missing holder.
AdhocObject *menu_course_unit(MenuHost *host, const char *label)
{
    uint32_t id = 0;
    if (!host || !record_course_id(host, label, &id))
        return nullptr;
    AdhocContext *ctx = host->vm;
    AdhocObject *ranking = record_ranking(host, "course_record");
    if (!ranking)
        return nullptr;
    for (int32_t i = 0; i < adhoc_array_length(ranking); i++) {
        AdhocValue item, course;
        adhoc_array_get(&item, ranking, i);
        AdhocObject *unit = adhoc_as_object(&item, ADHOC_KIND_OBJECT);
        // A unit without an entries array does not count as a match, so callers get one they can
        // read, if need be a new one.
        if (unit && adhoc_get_own_member(ctx, unit, "course", &course) && adhoc_string_chars(&course) &&
            strcmp(adhoc_string_chars(&course), label) == 0 && menu_unit_entries(ctx, unit))
            return unit;
    }
    AdhocObject *unit = record_new_unit(ctx, 0);
    menu_set_text_member(ctx, unit, "course", label);
    menu_set_int_member(ctx, unit, "best_score", 0);
    AdhocValue keep;
    adhoc_make_object_value(&keep, unit);
    // The unit hangs in no array until the push below, while seeding creates many objects in the
    // same VM. The pin keeps it alive over that stretch.
    adhoc_pin(ctx, &keep);
    // The table goes in the upper 32 bits and the id in the lower, the same form as the key at the
    // start of a console record.
    record_seed_course_unit(host, unit, (uint64_t(SPEC_COURSE) << 32) | id);
    record_push_object(ctx, ranking, unit);
    adhoc_unpin(ctx, &keep);
    return unit;
}

AdhocObject *menu_machine_unit(MenuHost *host, int32_t kind)
{
    if (!host || kind < 0 || kind >= RECORD_MACHINE_UNITS)
        return nullptr;
    AdhocObject *ranking = record_ranking(host, "machine_record");
    if (!ranking)
        return nullptr;
    // Units are found by position, not by name, so all four are made in order before one is
    // fetched. Asking for kind 2 first on an empty ranking creates 0 to 3 and returns the third.
    while (adhoc_array_length(ranking) < RECORD_MACHINE_UNITS)
        record_push_object(host->vm, ranking, record_new_unit(host->vm, 1));
    AdhocValue item;
    adhoc_array_get(&item, ranking, kind);
    return adhoc_as_object(&item, ADHOC_KIND_OBJECT);
}

AdhocObject *menu_unit_entries(AdhocContext *ctx, AdhocObject *unit)
{
    return record_own_object(ctx, unit, "entries", ADHOC_KIND_ARRAY);
}

// The common gate to an entry: a null array, a negative index, an index of 10 or more or one past
// the array's end gives null. The readers below turn that into their value for empty.
static AdhocObject *record_slot(AdhocContext *ctx, AdhocObject *entries, int32_t index)
{
    if (!entries || index < 0 || index >= RECORD_SLOTS || index >= adhoc_array_length(entries))
        return nullptr;
    AdhocValue item;
    adhoc_array_get(&item, entries, index);
    return adhoc_as_object(&item, ADHOC_KIND_OBJECT);
}

// A missing slot, a missing time or one that is not a number reads as RECORD_NO_TIME, so damaged
// data looks like an empty slot and not like a record of zero.
int32_t menu_entry_time(AdhocContext *ctx, AdhocObject *entries, int32_t index)
{
    AdhocObject *slot = record_slot(ctx, entries, index);
    AdhocValue v;
    if (!slot || !adhoc_get_own_member(ctx, slot, "time", &v) || !adhoc_is_number(&v))
        return RECORD_NO_TIME;
    return menu_value_to_int(&v);
}

// As for times, whatever cannot be read counts as empty, here 0. This is also why entries made
// without a speed member are fine in a machine unit.
float menu_entry_speed(AdhocContext *ctx, AdhocObject *entries, int32_t index)
{
    AdhocObject *slot = record_slot(ctx, entries, index);
    AdhocValue v;
    if (!slot || !adhoc_get_own_member(ctx, slot, "speed", &v) || !adhoc_is_number(&v))
        return 0.0f;
    return menu_number_to_float(adhoc_to_double(&v));
}

// Makes the passcode for a result from the car's row position and the time. Returns 0 and leaves
// out untouched if the car is unknown, has no row or the key cannot be read; out needs room for 32
// characters and the terminator.
int menu_make_record_passcode(MenuHost *host, const char *car, uint32_t time_ms, char out[33])
{
    if (!host || !car)
        return 0;
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    uint32_t id = 0;
    uint8_t key[16];
    if (!db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], car, &id) ||
        !core_read_record_key(host->disc, key))
        return 0;
    // The code carries the row's position in the table, not the car id, so the id has to be looked
    // up a second time. A negative position means there is no such row.
    int64_t row = db_find_row_index(t->image[MENU_CAR_ROWS], t->size[MENU_CAR_ROWS], id);
    if (row < 0)
        return 0;
    /* the record's own layout: 0, row index, 1, 0, 1, 1, 1, time, 1, 1 */
    const uint32_t fields[CORE_RECORD_FIELDS] = {0, uint32_t(row), 1, 0, 1, 1, 1, time_ms, 1, 1};
    core_make_record_code(fields, key, int64_t(time(nullptr)), out);
    return 1;
}

/* ------------------------------------------------------------------ */
/* Availability                                                         */

void menu_store_course_availability(AdhocContext *ctx, AdhocObject *holder, const uint64_t keys[128])
{
    // Builds a new array that replaces the old one in the holder. All 128 places are written, so
    // unused keys (UINT64_MAX) are stored as code -1 and table -1.
    AdhocObject *courses = adhoc_new_array(ctx);
    AdhocValue v;
    adhoc_make_object_value(&v, courses);
    adhoc_set_member(ctx, holder, "courses", &v);
    for (int32_t i = 0; i < RECORD_AVAILABLE; i++) {
        AdhocObject *course = adhoc_new_object(ctx, "course", nullptr, nullptr, nullptr);
        menu_set_int_member(ctx, course, "code", int32_t(uint32_t(keys[i])));
        menu_set_int_member(ctx, course, "table", int32_t(uint32_t(keys[i] >> 32)));
        record_push_object(ctx, courses, course);
    }
}

static void record_mark_need_save(MenuHost *host)
{
    // The flag is set twice, once in the game object that scripts see and once in the host, so
    // both sides know of the change.
    menu_set_int_member(host->vm, menu_game_object(host), "need_save", 1);
    host->need_save = 1;
}

static void record_insert_label(MenuHost *host, uint64_t keys[128], const char *label)
{
    uint32_t id = 0;
    // A label the course table does not know is passed over silently.
    if (record_course_id(host, label, &id))
        menu_game_insert_sorted_code(keys, (uint64_t(SPEC_COURSE) << 32) | id);
}

// Fills out with the sorted keys of the available courses. A stored list is used as it is; without
// one the list is built from the car list script, stored in the holder and marked for saving, so
// even a plain query can change the career state. On 0, out may be partly filled.
int menu_course_availability(MenuHost *host, AdhocObject *holder, uint64_t out[128])
{
    for (int32_t i = 0; i < RECORD_AVAILABLE; i++)
        out[i] = UINT64_MAX;
    if (!host || !holder)
        return 0;
    AdhocContext *ctx = host->vm;
    AdhocValue v;
    if (adhoc_get_own_member(ctx, holder, "courses", &v)) {
        AdhocObject *courses = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        // A courses member that is no array is an error and does not lead to a rebuild, which
        // would overwrite what is stored.
        if (!courses)
            return 0;
        for (int32_t i = 0; i < adhoc_array_length(courses); i++) {
            AdhocValue item;
            uint64_t key = 0;
            adhoc_array_get(&item, courses, i);
            // One unreadable item fails the whole list, so a partial list is not reported as
            // complete.
            if (!menu_item_key(ctx, &item, &key))
                return 0;
            menu_game_insert_sorted_code(out, key);
        }
        return 1;
    }
    MenuCarList list;
    menu_run_car_list(host, &list);
    // These labels belong to the list's own VM, while CourseData is in the host's. The list must
    // stay open until the loop has finished with the strings, and each way out from here closes
    // it.
    AdhocObject *labels = menu_car_list_array(list.vm, "course_carlist");
    AdhocObject *data = record_own_object(ctx, host->project_module, "CourseData", ADHOC_KIND_OBJECT);
    if (!labels || !data) {
        menu_close_car_list(&list);
        return 0;
    }
    for (int32_t i = 0; i < adhoc_array_length(labels); i++) {
        AdhocValue item, course;
        adhoc_array_get(&item, labels, i);
        const char *label = adhoc_string_chars(&item);
        // The course must also be known to the project's CourseData, else it is skipped.
        if (!label || !adhoc_get_own_member(ctx, data, label, &course))
            continue;
        record_insert_label(host, out, label);
        AdhocObject *entry = adhoc_as_object(&course, ADHOC_KIND_OBJECT);
        AdhocValue reverse;
        // A course that can be driven backwards adds a second one named with the prefix r_, so
        // "abc" also brings in "r_abc" if the course table has it.
        if (entry && adhoc_get_member(ctx, entry, "has_reverse", &reverse) && adhoc_is_true(&reverse)) {
            char name[128];
            snprintf(name, sizeof name, "r_%s", label);
            record_insert_label(host, out, name);
        }
    }
    menu_close_car_list(&list);
    menu_store_course_availability(ctx, holder, out);
    record_mark_need_save(host);
    return 1;
}

// Binary search, so the keys must be in ascending order, with the UINT64_MAX filler at the end.
// 128 keys take at most 8 probes.
static int record_has_key(const uint64_t keys[128], uint64_t key)
{
    int32_t low = 0, high = RECORD_AVAILABLE - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        if (keys[mid] == key)
            return 1;
        if (keys[mid] < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return 0;
}

/* isCourseAvailable (user data 0) and setCourseAvailable (1) */
int32_t menu_native_course_available(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    int set = data != nullptr;
    MenuHost *host = menu_host_of(ctx);
    // The answer is set before anything can fail, so an early return leaves nil for the setter and
    // false for the query.
    if (set)
        adhoc_make_nil(out);
    else
        adhoc_make_bool(out, 0);
    AdhocObject *available = host ? menu_member_object(ctx, menu_game_object(host), "available") : nullptr;
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    uint32_t id = 0;
    if (!available || !record_course_id(host, label, &id))
        return 0;
    uint64_t keys[RECORD_AVAILABLE];
    // The list is needed even when the "all" flag below would answer the query by itself, so a bad
    // list raises the error in both cases.
    if (!menu_course_availability(host, available, keys))
        return adhoc_error(ctx, "original course availability unavailable");
    uint64_t key = (uint64_t(SPEC_COURSE) << 32) | id;
    if (!set) {
        AdhocValue all;
        // With "all" set, any course found in the course table counts as available, whatever the
        // list says.
        int every = adhoc_get_own_member(ctx, available, "all", &all) && adhoc_is_true(&all);
        adhoc_make_bool(out, every || record_has_key(keys, key));
        return 0;
    }
    // The key goes into the sorted copy, and then the whole list is written back in place of the
    // old one.
    menu_game_insert_sorted_code(keys, key);
    menu_store_course_availability(ctx, available, keys);
    record_mark_need_save(host);
    out->tag = ADHOC_VOID;
    return 0;
}

/* ------------------------------------------------------------------ */
/* Unit wrappers and their methods                                      */

static const char *const g_course_methods[] = {"getRankNum", "getBestTime", "getDate",
                                               "getCarName", "getPassCode", "deleteEntry"};
// The lengths of these two lists, 6 and 9, are repeated as plain numbers in menu_native_get_unit
// and must be changed together with them. The strings also serve as the user data by which
// menu_native_record_unit tells its methods apart.
static const char *const g_machine_methods[] = {"getRankNum", "getRankNumMaxSpeed", "getBestTime",
                                                "getBestSpeed", "getDate", "getCarName",
                                                "getPassCode", "deleteEntry", "deleteEntryMaxSpeed"};

// A missing argument or one that is not a number means slot 0, the best result.
static int32_t record_slot_index(int32_t argc, const AdhocValue *argv)
{
    return argc >= 1 && adhoc_is_number(&argv[0]) ? menu_number_to_int(adhoc_to_double(&argv[0])) : 0;
}

// Serves all methods of both wrapper kinds. It reads entries from self, the wrapper, whose array
// is the stored unit's own. An unusable index leaves slot null: the text getters then give a
// placeholder or an empty string, and the delete methods do nothing.
static int32_t menu_native_record_unit(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    const char *name = (const char *)data;
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *entries = menu_unit_entries(ctx, self);
    int32_t j = record_slot_index(argc, argv);
    AdhocObject *slot = record_slot(ctx, entries, j);
    char text[96];
    adhoc_make_nil(out);
    if (strcmp(name, "getRankNum") == 0 || strcmp(name, "getRankNumMaxSpeed") == 0) {
        // "getRankNum" is ten characters long, so index 10 is its terminator, or the M of
        // "getRankNumMaxSpeed".
        int speed = name[10] != 0;
        int32_t n = 0;
        // Checks all ten slots and does not stop at the first empty one, so a gap in the list does
        // not hide later results.
        for (int32_t i = 0; i < RECORD_SLOTS; i++)
            n += speed ? !(menu_entry_speed(ctx, entries, i) == 0.0f) : menu_entry_time(ctx, entries, i) != RECORD_NO_TIME;
        adhoc_make_int(out, n);
    } else if (strcmp(name, "getBestTime") == 0) {
        // Milliseconds: 83456 prints as 1'23.456, and from one hour on the hours come first, so
        // 3723004 prints as 1:02'03.004.
        uint32_t t = uint32_t(menu_entry_time(ctx, entries, j));
        if (t == RECORD_NO_TIME)
            snprintf(text, sizeof text, "\x7F\x7F'\x7F\x7F.\x7F\x7F\x7F");
        else if (t < 3600000)
            snprintf(text, sizeof text, "%u'%02u.%03u", t / 60000, t / 1000 % 60, t % 1000);
        else
            snprintf(text, sizeof text, "%u:%02u'%02u.%03u", t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000);
        adhoc_make_string(out, ctx, text);
    } else if (strcmp(name, "getBestSpeed") == 0) {
        int kmph = strcmp(menu_velocity_unit(host), "KMPH") == 0;
        const char *unit = kmph ? "km/h" : "mph";
        float v = menu_entry_speed(ctx, entries, j);
        if (v == 0.0f) {
            snprintf(text, sizeof text, "--%s", unit);
        } else {
            // The factor 3.6 turns metres per second into km/h, and the second factor turns that
            // into mph for any unit other than KMPH. A stored 50 prints as 180.00km/h.
            v = v * 3.6f;
            if (!kmph)
                v = v * 0.6213712f;
            // Kept as whole hundredths, so quotient and remainder give the two parts of the
            // number: 18000 becomes 180 and 00.
            int32_t n = menu_number_to_int(double(v * 100.0f));
            snprintf(text, sizeof text, "%d.%02d%s", n / 100, n % 100, unit);
        }
        adhoc_make_string(out, ctx, text);
    } else if (strcmp(name, "getDate") == 0) {
        AdhocValue d;
        if (slot && adhoc_get_own_member(ctx, slot, "date", &d)) {
            // The date is packed in 32 bits: the low 16 print first, then the next 8, then the top
            // 8. 0x140507DB gives 2011/5/20.
            uint32_t date = uint32_t(menu_value_to_int(&d));
            snprintf(text, sizeof text, "%d/%d/%d", int16_t(date & 0xFFFF), (date >> 16) & 0xFF, date >> 24);
        } else {
            snprintf(text, sizeof text, "\x7F/\x7F/\x7F");
        }
        adhoc_make_string(out, ctx, text);
    } else if (strcmp(name, "getCarName") == 0) {
        AdhocValue car;
        const char *label = slot && adhoc_get_own_member(ctx, slot, "car", &car) ? adhoc_string_chars(&car) : nullptr;
        adhoc_make_string(out, ctx, label && label[0] ? menu_car_short_name(host, label) : "");
    } else if (strcmp(name, "getPassCode") == 0) {
        // The second argument picks one of four groups of 8 characters, so 2 gives characters 16
        // to 23. Without it the first group is returned.
        int32_t k = argc >= 2 && adhoc_is_number(&argv[1]) ? menu_number_to_int(adhoc_to_double(&argv[1])) : 0;
        AdhocValue p;
        const char *code = slot && adhoc_get_own_member(ctx, slot, "passcode", &p) ? adhoc_string_chars(&p) : nullptr;
        // The length test keeps the pointer inside a code that is shorter than 32: with 12
        // characters, group 1 gives the last 4 and group 2 is empty. Testing k >= 0 first matters,
        // as the cast would turn a negative value into a huge one.
        if (code && k >= 0 && k <= 3 && uint64_t(8 * k) < adhoc_string_length(&p))
            snprintf(text, sizeof text, "%.8s", code + 8 * k);
        else
            text[0] = 0;
        adhoc_make_string(out, ctx, text);
    } else if (slot) { /* deleteEntry, deleteEntryMaxSpeed */
        int32_t n = adhoc_array_length(entries);
        // Moves the later entries up one place and then empties the last, so deleting slot 3 puts
        // 4 to 9 into 3 to 8. A non-null slot has already proved that j is in range.
        for (int32_t i = j; i + 1 < RECORD_SLOTS && i + 1 < n; i++) {
            AdhocValue next;
            adhoc_array_get(&next, entries, i + 1);
            adhoc_array_set(entries, i, &next);
        }
        AdhocValue empty;
        adhoc_make_object_value(&empty, menu_new_record_entry(ctx, RECORD_NO_TIME, 0, nullptr, nullptr));
        if (n >= RECORD_SLOTS)
            adhoc_array_set(entries, RECORD_SLOTS - 1, &empty);
        AdhocObject *game = menu_game_object(host);
        if (game)
            menu_game_pull_from_vm(ctx, game, 1);
    }
    return 0;
}

/* getUnit (user data 0) and getMTUnit (1) */
int32_t menu_native_get_unit(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    // Returns a new wrapper object and not the stored unit.
    int machine = data != nullptr;
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    AdhocObject *unit = nullptr;
    if (!machine)
        unit = menu_course_unit(host, argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr);
    else if (argc >= 1 && adhoc_is_number(&argv[0]))
        unit = menu_machine_unit(host, menu_number_to_int(adhoc_to_double(&argv[0])));
    // Covers every failure at once: a null unit gives null entries, and the script gets nil.
    AdhocObject *entries = menu_unit_entries(ctx, unit);
    if (!entries)
        return 0;
    AdhocObject *wrapper = adhoc_new_object(ctx, "MCourseRecordUnit", nullptr, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, entries);
    // The wrapper shares the entries array with the stored unit, so a deletion through the wrapper
    // changes the career's records. The best score is set as a member of its own.
    adhoc_set_member(ctx, wrapper, "entries", &v);
    if (!machine && adhoc_get_own_member(ctx, unit, "best_score", &v))
        adhoc_set_member(ctx, wrapper, "best_score", &v);
    const char *const *methods = machine ? g_machine_methods : g_course_methods;
    int32_t count = machine ? 9 : 6;
    // Each method is bound to the same function with its name as user data. The names are string
    // literals, so the pointers stay valid as long as the wrapper may live.
    for (int32_t i = 0; i < count; i++)
        menu_store_bound_native(ctx, wrapper, methods[i], menu_native_record_unit, (void *)methods[i]);
    adhoc_make_object_value(out, wrapper);
    return 0;
}

/* ------------------------------------------------------------------ */
/* MCourseData, course dimensions, race record index                    */

/* GetType (user data 0), GetAttrString (1) and GetMaxCarNum (2) */
int32_t menu_native_course_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    intptr_t which = (intptr_t)data;
    MenuHost *host = menu_host_of(ctx);
    if (which == 2) {
        // The car count answers 0 where the two text queries answer nil for a missing argument, so
        // scripts get a number in every case.
        adhoc_make_int(out, argc >= 1 ? menu_course_max_cars(host, adhoc_string_chars(&argv[0])) : 0);
        return 0;
    }
    adhoc_make_nil(out);
    if (argc < 1)
        return 0;
    /* the catalogue reads the COURSE row through its own index */
    const char *label = adhoc_string_chars(&argv[0]);
    CarCatalog *cat = menu_get_catalog(host);
    // Without a catalogue or a usable label the surface is "unknown" and the name is empty; a
    // lookup is made only when both are there.
    if (which == 0)
        adhoc_make_string(out, ctx, cat && label ? db_catalog_course_surface(cat, label) : "unknown");
    else
        adhoc_make_string(out, ctx, cat && label ? db_catalog_course_name(cat, label) : "");
    return 0;
}

/* GetCourseLengthString (0) and GetCourseHeightString (1) */
int32_t menu_native_course_dimension(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    // A missing or non-numeric argument counts as 0 and prints as 0.00 km or 0.0 m, whereas a
    // negative, infinite, NaN or over-large number is an error. The upper limit also keeps the
    // text well inside its buffer.
    double x = argc >= 1 && adhoc_is_number(&argv[0]) ? adhoc_to_double(&argv[0]) : 0.0;
    adhoc_make_nil(out);
    if (!isfinite(x) || x < 0 || x > 10000000.0)
        return adhoc_error(ctx, "invalid course dimension");
    char text[48];
    // The value comes in metres for both: a length of 5807 prints as 5.81 km, a height of 23.46 as
    // 23.5 m.
    if (data)
        snprintf(text, sizeof text, "%.1f m", x);
    else
        snprintf(text, sizeof text, "%.2f km", x / 1000.0);
    adhoc_make_string(out, ctx, text);
    return 0;
}

int32_t menu_native_record_index(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    adhoc_make_nil(out);
    // Exactly one argument is accepted; extra ones lead to the same error as none.
    const char *label = argc == 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!label)
        return adhoc_error(ctx, "race record requires a label");
    MenuHost *host = menu_host_of(ctx);
    menu_load_race_tables(host);
    const CoreRaceTables *core = core_race_tables();
    const char *prefixes = core ? (const char *)core->bytes + CORE_RACE_PREFIX_1 : nullptr;
    // Without a host the answer is -1, not an error, so the script must be ready for a negative
    // index.
    adhoc_make_int(out, host ? db_race_record_index(prefixes, host->race_tables[0], host->race_table_sizes[0],
                                                    host->race_tables[1], host->race_table_sizes[1], label)
                             : -1);
    return 0;
}
