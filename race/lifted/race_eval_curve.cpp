/*
 * race_eval_curve.cpp: the car spec evaluator's engine curve and gear
 * diagram for the tuning pages: the gearbox's setting range (kind 0),
 * automatic gear ratios for a top speed (kind 1), the engine curve with
 * its peaks (kind 2) and with the gear diagram (kind 3).
 */
#include "race/lifted/race_eval.h"

#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_eval_local.h"
#include "sim/car/car.h"
#include "sim/core/race_core.h"

namespace {

// Answers the tuning pages by running the game's car code on the evaluator's work image and
// reading the results from fixed guest addresses. race_eval_engine_curve opens the frame, puts the
// active setup slot into the image, builds the car parameters and then splits by kind. Kinds 0 and
// 1 need the gearbox row and a ratio computation; kinds 2 and 3 go on to build the car spec, which
// the curve and gear helpers read. Helpers that touch guest memory must run while that frame is
// open.
const uint32_t kParamsFinal = EVAL_PARAMS + 0x150u;    /* i16 final drive */
const uint32_t kParamsSecond = EVAL_PARAMS + 0x152u;   /* i16 second value */
const uint32_t kParamsMode = EVAL_PARAMS + 0x154u;     /* byte */
const uint32_t kParamsTop = EVAL_PARAMS + 0x156u;      /* byte */
const uint32_t kParamsRatios = EVAL_PARAMS + 0x138u;   /* i16 per gear */
const uint32_t kSpecLimit = 0x1E01800u;
const uint32_t kSpecGears = 0x1E01836u;
const uint32_t kSpecShiftLow = 0x1E01860u;
const uint32_t kSpecShiftUp = 0x1E01862u;
const uint32_t kSpecGearSpeeds = 0x1E0189Cu;
const uint32_t kEngineSpeeds = EVAL_ENGINE + 12u;
const uint32_t kSecondGearAverage = 0x620DEAu;
const float kRpmToRad = 0.10471974f;

int read_gear_row(const SpecDbOps *ops, const CarSetupSlot *slot, uint8_t row[256])
{
    memset(row, 0, 256);
    return ops->read_row(ops->db, plat_read_u32le(slot->bytes + 76), plat_read_u32le(slot->bytes + 72), 0, row, 256);
}

// Goes through the console's multiply and divide instead of host operators, so the result follows
// the game's arithmetic: 100 rad/s gives about 954.9 rpm.
float rad_to_rpm(float w) { return race_fdiv(race_fmul(w, 60.0f), 6.283185f); }

/* The engine curve's points from the engine record's speeds: 0 after a
 * 25th point, with the points found so far written. */
int engine_curve(EngineCurveData *out)
{
    int32_t n = guest_read_i16(EVAL_ENGINE);
    int32_t count = 0;
    int ok = 1;
    for (int32_t i = 0; i < n; i++) {
        int64_t rpm = race_ftoi(rad_to_rpm(guest_read_f32(kEngineSpeeds + 4 * (uint32_t)i)));
        // Rounds to the nearest 100 rpm with integer division: 3049 becomes 3000 and 3050 becomes
        // 3100. The 64-bit sum leaves room for the 50 even when the conversion saturated.
        int32_t rounded = (int32_t)((rpm + 50) / 100 * 100);
        // The plotted speeds must rise strictly. Record speeds of 2980 and 3020 rpm both round to
        // 3000, so the second is dropped.
        if (count > 0 && (float)rounded <= out->rpm[count - 1])
            continue;
        // Tested after the duplicate check, so a repeat of the 24th point is skipped without
        // counting as a failure.
        if (count == EVAL_CURVE_POINTS) {
            ok = 0;
            break;
        }
        out->rpm[count++] = (float)rounded;
    }
    out->point_count = count;
    for (int32_t k = 0; k < count; k++) {
        float w = race_fmul(out->rpm[k], kRpmToRad);
        // Torque is taken at the rounded speed, so the point matches the rpm plotted. Dividing by
        // 9.8 turns newton metres into kgf m.
        float t = race_fdiv(sim_engine_limit_power(EVAL_ENGINE, sim_engine_torque_at(EVAL_ENGINE, w, EVAL_OIL), w),
                            9.8f);
        out->torque[k] = t;
        // One PS is 75 kgf m/s, which makes the divisor 716.2: 20 kgf m at 7162 rpm is 200 PS.
        out->power[k] = race_fdiv(race_fmul(t, out->rpm[k]), 716.2f);
    }
    return ok;
}

/* The gear diagram: each gear's rpm band over speed, the rpms as
 * fractions of the highest; 0 for more than nine gears. */
int gear_diagram(EngineCurveData *out)
{
    int32_t n = guest_read_u8(kSpecGears);
    if (n > 9)
        return 0;
    int32_t final_word = guest_read_i16(kParamsFinal);
    float f = race_fmul((float)(final_word < 500 ? 4000 : final_word), 0.001f);
    float ratio[10] = {};
    for (int32_t i = 1; i <= n; i++) {
        int32_t word = guest_read_i16(kParamsRatios + 2 * (uint32_t)i);
        ratio[i] = race_fmul(race_fmul((float)(word < 100 ? 4000 : word), 0.001f), f);
    }
    int32_t mode = guest_read_u8(kParamsMode), second = guest_read_i16(kParamsSecond);
    // The second value changes the overall ratios by mode: 1 multiplies it into every gear, while
    // 2 (gears 5 and up) and 3 (gears 3 and 4) put it in place of the final drive. A gear of 1.0
    // with final 4.0 and second 3.5 goes from 4.0 to 3.5.
    if (second >= 500 && mode != 0 && mode != 4) {
        float s = race_fmul((float)second, 0.001f);
        for (int32_t i = 1; i <= n; i++) {
            if (mode == 1)
                ratio[i] = race_fmul(ratio[i], s);
            else if ((mode == 2 && i >= 5) || (mode == 3 && (i == 3 || i == 4)))
                ratio[i] = race_fmul(ratio[i], race_fdiv(s, f));
        }
    }
    float shift_low = (float)guest_read_u16(kSpecShiftLow), shift_up = (float)guest_read_u16(kSpecShiftUp);
    float limit = (float)guest_read_u16(kSpecLimit);
    // Starting at 1 keeps the later division away from zero.
    float highest = 1.0f;
    for (int32_t i = 1; i <= n; i++) {
        float q = guest_read_f32(kSpecGearSpeeds + 4 * (uint32_t)i);
        float low = 1000.0f;
        if (i > 1) {
            // Engine speed just after an upshift: leaving the previous gear at 8000 rpm with
            // overall ratios 10 and 7.5 gives 6000 rpm.
            low = rad_to_rpm(race_fdiv(race_fmul(race_fmul(shift_up, kRpmToRad), ratio[i]), ratio[i - 1]));
            if (i == 2 && guest_read_u8(kSecondGearAverage))
                low = race_fmul(race_fadd(low, shift_low), 0.5f);
            // Starts the band earlier by the engine speed that 2.7777774 units of road speed take
            // in this gear, but not below 500 rpm above the lower shift speed.
            low = race_fadd(low, -rad_to_rpm(race_fmul(q, 2.7777774f)));
            float floor = race_fadd(shift_low, 500.0f);
            if (low < floor)
                low = floor;
        }
        // The top gear has no upshift, so its band runs to the limit instead of the shift speed.
        float high = i == n ? limit : shift_up;
        float rpms[2] = {low, high};
        for (int j = 0; j < 2; j++) {
            // Gear i owns points 2(i-1) and 2(i-1)+1, so nine gears fill the 18 entries exactly.
            out->gear_points[2 * (i - 1) + j].speed = race_fdiv(race_fdiv(race_fmul(rpms[j], kRpmToRad), q), 100.0f);
            out->gear_points[2 * (i - 1) + j].rpm = rpms[j];
        }
        if (high > highest)
            highest = high;
    }
    for (int32_t k = 0; k < 2 * n; k++)
        out->gear_points[k].rpm = race_fdiv(out->gear_points[k].rpm, highest);
    out->gear_point_count = 2 * n;
    return 1;
}

/* Kind 0: the gearbox's values and setting bounds. */
void gearbox_values(const uint8_t row[256], FullCarRecord *car, int32_t value, EngineCurveData *out)
{
    memset(out->gearbox, 0, sizeof out->gearbox);
    int32_t count = row[36];
    out->gearbox[0] = plat_read_u16le(row + 24);
    out->gearbox[1] = plat_read_u16le(row + 26);
    out->gearbox[2] = row[38];
    out->gearbox[3] = row[39];
    out->gearbox[4] = count;
    // Without a setting range the five values above are the whole answer, and the bounds stay
    // zero.
    if (row[38] >= row[39])
        return;
    int32_t u = 0, t = 0;
    game_setup_get_param(car, 3, 10, &u);
    game_setup_get_param(car, 3, 9, &t);
    // The final drive and the optional top-speed byte must be in the parameters before the ratio
    // computation reads them.
    guest_write_i16(kParamsFinal, (int16_t)u);
    if (value >= 0)
        guest_write_u8(kParamsTop, (uint8_t)value);
    sim_car_compute_gear_ratios(EVAL_PARAMS, t * 10, EVAL_WORK, 0, EVAL_SPEC);
    int16_t ratios[16];
    for (uint32_t i = 0; i < 16; i++)
        ratios[i] = guest_read_i16(EVAL_WORK + 2 * i);
    int32_t lower[10], upper[10];
    game_smooth_gear_bounds(count, ratios, lower, upper);
    out->gearbox[5] = lower[count];
    out->gearbox[6] = upper[1];
    out->gearbox[7] = lower[0];
    out->gearbox[8] = upper[0];
    // Gears 1 to 7 get a lower and upper pair each, from entries 9 and 10 up to 21 and 22.
    for (int k = 1; k <= 7; k++) {
        out->gearbox[9 + 2 * (k - 1)] = lower[k];
        out->gearbox[10 + 2 * (k - 1)] = upper[k];
    }
}

} // namespace

