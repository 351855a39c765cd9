/*
 * movie_local.h: what the files of audio/movie share: the FFmpeg decoder
 * of one movie or IPU stream, the player's steps at a given time, and the
 * switch to round-to-nearest around FFmpeg's work.
 */
#ifndef KIVO_AUDIO_MOVIE_MOVIE_LOCAL_H
#define KIVO_AUDIO_MOVIE_MOVIE_LOCAL_H

#include "audio/movie/movie.h"

#include <fenv.h>

/* One movie's FFmpeg state over bytes it does not own: a program stream
 * ("mpeg", MPEG-2 video) or an IPU stream ("ipu", which begins "ipum"). */
typedef struct MovieDecoder MovieDecoder;

/* None (after the IPU step's line for an IPU stream) when it cannot open. */
MovieDecoder *movie_decoder_open(const uint8_t *bytes, size_t size, int fields, int loop);
/* The next 640 x 448 RGBA picture into `out`: 1, 0 at the end, negative
 * (an FFmpeg error) when decoding failed. */
int movie_decoder_next_frame(MovieDecoder *decoder, uint8_t *out);
void movie_decoder_close(MovieDecoder *decoder);

/* movie_draw's steps without the drawing, at monotonic time `now`: the
 * sound's start and the pictures due taken into the shown picture; 1 when
 * one was taken. */
int movie_advance(MoviePlayer *movie, uint64_t now);
/* The playback clock and the finish at time `now`. */
uint64_t movie_clock_at(MoviePlayer *movie, uint64_t now);
int movie_finished_at(MoviePlayer *movie, uint64_t now);
/* The picture on screen (640 x 448 RGBA). */
const uint8_t *movie_shown_picture(const MoviePlayer *movie);

/* Round-to-nearest for FFmpeg's float work, the caller's environment kept
 * to give back. */
static inline void movie_fpu_nearest(fenv_t *saved)
{
    fegetenv(saved);
    fesetround(FE_TONEAREST);
}

static inline void movie_fpu_restore(const fenv_t *saved)
{
    fesetenv(saved);
}

#endif
