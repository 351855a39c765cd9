/*
 * race_eval_local.h: what the car ratings and the car spec evaluator
 * share: borrowing the process-wide guest runtime and the host float
 * environment for a guest image of their own, and the power bonus of the
 * game's spec.
 */
#ifndef KIVO_RACE_LIFTED_RACE_EVAL_LOCAL_H
#define KIVO_RACE_LIFTED_RACE_EVAL_LOCAL_H

#include <fenv.h>
#include <stdio.h>
#include <string.h>

#include <bit>

#include "race/lifted/race_session_local.h"

/* The caller's guest runtime (saved as a whole) and missing-function
 * record are kept while an image of our own runs, and its float
 * environment from enter_fpu on; end() puts all of them back, naming the
 * game routine our own run met. */
struct RaceGuestBorrow {
    GuestRuntime saved = {};
    uint32_t missing = 0;
    fenv_t env;
    bool borrowed = false, env_saved = false;

    void begin(uint8_t *image, const SpecDbOps *ops, uint32_t work_area)
    {
        saved = *guest_runtime();
        missing = race_session_missing_function();
        race_session_clear_missing_function();
        borrowed = true;
        GuestRuntime *rt = guest_runtime();
        rt->base = image;
        rt->unlifted_call = race_session_unlifted_call;
        rt->native_race = 1;
        rt->work_area = work_area;
        rt->spec_ops = ops;
    }
    void enter_fpu()
    {
        fegetenv(&env);
        guest_fpu_round_to_zero();
        env_saved = true;
    }
    void end(const char *who)
    {
        if (env_saved)
            fesetenv(&env);
        env_saved = false;
        if (!borrowed)
            return;
        uint32_t own = race_session_missing_function();
        if (own)
            fprintf(stderr, "%s: original function 0x%08x needed\n", who, own);
        race_session_restore_missing_function(missing);
        *guest_runtime() = saved;
        borrowed = false;
    }
};

/* The console's float operations on host floats. */
static inline float race_fadd(float a, float b)
{
    return std::bit_cast<float>((uint32_t)guest_fadd(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
static inline float race_fmul(float a, float b)
{
    return std::bit_cast<float>((uint32_t)guest_fmul(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
static inline float race_fdiv(float a, float b)
{
    return std::bit_cast<float>((uint32_t)guest_fdiv(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
/* Toward zero, the console's saturation for magnitudes from 2^31. */
static inline int32_t race_ftoi(float v) { return guest_float_to_int(std::bit_cast<uint32_t>(v)); }

/* The evaluator's guest memory. */
#define EVAL_SETUP 0x1E00000u
#define EVAL_RECORD 0x1E00008u
#define EVAL_OIL 0x1E004A0u
#define EVAL_PARAMS 0x1E01000u
#define EVAL_SPEC 0x1E01600u
#define EVAL_ENGINE 0x1E01734u
#define EVAL_WORK 0x1E04000u
#define EVAL_WORK_AREA 0x1E10000u
#define EVAL_PICK_SETUP 0x1E11000u
#define EVAL_PICK_WORK 0x1E12000u
#define EVAL_REGULATION 0x6203C8u
#define EVAL_RULE_BLOCK 0x620CD8u
#define EVAL_RULE_ALTERNATIVE 0x69F780u
#define EVAL_RULE_SIZE 384u
#define EVAL_OIL_OFFSET 1176u /* in FullCarRecord */

struct CarEvaluator {
    uint8_t *pristine;
    uint8_t *work;
    uint8_t *labels; /* GENERIC_CAR.idi */
    uint64_t labels_size;
    DiscVolume *volume;
    SpecDb *db;
    SpecDbOps ops;
    CoreOilTable tables;
};

/* The evaluation frame: the work image made equal to the pristine one
 * and installed, with the evaluator's spec database, work area and the
 * spec build's argument cells, rounding toward zero; all put back when
 * it goes out of scope. */
struct EvalFrame {
    RaceGuestBorrow borrow;
    explicit EvalFrame(CarEvaluator *e)
    {
        memcpy(e->work, e->pristine, GUEST_IMAGE_SIZE);
        borrow.begin(e->work, &e->ops, EVAL_WORK_AREA);
        guest_runtime()->a4 = EVAL_REGULATION;
        guest_runtime()->a5 = EVAL_OIL;
        borrow.enter_fpu();
    }
    ~EvalFrame() { borrow.end("car evaluator"); }
    EvalFrame(const EvalFrame &) = delete;
    EvalFrame &operator=(const EvalFrame &) = delete;
};

/* The active setup slot of a record (null for an index of 3 or more). */
const CarSetupSlot *race_eval_active_slot(const FullCarRecord *car);
/* The figure build's steps in the installed work image: the active slot
 * (and the record's oil state) copied in; the rule constants and the
 * parameters, with the rule block swapped for its alternative around
 * them or not; the car spec record. */
void race_eval_put_setup(const CarSetupSlot *slot, const FullCarRecord *oil_of);
void race_eval_build_params(const SpecDbOps *ops, uint32_t params, uint32_t setup, int swap_rules);
void race_eval_build_spec(uint32_t oil);
/* The first 24 bytes of a car's GENERIC_CAR row: 1 when exactly 24 wide. */
int race_eval_car_row(const SpecDbOps *ops, uint32_t id, uint8_t row[24]);

/* The power bonus of a built spec (PS): a hybrid drive (byte +564 = 7)
 * adds (2 b0 + b1) / 0.7355 with the game's bytes at 0x62045A and
 * 0x62045B, a drive of kind 4 (byte +583) 13.596193, others nothing. */
float race_eval_power_bonus(uint32_t spec);

#endif
