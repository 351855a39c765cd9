/*
 * sim_twin.h: one source for the exact and the native-float build of a
 * lifted routine.
 *
 * A routine with float arithmetic is written once, in name.inc, and
 * compiled twice: name.cpp defines SIM_NF 0 and includes it, name_nf.cpp
 * defines SIM_NF 1 and includes it. In the .inc, every twin definition and
 * every call of a twin goes through SIM_FN, so the native-float build of a
 * routine only ever calls native-float routines, across the race core, the
 * car simulation and the AI. Every float addition, subtraction,
 * multiplication, division and square root is sim_add, sim_sub, sim_mul,
 * sim_div or sim_sqrt:
 *   - exact build: one operation of the console float unit, on the
 *     float's bit pattern (never widened to double, so exponent-255
 *     patterns, which are NaNs to the host, pass through intact);
 *   - native-float build: one host single-precision operation, under the
 *     round-toward-zero mode the caller set around the lifted code.
 * Comparisons, sign flips, fabsf, minimum and maximum and conversions are
 * plain host code in both builds. Where the two builds differ in more than
 * arithmetic, the .inc has an #if SIM_NF block that says why.
 *
 * Public headers declare both names of a twin with SIM_DECLARE_TWIN.
 */
#ifndef KIVO_SIM_TWIN_DECLARE_H
#define KIVO_SIM_TWIN_DECLARE_H

#define SIM_DECLARE_TWIN(ret, name, params) \
    ret name params;                        \
    ret name##_nf params

#endif

/* The arithmetic belongs to one build, so it is only there for a twin
 * source that chose its build before including this. */
#if defined(SIM_NF) && !defined(KIVO_SIM_TWIN_H)
#define KIVO_SIM_TWIN_H

#include <math.h>
#include <stdint.h>

#include <bit>

#include "sim/core/guest_fpu.h"

/* A float constant given as its bit pattern, the same in both builds. */
static inline float sim_f(uint32_t bits) { return std::bit_cast<float>(bits); }
static inline uint32_t sim_bits(float v) { return std::bit_cast<uint32_t>(v); }

#if SIM_NF
#define SIM_FN(name) name##_nf
static inline float sim_add(float a, float b) { return a + b; }
static inline float sim_sub(float a, float b) { return a - b; }
static inline float sim_mul(float a, float b) { return a * b; }
static inline float sim_div(float a, float b) { return a / b; }
/* The console takes the root of the magnitude. */
static inline float sim_sqrt(float a) { return sqrtf(fabsf(a)); }
/* The native-float build has a single table lookup for both exact ones;
 * the car simulation, which owns it, declares it. */
#define SIM_TABLE_INTERP sim_math_table_interp_nf
#define SIM_TABLE_INTERP_BISECT sim_math_table_interp_nf
#else
#define SIM_FN(name) name
static inline float sim_add(float a, float b) { return sim_f((uint32_t)guest_fadd(sim_bits(a), sim_bits(b))); }
static inline float sim_sub(float a, float b) { return sim_f((uint32_t)guest_fsub(sim_bits(a), sim_bits(b))); }
static inline float sim_mul(float a, float b) { return sim_f((uint32_t)guest_fmul(sim_bits(a), sim_bits(b))); }
static inline float sim_div(float a, float b) { return sim_f((uint32_t)guest_fdiv(sim_bits(a), sim_bits(b))); }
static inline float sim_sqrt(float a) { return sim_f((uint32_t)guest_fsqrt(sim_bits(a))); }
#define SIM_TABLE_INTERP sim_math_table_interp
#define SIM_TABLE_INTERP_BISECT sim_math_table_interp_bisect
#endif
#define SIM_TABLE_INTERP_PAIR SIM_FN(sim_math_table_interp_pair)

#endif
