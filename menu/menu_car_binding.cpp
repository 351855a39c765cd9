/*
 * menu_car_binding.cpp: `_bindCar`, which resolves a car of the player's
 * garage against the catalogue and gives it its names, base price and the
 * natives the tuning, dealer and garage pages call: aspiration, tuners,
 * open top, wheel and wing choices, the parts catalogue and part prices.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Turns a script object that names a car into a bound one: `menu_bind_car` settles the label and
// catalogue id, stores them on the object as `car_code` and `spec_id`, then attaches the natives.
// Tuner, parts-list and price calls work from `spec_id` and read catalogue tables. Calls about
// what is fitted to the car read the player's full car record instead, through the index of its
// active setup and the 64-bit keys in that setup. Several script names share one function here and
// are told apart by the user data stored with them.
#define BIND_SPECDB "/specdb/VX8_US2560/"

enum {
    BIND_CAR_ROW = 24,
    BIND_NAME = 24,
    // Byte offset of the tuner names in the name lists. 256 names of 24 bytes take 6144 bytes, so
    // the list ends at 9723 + 6144 = 15867, exactly where the wheel categories start. A one-byte
    // tuner number therefore cannot index past the list.
    BIND_TUNER_NAMES = 9723,
    BIND_TUNER_COUNT = 256,
    BIND_WHEEL_CATEGORIES = 15867,
    BIND_LIGHTWEIGHT_FLAG = 162,
    BIND_STAGE_COUNTS = 186, /* + kind, kinds 1..32 */
    BIND_TUNER_ROW = 10,
    BIND_ROW_MAX = 4096,
    // This and the next two are byte offsets of 8-byte keys inside one setup slot. The slot's own
    // car key sits at offset 0.
    BIND_CHASSIS_KEY = 48,
    BIND_TURBO_KEY = 176,
    BIND_WING_KEY = 256,
    // Index into the array that `_getSettingPartRow` returns, not a byte offset; the array needs
    // at least ten items for it to exist.
    BIND_TURBO_FLAG = 9,
    BIND_SUPERCHARGER_KIND = 28,
    BIND_LIGHTWEIGHT_KIND = 8,
    // Kinds 1 to 31 have a price rule: a 32-bit word at 4 * (kind - 1) from the start of the name
    // image, so the rules fill bytes 0 to 123.
    BIND_PRICE_KINDS = 31,
    // These two rule values are priced without a table row; other rules need the row of the part.
    BIND_PRICE_FIXED = 0x44A458,
    BIND_PRICE_NO_ROW = 0x44A45C,
};

static int bind_is_integer(const AdhocValue *v)
{
    // Floats are refused even when they hold a whole number, because callers read `payload.i`
    // directly afterwards.
    return v->tag == ADHOC_INT || v->tag == ADHOC_LONG;
}

static void bind_write_key(uint8_t *at, uint64_t key)
{
    plat_write_u32le(at, uint32_t(key));
    plat_write_u32le(at + 4, uint32_t(key >> 32));
}

static uint32_t bind_active_setup(const FullCarRecord *record)
{
    // The offset constant counts from the start of the setups, while `rest` begins right after
    // them, so their size is taken off first. The index comes back unchecked: callers must refuse
    // values above 2 before using it on `setups`.
    return plat_read_u32le(record->rest + (FULL_CAR_ACTIVE_SETUP - sizeof record->setups));
}

static uint64_t bind_setup_key(const FullCarRecord *record, uint32_t setup, uint32_t at)
{
    // `at` is a byte offset within the slot. The setup index is not checked here, so it must
    // already have passed the caller's range test.
    return plat_read_u64le(record->setups[setup].bytes + at);
}

/* A 24-character name of the game image's name lists. */
static void bind_core_name(const CoreNameTables *names, uint32_t at, char out[BIND_NAME + 1])
{
    // A name that fills all 24 bytes has no terminator of its own, which is why the buffer has a
    // 25th byte and the zero is added by hand.
    memcpy(out, names->bytes + at, BIND_NAME);
    out[BIND_NAME] = 0;
}

/* The GENERIC_CAR row of an id; its width, 0 when missing. */
static uint32_t bind_car_row(MenuHost *host, uint32_t id, uint8_t row[BIND_CAR_ROW])
{
    // Loading the tables here lets callers ask for a row without preparing anything. They compare
    // the returned width with 24, so a row of another width is refused rather than read with the
    // wrong column offsets.
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    return db_row_by_id(t->image[MENU_CAR_ROWS], t->size[MENU_CAR_ROWS], id, row, BIND_CAR_ROW);
}

