/*
 * game_cars.cpp: the game's car records on garage car objects (the full
 * car record and its oil state, the compact unit) and the car operations
 * served by the race session's car hooks, with the setup settings and
 * gear bounds those operations read.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <string.h>

/* --- full car record --- */

int game_read_full_car(AdhocContext *vm, AdhocObject *car, FullCarRecord *out)
{
    if (!vm || !car || !out)
        return 0;
    // Works on a local copy so that *out stays unchanged when the read fails.
    FullCarRecord record;
    if (game_read_blob(vm, car, "full_car_kz7", &record, sizeof record) != sizeof record)
        return 0;
    // The script-visible oil_state array takes precedence over the same bytes in the blob, but
    // only as a whole: a wrong length or one entry that is not a number leaves the blob's oil
    // bytes in place.
    AdhocObject *oil = game_array_member(vm, car, "oil_state");
    if (oil && adhoc_array_length(oil) == GAME_OIL_STATE_SIZE) {
        uint8_t bytes[GAME_OIL_STATE_SIZE];
        int numbers = 1;
        for (int i = 0; i < GAME_OIL_STATE_SIZE && numbers; i++) {
            AdhocValue v;
            adhoc_array_get(&v, oil, i);
            numbers = adhoc_is_number(&v);
            bytes[i] = (uint8_t)game_value_i64(&v);
        }
        if (numbers)
            memcpy((uint8_t *)&record + GAME_OIL_STATE_OFFSET, bytes, sizeof bytes);
    }
    *out = record;
    return 1;
}

int game_write_full_car(AdhocContext *vm, AdhocObject *car, const FullCarRecord *record)
{
    if (!game_write_blob(vm, car, "full_car_kz7", record, sizeof *record))
        return 0;
    // The array is rebuilt from the record just written. Were it left as it was, the next
    // game_read_full_car would lay the old oil bytes over the new ones.
    const uint8_t *oil = (const uint8_t *)record + GAME_OIL_STATE_OFFSET;
    AdhocObject *array = adhoc_new_array(vm);
    for (int i = 0; i < GAME_OIL_STATE_SIZE; i++) {
        AdhocValue v;
        adhoc_make_int(&v, oil[i]);
        adhoc_array_push(vm, array, &v);
    }
    game_set_object(vm, car, "oil_state", array);
    return 1;
}

// Prefers the riding_car object and falls back to the entry of cars at riding_index. Returns null
// when neither leads to a car, so callers must check.
AdhocObject *game_riding_car(AdhocContext *vm, AdhocObject *game)
{
    AdhocObject *garage = game_object_member(vm, game, "garage");
    if (!garage)
        return nullptr;
    AdhocObject *car = game_object_member(vm, garage, "riding_car");
    if (car)
        return car;
    int64_t index;
    AdhocObject *cars = game_array_member(vm, garage, "cars");
    if (!cars || !game_int_member(vm, garage, "riding_index", &index) || index < 0 || index >= adhoc_array_length(cars))
        return nullptr;
    AdhocValue v;
    adhoc_array_get(&v, cars, (int32_t)index);
    AdhocObject *o = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    // Class objects share the object kind, so the sub kind is needed to keep a class from passing
    // for a car.
    return o && adhoc_object_sub_kind(o) != ADHOC_SUB_CLASS ? o : nullptr;
}

// Reads the whole record, replaces its oil bytes and writes it back, which updates the blob and
// the oil_state array together. The game is marked dirty only after the write has succeeded.
int game_store_oil_state(AdhocContext *vm, AdhocObject *game, const uint8_t oil[GAME_OIL_STATE_SIZE])
{
    AdhocObject *car = vm && oil ? game_riding_car(vm, game) : nullptr;
    FullCarRecord record;
    if (!car || !game_read_full_car(vm, car, &record))
        return 0;
    memcpy((uint8_t *)&record + GAME_OIL_STATE_OFFSET, oil, GAME_OIL_STATE_SIZE);
    if (!game_write_full_car(vm, car, &record))
        return 0;
    game_mark_dirty(vm, game);
    return 1;
}

/* --- compact unit --- */

