/*
 * race_eval.cpp: the car spec evaluator: its images and files, the
 * evaluation frame every operation runs in, the figure build (setup,
 * parameters, spec, engine peaks, power bonus) and the figure operations
 * on an owned car.
 */
#include "race/lifted/race_eval.h"

#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_eval_local.h"
#include "sim/car/car.h"
#include "sim/core/race_core.h"

namespace {

const uint32_t kSpecDrive = 564u;
const uint32_t kSpecDriveB = 583u;
const uint32_t kHybridBytes = 0x62045Au;
// Limits the distinct rounded engine speeds; a table with more is refused.
const uint32_t kRpmListMax = 24;
/* A rounded speed beyond this is no engine's: the table is refused. */
const float kRpmMax = 100000.0f;

} // namespace

float race_eval_power_bonus(uint32_t spec)
{
    if (guest_read_u8(spec + kSpecDrive) == 7) {
        float b0 = (float)guest_read_u8(kHybridBytes), b1 = (float)guest_read_u8(kHybridBytes + 1);
        // Twice the first byte plus the second, divided by about 0.7355: bytes 20 and 10 give 50 /
        // 0.7355, about 68. The constant is given by its bits so that its value is exact.
        return race_fdiv(race_fadd(race_fadd(b0, b0), b1), std::bit_cast<float>(0x3F3C49BAu));
    }
    if (guest_read_u8(spec + kSpecDriveB) == 4)
        return std::bit_cast<float>(0x41598A02u);
    return 0.0f;
}

// Returns 0 for a table it refuses, with both peaks left at 0. An empty or negative count is no
// failure: it gives 1 and zero peaks.
int race_eval_engine_peaks(uint32_t engine, uint32_t oil, float *power, float *torque)
{
    *power = 0.0f;
    *torque = 0.0f;
    int32_t n = guest_read_i16(engine);
    int32_t list[kRpmListMax];
    uint32_t count = 0;
    for (int32_t k = 0; k < n; k++) {
        float v = guest_read_f32(engine + 12 + 4 * (uint32_t)k);
        float turns = v * 60.0f / 6.283185f;
        // Written as a negated range test so that NaN is refused as well, before the conversion to
        // an integer.
        if (!(turns > -kRpmMax && turns < kRpmMax))
            return 0;
        // Rounds to the nearest hundred: 1049 becomes 1000 and 1050 becomes 1100. Speeds that do
        // not rise above the last kept one are skipped.
        int32_t rounded = ((int32_t)turns + 50) / 100 * 100;
        if (count > 0 && rounded <= list[count - 1])
            continue;
        if (count == kRpmListMax)
            return 0;
        list[count++] = rounded;
    }
    if (count == 0)
        return 1;
    int32_t limit = guest_read_u16(engine + 204);
    float best_power = 0.0f, best_torque = 0.0f;
    // Samples the curve every 100 rpm from the first listed speed up to the engine's limit. A
    // limit below that speed leaves both peaks at 0.
    for (int32_t rpm = list[0]; rpm <= limit; rpm += 100) {
        float w = race_fmul((float)rpm, 0.10471974f);
        // Dividing the limited power by the angular speed gives torque again, and 9.8 turns it
        // into kgf m. Power then follows as torque * rpm / 716.2: 30 kgf m at 6000 rpm is about
        // 251.
        float t = race_fdiv(sim_engine_limit_power(engine, sim_engine_torque_at(engine, w, oil), w), 9.8f);
        float p = race_fdiv(race_fmul(t, (float)rpm), 716.2f);
        if (p > best_power)
            best_power = p;
        if (t > best_torque)
            best_torque = t;
    }
    *power = best_power;
    *torque = best_torque;
    return 1;
}

const CarSetupSlot *race_eval_active_slot(const FullCarRecord *car)
{
    uint32_t active = plat_read_u32le((const uint8_t *)car + FULL_CAR_ACTIVE_SETUP);
    // The result points into the car record, not at a copy. An index of 3 or more gives null,
    // which the callers treat as failure.
    return active < 3 ? &car->setups[active] : NULL;
}

void race_eval_put_setup(const CarSetupSlot *slot, const FullCarRecord *oil_of)
{
    guest_copy_in(EVAL_SETUP, slot->bytes, sizeof slot->bytes);
    // With a null `oil_of`, the oil state in the image stays as it is.
    if (oil_of)
        guest_copy_in(EVAL_OIL, (const uint8_t *)oil_of + EVAL_OIL_OFFSET, GAME_OIL_STATE_SIZE);
}

