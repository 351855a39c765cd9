/*
 * menu_garage_natives.cpp: what the career scripts do with the garage:
 * the MCarGarage class (stand-alone car objects for the dealers and the
 * tuning pages), its thirteen sorts, and the garage's country, tuner and
 * drive-train filters.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Builds car objects for scripts, sorts arrays of them in place and reduces a garage to the
// countries, tuners or cars that pass a filter. A built car carries its label and colour index as
// members, and the sorts and filters later start from these to reach the car tables and the
// catalogue. Sorting turns each element into a number or text key and compares only keys. One
// native serves all sort types and another all pickups, each told by its data pointer which one it
// is.
enum {
    GARAGE_CAR_ROW = 24,
    GARAGE_COLOR_MAX = 128,
    GARAGE_SORT_TYPES = 13,
    GARAGE_ASPIRATION = 12,
};

/* ------------------------------------------------------------------ */
/* MCarGarage                                                           */

static int32_t garage_native_copy_from(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out);

/* Keeps the object's own copyFrom as `_copyFrom` behind the wrapper. */
static void garage_wrap_copy_from(MenuHost *host, AdhocObject *car)
{
    AdhocContext *ctx = host->vm;
    AdhocValue v;
    // An object without a copyFrom is left as it is and gets no wrapper.
    if (!adhoc_get_own_member(ctx, car, "copyFrom", &v) || adhoc_value_type(&v) == ADHOC_NIL)
        return;
    // The old method has to be saved before the next line replaces it. Running this on an object
    // that is already wrapped would save the wrapper as _copyFrom, and it would then call itself
    // without end.
    adhoc_set_member(ctx, car, "_copyFrom", &v);
    menu_store_bound_native(ctx, car, "copyFrom", garage_native_copy_from, host);
}

// Runs the saved copyFrom first and then binds the object again, since the copy may have turned it
// into another car.
static int32_t garage_native_copy_from(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    AdhocValue wrapped;
    adhoc_make_nil(out);
    if (!host || !self || !adhoc_get_own_member(ctx, self, "_copyFrom", &wrapped) ||
        adhoc_value_type(&wrapped) == ADHOC_NIL)
        return adhoc_error(ctx, "copyFrom unavailable");
    if (adhoc_call(ctx, &wrapped, argc, argv, out) < 0)
        return -1;
    // The original has already run at this point. A single argument that is nil or has no label
    // ends here with success, and the object is not bound again.
    if (argc == 1) {
        const char *label = menu_car_label_of(ctx, &argv[0]);
        if (adhoc_value_type(&argv[0]) == ADHOC_NIL || !label || !label[0])
            return 0;
    }
    if (menu_bind_car(host, self) < 0)
        return -1;
    // Stores the wrapper directly and leaves _copyFrom alone; going through garage_wrap_copy_from
    // could save the wrapper as the original.
    menu_store_bound_native(ctx, self, "copyFrom", garage_native_copy_from, host);
    return 0;
}

int32_t menu_native_car_garage(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (!host)
        return 0;
    // Works as a constructor on an existing object or makes a new one when called without it.
    AdhocObject *car = self ? self : adhoc_new_object(ctx, "MCarGarage", nullptr, nullptr, nullptr);
    AdhocValue held, v;
    adhoc_make_object_value(&held, car);
    // Pinned because the calls below allocate. Each path from here on reaches the unpin, so
    // failures are kept in `result` and not returned at once.
    adhoc_pin(ctx, &held);
    const char *given = argc >= 1 ? menu_car_label_of(ctx, &argv[0]) : nullptr;
    // Later steps read this copy and use `given` only to ask whether a label was passed. A longer
    // label is cut to the buffer.
    char label[DB_FILE_LABEL_SIZE * 4] = "";
    if (given)
        snprintf(label, sizeof label, "%s", given);
    int32_t color = argc >= 2 ? menu_value_to_int(&argv[1]) : 0;
    adhoc_make_string(&v, ctx, label);
    adhoc_set_member(ctx, car, "car_code", &v);
    adhoc_make_int(&v, color);
    // One value goes into both members; the colour sort reads color_index.
    adhoc_set_member(ctx, car, "car_color", &v);
    adhoc_set_member(ctx, car, "color_index", &v);
    adhoc_make_int(&v, 0);
    adhoc_set_member(ctx, car, "odometer", &v);
    menu_game_register_car_setting_natives(ctx, car);
    int32_t result = 0;
    // Without a label, or when no car can be made, the object keeps just the members set above and
    // still counts as a success.
    if (given && menu_game_make_car_available()) {
        if (!menu_game_make_car(ctx, car, label, color, 0))
            result = adhoc_error(ctx, "MCarGarage: original car construction failed");
        else
            result = menu_bind_car(host, car);
    }
    if (result == 0) {
        // Wrapping comes after construction and binding, because garage_wrap_copy_from needs the
        // copyFrom that is on the object by then.
        menu_bind_car_figures(ctx, car);
        garage_wrap_copy_from(host, car);
        *out = held;
    }
    adhoc_unpin(ctx, &held);
    return result;
}

