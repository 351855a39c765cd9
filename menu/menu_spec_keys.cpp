/*
 * menu_spec_keys.cpp: how the menus turn database labels into SpecCode
 * keys and back (catalogue cars first, then the tuned cars; courses for
 * the favourites), the race tables a host keeps, and the small natives
 * that hand keys, part keys and raw part rows to the scripts.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Maps labels to 64-bit keys and keys to database rows, with the table or part kind in the high 32
// bits and the row id in the low 32. A label is looked up in an index image, either one the host
// keeps loaded or one read from disc for that call and freed again. In the other direction, the
// high half of a key picks the index or table file and the low half finds the entry. The part
// natives start from the car's spec_id member, which names its parts file. Natives that return
// keys give the scripts -1 when there is none.
#define SPECDB_ROOT "/specdb/VX8_US2560/"

enum {
    KEYS_PART_ROW_MAX = 256,
    KEYS_PART_KIND_END = 39,
    KEYS_TRANSMISSION_BYTE = 58,
    KEYS_NAME_TABLE_AT = 219,
    KEYS_NAME_SIZE = 24,
};

// Fills images and sizes, which need room for count entries, and leaves the buffers with the host.
// A file that could not be read gets a null image and size 0, so a lookup must cope with both.
void menu_read_tables(MenuHost *host, const char *const *paths, int32_t count, uint8_t **images, uint64_t *sizes,
                      int32_t *loaded)
{
    if (!host || *loaded)
        return;
    /* one attempt per host: a missing file stays missing */
    *loaded = 1;
    for (int32_t i = 0; i < count; i++) {
        uint64_t size = 0;
        images[i] = (uint8_t *)disc_read_file(host->disc, paths[i], &size);
        sizes[i] = images[i] ? size : 0;
    }
}

void menu_load_race_tables(MenuHost *host)
{
    static const char *const paths[2] = {SPECDB_ROOT "RACE.idi", SPECDB_ROOT "RACE.dbt"};
    // The host test has to come first, since the arguments already read its members.
    if (host)
        menu_read_tables(host, paths, 2, host->race_tables, host->race_table_sizes, &host->race_tables_loaded);
}

// Builds a key from an item's own "table" and "code" members: table 7 and code 5 give
// 0x0000000700000005. When either is absent it returns 0 and leaves out untouched.
int menu_item_key(AdhocContext *ctx, const AdhocValue *item, uint64_t *out)
{
    AdhocObject *object = adhoc_as_object(item, ADHOC_KIND_OBJECT);
    AdhocValue code, table;
    if (!object || !adhoc_get_own_member(ctx, object, "code", &code) ||
        !adhoc_get_own_member(ctx, object, "table", &table))
        return 0;
    // Integers are cut to their low 32 bits, so -1 becomes 0xFFFFFFFF and cannot spill into the
    // other half of the key. Other values go through menu_value_to_int first.
    auto low = [](const AdhocValue *v) {
        return v->tag == ADHOC_INT || v->tag == ADHOC_LONG ? uint32_t(v->payload.i) : uint32_t(menu_value_to_int(v));
    };
    *out = (uint64_t(low(&table)) << 32) | low(&code);
    return 1;
}

// Reads and frees the whole index on each call, so it suits single lookups rather than loops. A
// null host, a null label or an unreadable file counts as not found.
int menu_index_file_id(MenuHost *host, const char *path, const char *label, uint32_t *out_id)
{
    uint64_t size = 0;
    void *index = host && label ? disc_read_file(host->disc, path, &size) : nullptr;
    int found = index && db_label_to_id(index, size, label, out_id);
    free(index);
    return found;
}

// A catalogue car's key is the bare id with a high half of 0; a tuned car carries SPEC_ENEMY_CARS
// there. A label present in both indexes resolves to the catalogue car.
SpecCode menu_car_key(MenuHost *host, const char *label)
{
    if (!host || !label)
        return SPEC_CODE_NONE;
    menu_load_car_tables(host);
    uint32_t id = 0;
    if (db_label_to_id(host->car_tables.image[MENU_CAR_INDEX], host->car_tables.size[MENU_CAR_INDEX], label, &id))
        return id;
    if (menu_index_file_id(host, SPECDB_ROOT "TUNED_CAR.idi", label, &id))
        return (SpecCode(SPEC_ENEMY_CARS) << 32) | id;
    return SPEC_CODE_NONE;
}

