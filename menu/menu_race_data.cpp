/*
 * menu_race_data.cpp: MRaceData, what a race asks of the player's car and
 * what it pays, answered from the race's RACE row. An instance keeps the
 * row as a script array and decodes it on every call, so a script that
 * replaces the array is refused rather than misread.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

// Finds a race's RACE row by label, stores its bytes on the script instance and binds many getter
// names to a single native. That native, race_data_native, first rebuilds the row from the
// instance and then branches on the name it was bound with. Most getters return one number looked
// up through a field table, while prizes, driver points, the year range, countries and allowed
// cars have branches of their own. The constructor must have run on an instance before its getters
// can answer. A separate native only tells whether a race label exists.
enum { RACE_DATA_COURSE = 0, RACE_DATA_ENTRIES = 62 };

/* The row of the instance's `_raceRow`: 151 items, their low bytes. */
static int race_data_row(AdhocContext *ctx, AdhocObject *self, uint8_t row[DB_RACE_ROW_SIZE])
{
    AdhocValue v, item;
    // Only the instance's own member counts, so an array inherited from elsewhere is not taken for
    // its row.
    AdhocObject *items = self && adhoc_get_own_member(ctx, self, "_raceRow", &v) ? adhoc_as_object(&v, ADHOC_KIND_ARRAY)
                                                                                 : nullptr;
    if (!items || adhoc_array_length(items) != int32_t(DB_RACE_ROW_SIZE))
        return 0;
    for (int32_t i = 0; i < int32_t(DB_RACE_ROW_SIZE); i++) {
        adhoc_array_get(&item, items, i);
        // The cast keeps the low byte, so 300 reads back as 44 and -1 as 255.
        row[i] = uint8_t(item.tag == ADHOC_INT || item.tag == ADHOC_LONG ? item.payload.i
                                                                          : menu_value_to_int(&item));
    }
    return 1;
}

// Getters that take no argument and answer with one number. Fields 13 and 14 are missing because
// getNeedYearRange returns them as a pair.
static const struct {
    const char *name;
    int field; /* of the game's race row fields */
} g_race_data_fields[] = {
    {"getPrizeGC", 12},        {"getNeedLicense", 0},     {"getNeedDrivetrain", 1}, {"getNeedAspiration", 2},
    {"getNeedCarType", 3},     {"getNeedTire", 4},        {"getNeedPs", 5},         {"getNeedPrice", 6},
    {"getLimitedWeight", 7},   {"getLimitedLength", 8},   {"getNeedCountryID", 9},  {"getNumberOfLaps", 10},
    {"getLimitTime", 11},
};

static int32_t race_data_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    const char *name = (const char *)data;
    adhoc_make_nil(out);
    uint8_t row[DB_RACE_ROW_SIZE];
    // Checked before the name, so even getAdditionalDriverPoints, which does not use the row,
    // fails on an instance without one.
    if (!race_data_row(ctx, self, row))
        return adhoc_error(ctx, "MRaceData has no decoded RACE row");
    if (strcmp(name, "getAdditionalDriverPoints") == 0) {
        // Stricter than getPrize: the position must carry an integer tag, so a double 2.0 is an
        // error, and so is a position outside 0..5.
        if (argc < 1 || !(argv[0].tag == ADHOC_INT || argv[0].tag == ADHOC_LONG) || argv[0].payload.i < 0 ||
            argv[0].payload.i > 5 || !core_race_tables())
            return adhoc_error(ctx, "getAdditionalDriverPoints requires original data and position 0..5");
        adhoc_make_int(out, menu_game_additional_driver_points(int32_t(argv[0].payload.i)));
        return 0;
    }
    if (strcmp(name, "getPrize") == 0) {
        if (argc < 1)
            return adhoc_error(ctx, "getPrize requires a position");
        /* the payload as unsigned 64 bits: a negative place is past 5 */
        uint64_t place = argv[0].tag == ADHOC_INT || argv[0].tag == ADHOC_LONG ? uint64_t(argv[0].payload.i)
                                                                               : uint64_t(menu_value_to_int(&argv[0]));
        // Places 0 to 5 are looked up and the rest pay 0: place 6 fails the test, and -1 becomes
        // 2^64 - 1 and fails it too.
        adhoc_make_int(out, place <= 5 ? menu_game_race_prize(row, int(place)) : 0);
        return 0;
    }
    // From here on no getter takes arguments.
    if (argc != 0)
        return adhoc_error(ctx, "%s takes no arguments", name);
    AdhocValue item;
    if (strcmp(name, "getNeedYearRange") == 0) {
        AdhocObject *array = adhoc_new_array(ctx);
        adhoc_make_object_value(out, array);
        for (int field : {13, 14}) {
            adhoc_make_int(&item, menu_game_race_row_value(row, field));
            adhoc_array_push(ctx, array, &item);
        }
        return 0;
    }
    if (strcmp(name, "getNeedCountry") == 0) {
        // Eight slots fit the longest answer, region 7. A byte of 2 gives only "US", and 0 gives
        // an empty array.
        const char *codes[8];
        int32_t n = menu_region_countries(row[150], codes);
        AdhocObject *array = adhoc_new_array(ctx);
        adhoc_make_object_value(out, array);
        // Held while strings are made for it, then released once the list is complete.
        adhoc_pin(ctx, out);
        for (int32_t i = 0; i < n; i++) {
            adhoc_make_string(&item, ctx, codes[i]);
            adhoc_array_push(ctx, array, &item);
        }
        adhoc_unpin(ctx, out);
        return 0;
    }
    if (strcmp(name, "getAllowedCarList") == 0) {
        // Static, so each call overwrites the labels of the one before.
        static char labels[DB_ALLOW_ENTRY_SLOTS][DB_ENTRY_LABEL_SIZE];
        int count = 0;
        MenuHost *host = menu_host_of(ctx);
        // A failed lookup leaves nil, which a script can tell from an empty list.
        if (!host || !db_allowed_entry_labels(host->disc, row, labels, &count))
            return 0;
        AdhocObject *array = adhoc_new_array(ctx);
        adhoc_make_object_value(out, array);
        adhoc_pin(ctx, out);
        for (int i = 0; i < count; i++) {
            adhoc_make_string(&item, ctx, labels[i]);
            adhoc_array_push(ctx, array, &item);
        }
        adhoc_unpin(ctx, out);
        return 0;
    }
    // A bound name found neither above nor in this table answers nil.
    for (const auto &f : g_race_data_fields)
        if (strcmp(name, f.name) == 0)
            adhoc_make_int(out, menu_game_race_row_value(row, f.field));
    return 0;
}

