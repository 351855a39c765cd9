/*
 * menu_car_data.cpp: the catalogue as the menu scripts see it: names,
 * countries, tuners, prices and flags of `MCarData`, whether the player
 * may buy a car (`isCarAvailable`, over the game's initial car list and
 * the mod cars), and the names of a car's colours.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Answers catalogue questions by label: a label becomes an id through the index table, and the id
// picks a row whose fixed byte columns hold numbers or positions in the name lists. Availability
// is worked out on first use: a separate script machine runs the game's initial list, its labels
// become keys in `available.cars` together with the mod cars, and later calls search that array.
// The colour functions build a car's colour list anew on each call and index into it. Lookups that
// fail give an empty value in some functions and a script error in others, so check which one a
// caller relies on.
enum {
    CARS_ROW_SIZE = 24,
    CARS_NAME_ROW_SIZE = 16,
    CARS_COLOR_MAX = 128,
    CARS_MOD_MAX = 64,
    CARS_NAME_SIZE = 24,
    // One hundred names of 24 bytes: 1155 + 2400 = 3555, which is where the fallback name sits.
    CARS_CATEGORY_NAMES = 1155,
    CARS_CATEGORY_FALLBACK = 3555,
    // Starts right after the 24-byte fallback name. Its 256 names end at 3579 + 6144 = 9723, where
    // the tuner names begin, so a one-byte country number stays inside its list.
    CARS_COUNTRY_NAMES = 3579,
    CARS_TUNER_NAMES = 9723,
};

/* A string of the car's CAR_NAME row: the row's word at `word` indexes the
 * string table. Null when the label, the row or the string is missing. */
static const char *cars_name_string(MenuHost *host, const char *label, uint32_t word)
{
    if (!host || !label)
        return nullptr;
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    uint32_t id = 0;
    uint8_t row[CARS_NAME_ROW_SIZE];
    if (!db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], label, &id) ||
        db_row_by_id(t->image[MENU_CAR_NAMES], t->size[MENU_CAR_NAMES], id, row, sizeof row) != CARS_NAME_ROW_SIZE)
        return nullptr;
    // `word` is a byte offset into the 16-byte row: 0 for the full name, 8 for the short one. It
    // may be at most 12 for the four bytes to fit.
    return db_string_by_index(t->image[MENU_CAR_STRINGS], t->size[MENU_CAR_STRINGS], plat_read_u32le(row + word));
}

const char *menu_car_short_name(MenuHost *host, const char *label)
{
    const char *name = cars_name_string(host, label, 8);
    // Gives "" where `menu_lookup_car_short_name` gives null. Use the other one when a missing
    // name must be noticed, as `menu_bind_car` does to fall back to the full name.
    return name ? name : "";
}

const char *menu_lookup_car_name(MenuHost *host, const char *label)
{
    return cars_name_string(host, label, 0);
}

const char *menu_lookup_car_short_name(MenuHost *host, const char *label)
{
    return cars_name_string(host, label, 8);
}

/* GetCarName, GetShortCarName and the garage's _getCarName */
int32_t menu_native_car_name(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    // A missing or non-string argument passes a null label on, which ends as an empty string and
    // not as an error.
    adhoc_make_string(out, ctx, menu_car_short_name(menu_host_of(ctx), label));
    return 0;
}

/* A 24-character name of the game image's name lists, "" when absent. */
static const char *cars_core_name(uint32_t offset, char out[CARS_NAME_SIZE + 1])
{
    const CoreNameTables *names = core_name_tables();
    out[0] = 0;
    // Offsets that would run past the name image give "" as well, just like absent tables.
    // Returning `out` lets callers test the first character in the same expression.
    if (names && offset + CARS_NAME_SIZE <= sizeof names->bytes) {
        memcpy(out, names->bytes + offset, CARS_NAME_SIZE);
        out[CARS_NAME_SIZE] = 0;
    }
    return out;
}