/* A row of a table file by id; its width, 0 when missing. */
static uint32_t bind_file_row(MenuHost *host, const char *path, uint32_t id, uint8_t *row, uint32_t capacity)
{
    uint64_t size = 0;
    void *table = disc_read_file(host->disc, path, &size);
    // A file that cannot be read and an id without a row both give 0, so callers cannot tell them
    // apart. The row lands in the caller's buffer, which is why the table can be freed before
    // returning. The whole file is read again on every call.
    uint32_t width = table ? db_row_by_id(table, size, id, row, capacity) : 0;
    free(table);
    return width;
}

static int bind_spec_id(AdhocContext *ctx, AdhocObject *car, uint32_t *out)
{
    AdhocValue v;
    // `spec_id` is written by `menu_bind_car`, so an object that carries no such integer of its
    // own is treated as unresolved.
    if (!car || !adhoc_get_own_member(ctx, car, "spec_id", &v) || !bind_is_integer(&v))
        return 0;
    *out = uint32_t(v.payload.i);
    return 1;
}

/* What the catalogue natives of a bound car need: the host, the game
 * image's name lists and the car's `spec_id`. */
static int bind_resolved(AdhocContext *ctx, AdhocObject *car, MenuHost **host, const CoreNameTables **names,
                         uint32_t *spec_id)
{
    *host = menu_host_of(ctx);
    *names = core_name_tables();
    return *host && *names && bind_spec_id(ctx, car, spec_id);
}

/* The GENERIC_CAR key a setting's car key stands for: a prepared car
 * (kind 38) by the first key of its ENEMY_CARS row; 0 when that row is
 * shorter than a key. */
static int bind_original_key(MenuHost *host, uint64_t key, uint64_t *out)
{
    // The high half of a key is its table kind and the low half the row id. For key 0x2600000005
    // the high half is 0x26 = 38, so row 5 of ENEMY_CARS is read and its first eight bytes become
    // the new key. This is done once, so the result may still be of another kind;
    // `bind_generic_row` checks that.
    if ((key >> 32) == SPEC_ENEMY_CARS) {
        uint8_t row[BIND_ROW_MAX];
        if (bind_file_row(host, BIND_SPECDB "ENEMY_CARS.dbt", uint32_t(key), row, sizeof row) < 8)
            return 0;
        key = plat_read_u64le(row);
    }
    *out = key;
    return 1;
}

static int bind_generic_row(MenuHost *host, uint64_t key, uint8_t row[BIND_CAR_ROW])
{
    // The kind is tested before the lookup because the id alone says nothing about its table: id 5
    // of another kind would otherwise fetch an unrelated car's row.
    return key != SPEC_CODE_NONE && (key >> 32) == SPEC_GENERIC_CAR &&
           bind_car_row(host, uint32_t(key), row) == BIND_CAR_ROW;
}

/* ------------------------------------------------------------------ */
/* Aspiration and open top                                              */

/* isNAtune 0, isSuperCharger 1, isTurbo 2 */
static int32_t bind_native_aspiration(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    intptr_t which = (intptr_t)data;
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    // The record is static, so the next call overwrites it. Both keys needed below are copied into
    // locals before any script method runs.
    static FullCarRecord record;
    if (argc != 0 || !host || !menu_game_read_full_car(ctx, self, &record))
        return adhoc_error(ctx, "aspiration predicate requires owned car");
    uint32_t active = bind_active_setup(&record);
    if (active >= 3)
        return adhoc_error(ctx, "invalid aspiration setup");
    uint64_t key = bind_setup_key(&record, active, 0);
    uint64_t turbine = bind_setup_key(&record, active, BIND_TURBO_KEY);
    if (!bind_original_key(host, key, &key))
        return adhoc_error(ctx, "original prepared-car key unavailable");
    uint8_t row[BIND_CAR_ROW];
    if (!bind_generic_row(host, key, row))
        return adhoc_error(ctx, "original aspiration car row unavailable");
    // A non-zero column 23 settles the question from the catalogue. Otherwise the car's own
    // `getEquipedParts` is asked about kind 28, and a numeric answer of exactly 1 counts as
    // fitted.
    int supercharger = row[23] != 0;
    if (!supercharger) {
        AdhocValue kind, fitted;
        adhoc_make_int(&kind, BIND_SUPERCHARGER_KIND);
        int called = adhoc_call_method(ctx, self, "getEquipedParts", 1, &kind, &fitted);
        if (called < 0)
            return -1;
        supercharger = called == 1 && adhoc_is_number(&fitted) && adhoc_to_double(&fitted) == 1.0;
    }
    int turbo = 0;
    // `isSuperCharger` does not need the turbo answer, so it skips this lookup. A setup whose
    // turbine key is -1 has nothing to look up and stays without turbo.
    if (which != 1 && turbine != SPEC_CODE_NONE) {
        AdhocValue arg, answer, item;
        adhoc_make_int(&arg, int64_t(turbine));
        if (adhoc_call_method(ctx, self, "_getSettingPartRow", 1, &arg, &answer) < 0)
            return -1;
        AdhocObject *items = adhoc_as_object(&answer, ADHOC_KIND_ARRAY);
        // An answer that is no array, or one with fewer than ten items, means no turbo rather than
        // an error.
        if (items && adhoc_array_length(items) >= BIND_TURBO_FLAG + 1) {
            adhoc_array_get(&item, items, BIND_TURBO_FLAG);
            turbo = adhoc_is_true(&item);
        }
    }
    // The two flags are independent: a car with both answers true to `isSuperCharger` and to
    // `isTurbo`, and false to `isNAtune`, which needs both to be absent.
    adhoc_make_bool(out, which == 1 ? supercharger : which == 2 ? turbo : !supercharger && !turbo);
    return 0;
}

