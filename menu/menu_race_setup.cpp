/*
 * menu_race_setup.cpp: what the main loop and the race session ask of the
 * open menus before a race: the player's car, colour and setup, the course,
 * the opponents the scripts fixed, and a few facts of the open project.
 * Every query answers its nothing-answer for a missing host or member;
 * none raises a script error.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Answers the main loop by reading script objects at the moment of the call: the game object, its
// garage, the garage's riding car and the project module. Small helpers turn a missing object or
// member into null or a fallback, so lookups can be nested and checked once at the end. Entry cars
// work differently: scripts store them in host slots through a native, and menu_get_enemy_override
// later packs them into the caller's arrays. The few functions that change something call script
// methods on the garage or the game object, so the scripts' own logic runs.
enum {
    SETUP_LAPS_BYTE = 67,
    SETUP_COURSE_SIZE = 32,
    SETUP_CAR_SIZE = 96,
    SETUP_OPPONENT_SLOTS = 5,
};

static AdhocObject *setup_object(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    // Accepts a null object and then answers null, which lets callers nest lookups such as game,
    // garage, riding_car without testing each step.
    return object && adhoc_get_member(ctx, object, name, &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT) : nullptr;
}

/* A member's string, null when absent or not a string. */
static const char *setup_string(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return object && adhoc_get_member(ctx, object, name, &v) ? adhoc_string_chars(&v) : nullptr;
}

/* A member's number truncated, `fallback` when absent or not a number. */
static int32_t setup_number(AdhocContext *ctx, AdhocObject *object, const char *name, int32_t fallback)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(ctx, object, name, &v) || !adhoc_is_number(&v))
        return fallback;
    return menu_number_to_int(adhoc_to_double(&v));
}

static void setup_copy(char *out, size_t size, const char *text)
{
    // Cuts text that does not fit and still terminates it: a 32-byte buffer keeps 31 characters.
    // Null becomes the empty string.
    snprintf(out, size, "%s", text ? text : "");
}

/* The garage's riding car (the garage view serves it). */
static AdhocObject *setup_riding_car(MenuHost *host)
{
    if (!host)
        return nullptr;
    return setup_object(host->vm, setup_object(host->vm, menu_game_object(host), "garage"), "riding_car");
}

// Fills row and returns nonzero when the label is found. It loads the race tables itself, so
// callers need no preparation.
int menu_find_race_row(MenuHost *host, const char *label, uint8_t row[DB_RACE_ROW_SIZE])
{
    if (!host || !label || !label[0])
        return 0;
    menu_load_race_tables(host);
    const CoreRaceTables *core = core_race_tables();
    // Without the core race tables, the search is given a null prefix pointer.
    const char *prefixes = core ? (const char *)core->bytes + CORE_RACE_PREFIX_1 : nullptr;
    return db_find_race_row(prefixes, host->race_tables[0], host->race_table_sizes[0], host->race_tables[1],
                            host->race_table_sizes[1], label, nullptr, row);
}

/* ------------------------------------------------------------------ */
/* Entry cars                                                           */

/* The entry slot a native names (a missing one is -1), -1 outside 0..5. */
static int32_t setup_entry_slot(MenuHost *host, int32_t argc, AdhocValue *argv)
{
    int32_t slot = argc >= 1 ? menu_value_to_int(&argv[0]) : -1;
    // A missing host also gives -1, so the natives need only test the slot before they use host.
    return host && slot >= 0 && slot < MENU_ENTRY_CAR_SLOTS ? slot : -1;
}

int32_t menu_native_set_entry_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = menu_host_of(ctx);
    int32_t slot = setup_entry_slot(host, argc, argv);
    if (slot < 0)
        return 0;
    // The slot owns its string, made by strdup below. It is freed and nulled first, so a call
    // without a code empties the slot.
    free(host->entry_cars[slot]);
    host->entry_cars[slot] = nullptr;
    const char *code = argc >= 2 ? adhoc_string_chars(&argv[1]) : nullptr;
    if (code)
        host->entry_cars[slot] = strdup(code);
    // The colour is stored even when the slot was just emptied. It goes through uint32_t and is
    // cast back on reading, so -1 comes back as -1.
    host->entry_colors[slot] = (uint32_t)(argc >= 3 ? menu_value_to_int(&argv[2]) : 0);
    return 0;
}