int32_t menu_native_race_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (!host)
        return 0;
    menu_load_race_tables(host);
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    uint8_t row[DB_RACE_ROW_SIZE];
    if (!label || !menu_find_race_row(host, label, row))
        return adhoc_error(ctx, "MRaceData: original RACE row unavailable for %s", label ? label : "<no label>");
    // Called without an instance, the label is still checked but nothing is stored.
    if (!self)
        return 0;
    AdhocObject *items = adhoc_new_array(ctx);
    AdhocValue v;
    adhoc_make_object_value(&v, items);
    // Attached to the instance before it is filled, so the array is already reachable while the
    // bytes are pushed and needs no pin.
    adhoc_set_member(ctx, self, "_raceRow", &v);
    for (uint32_t i = 0; i < DB_RACE_ROW_SIZE; i++) {
        adhoc_make_int(&v, row[i]);
        adhoc_array_push(ctx, items, &v);
    }
    menu_load_course_tables(host);
    // The course id is the little-endian 16-bit value at the start of the row: bytes 0x34 0x12
    // mean 0x1234. An id without a label leaves course_code nil.
    const char *course = db_id_to_label(host->course_tables[MENU_COURSE_INDEX],
                                        host->course_table_sizes[MENU_COURSE_INDEX],
                                        plat_read_u16le(row + RACE_DATA_COURSE));
    if (course)
        adhoc_make_string(&v, ctx, course);
    else
        adhoc_make_nil(&v);
    adhoc_set_member(ctx, self, "course_code", &v);
    adhoc_make_int(&v, row[RACE_DATA_ENTRIES]);
    adhoc_set_member(ctx, self, "entry_num", &v);
    // The name itself is the bound data. These are string literals, so the pointers stay valid
    // after the loop, and each must match the spelling race_data_native compares with.
    for (const char *name : {"getPrize", "getAdditionalDriverPoints", "getPrizeGC", "getNeedYearRange",
                             "getNeedLicense", "getNeedDrivetrain", "getNeedAspiration", "getNeedCarType",
                             "getNeedTire", "getNeedPs", "getNeedPrice", "getLimitedWeight", "getLimitedLength",
                             "getNeedCountryID", "getNumberOfLaps", "getLimitTime", "getNeedCountry",
                             "getAllowedCarList"})
        menu_store_bound_native(ctx, self, name, race_data_native, (void *)name);
    return 0;
}

int32_t menu_native_race_available(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    menu_load_race_tables(host);
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    uint32_t id = 0;
    // Looks the label up in the index as given, without the prefixes menu_find_race_row passes
    // along. A missing label answers false rather than an error.
    adhoc_make_bool(out, host && label && db_label_to_id(host->race_tables[0], host->race_table_sizes[0], label, &id));
    return 0;
}
