/*
 * race_eval_make.cpp: the car spec evaluator's new and used cars: the
 * game's whole car record of a car (three setup slots from its setup
 * rows, the installed-part bits, an oil state for its used distance) and
 * the compact summary the garage keeps beside it, with the paint and the
 * distance drawn from a seed when the player chose none.
 */
#include "race/lifted/race_eval.h"

#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_eval_local.h"
#include "sim/car/car.h"
#include "sim/core/race_core.h"

namespace {

// Builds a complete car record in guest memory from a label, then derives the garage summary from
// it. race_eval_make_car resolves the label, opens the frame, fills in a missing paint or distance
// from the seed and hands over to race_eval_build_car. That step sets up the three slots, the
// installed-part bits and the oil state, and lets race_eval_unit_flags run the spec build for
// power and weight. The order matters, because the spec build reads the slots, oil state and
// tables placed in the image before it.
const uint32_t kUsedDistances = 0x6A6910u;
const uint32_t kPartHandlers = 0x6A678Cu;
const uint32_t kRecordClear = 1216u;
// Runs from the parameters up to EVAL_WORK, so it also clears the spec and engine records;
// kWorkClear then goes on up to EVAL_WORK_AREA.
const uint32_t kParamsClear = 12288u;
const uint32_t kWorkClear = 49152u;
const uint32_t kRecordCodes = EVAL_RECORD + 1128u; /* four u64 codes */
const uint32_t kRecordParts = EVAL_RECORD + 1164u;
const uint32_t kSpecWeight = 0x1E02648u;
const int kPartBits = 96;

/* Where a part's code and its stage byte are, and its kind. */
struct PartEntry {
    uint16_t offset;
    uint8_t row_byte;
    uint8_t kind;
    bool is_signed;
};
const PartEntry kParts[] = {
    {32, 2, SPEC_BRAKE, false},          {40, 2, SPEC_BRAKECONTROLLER, false}, {72, 34, SPEC_GEAR, false},
    {80, 14, SPEC_SUSPENSION, true},     {96, 58, SPEC_FRONTTIRE, false},      {104, 56, SPEC_REARTIRE, false},
    {64, 14, SPEC_DRIVETRAIN, false},    {88, 2, SPEC_LSD, false},             {224, 2, SPEC_ASCC, false},
    {232, 2, SPEC_TCSC, false},          {216, 6, SPEC_INTERCOOLER, false},    {248, 4, SPEC_NOS, false},
    {120, 4, SPEC_LIGHTWEIGHT, false},   {136, 6, SPEC_PORTPOLISH, false},     {144, 6, SPEC_ENGINEBALANCE, false},
    {152, 6, SPEC_DISPLACEMENT, false},  {160, 6, SPEC_COMPUTER, false},       {168, 8, SPEC_NATUNE, false},
    {176, 8, SPEC_TURBINEKIT, false},    {184, 2, SPEC_FLYWHEEL, false},       {192, 2, SPEC_CLUTCH, false},
    {200, 2, SPEC_PROPELLERSHAFT, false}, {208, 6, SPEC_MUFFLER, false},       {264, 6, SPEC_SUPERCHARGER, false},
};

/* The game's part handlers by address, with the first bit of each. */
const uint32_t kHandlerFirst = 0x43F298u;
const int8_t kHandlerBits[] = {0,  2,  4,  9,  11, 13, 17, 19, 23, 27, 33, 35, 37,
                               39, 41, 44, 48, 52, 56, 58, 64, 77, 90, 92, 94};

/* The rows of a car's paint list: those of the key's n = 0, 1, ... */
int32_t count_paints(const SpecDbOps *ops, uint64_t key)
{
    uint8_t row[256];
    int32_t n = 0;
    // The rows must be numbered without gaps, since the first missing one ends the count.
    while (ops->read_row(ops->db, (uint32_t)(key >> 32), (uint32_t)key, (uint32_t)n, row, sizeof row) > 0)
        n++;
    return n;
}

// Lowest bit first within each byte: bit 13 is bit 5 of byte 1.
void set_bit(uint8_t bits[12], int32_t bit) { bits[bit / 8] |= (uint8_t)(1u << (bit % 8)); }

} // namespace

void race_eval_put_u64(uint8_t *destination, uint64_t value)
{
    for (int i = 0; i < 8; i++)
        destination[i] = (uint8_t)(value >> (8 * i));
}