int game_read_compact_unit(AdhocContext *vm, AdhocObject *car, uint8_t out[GAME_COMPACT_UNIT_SIZE])
{
    if (!out)
        return 1;
    // The result is 1 in all cases, so a caller cannot tell a missing unit by it; what it gets
    // then is zeros plus whatever integer members the car has.
    memset(out, 0, GAME_COMPACT_UNIT_SIZE);
    if (!vm || !car)
        return 1;
    uint8_t unit[GAME_COMPACT_UNIT_SIZE];
    if (game_read_blob(vm, car, "compact_unit_kz7", unit, sizeof unit) == sizeof unit)
        memcpy(out, unit, sizeof unit);
    // Integer members of the car override the blob's bytes at these offsets, so a script's change
    // to a member such as odometer shows without rewriting the blob. Other types are skipped and
    // leave the blob's value.
    static const struct {
        const char *name;
        uint8_t offset;
        uint8_t width;
    } kFields[] = {
        {"code", 0, 4}, {"table", 4, 4}, {"flags", 8, 8}, {"acquisition_word", 16, 4}, {"odometer", 20, 4},
        {"history", 24, 4},
    };
    for (const auto &f : kFields) {
        AdhocValue v;
        if (!adhoc_get_member(vm, car, f.name, &v) || !game_value_is_int(&v))
            continue;
        uint64_t bits = (uint64_t)v.payload.i;
        // The low half goes first: flags of 0x100000002 store 2 at offset 8 and 1 at offset 12.
        // Fields of width 4 keep just the low 32 bits.
        plat_write_u32le(out + f.offset, (uint32_t)bits);
        if (f.width == 8)
            plat_write_u32le(out + f.offset + 4, (uint32_t)(bits >> 32));
    }
    return 1;
}

/* --- setup settings --- */

enum { FULL_CAR_ACTIVE_SLOTS = 3, SETUP_COLOUR = 24 };

// Returns a pointer into the record itself, so writes through it change the record and it is valid
// only as long as the record is. An active index of 3 or more gives null.
uint8_t *game_active_setup(FullCarRecord *record)
{
    uint32_t active = plat_read_u32le((const uint8_t *)record + FULL_CAR_ACTIVE_SETUP);
    return active < FULL_CAR_ACTIVE_SLOTS ? record->setups[active].bytes : nullptr;
}

/* The settings whose place in the slot is known: (page, parameter) to a
 * slot offset and width. */
static const struct {
    uint8_t page, parameter;
    uint16_t offset;
    uint8_t width;
} kSetupParams[] = {
    {3, 8, 300, 2},  /* default final drive */
    {3, 9, 298, 1},  /* gear top-speed setting */
    {3, 10, 296, 2}, /* final drive */
};

static int game_setup_param(int page, int parameter, uint16_t *offset, uint8_t *width)
{
    for (const auto &p : kSetupParams) {
        if (p.page == page && p.parameter == parameter) {
            *offset = p.offset;
            *width = p.width;
            return 1;
        }
    }
    return 0;
}

int game_setup_get_param(const FullCarRecord *record, int page, int parameter, int32_t *out)
{
    uint16_t offset;
    uint8_t width;
    if (!record || !out || !game_setup_param(page, parameter, &offset, &width))
        return 0;
    // The cast drops const only to share the lookup; the slot is just read here.
    const uint8_t *slot = game_active_setup((FullCarRecord *)record);
    if (!slot)
        return 0;
    *out = width == 2 ? (int32_t)plat_read_u16le(slot + offset) : slot[offset];
    return 1;
}

int game_setup_set_param(FullCarRecord *record, int page, int parameter, int32_t value)
{
    uint16_t offset;
    uint8_t width;
    if (!record || !game_setup_param(page, parameter, &offset, &width))
        return 0;
    uint8_t *slot = game_active_setup(record);
    // Values that do not fit the field are refused rather than cut, so a failed call leaves the
    // record unchanged.
    if (!slot || value < 0 || value > (width == 2 ? 0xFFFF : 0xFF))
        return 0;
    // Stored low byte first, to match plat_read_u16le in the getter: a final drive of 4250
    // (0x109A) puts 0x9A at offset 296 and 0x10 at 297.
    slot[offset] = (uint8_t)value;
    if (width == 2)
        slot[offset + 1] = (uint8_t)(value >> 8);
    return 1;
}

