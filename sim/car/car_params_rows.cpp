/*
 * car_params_rows.cpp: the parameter block's integer work, shared by both
 * builds: reading spec-database rows through SpecDbOps, level values,
 * percent scaling, and the routines that copy one part's row into the
 * block (chassis, engine, steering, suspension, aids, clutch, tuning
 * parts, tyres).
 *
 * Rows come as host buffers; every index into them is a constant below
 * 256, inside the caller's buffer. The block is guest memory.
 */
#include "sim/car/car.h"
#include "sim/car/car_local.h"

#include <string.h>

/* ------------------------------------------------------------------ */
/* Rows                                                                 */

int32_t sim_car_read_row_n(const SpecDbOps *ops, uint64_t code, uint32_t n, uint8_t *out, uint32_t capacity)
{
    // Without a reader the result is 0 and out is left untouched, so a caller that looks at the
    // row regardless must clear its buffer first, as sim_car_read_part_byte does.
    if (!ops || !ops->read_row)
        return 0;
    // A 64-bit code travels as two words: the high 32 bits first, then the low 32 bits.
    return ops->read_row(ops->db, (uint32_t)(code >> 32), (uint32_t)code, n, out, capacity);
}

// Reads row 0 of the part code held at slot + code_offset. out must have room for
// SIM_CAR_ROW_CAPACITY bytes, since that is the capacity passed on.
int32_t sim_car_read_slot_row(const SpecDbOps *ops, uint32_t slot, uint32_t code_offset, uint8_t *out)
{
    return sim_car_read_row_n(ops, guest_read_u64(slot + code_offset), 0, out, SIM_CAR_ROW_CAPACITY);
}

int sim_car_part_fitted(uint32_t slot, uint32_t code_offset) { return guest_read_u64(slot + code_offset) != SPEC_CODE_NONE; }

// Returns one byte of a fitted part's row, or 0xFFFFFFFF when no part is fitted. No row byte can
// equal that value, so callers can tell an absent part from a byte of 0.
uint32_t sim_car_read_part_byte(const SpecDbOps *ops, uint32_t slot, uint32_t code_offset, uint32_t index)
{
    if (!sim_car_part_fitted(slot, code_offset))
        return 0xFFFFFFFFu;
    uint8_t row[SIM_CAR_ROW_CAPACITY] = {0};
    sim_car_read_slot_row(ops, slot, code_offset, row);
    return index < sizeof(row) ? row[index] : 0;
}

// Interpolates linearly between lo and hi over count levels numbered from 1. With count 5, lo 10,
// hi 30 and level 3 the result is 10 + (2 * 20) / 4 = 20. The arithmetic is signed, so hi may be
// below lo, and the division drops the fraction.
uint8_t sim_car_level_value(uint8_t count, uint8_t lo, uint8_t hi, uint8_t level, int guarded)
{
    // One level or none leaves nothing to interpolate, and a count of 1 would divide by zero
    // below.
    if (count < 2)
        return lo;
    // With guarded set, level 0 gives the same value as level 1. Unguarded, it lands one step
    // below lo: 5 instead of 10 in the example above.
    int32_t l = (guarded && level == 0) ? 1 : level;
    return (uint8_t)(lo + ((l - 1) * (hi - lo)) / (count - 1));
}

/* ------------------------------------------------------------------ */
/* Scaling of block fields                                              */

void sim_car_scale_u8(uint32_t params, uint32_t at, uint32_t percent)
{
    // Scales in place and drops the fraction: 55 at 90 percent becomes 49. Repeated calls
    // compound, so the base value has to be in the block first.
    guest_write_u8(params + at, (uint8_t)((percent * guest_read_u8(params + at)) / 100u));
}

void sim_car_scale_u16(uint32_t params, uint32_t at, uint32_t percent)
{
    guest_write_u16(params + at, (uint16_t)((percent * guest_read_u16(params + at)) / 100u));
}

void sim_car_scale_i16(uint32_t params, uint32_t at, uint32_t percent, int32_t divisor)
{
    // The cast keeps the product signed. With an unsigned percent a negative field would turn into
    // a huge positive number before the division. -150 at 90 with divisor 100 gives -135. The
    // divisor must not be 0.
    guest_write_i16(params + at, (int16_t)(((int32_t)percent * guest_read_i16(params + at)) / divisor));
}

