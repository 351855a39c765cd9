/*
 * game_natives.cpp: the game natives the career scripts call on the game
 * object and its garage, calendar and race records, and the car-setting
 * natives of garage cars. Game natives are bound to the game object and
 * find their sub-objects through it at each call, so a sub-object
 * replaced by a push is served as well.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Two dispatchers, game_native and game_car_native, serve all the natives bound here: registration
// stores a number in the data pointer, and the dispatcher switches on it. The game natives receive
// the game object as self even when they sit on the garage, calendar or race record, while the car
// natives receive the car they were bound to. Answers go through `out`, with 0 returned for
// success, and failures go through adhoc_error or pass on a script error as -1. Race results are
// reached through game_race_unit, which asks the script for the index, and cars join the garage
// through game_append_car.
enum { RECORD_INDEX_MAX = 767, LICENCE_RECORD_ENTRIES = 10 };

// Calls the script's own `_markDirty` and drops both its answer and its return code, so a failure
// there does not stop the native that made the change.
void game_mark_dirty(AdhocContext *vm, AdhocObject *game)
{
    AdhocValue ignored;
    if (vm && game)
        adhoc_call_method(vm, game, "_markDirty", 0, nullptr, &ignored);
}

// The room left is compared before adding, since signed overflow is undefined in C++. INT64_MAX
// plus 1 stays INT64_MAX, and neither subtraction can overflow because b has the matching sign.
int64_t game_saturating_add(int64_t a, int64_t b)
{
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b)
        return INT64_MIN;
    return a + b;
}

// A missing or non-numeric `money` counts as 0. The sum is made in 64 bits and clamped afterwards,
// so 500 with an amount of -800 gives 0, not -300. Marking the game dirty is left to the caller,
// as incMoney does.
int32_t game_credit_money(AdhocContext *vm, AdhocObject *game, int64_t amount)
{
    AdhocValue money;
    int64_t total = game_saturating_add(adhoc_get_member(vm, game, "money", &money) ? game_value_i64(&money) : 0, amount);
    int32_t clamped = total < 0 ? 0 : total > INT32_MAX ? INT32_MAX : (int32_t)total;
    game_set_int(vm, game, "money", clamped);
    return clamped;
}

/* --- race record units --- */

AdhocObject *game_new_licence_entry(AdhocContext *vm, AdhocObject *parent, int64_t time, int64_t date, int64_t result)
{
    AdhocObject *entry = adhoc_new_object(vm, "entry", parent, nullptr, nullptr);
    game_set_int(vm, entry, "time", time);
    game_set_int(vm, entry, "date", date);
    game_set_int(vm, entry, "result", result);
    return entry;
}

// Builds the unit without storing it; game_race_unit puts it into the records list. Only a label
// that game_hook_licence_index knows gets a `license_record` list.
static AdhocObject *game_new_race_unit(AdhocContext *vm, AdhocObject *parent, const AdhocValue *label)
{
    char buffer[128];
    const char *text = adhoc_value_to_text(label, buffer, sizeof buffer);
    AdhocObject *unit = adhoc_new_object(vm, "race_record_unit", parent, nullptr, nullptr);
    game_set_string(vm, unit, "label", text);
    /* best and latest code 15: nothing recorded */
    game_set_int(vm, unit, "original_record", GAME_RECORD_NONE);
    game_set_int(vm, unit, "best_position", 255);
    game_set_int(vm, unit, "best_score", 0);
    game_set_int(vm, unit, "best_time", GAME_NO_TIME);
    if (game_hook_licence_index(adhoc_string_chars(label)) >= 0) {
        AdhocObject *list = adhoc_new_array(vm);
        for (int i = 0; i < LICENCE_RECORD_ENTRIES; i++) {
            AdhocValue v;
            // Each slot gets an entry object of its own, so recording into one leaves the other
            // nine untouched.
            adhoc_make_object_value(&v, game_new_licence_entry(vm, unit, GAME_NO_TIME, 0, GAME_LICENCE_NOTHING));
            adhoc_array_push(vm, list, &v);
        }
        game_set_object(vm, unit, "license_record", list);
    }
    return unit;
}

