/*
 * menu_diary.cpp: the career calendar's diary (MCalendar's getEvent): a
 * past day's entry of the diary history imported from a console save,
 * with its kind, item and values named from the game image's lists.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Names in the diary table start 24 bytes apart but hold at most 16 characters; names in the race
// lists are packed 16 apart.
enum {
    DIARY_NAME_STRIDE = 24,
    DIARY_NAME_MAX = 16,
    DIARY_KIND_MAX = 8,
    DIARY_LIST_NAME = 16,
};

/* A name of up to 16 characters at `at`. */
static void diary_push_name(AdhocContext *ctx, AdhocObject *array, const uint8_t *at)
{
    AdhocValue v;
    adhoc_new_string_n(&v, ctx, at, strnlen((const char *)at, DIARY_NAME_MAX));
    adhoc_array_push(ctx, array, &v);
}

static void diary_push_int(AdhocContext *ctx, AdhocObject *array, int64_t value)
{
    AdhocValue v;
    adhoc_make_int(&v, value);
    adhoc_array_push(ctx, array, &v);
}

static void diary_push_nil(AdhocContext *ctx, AdhocObject *array)
{
    AdhocValue v;
    adhoc_make_nil(&v);
    adhoc_array_push(ctx, array, &v);
}

/* The diary name table's entry, or nil past `limit`. */
static void diary_push_entry(AdhocContext *ctx, AdhocObject *array, const uint8_t *names, uint32_t base,
                             uint32_t value, uint32_t limit)
{
    // The limit is inclusive and relative to base: base 9 with limit 4 covers rows 9 to 13. Value
    // 2 there reads row 11, at byte 264. A nil keeps the place in the array, so later values don't
    // shift.
    if (value <= limit)
        diary_push_name(ctx, array, names + DIARY_NAME_STRIDE * (base + value));
    else
        diary_push_nil(ctx, array);
}

/* A name of one of the race tables' id lists, nil for an unknown id. */
static void diary_push_listed(AdhocContext *ctx, AdhocObject *array, const CoreRaceTables *race, uint32_t codes,
                              uint32_t names, int count, uint8_t id)
{
    // Codes and names are parallel lists: the position of the id among the codes is the row of its
    // name. The first match wins.
    for (int i = 0; i < count; i++)
        if (race->bytes[codes + i] == id) {
            diary_push_name(ctx, array, race->bytes + names + DIARY_LIST_NAME * i);
            return;
        }
    diary_push_nil(ctx, array);
}

/* The label of a diary item key, nil for another table or an unknown id. */
static void diary_push_item(AdhocContext *ctx, AdhocObject *array, MenuHost *host, uint64_t key)
{
    const char *table = nullptr;
    // The upper 32 bits of the key choose the table, the lower 32 the row id within it.
    switch (uint32_t(key >> 32)) {
    case SPEC_GENERIC_CAR: table = "GENERIC_CAR"; break;
    case SPEC_WHEEL: table = "WHEEL"; break;
    case SPEC_WING: table = "WING"; break;
    case SPEC_COURSE: table = "COURSE"; break;
    case SPEC_RACE: table = "RACE"; break;
    case SPEC_ENEMY_CARS: table = "TUNED_CAR"; break;
    default: break;
    }
    char path[64];
    uint64_t size = 0;
    void *index = nullptr;
    // For an unknown table or a file that can't be read, index stays null, and the item becomes
    // nil instead of an error.
    if (table && host) {
        snprintf(path, sizeof path, "/specdb/VX8_US2560/%s.idi", table);
        index = disc_read_file(host->disc, path, &size);
    }
    const char *label = index ? db_id_to_label(index, size, uint32_t(key)) : nullptr;
    AdhocValue v;
    if (label)
        adhoc_make_string(&v, ctx, label);
    else
        adhoc_make_nil(&v);
    // Freed only after the string is made, so a label that points into the index can still be read
    // while it is built.
    free(index);
    adhoc_array_push(ctx, array, &v);
}

