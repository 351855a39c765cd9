/*
 * car.h: the lifted car simulation, the game's own car model on guest
 * memory.
 *
 * Every routine with float arithmetic is a twin (sim/core/sim_twin.h): the
 * name alone is the exact build, on the console float unit; the suffix _nf
 * is the native-float build. Guest records are guest addresses (uint32).
 */
#ifndef KIVO_SIM_CAR_H
#define KIVO_SIM_CAR_H

#include "sim/car/car_math.h"

#endif