int race_eval_part_base_bit(int32_t kind)
{
    if (kind < 1 || kind > 31)
        return -1;
    uint32_t handler = guest_read_u32(kPartHandlers + 4u * (uint32_t)kind);
    // Handlers lie 8 bytes apart, so 0x43F2A8 is index 2 and gives first bit 4. An address below
    // the first wraps around here and is refused by the test that follows.
    uint32_t index = (handler - kHandlerFirst) / 8;
    if (handler < kHandlerFirst || (handler - kHandlerFirst) % 8 || index >= sizeof kHandlerBits)
        return -1;
    return kHandlerBits[index];
}

int race_eval_part_bits(const SpecDbOps *ops, uint32_t record, uint32_t out)
{
    uint8_t bits[12] = {};
    // The output is zeroed now and filled only at the end, so a failure leaves no partial set of
    // bits behind.
    guest_fill(out, 0, sizeof bits);
    for (const PartEntry &p : kParts) {
        uint64_t key = guest_read_u64(record + p.offset);
        // An all-ones code means no part is fitted.
        if (key == UINT64_MAX)
            continue;
        uint8_t row[256];
        int32_t width = ops->read_row(ops->db, (uint32_t)(key >> 32), (uint32_t)key, 0, row, sizeof row);
        // The row must be wide enough to contain the stage byte, which also refuses a missing row.
        if (width <= p.row_byte)
            return 0;
        // Only the suspension entry is signed, so a byte of 0xFF there is -1 and sets no bit. In
        // the other rows it is 255, which lands beyond the 96 bits and is dropped.
        int32_t value = p.is_signed ? (int8_t)row[p.row_byte] : row[p.row_byte];
        if (value == -1)
            continue;
        int base = race_eval_part_base_bit(p.kind);
        if (base < 0 || base + value < 0)
            return 0;
        // With first bit 4, stage 2 sets bit 6. A bit number of 96 or more is left out without
        // failing the car.
        if (base + value < kPartBits)
            set_bit(bits, base + value);
    }
    // The wing has no database row here: its number is in the record, and 0 means none.
    uint8_t wing = guest_read_u8(record + 360);
    if (wing) {
        int base = race_eval_part_base_bit(31);
        if (base < 0)
            return 0;
        if (base + wing < kPartBits)
            set_bit(bits, base + wing);
    }
    guest_copy_in(out, bits, sizeof bits);
    return 1;
}

int race_eval_pick_defaults(const SpecDbOps *ops, uint64_t id, uint32_t seed, int32_t *paint, int64_t *distance)
{
    if (!ops || !paint || !distance)
        return 0;
    /* one draw from a copy of the seed serves both picks */
    int32_t state = (int32_t)seed;
    float r = guest_random_float(&state);
    if (*paint < 0) {
        // A scratch setup is built just to learn the car's paint list code, at an address apart
        // from the record that is built later.
        if (!sim_car_apply_setup(EVAL_PICK_SETUP, id, ops, EVAL_PICK_WORK))
            return 0;
        int32_t n = count_paints(ops, guest_read_u64(EVAL_PICK_SETUP + 16));
        *paint = (int32_t)((float)n * r);
    }
    if (*distance < 0) {
        uint8_t row[24];
        if (!race_eval_car_row(ops, (uint32_t)id, row))
            return 0;
        int32_t y = game_car_model_year(row) - 1990;
        // Model years are held to 1990 to 2004, the table's 15 entries: 1985 uses the first and
        // 2010 the last.
        y = y < 0 ? 0 : y > 14 ? 14 : y;
        uint32_t at = kUsedDistances + 8u * (uint32_t)y;
        // Each entry is a low and a high bound in millions. Bounds of 10 and 30 with r at 0.5 give
        // a distance of 20000000.
        float low = std::bit_cast<float>(guest_int_to_float((int32_t)(guest_read_u32(at) * 1000000u)));
        float high = std::bit_cast<float>(guest_int_to_float((int32_t)(guest_read_u32(at + 4) * 1000000u)));
        *distance = race_ftoi(r * (high - low) + low);
    }
    return 1;
}

void race_eval_unit_flags(const SpecDbOps *ops, uint32_t setup, uint32_t oil, uint8_t unit[GAME_COMPACT_UNIT_SIZE],
                          const uint8_t row[24])
{
    // The parameters come first, then the spec, then the peaks, each step working on what the one
    // before left in the image.
    race_eval_build_params(ops, EVAL_PARAMS, setup, 1);
    race_eval_build_spec(oil);
    float power = 0.0f, torque = 0.0f;
    race_eval_engine_peaks(EVAL_ENGINE, oil, &power, &torque);
    int marked = (row[18] & 8) != 0;
    // Power is kept in 1/100 PS, cut toward zero and masked to 18 bits: 280 PS is stored as 28000.
    // A marked car gets zero for both power and weight.
    uint64_t p = marked ? 0 : (uint64_t)(uint32_t)race_ftoi(race_fmul(power, 100.0f)) & 0x3FFFFu;
    uint64_t w = marked ? 0 : guest_read_u16(kSpecWeight) & 0x1FFFu;
    uint64_t flags = plat_read_u64le(unit + 8);
    // Power takes bits 9 to 26 and weight bits 32 to 44. The mask keeps bits 0 to 8, 27 to 31 and
    // 45 upward, so the paint index set by race_eval_build_car survives.
    flags = (flags & (0x1FFull | 0x1Full << 27 | ~0ull << 45)) | p << 9 | w << 32;
    race_eval_put_u64(unit + 8, flags);
}

