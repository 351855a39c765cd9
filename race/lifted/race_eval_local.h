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

/* The power bonus of a built spec (PS): a hybrid drive (byte +564 = 7)
 * adds (2 b0 + b1) / 0.7355 with the game's bytes at 0x62045A and
 * 0x62045B, a drive of kind 4 (byte +583) 13.596193, others nothing. */
float race_eval_power_bonus(uint32_t spec);

#endif