int32_t menu_native_get_entry_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = menu_host_of(ctx);
    int32_t slot = setup_entry_slot(host, argc, argv);
    if (slot < 0)
        return 0;
    AdhocValue code, color;
    // A filled slot answers with its own code and colour. An empty slot 0 falls back to the game's
    // car_code and car_color.
    if (host->entry_cars[slot]) {
        adhoc_make_string(&code, ctx, host->entry_cars[slot]);
        adhoc_make_int(&color, (int32_t)host->entry_colors[slot]);
    } else if (slot == 0) {
        AdhocObject *game = menu_game_object(host);
        const char *car = setup_string(ctx, game, "car_code");
        if (car)
            adhoc_make_string(&code, ctx, car);
        else
            adhoc_make_nil(&code);
        adhoc_make_int(&color, setup_number(ctx, game, "car_color", 0));
    } else {
        // An empty slot other than 0 gives a nil code but still reports its stored colour.
        adhoc_make_nil(&code);
        adhoc_make_int(&color, (int32_t)host->entry_colors[slot]);
    }
    // The answer is an array of code, then colour. A bad slot returned earlier with nil.
    AdhocObject *pair = adhoc_new_array(ctx);
    adhoc_array_push(ctx, pair, &code);
    adhoc_array_push(ctx, pair, &color);
    adhoc_make_object_value(out, pair);
    return 0;
}

int menu_get_enemy_override(MenuHost *host, char (*codes)[MENU_CAR_CODE_SIZE], int32_t *colors, int32_t capacity)
{
    if (!host || !codes || !colors || capacity <= 0)
        return 0;
    AdhocValue v;
    AdhocObject *game = menu_game_object(host);
    // A missing overwrite_enemy_num means no opponents, and a negative one keeps the loop below
    // from running.
    int32_t n = game && adhoc_get_member(host->vm, game, "overwrite_enemy_num", &v) ? menu_value_to_int(&v) : 0;
    if (n > SETUP_OPPONENT_SLOTS)
        n = SETUP_OPPONENT_SLOTS;
    int32_t count = 0;
    // Slots start at 1 because slot 0 falls back to the player's own car. Empty slots are skipped
    // and the rest packed: with n at 3 and slot 2 empty, slots 1 and 3 land in codes[0] and
    // codes[1], and the count is 2.
    for (int32_t slot = 1; slot <= n && count < capacity; slot++) {
        if (!host->entry_cars[slot])
            continue;
        setup_copy(codes[count], MENU_CAR_CODE_SIZE, host->entry_cars[slot]);
        colors[count++] = (int32_t)host->entry_colors[slot];
    }
    return count;
}

/* ------------------------------------------------------------------ */
/* The player's car                                                     */

int menu_get_race_setup(MenuHost *host, char course[32], char car[96], int32_t *color, FullCarRecord *record,
                        int32_t *laps)
{
    if (!host || !course || !car || !color || !record || !laps)
        return 0;
    AdhocContext *vm = host->vm;
    AdhocObject *game = menu_game_object(host);
    const char *course_code = setup_string(vm, game, "course_code");
    AdhocObject *riding = setup_riding_car(host);
    const char *car_code = setup_string(vm, riding, "car_code");
    // Empty strings count as missing. The car is read last and the other outputs are written only
    // afterwards, so on 0 the course, car, colour and laps are untouched.
    if (!course_code || !course_code[0] || !car_code || !car_code[0] || !menu_game_read_full_car(vm, riding, record))
        return 0;
    // The array parameters are really pointers, so sizeof would not give their size; the constants
    // must match the 32 and 96 in the signature.
    setup_copy(course, SETUP_COURSE_SIZE, course_code);
    setup_copy(car, SETUP_CAR_SIZE, car_code);
    *color = setup_number(vm, riding, "color_index", 0);
    // The lap count is one byte of the race row. A missing or unknown race_code gives 0 laps and
    // does not fail the call.
    uint8_t row[DB_RACE_ROW_SIZE];
    *laps = menu_find_race_row(host, setup_string(vm, game, "race_code"), row) ? row[SETUP_LAPS_BYTE] : 0;
    return 1;
}