static int32_t bind_native_open_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    static FullCarRecord record;
    if (argc != 0 || !host || !menu_game_read_full_car(ctx, self, &record))
        return adhoc_error(ctx, "isOpenCar requires an owned car");
    uint32_t active = bind_active_setup(&record);
    if (active >= 3)
        return adhoc_error(ctx, "invalid open-car setup");
    uint64_t key = bind_setup_key(&record, active, 0);
    // Unlike the aspiration calls, a prepared car that cannot be resolved is no error here. The
    // key becomes -1, `bind_generic_row` refuses it, and the answer is false.
    if (!bind_original_key(host, key, &key))
        key = SPEC_CODE_NONE;
    uint8_t row[BIND_CAR_ROW];
    // Bit 0x10 of column 18 marks the open car. The row is filled before the bit is read, since
    // the right side of the && is evaluated only after a successful lookup.
    adhoc_make_bool(out, bind_generic_row(host, key, row) && (row[18] & 0x10));
    return 0;
}

/* ------------------------------------------------------------------ */
/* Tuners                                                               */

/* The TUNER_LIST row of the car: its width (0 when there is none). */
static uint32_t bind_tuner_row(MenuHost *host, uint32_t spec_id, uint8_t row[BIND_ROW_MAX])
{
    return bind_file_row(host, BIND_SPECDB "TUNER_LIST.dbt", spec_id, row, BIND_ROW_MAX);
}

static int32_t bind_native_can_tune(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host;
    const CoreNameTables *names;
    uint32_t spec_id = 0;
    adhoc_make_nil(out);
    if (!bind_resolved(ctx, self, &host, &names, &spec_id))
        return adhoc_error(ctx, "canTune requires resolved original car");
    uint8_t car[BIND_CAR_ROW];
    if (bind_car_row(host, spec_id, car) != BIND_CAR_ROW)
        return adhoc_error(ctx, "original tuner car row unavailable");
    static uint8_t list[BIND_ROW_MAX];
    uint32_t width = bind_tuner_row(host, spec_id, list);
    // Width 0 is accepted and means that the car has no list, which leaves the car's own tuner as
    // the one possible match.
    if (width > BIND_TUNER_ROW)
        return adhoc_error(ctx, "invalid original tuner list row");
    /* the list ends at its first 0 */
    const uint8_t *end = (const uint8_t *)memchr(list, 0, width);
    // Cuts the width down to the used entries. A row of 5, 9, 0, 7 and further bytes gets width 2,
    // so the 7 after the zero is not searched.
    if (end)
        width = uint32_t(end - list);
    int matched = 0;
    // The arguments are alternatives: the first one that matches ends the search, and no arguments
    // at all give false. Values that are not strings are compared by their text.
    for (int32_t a = 0; a < argc && !matched; a++) {
        char buffer[64], wanted[64];
        snprintf(wanted, sizeof wanted, "%s", adhoc_value_to_text(&argv[a], buffer, sizeof buffer));
        for (uint32_t j = 0; j < BIND_TUNER_COUNT; j++) {
            char name[BIND_NAME + 1];
            bind_core_name(names, BIND_TUNER_NAMES + BIND_NAME * j, name);
            if (strcmp(name, wanted) != 0)
                continue;
            // The name's position in the list is the tuner number. It matches when it is the car's
            // own tuner in column 16 or is among the cut-down list entries. The break means that
            // the first entry with this name decides, even if the name occurs again later.
            matched = j == car[16] || memchr(list, int(j), width) != nullptr;
            break;
        }
    }
    adhoc_make_bool(out, matched);
    return 0;
}