// Takes either a string or an object that holds the label in a member. "car_code" wins over
// "code", but if it is absent or not a string the search goes on to "code".
const char *menu_car_label_of(AdhocContext *ctx, const AdhocValue *value)
{
    if (!value)
        return nullptr;
    const char *text = adhoc_string_chars(value);
    if (text)
        return text;
    AdhocObject *object = adhoc_as_object(value, ADHOC_KIND_OBJECT);
    if (!object)
        return nullptr;
    AdhocValue member;
    for (const char *name : {"car_code", "code"})
        if (adhoc_get_own_member(ctx, object, name, &member) && adhoc_string_chars(&member))
            return adhoc_string_chars(&member);
    return nullptr;
}

uint64_t menu_favourite_label_to_code(MenuHost *host, const char *label)
{
    SpecCode key = menu_car_key(host, label);
    // A null label gets SPEC_CODE_NONE from menu_car_key and has to stop here, before the course
    // lookup uses it.
    if (key != SPEC_CODE_NONE || !label)
        return key;
    menu_load_course_tables(host);
    uint32_t id = 0;
    if (db_label_to_id(host->course_tables[MENU_COURSE_INDEX], host->course_table_sizes[MENU_COURSE_INDEX], label,
                       &id))
        return (SpecCode(SPEC_COURSE) << 32) | id;
    return SPEC_CODE_NONE;
}

void menu_favourite_code_to_label(AdhocValue *out, AdhocContext *ctx, MenuHost *host, uint64_t code)
{
    const char *path = nullptr;
    // The none key is singled out before the shift so that its high half is not taken for a table
    // kind. It then selects no path and the label comes out empty.
    switch (code == SPEC_CODE_NONE ? UINT32_MAX : uint32_t(code >> 32)) {
    case SPEC_GENERIC_CAR: path = SPECDB_ROOT "GENERIC_CAR.idi"; break;
    case SPEC_ENEMY_CARS: path = SPECDB_ROOT "TUNED_CAR.idi"; break;
    case SPEC_COURSE: path = SPECDB_ROOT "COURSE.idi"; break;
    default: break;
    }
    char label[DB_FILE_LABEL_SIZE * 4] = "";
    if (path && host) {
        uint64_t size = 0;
        void *index = disc_read_file(host->disc, path, &size);
        const char *found = index ? db_id_to_label(index, size, uint32_t(code)) : nullptr;
        // Copied out before the index is freed, as found may point into it. An unknown id gives
        // the script an empty string, not nil.
        snprintf(label, sizeof label, "%s", found ? found : "");
        free(index);
    }
    adhoc_make_string(out, ctx, label);
}

/* ------------------------------------------------------------------ */
/* Natives on the calendar                                              */

static int keys_is_integer(const AdhocValue *v)
{
    return v->tag == ADHOC_INT || v->tag == ADHOC_LONG;
}

// A missing or non-string label is a script error, while a label that no index knows is an
// ordinary answer of -1.
int32_t menu_native_car_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out)
{
    adhoc_make_nil(out);
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!label)
        return adhoc_error(ctx, "car key requires a label");
    SpecCode key = menu_car_key(menu_host_of(ctx), label);
    adhoc_make_int(out, key == SPEC_CODE_NONE ? -1 : int64_t(key));
    return 0;
}