int menu_get_today(MenuHost *host, int32_t out[3])
{
    if (!host || !out)
        return 0;
    AdhocObject *calendar = setup_object(host->vm, menu_game_object(host), "calendar");
    AdhocValue v;
    AdhocObject *today = calendar && adhoc_get_member(host->vm, calendar, "today", &v)
                             ? adhoc_as_object(&v, ADHOC_KIND_ARRAY)
                             : nullptr;
    // A longer array is accepted and only its first three items are read. out is not touched
    // before this test passes.
    if (!today || adhoc_array_length(today) < 3)
        return 0;
    for (int32_t i = 0; i < 3; i++) {
        adhoc_array_get(&v, today, i);
        out[i] = menu_value_to_int(&v);
    }
    return 1;
}

const char *menu_get_garage_car_code(MenuHost *host)
{
    const char *code = host ? setup_string(host->vm, setup_riding_car(host), "car_code") : nullptr;
    return code ? code : "";
}

int32_t menu_get_garage_car_color(MenuHost *host)
{
    return host ? setup_number(host->vm, setup_riding_car(host), "color_index", 0) : 0;
}

int menu_read_riding_car(MenuHost *host, FullCarRecord *out)
{
    // A null host gives a null riding car, so the test of riding below also keeps host->vm from
    // being reached without a host.
    AdhocObject *riding = setup_riding_car(host);
    return riding && out && menu_game_read_full_car(host->vm, riding, out);
}

const char *menu_get_riding_car_code(MenuHost *host, int32_t player)
{
    // Null means a bad host or player number; a player without a car gets the empty string.
    if (!host || (player != 0 && player != 1))
        return nullptr;
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    const char *code = game && adhoc_get_member(host->vm, game, player ? "car_garage_2p" : "car_garage", &v)
                           ? menu_car_label_of(host->vm, &v)
                           : nullptr;
    // An empty label from the garage car does not end the search; the plain car code is tried
    // next.
    if (code && code[0])
        return code;
    code = setup_string(host->vm, game, player ? "car_code_2p" : "car_code");
    return code ? code : "";
}

// Returns 1 when a garage car was read into out, 0 when there is only a car code, in which case
// out is not filled, and -1 when there is neither. Player 0 uses the plain member names, player 1
// those ending in _2p.
int menu_get_riding_car(MenuHost *host, int32_t player, FullCarRecord *out, int32_t *color)
{
    if (!host || (player != 0 && player != 1) || !out || !color)
        return -1;
    AdhocContext *vm = host->vm;
    AdhocObject *game = menu_game_object(host);
    *color = setup_number(vm, game, player ? "car_color_2p" : "car_color", 0);
    AdhocValue garage_car;
    // Once a garage car is set it decides the answer: if it cannot be read the result is -1, with
    // no fallback to the car code.
    if (game && adhoc_get_member(vm, game, player ? "car_garage_2p" : "car_garage", &garage_car) &&
        adhoc_value_type(&garage_car) != ADHOC_NIL) {
        AdhocObject *car = adhoc_as_object(&garage_car, ADHOC_KIND_OBJECT);
        CarSetupSlot setup;
        int32_t setup_color = 0;
        // The colour of the car's current setup replaces the one taken from the game object above.
        if (!car || !menu_game_read_full_car(vm, car, out) ||
            !menu_race_copy_current_setup(out, &setup, &setup_color))
            return -1;
        *color = setup_color;
        return 1;
    }
    const char *code = setup_string(vm, game, player ? "car_code_2p" : "car_code");
    return code && code[0] ? 0 : -1;
}

