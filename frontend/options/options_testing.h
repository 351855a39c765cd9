/*
 * options_testing.h: the option system's internals as its tests and fuzz
 * targets see them. Nothing else includes this.
 */
#ifndef KIVO_FRONTEND_OPTIONS_TESTING_H
#define KIVO_FRONTEND_OPTIONS_TESTING_H

#include "frontend/options/options_local.h"

#endif