// a and b are byte offsets of two 16-bit percentages in the row. Each call multiplies onto what is
// already there: a power scale of 1000 becomes 1100 after a part with 110, then 1155 after one
// with 105. The fields must therefore hold their neutral 1000 and 100 before the first part.
void sim_car_power_scale(uint32_t params, const uint8_t *row, uint32_t a, uint32_t b)
{
    uint32_t ua = sim_car_row_u16(row, a), ub = sim_car_row_u16(row, b);
    guest_set(params, PARAMS_POWER_SCALE, (uint16_t)((ua * guest_get(params, PARAMS_POWER_SCALE)) / 100u));
    guest_set(params, PARAMS_POWER_PERCENT, (uint8_t)((ub * guest_get(params, PARAMS_POWER_PERCENT)) / 100u));
}

/* ------------------------------------------------------------------ */
/* One part's row into the block                                        */

static void sim_car_copy_bytes(uint32_t params, uint32_t at, const uint8_t *row, uint32_t from, uint32_t n)
{
    for (uint32_t i = 0; i < n; i++)
        guest_write_u8(params + at + i, row[from + i]);
}

void sim_car_apply_steer_row(uint32_t params, const uint8_t *row)
{
    // The 36 table bytes are three runs of 12, at 388, 400 and 412. The row stores them in another
    // order: its second run (from byte 13) fills the third table and its third run (from byte 25)
    // the second.
    guest_set(params, PARAMS_STEER_COUNT, 2, 6);
    guest_set(params, PARAMS_MAX_STEER, row[37]);
    sim_car_copy_bytes(params, 412, row, 13, 12);
    guest_set(params, PARAMS_STEER_COUNT, 0, 6);
    sim_car_copy_bytes(params, 388, row, 1, 12);
    guest_set(params, PARAMS_STEER_COUNT, 1, 6);
    sim_car_copy_bytes(params, 400, row, 25, 12);
}

/* The tyre kind byte of a tyre row is 6 ... 10 for tyres whose grip-angle
 * rows the chassis carries. */
static int sim_car_tyre_kind_takes_chassis(uint32_t kind) { return kind - 6u < 5u; }

void sim_car_apply_chassis_row(const SpecDbOps *ops, uint32_t slot, uint32_t params, const uint8_t *row)
{
    guest_set(params, PARAMS_FRONT_WEIGHT, row[28]);
    // The field holds the grip scale less 900 per mille, so a row byte of 0 stores 124 and stands
    // for 1024 per mille.
    guest_set(params, PARAMS_GRIP, 0, (uint8_t)(row[14] + 124));
    guest_set(params, PARAMS_GRIP, 1, (uint8_t)(row[16] + 124));
    guest_set(params, PARAMS_WHEELBASE, (int16_t)sim_car_row_u16(row, 4));
    guest_set(params, PARAMS_MASS, (int16_t)sim_car_row_u16(row, 6));
    guest_set(params, PARAMS_INERTIA, 0, row[29]);
    guest_set(params, PARAMS_CG_HEIGHT, row[30]);
    guest_set(params, PARAMS_LENGTH, (int16_t)sim_car_row_u16(row, 0));
    // The same row word as PARAMS_MASS. A load mass of 0 would select the sprung weights for the
    // axle loads.
    guest_set(params, PARAMS_LOAD_MASS, (int16_t)sim_car_row_u16(row, 6));
    guest_set(params, PARAMS_LAYOUT_ROW, row[31]);
    for (uint32_t i = 0; i < 4; i++)
        guest_set(params, PARAMS_TRACK_LIMIT, i, (int16_t)sim_car_row_u16(row, 18 + 2 * i));
    uint8_t offset = guest_get(slot, SLOT_CHASSIS_OFFSET);
    guest_set(params, PARAMS_COMPLIANCE, 0, (uint8_t)(offset + row[34]));
    guest_set(params, PARAMS_COMPLIANCE, 1, (uint8_t)(offset + row[35]));
    // An unfitted tyre reads as 0xFFFFFFFF, which fails the unsigned range test, so the inch-up
    // and width fields then keep their earlier values. The front kind is read from byte 58, the
    // rear kind from byte 56.
    if (sim_car_tyre_kind_takes_chassis(sim_car_read_part_byte(ops, slot, SLOT_PART_FRONTTIRE, 58))) {
        guest_set(params, PARAMS_INCH_UP, 0, (int8_t)row[32]);
        guest_set(params, PARAMS_WIDTH_PERCENT, 0, row[33]);
    }
    if (sim_car_tyre_kind_takes_chassis(sim_car_read_part_byte(ops, slot, SLOT_PART_REARTIRE, 56))) {
        guest_set(params, PARAMS_INCH_UP, 1, (int8_t)row[32]);
        guest_set(params, PARAMS_WIDTH_PERCENT, 1, row[33]);
    }
}