int race_eval_build_car(const SpecDbOps *ops, uint64_t id, int32_t paint, int64_t distance,
                        const CoreOilTable *tables, uint8_t unit[GAME_COMPACT_UNIT_SIZE], FullCarRecord *out)
{
    uint8_t row[24];
    // A negative paint is refused, so defaults must be picked beforehand. The id must fit in 32
    // bits because the row lookup takes no more.
    if (!ops || !tables || !unit || !out || paint < 0 || id > UINT32_MAX || !race_eval_car_row(ops, (uint32_t)id, row))
        return 0;
    guest_fill(EVAL_SETUP, 0, kRecordClear);
    guest_fill(EVAL_PARAMS, 0, kParamsClear);
    guest_fill(EVAL_WORK, 0, kWorkClear);
    int race_car = row[17] >= 100;
    for (uint32_t k = 0; k < 3; k++) {
        uint32_t slot = EVAL_RECORD + CAR_SETUP_SLOT_SIZE * k;
        if (!sim_car_apply_setup(slot, id, ops, EVAL_WORK_AREA))
            return 0;
        guest_write_u8(slot + 358, (uint8_t)race_car);
        int32_t n = count_paints(ops, guest_read_u64(slot + 16));
        // An index outside the slot's paint list leaves the paint byte as the setup build wrote
        // it.
        if (n > 0 && paint < n)
            guest_write_u8(slot + 24, (uint8_t)paint);
    }
    guest_fill(kRecordCodes, 0xFF, 32);
    // Reads the first slot, which starts where the record does, so the slots must be filled by
    // now.
    if (!race_eval_part_bits(ops, EVAL_RECORD, kRecordParts))
        return 0;
    uint8_t oil[GAME_OIL_STATE_SIZE];
    guest_copy_out(oil, EVAL_OIL, sizeof oil);
    game_init_car_condition(oil, distance, race_car, tables);
    // EVAL_OIL lies inside the record, 1176 bytes from its start, so this also puts the oil state
    // into the copy handed out at the end.
    guest_copy_in(EVAL_OIL, oil, sizeof oil);
    // The tables go into the image before race_eval_unit_flags, whose spec build runs on it.
    guest_copy_in(0x620320u, tables->bytes, 36);
    guest_copy_in(EVAL_RULE_BLOCK, tables->bytes + 36, 217);
    guest_write_u32(0x620B18u, plat_read_u32le(tables->bytes + 253));

    uint64_t flags = plat_read_u64le(unit + 8);
    // Bit 0 is set and the paint index takes bits 2 to 8: paint 5 gives 21. Power and weight are
    // cleared here and filled in below. No refusal follows, so a failed build leaves the summary
    // untouched.
    flags = 1 | (uint64_t)(paint & 0x7F) << 2 | (flags & (0x1Full << 27 | ~0ull << 45));
    race_eval_put_u64(unit, id);
    race_eval_put_u64(unit + 8, flags);
    plat_write_u32le(unit + 16, plat_read_u32le(unit + 16) & 0xFF000000u);
    plat_write_u32le(unit + 20, (uint32_t)distance);
    plat_write_u32le(unit + 24, 0x3FFu);
    race_eval_unit_flags(ops, EVAL_RECORD, EVAL_OIL, unit, row);
    guest_copy_out(out, EVAL_RECORD, sizeof *out);
    return 1;
}

int race_eval_make_car(CarEvaluator *e, const char *label, int32_t paint, int64_t distance, uint32_t seed,
                       uint8_t unit[GAME_COMPACT_UNIT_SIZE], FullCarRecord *out)
{
    uint32_t id = 0;
    // The label is resolved before the frame opens, so an unknown one costs no image copy.
    if (!e || !label || !unit || !out || !db_label_to_id(e->labels, e->labels_size, label, &id))
        return 0;
    EvalFrame frame(e);
    // The picks replace negative values in the local parameters, and the build runs only if they
    // succeeded.
    return race_eval_pick_defaults(&e->ops, id, seed, &paint, &distance) &&
           race_eval_build_car(&e->ops, id, paint, distance, &e->tables, unit, out);
}