// With `made` 0 this is a pure lookup that adds neither a list nor a unit. Null therefore has
// several causes: no race record, no usable index, no unit, or a script error. Only the last sets
// *failed, and a caller must then return -1 instead of treating the unit as missing.
AdhocObject *game_race_unit(AdhocContext *vm, AdhocObject *game, const AdhocValue *label, int made, int *failed)
{
    if (failed)
        *failed = 0;
    AdhocObject *race_record = game_object_member(vm, game, "race_record");
    AdhocValue index_value;
    // Without a race record rc is 0, so the test below returns before the unset index_value is
    // looked at.
    int rc = race_record ? adhoc_call_method(vm, race_record, "_getRecordIndex", 1, label, &index_value) : 0;
    if (rc < 0 && failed)
        *failed = 1;
    if (rc != 1 || !adhoc_is_number(&index_value))
        return nullptr;
    int64_t index = game_value_i64(&index_value);
    // The index comes from a script, and this range also bounds how far the padding loop below can
    // grow the list.
    if (index < 0 || index > RECORD_INDEX_MAX)
        return nullptr;
    AdhocObject *records = made ? game_made_array(vm, race_record, "records") : game_array_member(vm, race_record, "records");
    if (!records)
        return nullptr;
    AdhocValue v;
    adhoc_array_get(&v, records, (int32_t)index);
    AdhocObject *unit = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    if (unit || !made)
        return unit;
    AdhocValue nil;
    adhoc_make_nil(&nil);
    // The list must reach the index before the set. With 2 items and index 5, four nils are
    // pushed, the length becomes 6, and the unit then replaces the last nil.
    while (adhoc_array_length(records) <= index)
        adhoc_array_push(vm, records, &nil);
    unit = game_new_race_unit(vm, race_record, label);
    adhoc_make_object_value(&v, unit);
    adhoc_array_set(records, (int32_t)index, &v);
    return unit;
}

/* --- game natives --- */

enum {
    // These numbers travel through the data pointer. The registration table pairs each with its
    // name explicitly, so their order is free.
    NATIVE_INC_MONEY,
    NATIVE_SAVE_MENU_STACK,
    NATIVE_LOAD_MENU_STACK,
    NATIVE_ADD_NEW_CAR,
    NATIVE_ADD_USED_CAR,
    NATIVE_SET_RIDING_CAR,
    NATIVE_HAS_RIDING_CAR,
    NATIVE_ELAPSED_DATE,
    NATIVE_GET_UNIT,
    NATIVE_LICENSE_PASSED,
};

// The index is taken before the push, so it equals the position the car is about to get: with
// three cars in the list the new one gets 3. The caller must have checked garage and car.
static void game_append_car(AdhocContext *vm, AdhocObject *game, AdhocObject *garage, AdhocObject *car)
{
    AdhocObject *cars = game_made_array(vm, garage, "cars");
    game_set_int(vm, car, "garage_index", adhoc_array_length(cars));
    AdhocValue v;
    adhoc_make_object_value(&v, car);
    adhoc_array_push(vm, cars, &v);
    game_mark_dirty(vm, game);
}

// Passed means that all sixteen tests, the prefix followed by 0001 to 0016, have a record word
// that game_record_has_best accepts for code 12. The loop ends at the first test that does not.
static int32_t game_native_licence_passed(AdhocContext *vm, AdhocObject *game, int32_t argc, AdhocValue *argv,
                                          AdhocValue *out)
{
    const char *prefix = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!prefix)
        return adhoc_error(vm, "isLicensePassed requires a licence prefix");
    // A prefix of up to 59 characters, four digits and the terminator take 64 bytes at most, which
    // fits id. A longer prefix could only give cut-off labels, so it answers false without a
    // lookup.
    int passed = strlen(prefix) < 60;
    for (int t = 1; t <= 16 && passed; t++) {
        char id[72];
        snprintf(id, sizeof id, "%s%04d", prefix, t);
        AdhocValue label;
        adhoc_make_string(&label, vm, id);
        int failed;
        // Asking must not create records, so `made` is 0 and a missing unit simply counts as not
        // passed.
        AdhocObject *unit = game_race_unit(vm, game, &label, 0, &failed);
        if (failed)
            return -1;
        AdhocValue word;
        passed = unit && adhoc_get_member(vm, unit, "original_record", &word) && adhoc_is_number(&word) &&
                 game_record_has_best((uint32_t)game_value_i64(&word), 12);
    }
    adhoc_make_bool(out, passed);
    return 0;
}

