/*
 * sound_testing.h: the sound library's internals as its tests and
 * benchmarks see them (the interpolation table, the bank reader).
 * Nothing else includes this.
 */
#ifndef KIVO_AUDIO_SOUND_SOUND_TESTING_H
#define KIVO_AUDIO_SOUND_SOUND_TESTING_H

#include "audio/sound/sound_local.h"

#endif
