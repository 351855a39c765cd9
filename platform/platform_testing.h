/*
 * platform_testing.h: the SDL/OpenGL layer's internals as its tests and
 * benchmarks see them (the video state, the batch and scene steps, the
 * mixer). Nothing else includes this.
 */
#ifndef KIVO_PLATFORM_PLATFORM_TESTING_H
#define KIVO_PLATFORM_PLATFORM_TESTING_H

#include "platform/platform_local.h"

/* Puts the layer's process-wide state back as a fresh process has it
 * (the quit request and the input edges and latches), so that a test
 * binary run as one process starts each case as ctest's one process per
 * case does. Called from the fixtures' set-up. */
void platform_reset_for_tests(void);

#endif