static int32_t game_native(AdhocContext *vm, AdhocObject *game, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out)
{
    // Looked up anew at each call, since the script may have put another garage object in place
    // since registration.
    AdhocObject *garage = game_object_member(vm, game, "garage");
    switch ((int)(intptr_t)data) {
    case NATIVE_INC_MONEY: {
        if (argc < 1 || !adhoc_is_number(&argv[0]))
            return adhoc_error(vm, "incMoney requires an amount");
        int32_t money = game_credit_money(vm, game, game_value_i64(&argv[0]));
        game_mark_dirty(vm, game);
        adhoc_make_int(out, money);
        return 0;
    }
    case NATIVE_SAVE_MENU_STACK:
        return game_menu_stack_op(vm, game, "saveMenuStack", argc, argv, out);
    case NATIVE_LOAD_MENU_STACK:
        return game_menu_stack_op(vm, game, "loadMenuStack", argc, argv, out);
    case NATIVE_ADD_NEW_CAR: {
        const char *label = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
        AdhocObject *car = garage && label ? adhoc_new_object(vm, "car", garage, nullptr, nullptr) : nullptr;
        int32_t colour = argc > 1 && adhoc_is_number(&argv[1]) ? game_value_i32(&argv[1]) : -1;
        // The car is fully made before it joins the list, so a failed construction leaves the
        // garage's list as it was. A colour that is missing or no number goes on as -1.
        if (!car || !game_make_car(vm, car, label, colour, 0))
            return adhoc_error(vm, "original car construction failed");
        game_append_car(vm, game, garage, car);
        adhoc_make_object_value(out, car);
        return 0;
    }
    case NATIVE_ADD_USED_CAR: {
        AdhocObject *car = argc > 0 ? adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT) : nullptr;
        // A class is also of the object kind, so the sub kind is tested to keep classes out of the
        // list. The car passed in receives its `garage_index` directly.
        if (!car || !garage || adhoc_object_sub_kind(car) == ADHOC_SUB_CLASS)
            return adhoc_error(vm, "used car required");
        game_append_car(vm, game, garage, car);
        return 0;
    }
    case NATIVE_SET_RIDING_CAR: {
        AdhocObject *cars = game_array_member(vm, garage, "cars");
        // A missing or non-numeric argument becomes -1 and so falls into the same range error as a
        // bad index.
        int64_t index = argc > 0 && adhoc_is_number(&argv[0]) ? game_value_i64(&argv[0]) : -1;
        if (!cars || index < 0 || index >= adhoc_array_length(cars))
            return adhoc_error(vm, "invalid riding car index");
        game_set_int(vm, garage, "riding_index", index);
        game_mark_dirty(vm, game);
        return 0;
    }
    case NATIVE_HAS_RIDING_CAR: {
        AdhocObject *cars = game_array_member(vm, garage, "cars");
        int64_t index;
        int has = 0;
        // The stored index is checked against the list as it is now, because the list may have
        // changed since the index was set. The initial -1 answers 0, and so does a slot that holds
        // no object.
        if (cars && game_int_member(vm, garage, "riding_index", &index) && index >= 0 &&
            index < adhoc_array_length(cars)) {
            AdhocValue v;
            adhoc_array_get(&v, cars, (int32_t)index);
            has = adhoc_as_object(&v, ADHOC_KIND_OBJECT) != nullptr;
        }
        adhoc_make_int(out, has);
        return 0;
    }
    case NATIVE_ELAPSED_DATE: {
        int64_t day;
        // The start day itself answers 0 and the next day 1; an invalid date also answers 0, so a
        // script cannot tell it from the first day.
        adhoc_make_int(out, game_today(vm, game, &day, nullptr) ? day - GAME_DAY_OF_GAME_START : 0);
        return 0;
    }
    case NATIVE_GET_UNIT: {
        AdhocValue nil;
        adhoc_make_nil(&nil);
        int failed;
        // Unlike isLicensePassed this asks for creation, so a first call for a valid label adds an
        // empty unit to the records.
        AdhocObject *unit = game_race_unit(vm, game, argc > 0 ? &argv[0] : &nil, 1, &failed);
        if (failed)
            return -1;
        adhoc_make_object_value(out, unit);
        return 0;
    }
    case NATIVE_LICENSE_PASSED:
        return game_native_licence_passed(vm, game, argc, argv, out);
    }
    return 0;
}