// Gives each ratio a range to move in without crossing its neighbours. ratios must hold count + 1
// values: index 0 stands apart and the gears run from 1 to count, expected in falling order.
void game_smooth_gear_bounds(int32_t count, const int16_t *ratios, int32_t lower[10], int32_t upper[10])
{
    if (lower)
        memset(lower, 0, 10 * sizeof(int32_t));
    if (upper)
        memset(upper, 0, 10 * sizeof(int32_t));
    // With at most 9 gears, index count still fits the arrays of 10. A refused call leaves zeros
    // in the bounds it was given.
    if (!ratios || !lower || !upper || count < 1 || count > 9)
        return;
    int32_t r[10];
    for (int i = 0; i <= count; i++)
        r[i] = ratios[i];
    lower[0] = r[0] * 7 / 8;
    upper[0] = r[0] * 9 / 8;
    // Neighbours each get a third of the gap between them, and the outer ends get an eighth of
    // their own ratio. For gears 3000, 2100 and 1500 the ranges are 2700..3375, 1900..2400 and
    // 1312..1700.
    for (int i = 1; i <= count; i++) {
        upper[i] = i == 1 ? r[1] * 9 / 8 : r[i] + (r[i - 1] - r[i]) / 3;
        lower[i] = i == count ? r[count] * 7 / 8 : r[i] - (r[i] - r[i + 1]) / 3;
    }
}

/* --- car operations --- */

int game_make_car(AdhocContext *vm, AdhocObject *car, const char *label, int32_t colour, int64_t distance)
{
    if (!vm || !car || adhoc_object_kind(car) != ADHOC_KIND_OBJECT || !label || !game_make_car_available())
        return 0;
    uint8_t unit[GAME_COMPACT_UNIT_SIZE] = {0};
    FullCarRecord record;
    memset(&record, 0, sizeof record);
    // All negative colours are passed on as -1. The hook fills both the unit and the record, which
    // start out zeroed.
    if (!game_hook_make_car(label, colour < 0 ? -1 : colour, distance, game_next_car_seed(), unit, &record))
        return 0;
    if (!game_write_full_car(vm, car, &record) || !game_write_blob(vm, car, "compact_unit_kz7", unit, sizeof unit))
        return 0;
    game_set_string(vm, car, "car_code", label);
    const uint8_t *slot = game_active_setup(&record);
    // If the active index is out of range, the colour comes from the first setup instead of a null
    // slot.
    game_set_int(vm, car, "color_index", (slot ? slot : record.setups[0].bytes)[SETUP_COLOUR]);
    // Offset 20 is the odometer's place in the compact unit. The member must agree with it, as
    // game_read_compact_unit lets the member win.
    game_set_int(vm, car, "odometer", plat_read_u32le(unit + 20));
    game_register_car_setting_natives(vm, car);
    return 1;
}

// The hook works on a local copy of the record and nothing is written back, so the car object does
// not change.
int game_evaluate_owned_car(AdhocContext *vm, AdhocObject *car, int32_t out[3])
{
    FullCarRecord record;
    return out && game_read_full_car(vm, car, &record) && game_hook_car_eval(&record, out);
}

int game_car_model_values(AdhocContext *vm, AdhocObject *car, float out[12])
{
    FullCarRecord record;
    return out && game_read_full_car(vm, car, &record) && game_hook_car_model(&record, out);
}

// The order of the && chain matters: the defaults are written to the car only if both the read and
// the hook succeeded.
int game_apply_part_defaults(AdhocContext *vm, AdhocObject *car)
{
    FullCarRecord record;
    return game_read_full_car(vm, car, &record) && game_hook_part_defaults(&record) &&
           game_write_full_car(vm, car, &record);
}

int game_car_engine_curve(AdhocContext *vm, AdhocObject *car, int32_t kind, int32_t value, EngineCurveData *out)
{
    FullCarRecord record;
    // For kinds other than 1, whatever the hook does to the local record is dropped on return. For
    // kind 1, a result of 0 can also mean that the write back failed.
    if (!out || !game_read_full_car(vm, car, &record) || !game_hook_engine_curve(&record, kind, value, out))
        return 0;
    /* only kind 1 (gear ratios fitted to the final drive) changes the car */
    return kind != 1 || game_write_full_car(vm, car, &record);
}
