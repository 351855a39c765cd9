/* fuzz_movie_demux.cpp: a movie's sound sub-stream from hostile bytes:
 * the first byte is the track asked for; a found track holds whole
 * 28-frame pieces of 48 kHz stereo. */
#include "audio/movie/movie.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int16_t *pcm = nullptr;
    size_t frames = 0;
    int found = movie_demux_audio_track(data + 1, size - 1, data[0], &pcm, &frames);
    if (found != (pcm != nullptr) || (found && (frames == 0 || frames % 28)) || (!found && frames))
        abort();
    free(pcm);
    return 0;
}