void sim_car_apply_engine_row(uint32_t params, const uint8_t *row)
{
    // All 24 points are copied whatever the count in row[84]; PARAMS_CURVE_COUNT tells how many
    // are in use.
    for (uint32_t i = 0; i < 24; i++)
        guest_set(params, PARAMS_CURVE_TORQUE, i, (int16_t)sim_car_row_u16(row, 30 + 2 * i));
    sim_car_copy_bytes(params, PARAMS_CURVE_RPM.offset, row, 85, 24);
    // The row holds percent and the field per mille: 100 becomes 1000.
    guest_set(params, PARAMS_TORQUE_SCALE, (uint16_t)(row[111] * 10));
    guest_set(params, PARAMS_SHIFT_RPM, row[83]);
    guest_set(params, PARAMS_IDLE_RPM, row[82]);
    guest_set(params, PARAMS_TOP_RPM, row[81]);
    guest_set(params, PARAMS_REV_LIMIT, row[80]);
    guest_set(params, PARAMS_CURVE_COUNT, row[84]);
    guest_set(params, PARAMS_RPM_DISPLAY, 0, row[109]);
    guest_set(params, PARAMS_RPM_DISPLAY, 1, row[110]);
}

/* Two axles of the suspension block: (destination, row byte) copies. */
static const uint8_t sim_car_suspension_copies[][2] = {
    {90, 60},  {91, 100}, {92, 64},  {94, 66},  {96, 68},  {98, 70},  {101, 62}, {114, 61},
    {115, 101}, {116, 65}, {118, 67}, {120, 69}, {122, 71}, {125, 63}, {144, 21}, {145, 22},
    {146, 45}, {147, 46}, {148, 49}, {149, 50},
};
/* The ten level values: destination, count, low, high row bytes and the
 * slot's level byte, in the order the game builds them. */
static const uint16_t sim_car_suspension_levels[][5] = {
    {93, 72, 73, 74, 326},    {95, 72, 76, 77, 327},    {97, 79, 80, 81, 326},    {99, 79, 83, 84, 327},
    {117, 86, 87, 88, 330},   {119, 86, 90, 91, 331},   {121, 93, 94, 95, 332},   {123, 93, 97, 98, 333},
    {89, 102, 103, 104, 334}, {113, 106, 107, 108, 335},
};

// Combines three sources: the owner's settings straight from the slot, fixed bytes from the row,
// and values interpolated between row limits by a slot level.
void sim_car_apply_suspension_row(uint32_t params, uint32_t slot, const uint8_t *row)
{
    guest_write_u8(guest_params_axle_block(params, 0), guest_get(slot, SLOT_SPRING, 0));
    guest_write_u8(guest_params_axle_block(params, 1), guest_get(slot, SLOT_SPRING, 1));
    for (uint32_t a = 0; a < 2; a++) {
        guest_set(params, PARAMS_CAMBER, a, guest_get(slot, SLOT_CAMBER, a));
        guest_set(params, PARAMS_RATE_PERCENT, a, guest_get(slot, SLOT_RATE_PERCENT, a));
        guest_set(params, PARAMS_TOE, a, guest_get(slot, SLOT_TOE, a));
        guest_set(params, PARAMS_RIDE_HEIGHT, a, (int16_t)guest_get(slot, SLOT_RIDE_HEIGHT, a));
    }
    // Destinations count from the start of the block, not of an axle: 90 is byte 2 of the front
    // axle block at 88, and 114 the same byte of the rear one at 112.
    for (const auto &c : sim_car_suspension_copies)
        guest_write_u8(params + c[0], row[c[1]]);
    guest_set(guest_params_axle_block(params, 0), AXLEBLOCK_TRAVEL, row[47]);
    guest_set(guest_params_axle_block(params, 1), AXLEBLOCK_TRAVEL, row[48]);
    // The row keeps each axle's four keys and four values together, while the block holds both key
    // sets first (464 front, 468 rear) and then both value sets (472, 476).
    sim_car_copy_bytes(params, 464, row, 23, 4);
    sim_car_copy_bytes(params, 468, row, 31, 4);
    sim_car_copy_bytes(params, 472, row, 27, 4);
    sim_car_copy_bytes(params, 476, row, 35, 4);
    // For example, the entry {89, 102, 103, 104, 334} sets the front anti-roll byte from the
    // count, low and high at row bytes 102 to 104 and the level at slot byte 334.
    for (const auto &l : sim_car_suspension_levels)
        guest_write_u8(params + l[0], sim_car_level_value(row[l[1]], row[l[2]], row[l[3]], guest_read_u8(slot + l[4]), 0));
    guest_set(params, PARAMS_RIDE_ADJUST_ROW, row[110]);
}

