/*
 * movie.h: the disc's movies, played in-process with FFmpeg's libraries.
 * A movie is an MPEG-2 program stream with interlaced pictures (field
 * movies store the two fields one above the other) whose sound is not an
 * MPEG stream but complete console ADPCM tracks in private stream 1. A
 * MoviePlayer decodes up to six 640 x 448 RGBA pictures ahead on its own
 * thread, shows them on a texture in step with its clock (the music
 * source's frame count while the movie's sound plays through it), and
 * the menu pictures come as IPU picture sets decoded in batches.
 *
 * Opening is safe on a worker thread (the menu host's movie loader); the
 * drawing calls belong to the thread that draws. Results: 1 success / 0
 * failure unless a function says otherwise.
 */
#ifndef KIVO_AUDIO_MOVIE_MOVIE_H
#define KIVO_AUDIO_MOVIE_MOVIE_H

#include <stddef.h>
#include <stdint.h>

#include "disc/asset/disc_asset.h"

enum {
    MOVIE_WIDTH = 640,
    MOVIE_HEIGHT = 448,
    MOVIE_PICTURE_BYTES = MOVIE_WIDTH * MOVIE_HEIGHT * 4,
};

/* the largest movie file opened */
#define MOVIE_SIZE_MAX 536870912ull

/* The sound sub-stream `track` (1..255) of a program stream, decoded to
 * 16-bit stereo PCM at 48 kHz (a new buffer of *out_frames frames); 0 with
 * both outputs cleared for a malformed stream or a missing or unusable
 * track. */
int movie_demux_audio_track(const uint8_t *bytes, size_t size, int32_t track, int16_t **out_pcm, size_t *out_frames);

typedef struct MoviePlayer MoviePlayer;

/* A player over a copy of the movie (1 byte to 512 MiB), opened under
 * round-to-nearest with the caller's floating-point environment given
 * back. `fields`: the pictures hold two fields (59.94 pictures a second,
 * else 29.97); `loop`: it plays again from its start and has no sound;
 * `sound_track` > 0: that sound sub-stream plays with it. None when the
 * movie cannot be opened. */
MoviePlayer *movie_open_copy(const uint8_t *bytes, uint64_t size, int fields, int loop, int32_t sound_track);
/* The same over bytes it takes (freed also on failure). */
MoviePlayer *movie_open(uint8_t *bytes, uint64_t size, int fields, int loop, int32_t sound_track);
/* Stops the decoder, gives the music source back and frees everything;
 * null is accepted. */
void movie_close(MoviePlayer *movie);
/* Advances to the current time and draws the picture due as one quad on
 * the virtual screen (alpha 0..1); 0 before the first picture. */
int movie_draw(MoviePlayer *movie, float x, float y, float w, float h, float alpha);
/* Whether the movie may take the music source for its sound; forbidding
 * it while it plays gives the source back at once. */
void movie_set_music(MoviePlayer *movie, int on);
/* 1 while a decoded picture waits to be shown. */
int movie_has_frames(MoviePlayer *movie);
/* 1 once the decoder has ended, no picture waits and the last shown
 * picture's time is over (or none was ever shown). */
int movie_is_finished(MoviePlayer *movie);
uint64_t movie_get_frames_shown(MoviePlayer *movie);
/* The playback clock in ns, 0 before the first picture. */
uint64_t movie_clock_ns(MoviePlayer *movie);
/* Frees the texture (made again for the next picture shown). */
void movie_free_texture(MoviePlayer *movie);

/* `count` pictures of an "ipum" stream as 640 x 448 RGBA, one after the
 * other in one new allocation; none when any picture fails. */
uint8_t *movie_decode_ipu_stream(const uint8_t *bytes, size_t size, uint32_t count);
/* Every picture of the set as a 640 x 448 RGBA picture of its own, in the
 * set's order, in a new array of set->count pictures (each freed, then the
 * array, with free); none when any batch fails. */
uint8_t **movie_decode_pictures(const PictureArchive *set);

#endif