static int32_t bind_native_tuner_list(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host;
    const CoreNameTables *names;
    uint32_t spec_id = 0;
    adhoc_make_nil(out);
    if (argc != 0 || !bind_resolved(ctx, self, &host, &names, &spec_id))
        return adhoc_error(ctx, "tuner list requires resolved original car");
    uint8_t car[BIND_CAR_ROW];
    if (bind_car_row(host, spec_id, car) != BIND_CAR_ROW)
        return adhoc_error(ctx, "original tuner car row unavailable");
    char name[BIND_NAME + 1];
    // Column 16 is the number of the car's own tuner: number 2 reads the name at 9723 + 48 = 9771.
    bind_core_name(names, BIND_TUNER_NAMES + BIND_NAME * car[16], name);
    if (!name[0])
        return adhoc_error(ctx, "unknown original car tuner enum");
    AdhocObject *array = adhoc_new_array(ctx);
    AdhocValue held, item;
    adhoc_make_object_value(&held, array);
    // The array is pinned while strings are created and pushed. Failures below are gathered in
    // `failed` instead of returned at once, so that every path passes the unpin.
    adhoc_pin(ctx, &held);
    // The name "nothing" stands for no tuner, so it is left out and the array then holds just the
    // TUNER_LIST entries.
    if (strcmp(name, "nothing") != 0) {
        adhoc_make_string(&item, ctx, name);
        adhoc_array_push(ctx, array, &item);
    }
    static uint8_t list[BIND_ROW_MAX];
    uint32_t width = bind_tuner_row(host, spec_id, list);
    int32_t failed = 0;
    // A missing row is fine and adds nothing, but a row that exists must be exactly ten bytes
    // wide. The loop then stops at the first zero entry or after ten. Duplicates are not removed,
    // so the car's own tuner appears twice if its list repeats it.
    if (width && width != BIND_TUNER_ROW) {
        failed = adhoc_error(ctx, "invalid original tuner list row");
    } else {
        for (uint32_t i = 0; i < width && list[i] && !failed; i++) {
            bind_core_name(names, BIND_TUNER_NAMES + BIND_NAME * list[i], name);
            if (!name[0]) {
                failed = adhoc_error(ctx, "unknown original tuner enum");
                break;
            }
            adhoc_make_string(&item, ctx, name);
            adhoc_array_push(ctx, array, &item);
        }
    }
    adhoc_unpin(ctx, &held);
    if (failed)
        return failed;
    *out = held;
    // `out` receives the array only on success; after an error it is still nil, even if some names
    // had been pushed.
    return 0;
}

/* ------------------------------------------------------------------ */
/* Wheels and wings                                                     */

/* The key of a wheel (kind 29) or wing (30) label; -1 for the "none"
 * labels, a non-string and an unknown label. */
static uint64_t bind_custom_key(MenuHost *host, uint32_t kind, const AdhocValue *arg)
{
    const char *label = adhoc_string_chars(arg);
    if (!label || strcmp(label, kind == SPEC_WHEEL ? "w000" : "p000") == 0)
        return SPEC_CODE_NONE;
    uint32_t id = 0;
    const char *path = kind == SPEC_WHEEL ? BIND_SPECDB "WHEEL.idi" : BIND_SPECDB "WING.idi";
    // The kind goes into the high half and the id into the low one: wheel id 7 gives 29 << 32 | 7
    // = 0x1D00000007. A label that is not in the index yields the same -1 as "w000" or "p000", so
    // for the callers it means nothing fitted.
    return menu_index_file_id(host, path, label, &id) ? (uint64_t(kind) << 32) | id : SPEC_CODE_NONE;
}

/* isChangeWheelDisabled, isChangeWingDisabled, haveTireCategoryWheel,
 * setTireCategoryWheel, haveWing, setWing (user data: the name) */