/* GetCarLabel ... GetDescriptionID (user data: the name) */
int32_t menu_native_car_row(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out)
{
    const char *name = (const char *)data;
    adhoc_make_nil(out);
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!label)
        return adhoc_error(ctx, "car code required");
    MenuHost *host = menu_host_of(ctx);
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    uint32_t id = 0;
    uint8_t row[CARS_ROW_SIZE];
    // The row must be exactly 24 bytes wide, since the columns below are read at fixed offsets. An
    // unknown label is a script error here, unlike in the name functions.
    if (!db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], label, &id) ||
        db_row_by_id(t->image[MENU_CAR_ROWS], t->size[MENU_CAR_ROWS], id, row, sizeof row) != CARS_ROW_SIZE)
        return adhoc_error(ctx, "unknown car %s", label);
    char text[CARS_NAME_SIZE + 1];
    if (strcmp(name, "GetCarLabel") == 0) {
        adhoc_make_string(out, ctx, label);
    } else if (strcmp(name, "GetDescriptionID") == 0) {
        uint8_t names[CARS_NAME_ROW_SIZE];
        if (db_row_by_id(t->image[MENU_CAR_NAMES], t->size[MENU_CAR_NAMES], id, names, sizeof names) !=
            CARS_NAME_ROW_SIZE)
            return adhoc_error(ctx, "car description unavailable");
        // The last word of the name row is returned as a number; the string table is not involved.
        adhoc_make_int(out, plat_read_u32le(names + 12));
    } else if (strcmp(name, "GetCategory") == 0) {
        // Checked separately because without the name lists both lookups below would give "", and
        // the script would receive an empty category instead of an error.
        if (!core_name_tables())
            return adhoc_error(ctx, "original car category data not loaded");
        // Just the last two decimal digits of column 17 select the name: 107 % 100 = 7 reads at
        // 1155 + 168 = 1323. An empty entry is replaced by the fallback name.
        cars_core_name(CARS_CATEGORY_NAMES + CARS_NAME_SIZE * (row[17] % 100), text);
        if (!text[0])
            cars_core_name(CARS_CATEGORY_FALLBACK, text);
        adhoc_make_string(out, ctx, text);
    } else if (strcmp(name, "GetTuner") == 0) {
        if (!cars_core_name(CARS_TUNER_NAMES + CARS_NAME_SIZE * row[16], text)[0])
            return adhoc_error(ctx, "original tuner enum unavailable");
        adhoc_make_string(out, ctx, text);
    } else if (strcmp(name, "GetCountry") == 0) {
        if (!cars_core_name(CARS_COUNTRY_NAMES + CARS_NAME_SIZE * row[14], text)[0])
            return adhoc_error(ctx, "original country enum unavailable");
        adhoc_make_string(out, ctx, text);
    } else if (strcmp(name, "GetOpenModelType") == 0) {
        adhoc_make_int(out, row[20]);
    } else if (strcmp(name, "GetModelYear") == 0) {
        adhoc_make_int(out, plat_read_u16le(row + 12));
    } else if (strcmp(name, "GetPrice") == 0) {
        adhoc_make_int(out, plat_read_u32le(row + 8));
    } else if (strcmp(name, "NotForSell") == 0) {
        // The lowest bit of the flag column; `isOpenCar` tests another bit of the same byte.
        adhoc_make_int(out, row[18] & 1);
    }
    return 0;
}

/* GetRaceCode, IsTireNormal, IsDirtRunnable, IsTestCar, RaceForbidden and
 * ShiftCarCode over the host's catalogue (user data: the name) */
