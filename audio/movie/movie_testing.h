/*
 * movie_testing.h: the movie library's internals as its tests, fuzz
 * targets and benchmarks see them (the decoder alone, the player's steps
 * at a chosen time). Nothing else includes this.
 */
#ifndef KIVO_AUDIO_MOVIE_MOVIE_TESTING_H
#define KIVO_AUDIO_MOVIE_MOVIE_TESTING_H

#include "audio/movie/movie_local.h"

#endif