static int32_t bind_native_custom(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    const char *name = (const char *)data;
    MenuHost *host;
    const CoreNameTables *names;
    uint32_t spec_id = 0;
    adhoc_make_nil(out);
    if (!bind_resolved(ctx, self, &host, &names, &spec_id))
        return adhoc_error(ctx, "customization requires original car data");
    // The calls are told apart by pieces of their names: the prefix "isChange", then "Wheel"
    // anywhere, then the prefix "have"; what remains is a setter. A new name added to the table in
    // `menu_bind_car` must fit this scheme.
    if (strncmp(name, "isChange", 8) == 0) {
        uint8_t car[BIND_CAR_ROW];
        if (argc != 0 || bind_car_row(host, spec_id, car) != BIND_CAR_ROW)
            return adhoc_error(ctx, "customization flags unavailable");
        // Column 21 holds the wheel flag and column 22 the wing flag. These two calls need no
        // owned car, so they answer before the record is read.
        adhoc_make_int(out, car[strstr(name, "Wheel") ? 21 : 22] != 0);
        return 0;
    }
    int wheel = strstr(name, "Wheel") != nullptr;
    static FullCarRecord record;
    // Wheel calls take a category and a label, wing calls just a label.
    if (argc != (wheel ? 2 : 1) || !menu_game_read_full_car(ctx, self, &record))
        return adhoc_error(ctx, "customization requires owned car and selection");
    int32_t category = -1;
    if (wheel) {
        const char *given = adhoc_string_chars(&argv[0]);
        // Four category names follow each other in the name lists, and the position of the
        // matching one picks the key slot. A first argument that is not a string skips the loop
        // and ends in the error below.
        for (int32_t i = 0; i < 4 && given && category < 0; i++) {
            char category_name[BIND_NAME + 1];
            bind_core_name(names, BIND_WHEEL_CATEGORIES + BIND_NAME * i, category_name);
            if (strcmp(category_name, given) == 0)
                category = i;
        }
        if (category < 0)
            return adhoc_error(ctx, "invalid wheel category");
    }
    uint64_t key = bind_custom_key(host, wheel ? SPEC_WHEEL : SPEC_WING, &argv[wheel ? 1 : 0]);
    uint32_t active = bind_active_setup(&record);
    if (active > 2)
        return adhoc_error(ctx, "invalid customization setup");
    // Wheel keys sit in the shared part of the record, eight bytes per category, so category 2 is
    // 16 bytes in. They do not depend on the active setup; the wing key does, as it is held in the
    // setups.
    uint8_t *wheel_key = record.rest + (FULL_CAR_WHEEL_CODE - sizeof record.setups) + 8 * category;
    if (strncmp(name, "have", 4) == 0) {
        uint64_t stored = wheel ? plat_read_u64le(wheel_key) : bind_setup_key(&record, active, BIND_WING_KEY);
        // Compares whole keys. Asking with "w000" or "p000" therefore tests whether nothing is
        // fitted, since both the question and the stored value are then -1.
        adhoc_make_int(out, stored == key);
        return 0;
    }
    if (wheel) {
        bind_write_key(wheel_key, key);
    } else {
        // The wing is written to all setups, so switching the active setup does not change it,
        // while `haveWing` reads just the active one.
        for (CarSetupSlot &setup : record.setups)
            bind_write_key(setup.bytes + BIND_WING_KEY, key);
    }
    // The whole record is stored back, including the parts that were not changed. The car is
    // marked dirty only after the write has succeeded.
    if (!menu_game_write_blob(ctx, self, "full_car_kz7", &record, sizeof record))
        return adhoc_error(ctx, "customization write failed");
    AdhocValue ignored;
    if (adhoc_call_method(ctx, self, "_markDirty", 0, nullptr, &ignored) < 0)
        return -1;
    return 0;
}

/* ------------------------------------------------------------------ */
/* The parts catalogue                                                  */

/* loadPartsInfo, getPartsTypeMax, isExistPartsType, getLength,
 * isAllowedParts (user data: the name) */
