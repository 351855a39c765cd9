/*
 * race_eval.h: the car spec evaluator: figures only the game's own car
 * code can compute, for the menus: an owned car's power, torque and
 * weight, the automatic gear ratios of a fitted gearbox, the car model's
 * wheel placement values, a new or used car's whole record, and the
 * engine curve and gear diagram of the tuning pages.
 *
 * The evaluator holds a pristine guest image with the game image
 * CORE.VX8 and a work image; every operation copies the pristine image
 * over the work image, runs the lifted car code on it, and puts the
 * caller's guest runtime, float environment and missing-function record
 * back before it returns, refusals included. So it may run between two
 * frames of a race, never inside lifted code. Main thread only.
 */
#ifndef KIVO_RACE_LIFTED_RACE_EVAL_H
#define KIVO_RACE_LIFTED_RACE_EVAL_H

#include <stdint.h>

#include "disc/data/disc_data.h"
#include "game/game.h"

typedef struct CarEvaluator CarEvaluator;

/* Null when the disc has no loadable game image, condition tables, spec
 * database or GENERIC_CAR labels, or memory runs out. */
CarEvaluator *race_eval_create(const char *disc_path);
/* Null is accepted. */
void race_eval_destroy(CarEvaluator *evaluator);

/* The game image's records copied into a zeroed guest image of
 * GUEST_IMAGE_SIZE bytes; 1 only when the records end exactly at the end
 * of the unpacked data. */
int race_eval_load_core(uint8_t *image, const char *disc_path);

/* Every operation returns 0 at once for a null evaluator or a record
 * whose active setup index is 3 or more. */

/* Power in 1/100 PS, torque in 1/100 kgf m, weight in kg. */
int race_eval_car(CarEvaluator *evaluator, const FullCarRecord *car, int32_t out[3]);
/* The active slot's gear ratios from its gearbox row when the row asks
 * for automatic ones; 1 when the row is there. */
int race_eval_auto_gear_ratios(CarEvaluator *evaluator, FullCarRecord *car);
/* Wheel angles, offsets and heights, two model scales and the four
 * wheels' travel. */
int race_eval_model_values(CarEvaluator *evaluator, const FullCarRecord *car, float out[12]);

/* The peak power (PS) and torque (kgf m) of a built engine record over
 * its speeds in steps of 100 rpm; 0 (and zeros) for more than 24
 * distinct speeds or a speed no engine turns. Runs on the installed
 * image, under the caller's float environment. */
int race_eval_engine_peaks(uint32_t engine, uint32_t oil, float *power, float *torque);

/* ------------------------------------------------------------------ */
/* Engine curve and gear diagram                                       */

#define EVAL_CURVE_POINTS 24
#define EVAL_GEAR_POINTS 18

struct EngineCurveData {
    int32_t gearbox[23];           /* kind 0: the gearbox's values and setting bounds */
    int32_t point_count;
    float rpm[EVAL_CURVE_POINTS];
    float power[EVAL_CURVE_POINTS];  /* PS */
    float torque[EVAL_CURVE_POINTS]; /* kgf m */
    float peak_power, peak_torque, limit_rpm;
    int32_t gear_point_count;
    struct {
        float speed, rpm; /* rpm as a fraction of the highest */
    } gear_points[EVAL_GEAR_POINTS];
};

/* Kind 0 the gearbox's values and setting bounds, 1 the automatic gear
 * ratios of the car's top-speed setting written into the record, 2 the
 * engine curve with its peaks, 3 also the gear diagram (value >= 0: the
 * top-speed byte). 0 for another kind, a gearbox row under 40 bytes or
 * with more than nine gears (kinds 0, 1), more than 24 curve points or
 * (kind 3) more than nine gears, the curve then still written. */
int race_eval_engine_curve(CarEvaluator *evaluator, FullCarRecord *car, int32_t kind, int32_t value,
                           EngineCurveData *out);

/* ------------------------------------------------------------------ */
/* New and used cars                                                   */

/* A new or used car's whole record and its garage summary (32 bytes,
 * in/out): paint index and used distance -1 are drawn from the seed. 0
 * for a label missing from GENERIC_CAR.idi (nothing touched) or a car
 * that cannot be built. */
int race_eval_make_car(CarEvaluator *evaluator, const char *label, int32_t paint, int64_t distance, uint32_t seed,
                       uint8_t unit[GAME_COMPACT_UNIT_SIZE], FullCarRecord *out);
/* The steps, on the installed image: the paint and distance picks from
 * one draw of the seed; the record built into the image and copied out;
 * the summary's power and weight; the installed-part bits (guest
 * addresses of the record and of 12 bytes); a part kind's first bit (-1
 * none); and an unaligned little-endian u64 store. */
int race_eval_pick_defaults(const SpecDbOps *ops, uint64_t id, uint32_t seed, int32_t *paint, int64_t *distance);
int race_eval_build_car(const SpecDbOps *ops, uint64_t id, int32_t paint, int64_t distance,
                        const CoreOilTable *tables, uint8_t unit[GAME_COMPACT_UNIT_SIZE], FullCarRecord *out);
void race_eval_unit_flags(const SpecDbOps *ops, uint32_t setup, uint32_t oil, uint8_t unit[GAME_COMPACT_UNIT_SIZE],
                          const uint8_t row[24]);
int race_eval_part_bits(const SpecDbOps *ops, uint32_t record, uint32_t out);
int race_eval_part_base_bit(int32_t kind);
void race_eval_put_u64(uint8_t *destination, uint64_t value);

#endif
