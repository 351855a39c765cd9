/*
 * platform_testing.h: the SDL/OpenGL layer's internals as its tests and
 * benchmarks see them (the video state, the batch and scene steps, the
 * mixer). Nothing else includes this.
 */
#ifndef KIVO_PLATFORM_PLATFORM_TESTING_H
#define KIVO_PLATFORM_PLATFORM_TESTING_H

#include "platform/platform_local.h"

/* Puts the layer's process-wide state back as a fresh process has it
 * (the quit request, the input edges and latches, the screen, scene and
 * pacing settings), so that a test binary run as one process starts each
 * case as ctest's one process per case does. Called with no window open,
 * from the fixtures' set-up. */
void platform_reset_for_tests(void);

#endif