static int32_t bind_native_parts(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    const char *name = (const char *)data;
    MenuHost *host;
    const CoreNameTables *names;
    uint32_t spec_id = 0;
    adhoc_make_nil(out);
    if (!bind_resolved(ctx, self, &host, &names, &spec_id))
        return adhoc_error(ctx, "parts catalog unavailable");
    if (strcmp(name, "getLength") == 0) {
        static FullCarRecord record;
        if (argc != 0 || !menu_game_read_full_car(ctx, self, &record))
            return adhoc_error(ctx, "car length requires owned car");
        uint32_t active = bind_active_setup(&record);
        if (active > 2)
            return adhoc_error(ctx, "invalid length setup");
        AdhocValue key, answer, low, high;
        // The chassis key of the active setup is passed on to the script method as a signed
        // integer with the same 64 bits.
        adhoc_make_int(&key, int64_t(bind_setup_key(&record, active, BIND_CHASSIS_KEY)));
        if (adhoc_call_method(ctx, self, "_getSettingPartRow", 1, &key, &answer) < 0)
            return -1;
        AdhocObject *items = adhoc_as_object(&answer, ADHOC_KIND_ARRAY);
        if (!items || adhoc_array_length(items) < 2)
            return adhoc_error(ctx, "original chassis row unavailable");
        adhoc_array_get(&low, items, 0);
        adhoc_array_get(&high, items, 1);
        char text[16];
        // The length is split over two row items, low byte first. Low 16 and high 17 give 17 * 256
        // + 16 = 4368, returned as the string "4368" and not as a number.
        snprintf(text, sizeof text, "%u", uint32_t(menu_value_to_int(&high)) * 256u + uint32_t(menu_value_to_int(&low)));
        adhoc_make_string(out, ctx, text);
        return 0;
    }
    if (strcmp(name, "getPartsTypeMax") == 0) {
        if (argc != 1)
            return adhoc_error(ctx, "getPartsTypeMax requires category");
        int32_t kind = menu_value_to_int(&argv[0]);
        // Kinds outside 1 to 32 give 0 stages instead of an error, which also keeps the index
        // within the count bytes.
        adhoc_make_int(out, kind >= 1 && kind <= 32 ? names->bytes[BIND_STAGE_COUNTS + kind] : 0);
        return 0;
    }
    // From here on the parts file is held in memory, so errors go into `result` and all branches
    // reach the free at the end. `loadPartsInfo` matches no branch below: it succeeds with nil
    // once the file could be read.
    uint64_t size = 0;
    uint8_t *file = menu_read_car_parts_file(host, spec_id, &size);
    if (!file)
        return adhoc_error(ctx, "original parts list missing");
    int32_t result = 0;
    if (strcmp(name, "isExistPartsType") == 0) {
        if (argc < 1) {
            result = adhoc_error(ctx, "parts type required");
        } else {
            int32_t kind = menu_value_to_int(&argv[0]);
            int64_t count = 0;
            uint32_t entries = size >= 8 ? plat_read_u32le(file) : 0;
            // The file has an 8-byte header that starts with the entry count, then 16-byte entries
            // with the kind at offset 4. The product is taken in 64 bits and checked against the
            // file size, so a count too large for the file leaves the total at 0.
            if (size >= 8 && uint64_t(entries) * 16 <= size - 8)
                for (uint32_t i = 0; i < entries; i++)
                    count += plat_read_u32le(file + 8 + 16 * size_t(i) + 4) == uint32_t(kind);
            // A single entry counts only when the car has no stage 0 part of that kind. If the one
            // entry is the stage 0 part, the answer is 0, as there is nothing else to choose. Two
            // or more entries return their number unchanged.
            if (count == 1)
                count = menu_game_car_part_code(file, size_t(size), kind, 0) == SPEC_CODE_NONE;
            adhoc_make_int(out, count);
        }
    } else if (strcmp(name, "isAllowedParts") == 0) {
        if (argc != 2) {
            result = adhoc_error(ctx, "isAllowedParts requires type/stage");
        } else if (menu_value_to_int(&argv[0]) != BIND_LIGHTWEIGHT_KIND) {
            adhoc_make_int(out, 1);
        } else {
            int32_t stage = menu_value_to_int(&argv[1]);
            // Stages up to this number need no earlier part. With the flag byte 0, stage 1 is free
            // and stage 2 asks for stage 1; with any other value, stage 1 already asks for stage
            // 0.
            int32_t free_stages = names->bytes[BIND_LIGHTWEIGHT_FLAG] == 0 ? 1 : 0;
            AdhocValue args[2], having;
            adhoc_make_int(&args[0], BIND_LIGHTWEIGHT_KIND);
            adhoc_make_int(&args[1], int64_t(stage) - 1);
            if (stage <= free_stages)
                adhoc_make_int(out, 1);
            else if (adhoc_call_method(ctx, self, "isHavingParts", 2, args, &having) != 1)
                result = adhoc_error(ctx, "lightweight ownership unavailable");
            else
                adhoc_make_int(out, adhoc_is_true(&having) ||
                                        menu_game_car_part_code(file, size_t(size), BIND_LIGHTWEIGHT_KIND,
                                                                stage - 1) == SPEC_CODE_NONE);
        }
    }
    free(file);
    return result;
}

