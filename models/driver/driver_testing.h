/*
 * driver_testing.h: the seated pose's stages, chain solvers, hand grips
 * and gear lever as the tests, the benchmark and the fuzz target reach
 * them. Nothing else includes this.
 */
#ifndef KIVO_MODELS_DRIVER_DRIVER_TESTING_H
#define KIVO_MODELS_DRIVER_DRIVER_TESTING_H

#include "models/driver/driver_local.h"

#endif