int race_eval_engine_curve(CarEvaluator *e, FullCarRecord *car, int32_t kind, int32_t value, EngineCurveData *out)
{
    const CarSetupSlot *slot = e && car && out && kind >= 0 && kind <= 3 ? race_eval_active_slot(car) : NULL;
    if (!slot)
        return 0;
    // The frame's destructor restores the caller's runtime on every return below.
    EvalFrame frame(e);
    race_eval_put_setup(slot, NULL);
    sim_car_build_params(&e->ops, EVAL_SETUP, EVAL_PARAMS);
    if (kind <= 1) {
        uint8_t row[256];
        // The bytes read later go up to row[39], hence 40 bytes. Nine gears is what the ten-entry
        // bound arrays can hold, index 0 included.
        if (read_gear_row(&e->ops, slot, row) < 40 || row[36] > 9)
            return 0;
        if (kind == 0) {
            gearbox_values(row, car, value, out);
            return 1;
        }
        int32_t t = 0;
        // The caller's value plays no part in this kind: the variable takes setting 8, which is
        // stored back as setting 10.
        game_setup_get_param(car, 3, 8, &value);
        game_setup_set_param(car, 3, 10, value);
        game_setup_get_param(car, 3, 9, &t);
        guest_write_u8(kParamsTop, 1);
        sim_car_compute_gear_ratios(EVAL_PARAMS, t * 10, EVAL_WORK, 0, EVAL_SPEC);
        uint8_t *active = (uint8_t *)race_eval_active_slot(car)->bytes;
        for (uint32_t i = 1; i <= row[36]; i++) {
            uint16_t ratio = guest_read_u16(EVAL_WORK + 2 * i);
            // Written byte by byte as little-endian, gear 1 landing at bytes 274 and 275 of the
            // caller's active slot.
            active[272 + 2 * i] = (uint8_t)ratio;
            active[273 + 2 * i] = (uint8_t)(ratio >> 8);
        }
        return 1;
    }
    guest_copy_in(EVAL_OIL, (const uint8_t *)car + EVAL_OIL_OFFSET, GAME_OIL_STATE_SIZE);
    sim_race_load_rule_constants(0);
    // The alternative rule block goes over the normal one after the constants are loaded and
    // before the parameters are prepared. It is not put back, as the next frame copies the whole
    // image afresh.
    uint8_t alternative[EVAL_RULE_SIZE];
    guest_copy_out(alternative, EVAL_RULE_ALTERNATIVE, sizeof alternative);
    guest_copy_in(EVAL_RULE_BLOCK, alternative, sizeof alternative);
    sim_car_prepare_params(EVAL_PARAMS, EVAL_SETUP, 0, &e->ops);
    // Placed between preparing the parameters and building the spec, so the spec is built with the
    // chosen top-speed byte.
    if (kind == 3 && value >= 0)
        guest_write_u8(kParamsTop, (uint8_t)value);
    race_eval_build_spec(EVAL_OIL);
    float power = 0.0f, torque = 0.0f;
    race_eval_engine_peaks(EVAL_ENGINE, EVAL_OIL, &power, &torque);
    // The drive bonus enters the peak figure alone; the curve's points carry the engine's own
    // power.
    out->peak_power = race_fadd(power, race_eval_power_bonus(EVAL_SPEC));
    out->peak_torque = torque;
    out->limit_rpm = (float)guest_read_u16(kSpecLimit);
    int ok = kind == 3 ? gear_diagram(out) : 1;
    // engine_curve stands first in the && so that the curve is written even when the gear diagram
    // was refused.
    return engine_curve(out) && ok;
}