void sim_car_apply_ascc_row(uint32_t params, uint32_t slot, const uint8_t *row)
{
    // Levels 0 and 2 are guarded because 0 there switches bits off further down; the stored value
    // then stays at the low limit.
    guest_set(params, PARAMS_ASCC, 0, sim_car_level_value(row[4], row[5], row[6], guest_get(slot, SLOT_ASCC_LEVEL, 0), 1));
    guest_set(params, PARAMS_ASCC, 1, row[8]);
    guest_set(params, PARAMS_ASCC, 2, sim_car_level_value(row[10], row[11], row[12], guest_get(slot, SLOT_ASCC_LEVEL, 1), 0));
    guest_set(params, PARAMS_ASCC, 3, sim_car_level_value(row[15], row[16], row[17], guest_get(slot, SLOT_ASCC_LEVEL, 2), 1));
    guest_set(params, PARAMS_ASCC, 4, row[19]);
    guest_set(params, PARAMS_ASCC, 5, sim_car_level_value(row[21], row[22], row[23], guest_get(slot, SLOT_ASCC_LEVEL, 3), 0));
    // Packs four 2-bit fields, the cast dropping all but the low two bits of row[20]. Row bytes 3,
    // 9, 14 and 20 of 1, 2, 3 and 1 give 0x79.
    uint8_t bits = (uint8_t)((row[20] << 6) | ((row[14] & 3) << 4) | ((row[9] & 3) << 2) | (row[3] & 3));
    if (guest_get(slot, SLOT_ASCC_LEVEL, 0) == 0)
        bits &= 0xF0;
    // A zero third level clears bits 4 and 5, and bits 6 and 7 too when the rule byte in guest
    // memory is 0. If both levels are 0, 0x79 first becomes 0x70, then 0x40 or 0.
    if (guest_get(slot, SLOT_ASCC_LEVEL, 2) == 0)
        bits &= guest_read_u8(SIM_CAR_ASCC_MASK_RULE) ? 0xCF : 0x0F;
    guest_set(params, PARAMS_ASCC_BITS, bits);
}

/* The drive-side inertias, scaled by a flywheel or a clutch. */
void sim_car_scale_inertias(uint32_t params, const uint8_t *row)
{
    sim_car_scale_u16(params, PARAMS_ENGINE_DRAG.offset, row[4]);
    sim_car_scale_u16(params, PARAMS_ENGINE_INERTIA.offset, row[3]);
    // A base of 0 makes guest_at yield the bare field offset, to which the scaling routine adds
    // params itself.
    sim_car_scale_i16(params, guest_at(0, PARAMS_WHEEL_INERTIA, 0), row[5], 100);
    sim_car_scale_i16(params, guest_at(0, PARAMS_WHEEL_INERTIA, 1), row[6], 100);
}

void sim_car_apply_clutch_row(uint32_t params, const uint8_t *row)
{
    sim_car_scale_inertias(params, row);
    guest_set(params, PARAMS_CLUTCH, row[7]);
}