/* ------------------------------------------------------------------ */
/* Sort keys                                                            */

float menu_car_color_sort_key(const CarColorEntry *e)
{
    // Turns a colour into one number: greys first from light to dark, then the hues, starting just
    // past blue and ending with blue.
    float r = float(e->r) / 255.0f, g = float(e->g) / 255.0f, b = float(e->b) / 255.0f;
    float high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    float d = high - low;
    float s = high == 0.0f ? 0.0f : d / high;
    float h = 0.0f;
    // Equal channels have no hue and would divide by zero; h stays 0 and the low saturation sends
    // them to the grey branch.
    if (d != 0.0f) {
        if (high == r)
            h = (g - b) / d;
        else if (high == g)
            h = (b - r) / d + 2.0f;
        else
            h = (r - g) / d + 4.0f;
        h = h * 60.0f;
        // Reds leaning to blue come out negative: 255, 0, 128 gives about -30, which becomes 330.
        if (h < 0.0f)
            h = h + 360.0f;
    }
    float k;
    // Hues are turned by 120 degrees and placed above the 152 steps kept for greys. Pure red: 0 +
    // 120 + 152 = 272. Pure blue: 240 + 120 = 360, which does not wrap, + 152 = 512. Magenta at
    // 300 wraps to 60 and gives 212, ahead of red.
    if (s >= 0.25f) {
        k = h + 120.0f;
        if (k > 360.0f)
            k = k - 360.0f;
        k = k + 152.0f;
    } else {
        // White gives 0 and black 152, so greys fill the range below the hues.
        k = (1.0f - high) * 152.0f;
    }
    // Multiplies by 1/512, which brings the key into 0 to 1: red becomes 0.53125 and blue 1.0.
    k = k * 0.001953125f;
    /* the marked two-tone entries after all others */
    if (!(e->raw[3] & 4) && (e->raw[7] & 1))
        k = k + 1.0f;
    return k;
}

static int garage_car_row(MenuHost *host, const char *label, uint8_t row[GARAGE_CAR_ROW])
{
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    uint32_t id = 0;
    // Label to id, then id to row. A null or unknown label or a row of another length gives 0, and
    // `row` must not be read then.
    return label && db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], label, &id) &&
           db_row_by_id(t->image[MENU_CAR_ROWS], t->size[MENU_CAR_ROWS], id, row, GARAGE_CAR_ROW) == GARAGE_CAR_ROW;
}

// Returns 1 so that a sort case can fill the key and report success in one statement;
// garage_text_key does the same but gives 0 for a null string.
static int garage_number_key(MenuGarageKey *out, double number)
{
    out->text = 0;
    out->number = number;
    out->chars = nullptr;
    return 1;
}

static int garage_text_key(MenuGarageKey *out, const char *chars)
{
    if (!chars)
        return 0;
    out->text = 1;
    out->number = 0;
    // The key borrows the characters, so the string has to live as long as the key.
    out->chars = chars;
    return 1;
}

