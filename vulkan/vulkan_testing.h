/*
 * vulkan_testing.h: the back end's internals as its tests and benchmarks
 * see them (kivo::Renderer and its records). Nothing else includes this.
 */
#ifndef KIVO_VULKAN_TESTING_H
#define KIVO_VULKAN_TESTING_H

#include "vulkan/vulkan_local.h"

#endif
