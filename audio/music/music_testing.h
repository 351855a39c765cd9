/*
 * music_testing.h: the music library's internals as its tests, fuzz
 * targets and benchmarks see them (the index readers, the stream
 * player's music source). Nothing else includes this.
 */
#ifndef KIVO_AUDIO_MUSIC_MUSIC_TESTING_H
#define KIVO_AUDIO_MUSIC_MUSIC_TESTING_H

#include "audio/music/music_local.h"

#endif