// The sub-objects are made first because some of them carry natives. Existing ones are kept, so
// the function can run on a game that already holds career data.
void game_register_natives(AdhocContext *vm, AdhocObject *game)
{
    if (!vm || !game || adhoc_object_kind(game) != ADHOC_KIND_OBJECT)
        return;
    AdhocObject *garage = game_made_object(vm, game, "garage");
    game_made_array(vm, garage, "cars");
    AdhocValue v;
    // Only a garage without its own index gets -1, for no car chosen; a choice already made
    // survives registration.
    if (!adhoc_get_own_member(vm, garage, "riding_index", &v))
        game_set_int(vm, garage, "riding_index", -1);
    AdhocObject *calendar = game_made_object(vm, game, "calendar");
    AdhocObject *race_record = game_made_object(vm, game, "race_record");
    game_made_array(vm, race_record, "records");
    game_made_object(vm, game, "statistics");
    game_made_object(vm, game, "presents");
    game_made_object(vm, game, "championship");

    // The order must match the ON_ names below, which index this array.
    AdhocObject *const holders[] = {game, garage, calendar, race_record};
    enum { ON_GAME, ON_GARAGE, ON_CALENDAR, ON_RACE_RECORD };
    static const struct {
        int holder;
        const char *name;
        int which;
    } kNatives[] = {
        {ON_GAME, "incMoney", NATIVE_INC_MONEY},
        {ON_GAME, "saveMenuStack", NATIVE_SAVE_MENU_STACK},
        {ON_GAME, "loadMenuStack", NATIVE_LOAD_MENU_STACK},
        {ON_GARAGE, "addNewCar", NATIVE_ADD_NEW_CAR},
        {ON_GARAGE, "addUsedCar", NATIVE_ADD_USED_CAR},
        {ON_GARAGE, "setRidingCar", NATIVE_SET_RIDING_CAR},
        {ON_GARAGE, "hasRidingCar", NATIVE_HAS_RIDING_CAR},
        {ON_CALENDAR, "getElapsedDate", NATIVE_ELAPSED_DATE},
        {ON_RACE_RECORD, "getUnit", NATIVE_GET_UNIT},
        {ON_RACE_RECORD, "isLicensePassed", NATIVE_LICENSE_PASSED},
    };
    for (const auto &n : kNatives)
        game_bind_native(vm, holders[n.holder], n.name, game_native, (void *)(intptr_t)n.which, game);
}

/* --- car-setting natives --- */

/* Slot offsets of the part keys by part kind, in the setup slot. */
static int game_part_slot_offset(int64_t kind)
{
    // The whole 64-bit kind is compared, so 257 does not pass for 1. Kind 11, for example, gives
    // offset 72, where the caller reads an 8-byte part key; a kind not listed gives -1.
    static const struct {
        uint8_t kind;
        uint16_t offset;
    } kOffsets[] = {
        {1, 32},   {2, 40},   {11, 72},  {3, 80},   {25, 96},  {26, 104}, {10, 64},  {24, 88},
        {4, 224},  {5, 232},  {19, 216}, {27, 248}, {8, 120},  {15, 136}, {16, 144}, {17, 152},
        {18, 160}, {13, 168}, {14, 176}, {22, 184}, {21, 192}, {23, 200}, {20, 208}, {28, 264},
    };
    for (const auto &o : kOffsets)
        if (o.kind == kind)
            return o.offset;
    return -1;
}

// The order must match kNames in game_register_car_setting_natives: the position of a name there
// is the number bound to it. A new native needs the same place in both and a higher loop limit.
enum {
    CAR_CURRENT_POWER,
    CAR_EQUIPPED_PARTS,
    CAR_HAVING_PARTS,
    CAR_COPY_FROM,
    CAR_MAKE_USED,
};