/* _getWheelKey (user data 29) and _getWingKey (30) */
int32_t menu_native_wheel_wing_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out)
{
    // The kind given as user data serves twice, to choose the index file and as the high half of
    // the key: kind 29 with id 5 gives (29 << 32) | 5, or 124554051589.
    uint32_t kind = uint32_t((uintptr_t)data);
    const char *label = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    uint32_t id = 0;
    const char *path = kind == SPEC_WHEEL ? SPECDB_ROOT "WHEEL.idi" : SPECDB_ROOT "WING.idi";
    // Unlike the car key, a missing label is no error here and answers -1, just as an unknown one
    // does.
    if (label && menu_index_file_id(menu_host_of(ctx), path, label, &id))
        adhoc_make_int(out, int64_t((uint64_t(kind) << 32) | id));
    else
        adhoc_make_int(out, -1);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Natives of a bound car                                               */

/* The car's `spec_id` (its GENERIC_CAR key); 0 without one. */
static int keys_spec_id(AdhocContext *ctx, AdhocObject *car, uint64_t *out)
{
    AdhocValue v;
    // Only the car's own member counts, not an inherited one, and out is written on success alone.
    if (!car || !adhoc_get_own_member(ctx, car, "spec_id", &v) || !keys_is_integer(&v))
        return 0;
    *out = uint64_t(v.payload.i);
    return 1;
}

// The file name is the key as 16 upper-case hex digits, so 0x2A reads CARS/000000000000002A. The
// caller frees the buffer; the size is 0 whenever the result is null.
uint8_t *menu_read_car_parts_file(MenuHost *host, uint64_t spec_id, uint64_t *out_size)
{
    char path[64];
    snprintf(path, sizeof path, SPECDB_ROOT "CARS/%016llX", (unsigned long long)spec_id);
    *out_size = 0;
    return host ? (uint8_t *)disc_read_file(host->disc, path, out_size) : nullptr;
}

// The file is an 8-byte header, whose first four bytes are a little-endian count, followed by
// 16-byte records. With 40 bytes, a count of 2 fits exactly (32 <= 32) and a count of 3 is
// refused. The size test must precede the subtraction, which would wrap below 8, and the 64-bit
// count keeps the product from overflowing.
static int keys_parts_file_valid(const uint8_t *file, uint64_t size)
{
    if (!file || size < 8)
        return 0;
    uint64_t count = plat_read_u32le(file);
    return count * 16 <= size - 8;
}

// Looks up the part for a type and stage in the car's own parts file. The file may be null with
// size 0, and it is passed on as it is; menu_native_exist_parts makes the same lookup but reports
// only whether a code came back.
int32_t menu_native_setting_part_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    uint64_t spec_id = 0;
    if (argc != 2 || !keys_is_integer(&argv[0]) || !keys_is_integer(&argv[1]) || !keys_spec_id(ctx, self, &spec_id))
        return adhoc_error(ctx, "part key requires car/type/stage");
    uint64_t size = 0;
    uint8_t *file = menu_read_car_parts_file(menu_host_of(ctx), spec_id, &size);
    uint64_t code = menu_game_car_part_code(file, size_t(size), menu_number_to_int(double(argv[0].payload.i)),
                                            menu_number_to_int(double(argv[1].payload.i)));
    free(file);
    adhoc_make_int(out, code == SPEC_CODE_NONE ? -1 : int64_t(code));
    return 0;
}

// Finds the table's file name in a block of fixed 24-byte names: kind 2 starts at byte 219 + 48 =
// 267. The bound on kind keeps the copy within the 39 names, and an empty name means the kind has
// no table. The caller frees the result.
void *menu_read_part_table(MenuHost *host, uint32_t kind, uint64_t *out_size)
{
    const CoreNameTables *names = core_name_tables();
    *out_size = 0;
    if (!host || !names || kind >= KEYS_PART_KIND_END)
        return nullptr;
    char name[KEYS_NAME_SIZE + 1];
    memcpy(name, names->bytes + KEYS_NAME_TABLE_AT + KEYS_NAME_SIZE * kind, KEYS_NAME_SIZE);
    // A name that fills all 24 bytes has no terminator of its own.
    name[KEYS_NAME_SIZE] = 0;
    if (!name[0])
        return nullptr;
    char path[80];
    snprintf(path, sizeof path, SPECDB_ROOT "%s.dbt", name);
    return disc_read_file(host->disc, path, out_size);
}

