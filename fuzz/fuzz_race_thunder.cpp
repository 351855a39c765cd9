/* fuzz_race_thunder.cpp: a user's thunder WAV over hostile bytes, loaded
 * and converted to 48 kHz stereo the way an elimination plays it. A
 * converted sound holds whole frames, and a huge claimed size is refused
 * rather than allocated. */
#include "race/race.h"

#include <SDL2/SDL.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_RWops *rw = SDL_RWFromConstMem(data, (int)size);
    if (!rw)
        return 0;
    int16_t *pcm = NULL;
    int32_t frames = -1;
    int loaded = race_thunder_convert_wav(rw, &pcm, &frames);
    if (!loaded && (pcm || frames != 0))
        abort();
    if (frames < 0 || (!pcm && frames != 0))
        abort();
    int64_t sum = 0;
    for (int32_t i = 0; i < frames * 2; i++)
        sum += pcm[i];
    (void)sum;
    free(pcm);
    return 0;
}