int menu_get_car_color_variation(MenuHost *host, const char *car, int32_t index, uint8_t main[3],
                                 uint8_t chips[4][3], int32_t *chip_count, int32_t *paint_type)
{
    if (!host || !car || !main || !chips || !chip_count || !paint_type)
        return 0;
    static CarColorEntry list[128];
    int32_t n = menu_car_color_list(host, car, list, 128);
    // index is a position in the list, not a colour number. An empty or failed list refuses each
    // index, since none is below n.
    if (index < 0 || index >= n)
        return 0;
    const CarColorEntry *e = &list[index];
    main[0] = e->r;
    main[1] = e->g;
    main[2] = e->b;
    *paint_type = e->style;
    *chip_count = 0;
    // Each chip takes four bytes, and the low bit of the fourth marks it as used. Used chips are
    // packed to the front: if chips 0 and 2 are marked, they land in chips[0] and chips[1] and the
    // count is 2.
    for (int k = 0; k < 4; k++)
        if (e->raw[4 * k + 3] & 1)
            memcpy(chips[(*chip_count)++], &e->raw[4 * k], 3);
    return 1;
}

const char *menu_get_car_name(MenuHost *host, const char *label)
{
    return menu_lookup_car_name(host, label);
}

/* The string member of a root object of the project module. */
static const char *setup_root_string(MenuHost *host, const char *root, const char *name)
{
    return host ? setup_string(host->vm, setup_object(host->vm, host->project_module, root), name) : nullptr;
}

const char *menu_get_current_car(MenuHost *host)
{
    return setup_root_string(host, "CarRoot", "current_car");
}

const char *menu_get_current_course(MenuHost *host)
{
    return setup_root_string(host, "CourseRoot", "current_crs");
}

int menu_get_photo_car(MenuHost *host, char wheel[32], char wing[32])
{
    // Both labels are emptied before the arguments are judged, so a caller that ignores a 0 result
    // still finds terminated strings.
    if (wheel)
        wheel[0] = 0;
    if (wing)
        wing[0] = 0;
    if (!host || !wheel || !wing)
        return 0;
    // A car code on the game object wins over the garage: the answer is 1 with both labels left
    // empty.
    const char *arcade = setup_string(host->vm, menu_game_object(host), "car_code");
    if (arcade && arcade[0])
        return 1;
    FullCarRecord record;
    if (!menu_read_riding_car(host, &record))
        return 0;
    return db_wheel_wing_labels(host->disc, &record, wheel, wing);
}

void menu_set_photo_hook(MenuHost *host, int (*hook)(void *user), void *user)
{
    if (!host)
        return;
    // user is kept as given and not copied, so what it points to must live as long as the hook may
    // be called.
    host->photo_hook = hook;
    host->photo_hook_user = user;
}

/* ------------------------------------------------------------------ */
/* Changes the main loop makes                                          */

/* Calls `object.name(args)`; 1 when it ran without an error. */
static int setup_call(MenuHost *host, AdhocObject *object, const char *name, int32_t argc, AdhocValue *argv,
                      AdhocValue *out)
{
    return object && adhoc_call_method(host->vm, object, name, argc, argv, out) == 1;
}