int menu_garage_sort_key(AdhocContext *ctx, const AdhocValue *element, int32_t type, MenuGarageKey *out)
{
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *car = adhoc_as_object(element, ADHOC_KIND_OBJECT);
    if (!host || !car || type < 0 || type >= GARAGE_SORT_TYPES)
        return 0;
    uint8_t unit[32];
    menu_game_read_compact_unit(ctx, car, unit);
    // An 18-bit number that starts at bit 1 of byte 9: 7 bits, then 8, then 3. Bytes 0x90, 0x01,
    // 0x00 give 72 + 128 = 200.
    uint32_t power = uint32_t(unit[9] >> 1) | (uint32_t(unit[10]) << 7) | (uint32_t(unit[11] & 7) << 15);
    uint32_t weight = plat_read_u16le(unit + 12) & 0x1FFF;
    const char *label = menu_car_label_of(ctx, element);
    uint8_t row[GARAGE_CAR_ROW];
    AdhocValue v;
    switch (type) {
    case 0: return garage_number_key(out, plat_read_u16le(unit + 24) & 0x3FF);
    case 1: return garage_number_key(out, power);
    case 2: return garage_number_key(out, weight);
    // Weight per 100 units of power: 1200 and 300 give 400. The division is in floating point, so
    // zero power with a nonzero weight gives infinity, which sorts last when ascending.
    case 3: return garage_number_key(out, float(weight) / (float(power) / 100.0f));
    case 4: return garage_number_key(out, uint32_t(unit[16]) | (uint32_t(unit[17]) << 8) | (uint32_t(unit[18]) << 16));
    case 5:
    case 6:
    case 7:
    case 8:
        if (!garage_car_row(host, label, row))
            return 0;
        // The field for type 6 is signed, so 0xFFFF sorts as -1, before 0. Bytes 14 and 16 are the
        // ones the pickup lists use as country and tuner index.
        return garage_number_key(out, type == 5   ? double(plat_read_u32le(row + 8))
                                      : type == 6 ? double(int16_t(plat_read_u16le(row + 12)))
                                      : type == 7 ? double(row[14])
                                                  : double(row[16]));
    case 9:
        return adhoc_get_own_member(ctx, car, "short_name", &v) && garage_text_key(out, adhoc_string_chars(&v));
    case 10: {
        CarCatalog *cat = menu_get_catalog(host);
        return cat && label && garage_text_key(out, db_catalog_drivetrain_name(cat, label));
    }
    case 11: {
        // This static list is filled again on each call; only the computed number leaves the
        // function.
        static CarColorEntry list[GARAGE_COLOR_MAX];
        int32_t n = label ? menu_car_color_list(host, label, list, GARAGE_COLOR_MAX) : 0;
        int32_t index = adhoc_get_own_member(ctx, car, "color_index", &v) ? menu_value_to_int(&v) : 0;
        // A colour index outside the list gives key 0 and not a failure, so the sort can go on.
        return garage_number_key(out, index >= 0 && index < n ? double(menu_car_color_sort_key(&list[index])) : 0.0);
    }
    default:
        // The script method may answer with a number or a string, and the kind of key follows the
        // answer.
        if (adhoc_call_method(ctx, car, "getAspiration", 0, nullptr, &v) != 1)
            return 0;
        if (adhoc_is_number(&v))
            return garage_number_key(out, adhoc_to_double(&v));
        return garage_text_key(out, adhoc_string_chars(&v));
    }
}

/* Only "A" to "Z" fold; a prefix sorts first. */
static int garage_text_compare(const char *a, const char *b)
{
    for (;; a++, b++) {
        // Read as unsigned, so bytes above 127 sort after ASCII and not before it.
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        // Stops at the first difference or at the common end. "GT" against "GT-R" compares 0 with
        // '-' and is negative, so the shorter one comes first.
        if (x != y || !x)
            return x - y;
    }
}

int menu_garage_key_compare(const MenuGarageKey *a, const MenuGarageKey *b)
{
    if (a->text && b->text)
        return garage_text_compare(a->chars, b->chars);
    // Also reached when just one key is text, which then counts as number 0. NaN is neither less
    // nor greater, so it compares as equal.
    return a->number < b->number ? -1 : a->number > b->number ? 1 : 0;
}

/* The key of the element in slot `at`. Keys of reading types are kept
 * per element and move with it: reading the same data again gives the
 * same key, so a key that fails still fails at the same comparison. The
 * aspiration key runs the element's own native every time. */