static int32_t bind_native_parts_price(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const CoreNameTables *names = core_name_tables();
    uint32_t spec_id = 0;
    adhoc_make_nil(out);
    if (!host || !names || argc < 2 || !bind_is_integer(&argv[0]) || !bind_is_integer(&argv[1]) ||
        !bind_spec_id(ctx, self, &spec_id))
        return adhoc_error(ctx,
                           "getPartsPrice requires original part data, a resolved car and integer type/stage");
    int32_t kind = menu_number_to_int(double(argv[0].payload.i));
    int32_t stage = menu_number_to_int(double(argv[1].payload.i));
    uint64_t size = 0;
    uint8_t *file = menu_read_car_parts_file(host, spec_id, &size);
    uint64_t part = menu_game_car_part_code(file, size_t(size), kind, stage);
    free(file);
    // -1 is the answer when the car has no such part, when the kind has no rule, or when the
    // part's table or row is missing. These cases are not script errors.
    int64_t price = -1;
    if (part != SPEC_CODE_NONE && kind >= 1 && kind <= BIND_PRICE_KINDS) {
        uint32_t rule = plat_read_u32le(names->bytes + 4 * (kind - 1));
        if (rule == BIND_PRICE_FIXED || rule == BIND_PRICE_NO_ROW) {
            price = menu_game_part_price(rule, nullptr, 0);
        } else if ((part >> 32) < 32) {
            static uint8_t row[BIND_ROW_MAX];
            uint64_t table_size = 0;
            void *table = menu_read_part_table(host, uint32_t(part >> 32), &table_size);
            // The table comes from the high half of the part key, the row id from the low 16 bits
            // alone. Part 0x800000003 reads row 3 of table 8.
            uint32_t width = table ? db_row_by_id(table, table_size, uint32_t(part) & 0xFFFF, row, sizeof row) : 0;
            free(table);
            if (width)
                price = menu_game_part_price(rule, row, width);
        }
    }
    adhoc_make_int(out, price);
    return 0;
}

/* ------------------------------------------------------------------ */
/* _bindCar                                                             */

/* The car's label by `car_code`, `code`, or a catalogue id in `code`
 * with `table` 0; null otherwise. */
static const char *bind_car_label(MenuHost *host, AdhocObject *car, char out[DB_FILE_LABEL_SIZE * 4])
{
    AdhocContext *ctx = host->vm;
    AdhocValue code, table;
    const char *label = nullptr;
    // `car_code` comes first, so binding an object again uses the label stored by the earlier
    // binding, whatever `code` holds. A numeric `code` counts only together with a `table` of 0.
    // It must fit in 32 bits, because 4294967296 would otherwise wrap to id 0.
    if (adhoc_get_own_member(ctx, car, "car_code", &code) && adhoc_string_chars(&code)) {
        label = adhoc_string_chars(&code);
    } else if (adhoc_get_own_member(ctx, car, "code", &code) && adhoc_string_chars(&code)) {
        label = adhoc_string_chars(&code);
    } else if (adhoc_get_own_member(ctx, car, "code", &code) && bind_is_integer(&code) &&
               adhoc_get_own_member(ctx, car, "table", &table) && adhoc_is_number(&table) &&
               adhoc_to_double(&table) == 0.0 && code.payload.i >= 0 && code.payload.i <= int64_t(UINT32_MAX)) {
        menu_load_car_tables(host);
        const MenuCarTables *t = &host->car_tables;
        label = db_id_to_label(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], uint32_t(code.payload.i));
    }
    if (!label)
        return nullptr;
    // The label is copied because `menu_bind_car` overwrites `car_code`, which may be the very
    // member that the text was read from.
    snprintf(out, DB_FILE_LABEL_SIZE * 4, "%s", label);
    return out;
}

static void bind_set_string(AdhocContext *ctx, AdhocObject *car, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, ctx, text);
    adhoc_set_member(ctx, car, name, &v);
}

/* A short name without a trailing model year: cut at the first grave
 * accent when two digits follow it. */
static void bind_name_without_year(const char *name, char out[256])
{
    snprintf(out, 256, "%s", name);
    char *accent = strchr(out, '`');
    // The checks run left to right, so a name that ends at the accent stops at its terminator.
    // "Abc `02" becomes "Abc " with the space kept, and "Abc `X" stays whole. Text after the two
    // digits is dropped as well.
    if (accent && accent[1] >= '0' && accent[1] <= '9' && accent[2] >= '0' && accent[2] <= '9')
        *accent = 0;
}