void race_eval_build_params(const SpecDbOps *ops, uint32_t params, uint32_t setup, int swap_rules)
{
    sim_race_load_rule_constants(0);
    if (!swap_rules) {
        sim_car_prepare_params(params, setup, 0, ops);
        return;
    }
    uint8_t saved[EVAL_RULE_SIZE], alternative[EVAL_RULE_SIZE];
    // The alternative rules stand in the rule block only while the parameters are prepared. The
    // saved block goes back afterwards, so later steps see the ordinary rules.
    guest_copy_out(saved, EVAL_RULE_BLOCK, sizeof saved);
    guest_copy_out(alternative, EVAL_RULE_ALTERNATIVE, sizeof alternative);
    guest_copy_in(EVAL_RULE_BLOCK, alternative, sizeof alternative);
    sim_car_prepare_params(params, setup, 0, ops);
    guest_copy_in(EVAL_RULE_BLOCK, saved, sizeof saved);
}

void race_eval_build_spec(uint32_t oil)
{
    // Reads EVAL_PARAMS, so race_eval_build_params() must have filled that address first.
    sim_car_build_spec(EVAL_SPEC, EVAL_PARAMS, 0, 0, EVAL_REGULATION, oil, EVAL_WORK);
}

int race_eval_car_row(const SpecDbOps *ops, uint32_t id, uint8_t row[24])
{
    memset(row, 0, 24);
    return ops->read_row(ops->db, SPEC_GENERIC_CAR, id, 0, row, 24) == 24;
}

int race_eval_load_core(uint8_t *image, const char *disc_path)
{
    uint64_t n = 0;
    uint8_t *data = image && disc_path ? core_read_image(disc_path, &n) : NULL;
    if (!data)
        return 0;
    uint64_t at = CORE_RECORDS_START;
    int ok = 1;
    while (ok && at < n) {
        // Each record is a 4-byte address, a 4-byte length and its data, so a length of 16
        // advances by 24 bytes. A cut-off header fails the load, and records copied before it stay
        // in the image.
        if (n - at < 8) {
            ok = 0;
            break;
        }
        uint64_t address = plat_read_u32le(data + at), length = plat_read_u32le(data + at + 4);
        // The sums are 64-bit, so a large address and length cannot wrap past the check.
        if (length > n - at - 8 || address + length > GUEST_IMAGE_SIZE) {
            ok = 0;
            break;
        }
        memcpy(image + address, data + at + 8, length);
        at += 8 + length;
    }
    free(data);
    return ok;
}

CarEvaluator *race_eval_create(const char *disc_path)
{
    // Zeroed memory lets race_eval_destroy() clean up after a failure at any point of the chain
    // below.
    CarEvaluator *e = (CarEvaluator *)calloc(1, sizeof(CarEvaluator));
    if (!e)
        return NULL;
    const char *why = NULL;
    e->pristine = (uint8_t *)calloc(1, GUEST_IMAGE_SIZE);
    e->work = (uint8_t *)malloc(GUEST_IMAGE_SIZE);
    int ok = e->pristine && e->work && race_eval_load_core(e->pristine, disc_path) &&
             core_read_oil_table(disc_path, &e->tables) && (e->volume = disc_open_volume(disc_path, &why)) &&
             (e->db = db_specdb_open(e->volume, NULL)) &&
             (e->labels = (uint8_t *)disc_read_file(e->volume, DB_SPEC_DEFAULT_ROOT "/GENERIC_CAR.idi",
                                                    &e->labels_size));
    if (!ok) {
        race_eval_destroy(e);
        return NULL;
    }
    // The operations carry the evaluator's database pointer, so they are valid only until
    // race_eval_destroy().
    e->ops = SpecDbOps{db_specdb_row, e->db, db_specdb_string, db_read_car_file};
    return e;
}

void race_eval_destroy(CarEvaluator *e)
{
    if (!e)
        return;
    db_specdb_close(e->db);
    disc_close_volume(e->volume);
    free(e->labels);
    free(e->pristine);
    free(e->work);
    free(e);
}

