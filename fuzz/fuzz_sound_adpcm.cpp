/* fuzz_sound_adpcm.cpp: console ADPCM frames from hostile bytes: the
 * mono decoder and sample load must agree on what they take, and the
 * stereo body decoder must take whole blocks or nothing. */
#include "audio/sound/sound.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int16_t *pcm = nullptr;
    uint64_t count = 0;
    int decoded = sound_adpcm_decode(data, size, &pcm, &count);
    SoundSample sample;
    int loaded = sound_sample_load(&sample, data, size);
    if (decoded != loaded || (decoded && (sample.count != count || memcmp(sample.pcm, pcm, (size_t)count * 2) != 0 ||
                                          sample.loop_start >= count)))
        abort();
    free(pcm);
    sound_sample_free(&sample);

    if (size < 1)
        return 0;
    uint32_t interleave = 16u * (1u + data[0] % 4);
    uint64_t frames = 0;
    if (sound_adpcm_decode_stereo(data + 1, size - 1, interleave, &pcm, &frames)) {
        if (frames != (size - 1) / 32 * 28 || (size - 1) % (2 * interleave))
            abort();
        free(pcm);
    }
    return 0;
}
