/*
 * car_local.h: what the car simulation's own files share: the integer
 * conversions of lifted code and the game's unit factors.
 *
 * Twin sources include it after choosing their build (sim_twin.h).
 */
#ifndef KIVO_SIM_CAR_LOCAL_H
#define KIVO_SIM_CAR_LOCAL_H

#include <stdint.h>

#include <bit>

#include "sim/core/guest_fpu.h"

/* int(x), truncating toward zero, by the float unit's rule in both builds:
 * NaN patterns and magnitudes from 2^31 on saturate instead of being the
 * undefined host conversion. */
static inline int32_t sim_car_int(float x) { return guest_float_to_int(std::bit_cast<uint32_t>(x)); }
/* float(v). The float unit's conversion is the host's under round toward
 * zero, so both builds use it and the exact build never depends on the
 * host's rounding mode. */
static inline float sim_car_float(int32_t v) { return std::bit_cast<float>(guest_int_to_float(v)); }

/* The game's unit factors, several one unit in the last place below the
 * nearest single of their decimal value; the game computes with exactly
 * these. */
#define SIM_CAR_PER_MILLE 0x3A83126Eu   /* 0.0009999999: millimetres, per mille */
#define SIM_CAR_PERCENT 0x3C23D70Au     /* 0.01 */
#define SIM_CAR_TENTHS 0x3DCCCCCCu      /* 0.099999994 */
#define SIM_CAR_GRAVITY 0x411CCCCCu     /* 9.799999: kgf to N */
#define SIM_CAR_GRAVITY_10 0x42C3FFFFu  /* 97.99999 */
#define SIM_CAR_GRAVITY_100 0x4474FFFEu /* 979.99988 */
#define SIM_CAR_GRAVITY_1000 0x46191FFFu /* 9799.999 */
#define SIM_CAR_KMH 0x3E8E38E3u         /* 0.27777776: km/h to m/s */
#define SIM_CAR_RPM 0x3DD6774Eu         /* 0.10471974: rpm to rad/s */
#define SIM_CAR_DEGREE 0x3C8EFA34u      /* 0.01745329: degrees to radians */
#define SIM_CAR_TURN 0x40C90FDAu        /* 6.283185 */
#define SIM_CAR_PS 0x44330CCCu          /* 716.19995: PS from kgf m x rpm */
#define SIM_CAR_QUARTER_TURN 0x3FC90FDAu /* 1.5707963 */
#define SIM_CAR_HALF_TURN 0x40490FDAu   /* 3.1415925 */
#define SIM_CAR_EIGHTH_TURN 0x3F490FD9u /* 0.78539807 */

#endif