// Takes a car code, optionally followed by a colon and a number. The code alone adds a new car;
// with the number, a car is built, made used and then added. Either way the car becomes the riding
// car, and a failed step ends the call before that.
void menu_add_garage_car(MenuHost *host, const char *spec)
{
    AdhocObject *garage = host && spec ? setup_object(host->vm, menu_game_object(host), "garage") : nullptr;
    if (!garage)
        return;
    AdhocContext *vm = host->vm;
    // A local copy, because the colon is overwritten below. At most 63 characters are kept, the
    // number included.
    char code[64];
    setup_copy(code, sizeof code, spec);
    char *colon = strchr(code, ':');
    // Splits the copy in place: "abc:1200.5" leaves code as "abc" and colon pointing at "1200.5".
    if (colon)
        *colon++ = 0;
    AdhocValue args[3], out;
    adhoc_make_string(&args[0], vm, code);
    if (colon) {
        AdhocValue fn, car;
        AdhocObject *menu = setup_object(vm, setup_object(vm, adhoc_root_module(vm), "main"), "menu");
        // Calls main.menu.MCarGarage with the code to build the car; a result that is not an
        // object ends the call.
        if (!menu || !adhoc_get_member(vm, menu, "MCarGarage", &fn) || adhoc_value_type(&fn) == ADHOC_NIL ||
            adhoc_call(vm, &fn, 1, args, &car) < 0 || !adhoc_as_object(&car, ADHOC_KIND_OBJECT))
            return;
        AdhocObject *car_object = adhoc_as_object(&car, ADHOC_KIND_OBJECT);
        // args is reused here: the code has already been passed to MCarGarage and is not needed
        // again.
        adhoc_make_int(&args[0], 1);
        adhoc_make_int(&args[1], 0);
        // Text that does not start with a number gives 0.0.
        adhoc_make_double(&args[2], strtod(colon, nullptr));
        if (!setup_call(host, car_object, "makeUsed", 3, args, &out))
            return;
        if (!setup_call(host, garage, "addUsedCar", 1, &car, &out))
            return;
    } else {
        adhoc_make_int(&args[1], 0);
        if (!setup_call(host, garage, "addNewCar", 2, args, &out))
            return;
    }
    AdhocValue cars;
    AdhocObject *list = adhoc_get_member(vm, garage, "cars", &cars) ? adhoc_as_object(&cars, ADHOC_KIND_ARRAY)
                                                                     : nullptr;
    // The added car is taken to be the last in the list, so with three cars the index is 2. The
    // list is read only now because its length must include the new car.
    adhoc_make_int(&args[0], (list ? adhoc_array_length(list) : 0) - 1);
    setup_call(host, garage, "setRidingCar", 1, args, &out);
    // Runs whether or not setRidingCar succeeded.
    menu_sync_options(host);
}

void menu_add_money(MenuHost *host, int32_t amount)
{
    AdhocObject *game = host ? menu_game_object(host) : nullptr;
    AdhocValue arg, out;
    // Looks for incMoney first, so a game object without it is left alone instead of having a
    // missing method called.
    if (!game || !adhoc_get_member(host->vm, game, "incMoney", &out) || adhoc_value_type(&out) == ADHOC_NIL)
        return;
    adhoc_make_int(&arg, amount);
    setup_call(host, game, "incMoney", 1, &arg, &out);
}

/* ------------------------------------------------------------------ */
/* Facts of the open project                                            */

const char *menu_get_page_title(MenuHost *host, int32_t page)
{
    if (!host || page < 0 || page >= host->page_count)
        return "";
    UiWidget *focus = host->page_focus ? host->page_focus[page] : nullptr;
    // A focus widget decides the title even when it has no name: the answer is then empty, not the
    // page's label.
    if (focus)
        return focus->name ? focus->name : "";
    return host->page_labels ? host->page_labels[page] : "";
}

const char *menu_get_widget_text(MenuHost *host, UiWidget *widget, const char *property, char *buffer, size_t size)
{
    // Null is returned only when there is no buffer to write to; other failures give the buffer
    // holding an empty string.
    if (!buffer || size == 0)
        return nullptr;
    buffer[0] = 0;
    if (!host || !widget || !property)
        return buffer;
    AdhocValue v;
    if (!adhoc_get_member(host->vm, menu_widget_object(host, widget), property, &v))
        return buffer;
    const char *text = adhoc_string_chars(&v);
    // Text that is present and not empty is preferred; a number is printed as a whole number. An
    // empty string or another kind of value leaves the buffer empty.
    if (text && text[0])
        snprintf(buffer, size, "%s", text);
    else if (adhoc_is_number(&v))
        snprintf(buffer, size, "%lld", (long long)menu_number_to_int64(adhoc_to_double(&v)));
    return buffer;
}

int menu_import_media(MenuHost *host, const char *path, MenuImportCounts *out)
{
    // Serves twice: as the zeros that clear the caller's counts before the checks, and as the
    // place to count into when the caller passed no out.
    MenuImportCounts none = {};
    if (out)
        *out = none;
    if (!host || !path)
        return 0;
    return menu_game_import_media(host->disc, path, out ? out : &none);
}
