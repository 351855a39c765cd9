/*
 * custom_testing.h: the custom music library's internals as its tests,
 * fuzz targets and benchmarks see them (the library file's reader and
 * writer, the text rules, the decoder of one track). Nothing else
 * includes this.
 */
#ifndef KIVO_AUDIO_CUSTOM_CUSTOM_TESTING_H
#define KIVO_AUDIO_CUSTOM_CUSTOM_TESTING_H

#include "audio/custom/custom_local.h"

#endif