int32_t menu_bind_car(MenuHost *host, AdhocObject *car)
{
    AdhocContext *ctx = host->vm;
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    char label[DB_FILE_LABEL_SIZE * 4];
    uint32_t id = 0;
    // Even an id given as a number goes through its label and back, so both must be in the index.
    // Failing here leaves the car untouched.
    if (!bind_car_label(host, car, label) ||
        !db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], label, &id))
        return adhoc_error(ctx, "unsupported car key in imported garage");
    AdhocValue v;
    adhoc_make_int(&v, id);
    // `spec_id` must be set for the natives below to work, as most of them look it up again on
    // each call instead of keeping the id.
    adhoc_set_member(ctx, car, "spec_id", &v);
    bind_set_string(ctx, car, "car_code", label);
    menu_bind_car_figures(ctx, car);
    const char *full = menu_lookup_car_name(host, label);
    // A car without a name row still binds and just gets no name members. A missing short name
    // falls back to the full one, also for the variant without the year.
    if (full) {
        const char *short_name = menu_lookup_car_short_name(host, label);
        char without_year[256];
        bind_set_string(ctx, car, "name", full);
        bind_set_string(ctx, car, "short_name", short_name ? short_name : full);
        bind_name_without_year(short_name ? short_name : full, without_year);
        bind_set_string(ctx, car, "short_name_no_year", without_year);
    }
    uint8_t row[BIND_CAR_ROW];
    // An error here comes after the id, label and names were stored, so the object is left partly
    // filled but without the natives below.
    if (bind_car_row(host, id, row) != BIND_CAR_ROW)
        return adhoc_error(ctx, "original car price row unavailable");
    adhoc_make_int(&v, plat_read_u32le(row + 8));
    adhoc_set_member(ctx, car, "original_base_price", &v);

    menu_store_bound_native(ctx, car, "getPartsPrice", bind_native_parts_price, host);
    menu_store_bound_native(ctx, car, "getTunerList", bind_native_tuner_list, host);
    menu_store_bound_native(ctx, car, "canTune", bind_native_can_tune, host);
    menu_store_bound_native(ctx, car, "isOpenCar", bind_native_open_car, host);
    intptr_t aspiration = 0;
    // The order of the names is the user data: 0, 1 and 2 are the values that
    // `bind_native_aspiration` tests for.
    for (const char *name : {"isNAtune", "isSuperCharger", "isTurbo"})
        menu_store_bound_native(ctx, car, name, bind_native_aspiration, (void *)aspiration++);
    // The user data is the name itself. The pointer stays valid after the loop because it points
    // to a string literal, not to the loop variable.
    for (const char *name : {"isChangeWheelDisabled", "isChangeWingDisabled", "haveTireCategoryWheel",
                             "setTireCategoryWheel", "haveWing", "setWing"})
        menu_store_bound_native(ctx, car, name, bind_native_custom, (void *)name);
    for (const char *name : {"loadPartsInfo", "getPartsTypeMax", "isExistPartsType", "getLength", "isAllowedParts"})
        menu_store_bound_native(ctx, car, name, bind_native_parts, (void *)name);
    /* after the figures, so getCurrentPower is the game state's */
    menu_game_register_car_setting_natives(ctx, car);
    menu_store_bound_native(ctx, car, "_cacheSettingParts", menu_native_cache_setting_parts, host);
    menu_store_bound_native(ctx, car, "isExistParts", menu_native_exist_parts, host);
    menu_store_bound_native(ctx, car, "_getSettingPartKey", menu_native_setting_part_key, host);
    menu_store_bound_native(ctx, car, "_getSettingPartRow", menu_native_setting_part_row, host);
    menu_store_bound_native(ctx, car, "_getTransmissionType", menu_native_transmission_type, host);
    // The 1 is no host pointer: it selects the colour name instead of the list of indexes in
    // `menu_native_car_colors`.
    menu_store_bound_native(ctx, car, "getColorName", menu_native_car_colors, (void *)1);
    menu_store_native(ctx, car, "_markDirty", menu_native_set_need_save, host);
    return 0;
}

int32_t menu_native_bind_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *car = argc == 1 ? adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT) : nullptr;
    adhoc_make_nil(out);
    if (!car || !host)
        return adhoc_error(ctx, "car binding requires a car");
    if (menu_bind_car(host, car) < 0)
        return -1;
    // Returns the same object that was passed in, now bound, so a script can use the call as an
    // expression.
    adhoc_make_object_value(out, car);
    return 0;
}