static int garage_slot_key(AdhocContext *ctx, const AdhocValue *element, int32_t type, MenuGarageKey *keys,
                           uint8_t *known, int32_t at, MenuGarageKey *out)
{
    if (!keys)
        return menu_garage_sort_key(ctx, element, type, out);
    // A key that fails is not marked as known, so the next request tries to read it again.
    if (!known[at]) {
        if (!menu_garage_sort_key(ctx, element, type, &keys[at]))
            return 0;
        known[at] = 1;
    }
    *out = keys[at];
    return 1;
}

// A stable insertion sort on the script's own array, which is also the return value. Ascending [5,
// 2, 4] becomes [2, 5, 4] and then [2, 4, 5]. On a failing key the result is an error and `out`
// stays nil.
int32_t menu_native_garage_sort(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    int32_t type = int32_t((intptr_t)data);
    AdhocObject *array = argc >= 1 ? adhoc_as_object(&argv[0], ADHOC_KIND_ARRAY) : nullptr;
    adhoc_make_nil(out);
    if (!array)
        return adhoc_error(ctx, "garage sort requires an array");
    /* nil, false and 0 sort descending; NaN counts as nonzero */
    int ascending = argc < 2 || (adhoc_value_type(&argv[1]) != ADHOC_NIL && adhoc_to_double(&argv[1]) != 0.0);
    int32_t n = adhoc_array_length(array);
    MenuGarageKey *keys = nullptr;
    uint8_t *known = nullptr;
    if (type != GARAGE_ASPIRATION && n > 1) {
        keys = (MenuGarageKey *)malloc(sizeof *keys * size_t(n));
        known = (uint8_t *)calloc(size_t(n), 1);
        // If either allocation fails, both are dropped, so testing `keys` covers both arrays. The
        // sort then computes each key when needed, slower but with the same comparisons.
        if (!keys || !known) {
            free(keys);
            free(known);
            keys = nullptr;
            known = nullptr;
        }
    }
    int32_t result = 0;
    for (int32_t i = 1; i < n && result == 0; i++) {
        AdhocValue moving, before;
        adhoc_array_get(&moving, array, i);
        MenuGarageKey moving_key = {}, moving_saved = {};
        // Slot i may be overwritten while elements move up, so its key and flag are taken out
        // together with the element.
        uint8_t moving_known = known ? known[i] : 0;
        if (keys)
            moving_saved = keys[i];
        int32_t j = i;
        while (j > 0) {
            /* a kept key needs no look at the element itself */
            int fetched = !(known && known[j - 1]);
            // When this is skipped, `before` is unset, but garage_slot_key looks at the element
            // only if the key of that slot is unknown.
            if (fetched)
                adhoc_array_get(&before, array, j - 1);
            MenuGarageKey b;
            int ok = 1;
            if (keys) {
                /* the moving element's key travels with it in a local */
                if (!moving_known) {
                    ok = menu_garage_sort_key(ctx, &moving, type, &moving_saved);
                    moving_known = ok;
                }
                moving_key = moving_saved;
            } else {
                ok = menu_garage_sort_key(ctx, &moving, type, &moving_key);
            }
            if (!ok || !garage_slot_key(ctx, &before, type, keys, known, j - 1, &b)) {
                result = adhoc_error(ctx, "garage sort key unavailable");
                break;
            }
            int order = menu_garage_key_compare(&b, &moving_key);
            // Equal keys stop the move in both directions, so equal cars keep their order.
            if (ascending ? order <= 0 : order >= 0)
                break;
            // The element is needed only now that it really moves up, so a comparison that ends
            // the loop costs no fetch.
            if (!fetched)
                adhoc_array_get(&before, array, j - 1);
            adhoc_array_set(array, j, &before);
            if (keys) {
                // Keys and flags move with their element, so slot j always describes array element
                // j.
                keys[j] = keys[j - 1];
                known[j] = known[j - 1];
            }
            j--;
        }
        // Runs after an error too: the held element goes back into the open slot, so the array
        // still has each of its elements, if only partly sorted.
        adhoc_array_set(array, j, &moving);
        if (keys) {
            keys[j] = moving_saved;
            known[j] = moving_known;
        }
    }
    free(keys);
    free(known);
    if (result == 0)
        *out = argv[0];
    return result;
}

/* ------------------------------------------------------------------ */
/* Pickup filters                                                       */

