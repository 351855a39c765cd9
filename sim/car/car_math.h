/*
 * car_math.h: the game's trigonometry and the native-float table lookup.
 *
 * These are the console's own angle routines, written so that the exact
 * build gives the console's results to the bit: sine and cosine (one
 * polynomial after a reduction by the game's pi), both at once, tangent,
 * arctangent of one value and of a pair, the wrapping of an angle into one
 * turn, the difference of two angles, and the three body axes of a car
 * from its three angles. The car simulation, the AI and course queries,
 * the race sound and the showroom call them.
 *
 * Every routine is a twin (sim_twin.h): the name alone is the exact build,
 * the suffix _nf the native-float build, which runs the same formulas in
 * the same order in host single precision. Angles are in radians.
 */
#ifndef KIVO_SIM_CAR_MATH_H
#define KIVO_SIM_CAR_MATH_H

#include <stdint.h>

#include "sim/core/sim_twin.h"

SIM_DECLARE_TWIN(float, sim_math_sin, (float x));
SIM_DECLARE_TWIN(float, sim_math_cos, (float x));
/* Both from one reduction; writes *sine and *cosine. */
SIM_DECLARE_TWIN(void, sim_math_sincos, (float x, float *sine, float *cosine));
/* s * sin(r) for r within +-pi/2 and s = +1 or -1: the polynomial that
 * sine and cosine share. Exact build only; the native-float routines
 * evaluate it inline. */
float sim_math_sin_poly(float r, float s);
SIM_DECLARE_TWIN(float, sim_math_tan, (float x));
/* In [-pi/2, pi/2]. */
SIM_DECLARE_TWIN(float, sim_math_atan, (float x));
/* The angle of the vector (x, y), in [-3.1415925, 3.1415925]; (+-0, +-0)
 * gives +0. */
SIM_DECLARE_TWIN(float, sim_math_atan2, (float y, float x));
/* x moved by whole turns into [-3.1415925, 3.1415925). */
SIM_DECLARE_TWIN(float, sim_math_wrap_angle_any, (float x));
/* The same, cheaply for x within +-3 pi: one turn added or taken away. */
SIM_DECLARE_TWIN(float, sim_math_wrap_angle, (float x));
/* Wrapped a minus wrapped b, brought into one turn. */
SIM_DECLARE_TWIN(float, sim_math_angle_diff, (float a, float b));
/* The rotation basis of the angles a1 (pitch), a2 (roll), a3 (heading):
 * three rows of three floats at guest addresses. Zero angles give row0
 * along the second axis, row1 along the first and row2 along the third. */
SIM_DECLARE_TWIN(void, sim_math_matrix_from_angles,
                 (uint32_t row0, uint32_t row1, uint32_t row2, float a1, float a2, float a3));
/* x unchanged when it is +0 or -0, else the square root of |x|. */
SIM_DECLARE_TWIN(float, sim_math_sqrt_abs, (float x));

/* The native-float build's one lookup over the game's 12-byte table
 * record, standing for both exact lookups (sim_math_table_interp and
 * _bisect): x at or below the first key gives the first value, at or
 * above the last the last one; else, with i the segment holding x,
 * (((V[i] - V[i-1]) * (x - K[i-1])) / (K[i] - K[i-1])) + V[i-1]. A count
 * of 1 gives V[0] for every x, a count of 0 or less 0.0. */
float sim_math_table_interp_nf(uint32_t table, float x);

#endif