/* stage + 1 of the part of that key in the car's cached parts list */
static int32_t game_native_equipped(AdhocContext *vm, AdhocObject *car, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out)
{
    // 0 is the answer for no such part, and stage 0 answers 1, so the two stay distinct. It is set
    // first because most of the exits below rely on it.
    adhoc_make_int(out, 0);
    int offset = argc > 0 && game_value_is_int(&argv[0]) ? game_part_slot_offset(argv[0].payload.i) : -1;
    if (offset < 0)
        return 0;
    FullCarRecord record;
    const uint8_t *slot = game_read_full_car(vm, car, &record) ? game_active_setup(&record) : nullptr;
    if (!slot)
        return adhoc_error(vm, "original car record unavailable");
    uint64_t key = plat_read_u64le(slot + offset);
    if (key == SPEC_CODE_NONE)
        return 0;
    // The parts list is a cache that the script method builds on demand. The size is read again
    // afterwards, since the call may have created the blob or left it missing.
    if (game_blob_size(vm, car, "_setting_car_parts_kz7") < 0) {
        AdhocValue ignored;
        if (adhoc_call_method(vm, car, "_cacheSettingParts", 0, nullptr, &ignored) < 0)
            return -1;
    }
    int64_t size = game_blob_size(vm, car, "_setting_car_parts_kz7");
    // The list starts with 8 bytes, of which the first four hold the entry count; anything shorter
    // has no entries to search.
    if (size < 8)
        return 0;
    uint8_t *parts = (uint8_t *)malloc((size_t)size);
    if (!parts)
        return 0;
    game_read_blob(vm, car, "_setting_car_parts_kz7", parts, (size_t)size);
    uint32_t count = plat_read_u32le(parts);
    // The count comes from the blob, so it is held against the real size, in 64 bits so that the
    // product cannot wrap. A 40-byte blob has room for two entries; a count of 3 would need 48
    // bytes after the header and is not searched at all.
    if ((uint64_t)count * 16 <= (uint64_t)size - 8) {
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *e = parts + 8 + (size_t)i * 16;
            // An entry is 16 bytes: the key's low word, its high word, then the stage at byte 8.
            if (plat_read_u32le(e) == (uint32_t)key && plat_read_u32le(e + 4) == (uint32_t)(key >> 32)) {
                adhoc_make_int(out, (int64_t)plat_read_u32le(e + 8) + 1);
                break;
            }
        }
    }
    free(parts);
    return 0;
}

/* Name-table byte 124 + kind - 1: the first installed-parts bit of a kind. */
enum { PART_BASE_BITS = 124, INSTALLED_PARTS = 1164, INSTALLED_BITS = 96 };

static int32_t game_native_having(AdhocContext *vm, AdhocObject *car, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    if (argc < 2 || !adhoc_is_number(&argv[0]) || !adhoc_is_number(&argv[1]))
        return adhoc_error(vm, "isHavingParts requires type/stage");
    adhoc_make_int(out, 0);
    int64_t kind = game_value_i64(&argv[0]), stage = game_value_i64(&argv[1]);
    const CoreNameTables *names = core_name_tables();
    if (!names)
        return adhoc_error(vm, "original part tables unavailable");
    // This must come before the table read below, which the kind indexes: 1 to 31 reach table
    // bytes 124 to 154.
    if (kind < 1 || kind > 31 || stage < 0)
        return 0;
    uint8_t base = names->bytes[PART_BASE_BITS + kind - 1];
    FullCarRecord record;
    if (!game_read_full_car(vm, car, &record))
        return adhoc_error(vm, "original car record unavailable");
    int64_t bit = (int64_t)base + stage;
    // A base of 255 marks a kind without installed-part bits, so it answers 0 instead of being
    // used as a bit number.
    if (base == 255 || bit >= INSTALLED_BITS)
        return 0;
    const uint8_t *bits = (const uint8_t *)&record + INSTALLED_PARTS;
    // Bits count from the lowest of each byte. With base 10 and stage 2 the bit is 12, which is
    // bit 4 of byte 1.
    adhoc_make_int(out, (bits[bit >> 3] >> (bit & 7)) & 1);
    return 0;
}