/* A filter argument accepts every car when it is no string or "all". */
static int garage_filter_passes(int32_t argc, const AdhocValue *argv, int32_t at, const char *value)
{
    const char *wanted = at < argc ? adhoc_string_chars(&argv[at]) : nullptr;
    if (!wanted || strcmp(wanted, "all") == 0)
        return 1;
    // A car without a value, such as a missing drive-train name, fails a filter that names
    // something.
    return value && strcmp(value, wanted) == 0;
}

/* pickupCountry 0, pickupTuner 1, pickup 2 (methods of the garage) */
int32_t menu_native_garage_pickup(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    intptr_t which = (intptr_t)data;
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (!host || !self)
        return 0;
    menu_load_car_tables(host);
    // Changes the garage object itself: its type is set and riding_car removed before any car is
    // looked at, whichever pickup was called.
    adhoc_set_object_type(self, &menu_garage_view_type);
    adhoc_remove_member(ctx, self, "riding_car");
    AdhocObject *result = adhoc_new_array(ctx);
    AdhocValue held, cars, item;
    adhoc_make_object_value(&held, result);
    adhoc_pin(ctx, &held);
    // A garage without a cars array gives an empty result, not an error.
    AdhocObject *list = adhoc_get_own_member(ctx, self, "cars", &cars) ? adhoc_as_object(&cars, ADHOC_KIND_ARRAY)
                                                                        : nullptr;
    /* the names noted by index, for the country and tuner lists */
    static char noted[256][32];
    static uint8_t seen[256];
    // Clearing the flags is enough: the names left in `noted` by an earlier call are read only
    // where `seen` is set again.
    memset(seen, 0, sizeof seen);
    CarCatalog *cat = menu_get_catalog(host);
    int32_t failed = 0;
    for (int32_t i = 0; list && i < adhoc_array_length(list) && !failed; i++) {
        adhoc_array_get(&item, list, i);
        if (adhoc_value_type(&item) == ADHOC_NIL)
            continue;
        const char *label = menu_car_label_of(ctx, &item);
        uint8_t row[GARAGE_CAR_ROW];
        // One car without a table row fails the whole call. Past this test `label` is known to be
        // non-null.
        if (!garage_car_row(host, label, row)) {
            failed = adhoc_error(ctx, "garage catalogue unavailable");
            break;
        }
        AdhocValue arg, country, tuner;
        adhoc_make_string(&arg, ctx, label);
        if (menu_native_car_row(ctx, nullptr, (void *)"GetCountry", 1, &arg, &country) < 0 ||
            menu_native_car_row(ctx, nullptr, (void *)"GetTuner", 1, &arg, &tuner) < 0) {
            failed = -1;
            break;
        }
        const char *drive = cat ? db_catalog_drivetrain_name(cat, label) : nullptr;
        // The country list ignores the filters and covers each car; the tuner list and the car
        // list apply country, tuner and drive train, in that argument order.
        if (which != 0 && !(garage_filter_passes(argc, argv, 0, adhoc_string_chars(&country)) &&
                            garage_filter_passes(argc, argv, 1, adhoc_string_chars(&tuner)) &&
                            garage_filter_passes(argc, argv, 2, drive)))
            continue;
        if (which == 2) {
            adhoc_array_push(ctx, result, &item);
            continue;
        }
        // A byte cannot exceed 255, so it always fits the two 256-entry tables.
        uint8_t index = which == 0 ? row[14] : row[16];
        const char *name = adhoc_string_chars(which == 0 ? &country : &tuner);
        seen[index] = 1;
        snprintf(noted[index], sizeof noted[index], "%s", name ? name : "");
    }
    // Gives each name once, in index order and not in garage order: cars with indexes 7, 2, 7
    // yield the name of 2 and then that of 7.
    for (int32_t index = 0; which != 2 && !failed && index < 256; index++)
        if (seen[index]) {
            adhoc_make_string(&item, ctx, noted[index]);
            adhoc_array_push(ctx, result, &item);
        }
    adhoc_unpin(ctx, &held);
    // The partly filled array is not handed out on failure; `out` is still nil from the start.
    if (failed)
        return failed;
    *out = held;
    return 0;
}