int32_t menu_native_car_catalog(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    const char *name = (const char *)data;
    adhoc_make_nil(out);
    if (argc < 1)
        return 0;
    CarCatalog *cat = menu_get_catalog(menu_host_of(ctx));
    const char *label = menu_car_label_of(ctx, &argv[0]);
    if (strcmp(name, "GetRaceCode") == 0) {
        if (argc < 2)
            return 0;
        int32_t set = menu_value_to_int(&argv[1]);
        int32_t index = argc >= 3 ? menu_value_to_int(&argv[2]) : 0;
        // Without a catalogue, a label or a matching race car the result stays nil. The index
        // defaults to 0 when the third argument is left out.
        const char *race = cat && label ? db_catalog_race_label(cat, label, set, index) : nullptr;
        if (race)
            adhoc_make_string(out, ctx, race);
    } else if (strcmp(name, "ShiftCarCode") == 0) {
        const char *course = argc >= 2 ? adhoc_string_chars(&argv[1]) : nullptr;
        const char *shifted = cat && label ? db_catalog_surface_car_label(cat, label, course) : nullptr;
        // Falls back step by step: the car for the course, then the label as given, then "". The
        // script gets a string in every case.
        adhoc_make_string(out, ctx, shifted ? shifted : label ? label : "");
    } else {
        int flag = 0;
        if (cat && label) {
            if (strcmp(name, "IsTireNormal") == 0)
                flag = db_catalog_is_tire_normal(cat, label);
            else if (strcmp(name, "IsDirtRunnable") == 0)
                flag = db_catalog_is_dirt_runnable(cat, label);
            else if (strcmp(name, "IsTestCar") == 0)
                flag = db_catalog_is_test_car(cat, label);
            else
                flag = db_catalog_race_forbidden(cat, label);
        }
        adhoc_make_bool(out, flag);
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Which cars may be bought                                             */

int menu_run_car_list(MenuHost *host, MenuCarList *out)
{
    *out = MenuCarList{};
    uint64_t size = 0;
    // The result has three values: 1 when the script ran, 0 when the machine could not be created
    // or the script failed, and -1 when the script could not be read or loaded. `out->vm` is null
    // unless the result is 1.
    void *bytes = host ? disc_read_file(host->disc, "/projects/boot/US_carlist.adc", &size) : nullptr;
    char message[128];
    AdhocCodeUnit *unit = bytes ? adhoc_load_script(bytes, size_t(size), message, sizeof message) : nullptr;
    free(bytes);
    if (!unit)
        return -1;
    out->vm = adhoc_create();
    if (!out->vm) {
        // The unit still belongs to this function when no machine could be created, so it is freed
        // here; once the run has started, it must not be.
        adhoc_free_script(unit);
        return 0;
    }
    /* the machine owns the unit from here on */
    if (adhoc_run_script(out->vm, unit) >= 0)
        return 1;
    menu_close_car_list(out);
    return 0;
}

void menu_close_car_list(MenuCarList *list)
{
    // Arrays and strings taken from the list belong to this machine, so use them before closing.
    // Clearing the pointer keeps a later `menu_car_list_array` from reaching a destroyed machine.
    adhoc_destroy(list->vm);
    list->vm = nullptr;
}

/* A member array of the car list's `InitData`, or null. */
AdhocObject *menu_car_list_array(AdhocContext *list, const char *name)
{
    AdhocValue v;
    // A null machine gives null, so a list whose script failed to run can be passed in without a
    // check of its own.
    if (!list || !adhoc_get_own_member(list, adhoc_root_module(list), "InitData", &v))
        return nullptr;
    AdhocObject *init = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    if (!init || !adhoc_get_member(list, init, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
}

static void cars_append_key(AdhocContext *ctx, AdhocObject *array, SpecCode key)
{
    AdhocObject *car = adhoc_new_object(ctx, "car", nullptr, nullptr, nullptr);
    AdhocValue v;
    // Splits the key into two integers: 0x2600000005 becomes `code` 5 and `table` 38. An entry
    // with `table` 0 has the form that `bind_car_label` accepts.
    adhoc_make_int(&v, int32_t(uint32_t(key)));
    adhoc_set_member(ctx, car, "code", &v);
    adhoc_make_int(&v, int32_t(uint32_t(key >> 32)));
    adhoc_set_member(ctx, car, "table", &v);
    adhoc_make_object_value(&v, car);
    adhoc_array_push(ctx, array, &v);
}

/* Builds `available.cars`; 0 after reporting the script error. */
static int cars_build_list(MenuHost *host, AdhocObject *available)
{
    AdhocContext *ctx = host->vm;
    MenuCarList list;
    // Just -1 is caught here. A result of 0 leaves a null machine, so `labels` is null, `ok`
    // starts at 0 and the error at the end reports it.
    if (menu_run_car_list(host, &list) < 0)
        return adhoc_error(ctx, "initial Arcade car list unavailable"), 0;
    AdhocObject *labels = menu_car_list_array(list.vm, "car_carlist");
    AdhocObject *cars = adhoc_new_array(ctx);
    AdhocValue keep;
    adhoc_make_object_value(&keep, cars);
    adhoc_pin(ctx, &keep);
    int ok = labels != nullptr;
    for (int32_t i = 0; ok && i < adhoc_array_length(labels); i++) {
        AdhocValue item;
        adhoc_array_get(&item, labels, i);
        const char *label = adhoc_string_chars(&item);
        SpecCode key = label ? menu_car_key(host, label) : SPEC_CODE_NONE;
        // One entry that is not a string, or has no key, rejects the whole list. Nothing is stored
        // then, so the next availability check tries to build it again.
        ok = key != SPEC_CODE_NONE;
        if (ok)
            cars_append_key(ctx, cars, key);
    }
    // The labels are no longer needed once their keys are copied into the host's own array, so the
    // list machine can go on success and failure alike.
    menu_close_car_list(&list);
    if (ok) {
        // The array is stored before the mod cars are added; they are pushed onto that same array
        // and so show up in `available.cars` too.
        adhoc_set_member(ctx, available, "cars", &keep);
        char *mods[CARS_MOD_MAX] = {};
        int count = mods_list_cars(mods, nullptr, CARS_MOD_MAX);
        for (int i = 0; i < count; i++) {
            SpecCode key = menu_car_key(host, mods[i]);
            // A mod car without a catalogue key is skipped and does not spoil the list. Its label
            // is freed either way, as the labels returned by `mods_list_cars` are owned here.
            if (key != SPEC_CODE_NONE)
                cars_append_key(ctx, cars, key);
            free(mods[i]);
        }
    }
    adhoc_unpin(ctx, &keep);
    if (!ok)
        adhoc_error(ctx, "invalid original initial Arcade cars");
    return ok;
}

static int cars_member_true(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return adhoc_get_own_member(ctx, object, name, &v) && adhoc_is_true(&v);
}

static int cars_list_has(AdhocContext *ctx, AdhocObject *cars, SpecCode key)
{
    for (int32_t i = 0; i < adhoc_array_length(cars); i++) {
        AdhocValue item;
        uint64_t k = 0;
        adhoc_array_get(&item, cars, i);
        // Items that give no key are passed over, so an odd entry in the list does not end the
        // search.
        if (menu_item_key(ctx, &item, &k) && k == key)
            return 1;
    }
    return 0;
}

void menu_set_catalog_preview(MenuHost *host, int flag)
{
    if (host)
        host->catalog_preview = flag != 0;
}

int32_t menu_native_car_available(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                  AdhocValue *argv, AdhocValue *out)
{
    // False is the default, and the early returns for a missing argument, an unknown car or an
    // absent `available` object rely on it.
    adhoc_make_bool(out, 0);
    MenuHost *host = menu_host_of(ctx);
    if (argc < 1 || !host)
        return 0;
    const char *label = adhoc_string_chars(&argv[0]);
    if (!label) {
        // This is reported but not raised: the script carries on with false.
        adhoc_report(ctx, "car key requires a label");
        return 0;
    }
    SpecCode key = menu_car_key(host, label);
    if (key == SPEC_CODE_NONE)
        return 0;
    AdhocObject *available = menu_member_object(ctx, menu_game_object(host), "available");
    if (!available)
        return 0;
    // Preview and the `all` member open the whole catalogue, but the label must have resolved to a
    // key first. Testing them before the list also avoids running the list script for nothing.
    if (host->catalog_preview || cars_member_true(ctx, available, "all")) {
        adhoc_make_bool(out, 1);
        return 0;
    }
    AdhocValue v;
    // The list is built the first time it is needed. This comes before the per-car flag, so a
    // broken list raises an error even for a car whose own flag is set.
    if (!adhoc_get_own_member(ctx, available, "cars", &v) && !cars_build_list(host, available))
        return -1;
    // A member named after the label can allow a single car without touching the list.
    if (cars_member_true(ctx, available, label)) {
        adhoc_make_bool(out, 1);
        return 0;
    }
    // Read again because `v` holds nothing useful after a fresh build. A `cars` member that is not
    // an array counts as an empty list.
    AdhocObject *cars = adhoc_get_own_member(ctx, available, "cars", &v) ? adhoc_as_object(&v, ADHOC_KIND_ARRAY)
                                                                         : nullptr;
    adhoc_make_bool(out, cars && cars_list_has(ctx, cars, key));
    return 0;
}

/* ------------------------------------------------------------------ */
/* Colours of a car                                                     */

static int32_t cars_color_list(AdhocContext *ctx, AdhocObject *car, CarColorEntry *list)
{
    AdhocValue v;
    adhoc_make_object_value(&v, car);
    const char *label = car ? menu_car_label_of(ctx, &v) : nullptr;
    return label ? menu_car_color_list(menu_host_of(ctx), label, list, CARS_COLOR_MAX) : 0;
}

static int32_t cars_color_index(AdhocContext *ctx, AdhocObject *car, int32_t argc, const AdhocValue *argv,
                                int32_t at)
{
    // An explicit argument wins over the car's `color_index`, and with neither the first colour,
    // 0, is used. The index is not checked against the list here; callers do that.
    if (argc > at)
        return menu_value_to_int(&argv[at]);
    AdhocValue v;
    return car && adhoc_get_member(ctx, car, "color_index", &v) ? menu_value_to_int(&v) : 0;
}

/* getColors (user data 0) and getColorName (1) of a car object */
int32_t menu_native_car_colors(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    static CarColorEntry list[CARS_COLOR_MAX];
    int32_t n = cars_color_list(ctx, self, list);
    // `getColors` returns the positions 0 to n - 1 and not names. A car without a label or colours
    // gives an empty array.
    if (!data) {
        AdhocObject *array = adhoc_new_array(ctx);
        for (int32_t i = 0; i < n; i++) {
            AdhocValue item;
            adhoc_make_int(&item, i);
            adhoc_array_push(ctx, array, &item);
        }
        adhoc_make_object_value(out, array);
        return 0;
    }
    int32_t index = cars_color_index(ctx, self, argc, argv, 0);
    const char *name = index >= 0 && index < n ? list[index].name : nullptr;
    // An index outside the list and a colour with an empty name both show as "-".
    adhoc_make_string(out, ctx, name && name[0] ? name : "-");
    return 0;
}

/* ColorChipFace setData (car [, colour index]) */
int32_t menu_native_chip_set_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = menu_self_widget(self);
    if (!w)
        return 0;
    // Cleared first, so any early return below leaves the chip with mode 0 and no stripes instead
    // of the previous car's colours.
    w->chip_mode = 0;
    w->stripe_count = 0;
    AdhocObject *car = argc >= 1 ? adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT) : nullptr;
    int32_t index = argc >= 2 ? menu_value_to_int(&argv[1]) : cars_color_index(ctx, car, 0, nullptr, 0);
    static CarColorEntry list[CARS_COLOR_MAX];
    int32_t n = 0;
    if (argc >= 1) {
        // The label is taken from the argument itself, not from `car`, so a value that is not an
        // object can still name a car; its colour index is then 0 unless a second argument gives
        // one.
        const char *label = menu_car_label_of(ctx, &argv[0]);
        n = label ? menu_car_color_list(menu_host_of(ctx), label, list, CARS_COLOR_MAX) : 0;
    }
    if (index < 0 || index >= n)
        return 0;
    const CarColorEntry *e = &list[index];
    w->chip_mode = e->style;
    w->chip_colors[0] = e->r;
    w->chip_colors[1] = e->g;
    w->chip_colors[2] = e->b;
    // The raw data holds four groups of four bytes, and bit 0 of the fourth byte marks a group as
    // used. Used groups are packed to the front: with groups 0 and 2 marked, group 2 lands at byte
    // 4 of `stripe_colors` and the count ends at 2.
    for (int k = 0; k < 4; k++)
        if (e->raw[4 * k + 3] & 1)
            memcpy(&w->stripe_colors[4 * w->stripe_count++], &e->raw[4 * k], 4);
    return 0;
}