int32_t menu_native_exist_parts(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    adhoc_make_nil(out);
    uint64_t spec_id = 0;
    if (argc < 2 || !keys_is_integer(&argv[0]) || !keys_is_integer(&argv[1]) || !keys_spec_id(ctx, self, &spec_id))
        return adhoc_error(ctx, "isExistParts requires resolved car and type/stage");
    uint64_t size = 0;
    uint8_t *file = menu_read_car_parts_file(menu_host_of(ctx), spec_id, &size);
    /* a missing file still answers the kind every car has */
    uint64_t code = menu_game_car_part_code(file, size_t(size), menu_number_to_int(double(argv[0].payload.i)),
                                            menu_number_to_int(double(argv[1].payload.i)));
    free(file);
    adhoc_make_int(out, code != SPEC_CODE_NONE);
    return 0;
}

/* The bytes of a part row (at most 256), 0 when unavailable. */
static uint32_t keys_part_row(MenuHost *host, uint64_t key, uint8_t row[KEYS_PART_ROW_MAX])
{
    uint64_t size = 0;
    // A key of -1, the scripts' "none", has 0xFFFFFFFF as its high half; the kind bound refuses
    // it, so it ends as a width of 0.
    void *table = menu_read_part_table(host, uint32_t(key >> 32), &size);
    uint32_t width = 0;
    int64_t index = table ? db_find_row_index(table, size, uint32_t(key)) : -1;
    if (index >= 0)
        width = db_decode_row(table, size, uint32_t(index), row, KEYS_PART_ROW_MAX);
    free(table);
    // A width beyond the buffer counts as no row, since callers read row up to the returned width.
    return width > KEYS_PART_ROW_MAX ? 0 : width;
}

// Hands the decoded row to the script as an array with one integer, 0 to 255, per byte. A key
// without a row leaves nil and is no error, unlike a bad argument or absent name tables.
int32_t menu_native_setting_part_row(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    if (argc != 1 || !keys_is_integer(&argv[0]) || !core_name_tables())
        return adhoc_error(ctx, "setting part key unavailable");
    uint8_t row[KEYS_PART_ROW_MAX];
    uint32_t width = keys_part_row(menu_host_of(ctx), uint64_t(argv[0].payload.i), row);
    if (!width)
        return 0;
    AdhocObject *array = adhoc_new_array(ctx);
    for (uint32_t i = 0; i < width; i++) {
        AdhocValue item;
        adhoc_make_int(&item, row[i]);
        adhoc_array_push(ctx, array, &item);
    }
    adhoc_make_object_value(out, array);
    return 0;
}

int32_t menu_native_transmission_type(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    AdhocValue row;
    // The row native has already raised its error when it returns a negative value, so that is
    // only passed on.
    if (menu_native_setting_part_row(ctx, self, data, argc, argv, &row) < 0)
        return -1;
    AdhocObject *array = adhoc_as_object(&row, ADHOC_KIND_ARRAY);
    adhoc_make_nil(out);
    // The wanted byte has index 58, so the row needs at least 59 bytes. The nil of a missing row
    // is no array and becomes an error here.
    if (!array || adhoc_array_length(array) <= KEYS_TRANSMISSION_BYTE)
        return adhoc_error(ctx, "transmission row unavailable");
    adhoc_array_get(out, array, KEYS_TRANSMISSION_BYTE);
    return 0;
}

int32_t menu_native_cache_setting_parts(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    uint64_t spec_id = 0;
    if (argc != 0 || !keys_spec_id(ctx, self, &spec_id))
        return adhoc_error(ctx, "setting car key unavailable");
    uint64_t size = 0;
    uint8_t *file = menu_read_car_parts_file(menu_host_of(ctx), spec_id, &size);
    // The check runs before the write, so a missing or malformed file never reaches the car's
    // member. The buffer is freed on both outcomes.
    int ok = keys_parts_file_valid(file, size) &&
             menu_game_write_blob(ctx, self, "_setting_car_parts_kz7", file, size_t(size));
    free(file);
    return ok ? 0 : adhoc_error(ctx, "original CARS list unavailable");
}