// The source is first turned into a tree and only then laid onto this car, so a source that cannot
// be converted leaves the car unchanged. The tree is temporary and is freed on success and failure
// alike.
static int32_t game_native_copy_from(AdhocContext *vm, AdhocObject *car, int32_t argc, AdhocValue *argv,
                                     AdhocValue *out)
{
    if (argc < 1 || !adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT))
        return adhoc_error(vm, "copyFrom requires a car");
    SaveTree *copy = save_tree_new();
    int ok = save_value_from_script(vm, &copy->arena, &argv[0], &copy->root, nullptr);
    if (ok && copy->root.kind == SAVE_MAP)
        save_map_onto_object(vm, car, copy->root.as.map, 0);
    save_tree_free(copy);
    return ok ? 0 : adhoc_error(vm, "copyFrom: the car cannot be copied");
}

// Rebuilds the car in place from its own `car_code` and `color_index`. Of the arguments only the
// third, the distance, is read; when it is missing, negative or no number, -1 goes to the hook.
static int32_t game_native_make_used(AdhocContext *vm, AdhocObject *car, int32_t argc, AdhocValue *argv,
                                     AdhocValue *out)
{
    AdhocValue code, colour;
    const char *label = adhoc_get_member(vm, car, "car_code", &code) ? adhoc_string_chars(&code) : nullptr;
    int32_t paint = adhoc_get_member(vm, car, "color_index", &colour) && adhoc_is_number(&colour)
                        ? game_value_i32(&colour)
                        : -1;
    int64_t distance = argc > 2 && adhoc_is_number(&argv[2]) && game_value_i64(&argv[2]) >= 0
                           ? game_value_i64(&argv[2])
                           : -1;
    uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {0};
    FullCarRecord record;
    memset(&record, 0, sizeof record);
    // The steps run in this order and stop at the first failure, so an error from the last write
    // leaves the new full record already on the car. Each call draws a new seed, so repeated calls
    // do not reuse one.
    if (!label || !game_hook_make_car(label, paint < 0 ? -1 : paint, distance, game_next_car_seed(), unit, &record) ||
        !game_write_full_car(vm, car, &record) || !game_write_blob(vm, car, "compact_unit_kz7", unit, sizeof unit))
        return adhoc_error(vm, "used preview construction failed");
    // The figure is taken from the unit just stored, which keeps the `odometer` member in step
    // with the blob.
    game_set_int(vm, car, "odometer", plat_read_u32le(unit + 20));
    return 0;
}

static int32_t game_car_native(AdhocContext *vm, AdhocObject *car, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    if (!car)
        return adhoc_error(vm, "car native without a car");
    switch ((int)(intptr_t)data) {
    case CAR_CURRENT_POWER: {
        int32_t figures[3];
        if (!game_evaluate_owned_car(vm, car, figures))
            return adhoc_error(vm, "current car statistics unavailable");
        // The figure is in hundredths; adding a half before the cut rounds it to the nearest whole
        // number, so 12350 gives 124 and 12345 gives 123.
        adhoc_make_int(out, (int64_t)((float)figures[0] / 100.0f + 0.5f));
        return 0;
    }
    case CAR_EQUIPPED_PARTS:
        return game_native_equipped(vm, car, argc, argv, out);
    case CAR_HAVING_PARTS:
        return game_native_having(vm, car, argc, argv, out);
    case CAR_COPY_FROM:
        return game_native_copy_from(vm, car, argc, argv, out);
    case CAR_MAKE_USED:
        return game_native_make_used(vm, car, argc, argv, out);
    }
    return 0;
}

// The car itself is bound as self, so every car object needs its own registration before scripts
// can call these on it.
void game_register_car_setting_natives(AdhocContext *vm, AdhocObject *car)
{
    static const char *const kNames[] = {"getCurrentPower", "getEquipedParts", "isHavingParts", "copyFrom", "makeUsed"};
    if (!vm || !car || adhoc_object_kind(car) != ADHOC_KIND_OBJECT)
        return;
    for (int i = 0; i < 5; i++)
        game_bind_native(vm, car, kNames[i], game_car_native, (void *)(intptr_t)i, car);
}
