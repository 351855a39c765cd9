/*
 * race_core.h: the race core's routines on guest memory that the lifted
 * car simulation, the AI, the race session and the race presentation
 * call: the game's table lookups, the race event queue, the race-start
 * preparation of rule constants and tyre condition, and the game's random
 * numbers.
 *
 * Guest records are guest addresses (uint32); their layout is in
 * guest_layout.h. Routines marked as twins also exist with the suffix _nf
 * for the native-float build (sim_twin.h).
 */
#ifndef KIVO_SIM_RACE_CORE_H
#define KIVO_SIM_RACE_CORE_H

#include <stdint.h>

#include "sim/core/guest_runtime.h"
#include "sim/core/sim_twin.h"

/* ------------------------------------------------------------------ */
/* Table lookups over the game's 12-byte table record {i16 count, u32 keys,
 * u32 values}. x at or below the first key gives the first value, at or
 * above the last key the last value; a count of 0 or less gives 0.0
 * without reading the arrays. Exact build only: the native-float build
 * has one lookup of its own for both. */

/* Linear scan; V[i-1] + (((x - K[i-1]) * (V[i] - V[i-1])) / (K[i] - K[i-1])). */
float sim_math_table_interp(uint32_t table, float x);
/* Bisection (an exact hit on a middle key returns its value), then a scan;
 * V[i-1] + (((V[i] - V[i-1]) * (x - K[i-1])) / (K[i] - K[i-1])): the
 * factors in the other order, which can change the low bits. */
float sim_math_table_interp_bisect(uint32_t table, float x);
/* Twin. Two tables on table_a's keys (table_b's keys are not read): one
 * search, then a = VA[i-1] + ((t * (VA[i] - VA[i-1])) / d) and the same
 * for b, with t = x - K[i-1] and d = K[i] - K[i-1]. */
SIM_DECLARE_TWIN(void, sim_math_table_interp_pair, (uint32_t table_a, uint32_t table_b, float x, float *a, float *b));
/* The lookups' search, one for both builds (host comparisons): the
 * segment i (from ... n-1) holding x, the smallest i below n-1 with
 * x < K[i], else n-1. */
int sim_table_scan(uint32_t keys, int from, int n, float x);

/* ------------------------------------------------------------------ */
/* Race event queue (RaceEventList at a guest address): up to 256 entries
 * {id, frames left, value} in posting order, and a pending count per id
 * below 28. Ids are the entries' 16-bit field. An entry posted with 0
 * frames stays until it is taken; one with n > 0 frames is removed by the
 * n-th aging. An entry count outside 0 ... 256 reads as 0. */

/* Appends; a full queue drops the event (1 or 0). */
int sim_race_post_event(uint32_t list, int32_t id, int32_t value, int32_t frames);
/* The first entry with the id: its value in *value (when not NULL) and 1;
 * with consume the entry is removed. 0 when there is none. */
int sim_race_take_event(uint32_t list, int32_t id, int32_t *value, int32_t consume);
/* One frame: counts down every entry with frames left, removing those
 * that reach 0. */
void sim_race_age_events(uint32_t list);

/* ------------------------------------------------------------------ */
/* Race-start preparation */

/* Twin. Resets the tyre condition of GuestWheel `wheel` of a GuestCar from
 * the race's wear and temperature rules. */
SIM_DECLARE_TWIN(void, sim_car_reset_wheel_condition, (uint32_t car, int32_t wheel));
/* Twin. Turns the game's rule bytes into the float constants the car code
 * reads (sound factors, brake heat, steering compliance, ride adjust).
 * The race argument may be 0; no race field changes. */
SIM_DECLARE_TWIN(void, sim_race_load_rule_constants, (uint32_t race));

/* ------------------------------------------------------------------ */
/* Guest maths */

/* The game's generator: *state = *state * 17 + 17, and a float in [0, 1)
 * from the state XOR its 16-bit rotation. */
float guest_random_float(int32_t *state);

#endif
