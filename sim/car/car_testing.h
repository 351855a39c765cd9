/*
 * car_testing.h: the car simulation's internals as its tests, benchmark
 * and fuzz target see them. Nothing else includes this.
 */
#ifndef KIVO_SIM_CAR_TESTING_H
#define KIVO_SIM_CAR_TESTING_H

#include "sim/car/car_local.h"

#endif