// Adds three values: the result's name from byte 1, the method's name from byte 2, and the time in
// bytes 4 to 7, little-endian, formatted as text.
static void diary_push_race(AdhocContext *ctx, AdhocObject *array, const CoreRaceTables *race, const uint8_t e[16])
{
    diary_push_listed(ctx, array, race, CORE_RACE_RESULT_CODES, CORE_RACE_RESULT_NAMES, 16, e[1]);
    diary_push_listed(ctx, array, race, CORE_RACE_METHOD_CODES, CORE_RACE_METHOD_NAMES, 15, e[2]);
    char text[32];
    menu_format_lap_time(plat_read_u32le(e + 4), text);
    AdhocValue v;
    adhoc_make_string(&v, ctx, text);
    adhoc_array_push(ctx, array, &v);
}

// Gives the script an array of the entry's kind name, its item unless the kind is 0, and then
// values that depend on the kind. No game object or no entry for the day gives nil; history that
// can't be read and missing name tables are script errors.
static int32_t diary_native_get_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    AdhocObject *game = menu_game_object(host);
    if (!game)
        return 0;
    AdhocValue v;
    AdhocObject *calendar = adhoc_get_own_member(ctx, game, "calendar", &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                                                            : nullptr;
    // The calendar object is created on first use and stored in the game object, so later calls
    // find the same one.
    if (!calendar) {
        calendar = adhoc_new_object(ctx, "calendar", nullptr, nullptr, nullptr);
        adhoc_make_object_value(&v, calendar);
        adhoc_set_member(ctx, game, "calendar", &v);
    }
    uint8_t e[16];
    // Negative means bad history, 0 no entry, and a positive result means the 16 bytes in e are
    // filled.
    int found = menu_game_calendar_event(ctx, calendar, argc, argv, e);
    if (found < 0)
        return adhoc_error(ctx, "invalid original diary history");
    if (found == 0)
        return 0;
    const uint8_t *names = menu_game_diary_names();
    const CoreRaceTables *race = core_race_tables();
    // The kind is checked before it is used as a row: rows 0 to 8 name the kinds, and from row 9
    // on the table holds other lists.
    if (!names || !race || !core_name_tables() || e[0] > DIARY_KIND_MAX)
        return adhoc_error(ctx, "original diary enums unavailable");
    AdhocObject *array = adhoc_new_array(ctx);
    AdhocValue held;
    adhoc_make_object_value(&held, array);
    // Keeps the array alive while the pushes below create new values. No path returns between here
    // and the unpin, and a new case must keep it so.
    adhoc_pin(ctx, &held);
    diary_push_name(ctx, array, names + DIARY_NAME_STRIDE * e[0]);
    if (e[0] != 0)
        diary_push_item(ctx, array, host, plat_read_u64le(e + 8));
    // Kinds 0 and 7 add no values of their own.
    switch (e[0]) {
    case 1:
        diary_push_int(ctx, array, e[1]);
        diary_push_entry(ctx, array, names, 9, e[2], 4);
        break;
    case 2:
        diary_push_int(ctx, array, e[1]);
        // A 16-bit number with its low byte first: e[2] = 44 and e[3] = 1 give 300.
        diary_push_int(ctx, array, e[3] * 256 + e[2]);
        break;
    case 3:
    case 4:
    case 5:
        diary_push_race(ctx, array, race, e);
        break;
    case 6:
        diary_push_entry(ctx, array, names, 22, e[1], 4);
        diary_push_int(ctx, array, e[2]);
        break;
    case 8:
        // Kind 8 puts one more name, from rows 14 to 21, in front of the same three values as
        // kinds 3 to 5.
        diary_push_entry(ctx, array, names, 14, e[3], 7);
        diary_push_race(ctx, array, race, e);
        break;
    default:
        break;
    }
    adhoc_unpin(ctx, &held);
    *out = held;
    return 0;
}

// Adds getEvent to the object it is called on and returns that object; without one the result is
// nil.
int32_t menu_native_calendar(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    adhoc_make_nil(out);
    if (self) {
        menu_store_bound_native(ctx, self, "getEvent", diary_native_get_event, menu_host_of(ctx));
        adhoc_make_object_value(out, self);
    }
    return 0;
}