void sim_car_apply_tune_row(uint32_t params, const uint8_t *row, uint32_t rpm_byte, uint32_t top_byte, uint32_t a,
                            uint32_t b)
{
    // Shifts the first 16 curve keys by one row byte, in units of 100 rpm: 3 moves them up 300
    // rpm. The engine row overwrites these keys and the top rpm, so it has to be applied before
    // any tuning row.
    for (uint32_t i = 0; i < 16; i++)
        guest_set(params, PARAMS_CURVE_RPM, i, (uint8_t)(guest_get(params, PARAMS_CURVE_RPM, i) + row[rpm_byte]));
    guest_set(params, PARAMS_TOP_RPM, (uint8_t)(guest_get(params, PARAMS_TOP_RPM) + row[top_byte]));
    sim_car_power_scale(params, row, a, b);
}

/* ------------------------------------------------------------------ */
/* Tyres                                                                */

/* (block destination, row byte, count) runs of the first-kind row A. */
static const uint8_t sim_tyre_block_runs[][3] = {
    {16, 11, 16}, {32, 39, 6}, {40, 63, 6}, {48, 45, 6}, {56, 69, 6},
    {64, 57, 6},  {72, 81, 6}, {80, 27, 12}, {92, 2, 8},
};

// Builds one tyre block from two rows: a gives the models and the angle, load and drag tables, b
// the grip per surface.
void sim_tyre_fill_block(uint32_t block, const uint8_t *a, const uint8_t *b)
{
    guest_write_u8(block + 0, a[1]);
    guest_write_u8(block + 1, a[0]);
    guest_write_u8(block + 2, a[10]);
    guest_write_u8(block + 3, a[87]);
    guest_write_u8(block + 4, a[88]);
    guest_write_u8(block + 5, a[89]);
    // These counts match the runs copied below. The 6-byte runs leave the last two bytes of their
    // 8-byte tables unwritten, and a count of 6 keeps those out of use.
    guest_set(block, TYREBLOCK_ANGLE_COUNT, 8);
    guest_set(block, TYREBLOCK_NEGATIVE_COUNT, 6);
    guest_set(block, TYREBLOCK_POSITIVE_COUNT, 6);
    guest_set(block, TYREBLOCK_LOAD_COUNT, 4);
    guest_set(block, TYREBLOCK_DRAG_COUNT, 6);
    for (const auto &r : sim_tyre_block_runs)
        sim_car_copy_bytes(block, r[0], a, r[1], r[2]);
    // The surface order differs between row and block: bytes 0 to 9 go to 100, 13 to 17 to 110,
    // and 10, 12 and 11 to 120, 121 and 122. Bytes 115 to 119 are not written here.
    sim_car_copy_bytes(block, 100, b, 0, 10);
    sim_car_copy_bytes(block, 110, b, 13, 5);
    guest_write_u8(block + 120, b[10]);
    guest_write_u8(block + 121, b[12]);
    guest_write_u8(block + 122, b[11]);
}

// The tyre row starts with seven 64-bit codes: one for the size row, three for the a rows and
// three for the b rows. axle must be 0 or 1, since it picks blocks 0 to 2 or 3 to 5 of the six.
void sim_tyre_apply_axle_rows(const SpecDbOps *ops, uint32_t params, const uint8_t *tyre_row, int axle)
{
    uint8_t a[SIM_CAR_ROW_CAPACITY] = {0}, b[SIM_CAR_ROW_CAPACITY] = {0}, c[SIM_CAR_ROW_CAPACITY] = {0};
    for (int k = 0; k < 3; k++) {
        sim_car_read_row_n(ops, sim_car_row_u64(tyre_row, 8 + 8 * (uint32_t)k), 0, a, sizeof(a));
        sim_car_read_row_n(ops, sim_car_row_u64(tyre_row, 32 + 8 * (uint32_t)k), 0, b, sizeof(b));
        sim_tyre_fill_block(guest_params_tyre_block(params, 3 * axle + k), a, b);
    }
    sim_car_read_row_n(ops, sim_car_row_u64(tyre_row, 0), 0, c, sizeof(c));
    uint32_t x = axle ? 1 : 0;
    // Matches the four keys and four values per axle that sim_car_apply_suspension_row copies.
    guest_set(params, PARAMS_GRIP_TABLE_COUNT, x, 4);
    guest_set(params, PARAMS_RIM, x, c[2]);
    guest_set(params, PARAMS_ASPECT, x, c[0]);
    guest_set(params, PARAMS_TYRE_WIDTH, x, c[3]);
}