int race_eval_car(CarEvaluator *e, const FullCarRecord *car, int32_t out[3])
{
    const CarSetupSlot *slot = e && car && out ? race_eval_active_slot(car) : NULL;
    if (!slot)
        return 0;
    EvalFrame frame(e);
    race_eval_put_setup(slot, car);
    race_eval_build_params(&e->ops, EVAL_PARAMS, EVAL_SETUP, 1);
    race_eval_build_spec(EVAL_OIL);
    float power = 0.0f, torque = 0.0f;
    // The result is not looked at: for a refused engine table the torque is 0 and the power is the
    // bonus alone.
    race_eval_engine_peaks(EVAL_ENGINE, EVAL_OIL, &power, &torque);
    power = race_fadd(power, race_eval_power_bonus(EVAL_SPEC));
    // Figures are stored in hundredths, so 251.33 becomes 25133.
    out[0] = race_ftoi(race_fmul(power, 100.0f));
    out[1] = race_ftoi(race_fmul(torque, 100.0f));
    out[2] = guest_read_u16(0x1E02648u);
    uint8_t row[24];
    // Cars with this bit in their row report all figures as 0, still with result 1. If the row
    // cannot be read, the computed figures stand.
    if (race_eval_car_row(&e->ops, plat_read_u32le(car), row) && (row[18] & 8))
        out[0] = out[1] = out[2] = 0;
    return 1;
}

int race_eval_auto_gear_ratios(CarEvaluator *e, FullCarRecord *car)
{
    const CarSetupSlot *slot = e && car ? race_eval_active_slot(car) : NULL;
    if (!slot)
        return 0;
    EvalFrame frame(e);
    race_eval_put_setup(slot, NULL);
    uint8_t row[256] = {};
    // The setup names a database row by id at byte 72 and table at byte 76. Byte 37 of that row
    // decides below, hence the minimum width of 38; if it is 0, the ratios stay unchanged and the
    // result is still 1.
    int32_t width = e->ops.read_row(e->ops.db, plat_read_u32le(slot->bytes + 76), plat_read_u32le(slot->bytes + 72),
                                    0, row, sizeof row);
    if (width < 38)
        return 0;
    if (row[37]) {
        sim_car_build_params(&e->ops, EVAL_SETUP, EVAL_PARAMS);
        sim_car_compute_gear_ratios(EVAL_PARAMS, slot->bytes[298] * 10, EVAL_WORK, 1, EVAL_SPEC);
        // Writes the 24 bytes back into the caller's car. The cast is valid because `slot` points
        // into `car`, which is not const here.
        guest_copy_out((uint8_t *)slot->bytes + 272, EVAL_WORK, 24);
    }
    return 1;
}

int race_eval_model_values(CarEvaluator *e, const FullCarRecord *car, float out[12])
{
    const CarSetupSlot *slot = e && car && out ? race_eval_active_slot(car) : NULL;
    if (!slot)
        return 0;
    EvalFrame frame(e);
    race_eval_put_setup(slot, car);
    race_eval_build_params(&e->ops, EVAL_PARAMS, EVAL_SETUP, 0);
    race_eval_build_spec(EVAL_OIL);
    uint32_t entry = GUEST_WHEEL_LAYOUTS + 84u * guest_read_u8(EVAL_SPEC);
    int32_t count = guest_read_u8(entry + 1);
    // Maps wheel i to its index in the layout entry, or to 0 when the layout has fewer wheels.
    auto wheel = [&](int i) { return count > i ? guest_read_u8(entry + 20 + (uint32_t)i) : 0u; };
    float half_track = race_fmul(guest_read_f32(EVAL_SPEC + 0x18), 0.5f);
    for (int side = 0; side < 2; side++) {
        // Looks at wheels 0 and 2, which fill out[0] to out[2] and out[3] to out[5].
        int w = 2 * side;
        out[3 * side] = sim_car_wheel_angle(EVAL_SPEC, w, 0.0f, 0.0f);
        out[3 * side + 1] = guest_read_f32(0x1E018D4u + 4 * wheel(w));
        int8_t sign = guest_read_i8(entry + 60 + (uint32_t)w);
        // A positive sign byte gives the negative half: a track of 1.5 gives -0.75. A missing
        // wheel or a zero sign gives 0.
        out[3 * side + 2] = count <= w || sign == 0 ? 0.0f : sign > 0 ? -half_track : half_track;
    }
    out[6] = (float)guest_read_i16(0x1E01012u) * 0.001f;
    out[7] = (float)guest_read_i16(0x1E01014u) * 0.001f;
    for (int i = 0; i < 4; i++) {
        uint32_t axle = 0x1E01908u + 88u * wheel(i);
        out[8 + i] = guest_read_f32(axle + 8) - guest_read_f32(axle + 16);
    }
    return 1;
}
