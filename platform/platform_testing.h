/*
 * platform_testing.h: the SDL/OpenGL layer's internals as its tests and
 * benchmarks see them (the video state, the batch and scene steps, the
 * mixer). Nothing else includes this.
 */
#ifndef KIVO_PLATFORM_PLATFORM_TESTING_H
#define KIVO_PLATFORM_PLATFORM_TESTING_H

#include "platform/platform_local.h"

#endif
