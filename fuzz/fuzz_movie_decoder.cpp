/* fuzz_movie_decoder.cpp: the movie decoder over hostile bytes, as a
 * program stream (with or without fields, by the first byte) or an IPU
 * stream, to its first picture. */
#include "audio/movie/movie_testing.h"

#include <stdlib.h>

extern "C" {
#include <libavutil/log.h>
}

/* FFmpeg's complaints about broken streams, one line each, would take
 * most of the time */
static void quiet_log(void *, int, const char *, va_list) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    av_log_set_callback(quiet_log);
    MovieDecoder *decoder = movie_decoder_open(data + 1, size - 1, data[0] & 1, 0);
    if (!decoder)
        return 0;
    static uint8_t picture[MOVIE_PICTURE_BYTES];
    movie_decoder_next_frame(decoder, picture);
    movie_decoder_close(decoder);
    return 0;
}
