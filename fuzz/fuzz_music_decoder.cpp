/* fuzz_music_decoder.cpp: a track of the user's music over hostile
 * bytes written to a file (named .wav for the first input byte's low bit,
 * else .mp3), decoded for at most four of the streaming thread's chunks
 * (the first packets are where a file's damage shows). */
#include "audio/custom/custom_testing.h"

#include "fuzz_music_file.h"

extern "C" {
#include <libavutil/log.h>
}

static void quiet_log(void *, int, const char *, va_list) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    av_log_set_callback(quiet_log);
    std::string path = fuzz_music_file(data + 1, size - 1, data[0] & 1 ? ".wav" : ".mp3");
    MusicDecoder decoder;
    if (path.empty() || !music_decoder_open(&decoder, path.c_str(), ""))
        return 0;
    static int16_t chunk[MUSIC_CHUNK_FRAMES * 2];
    for (int i = 0; i < 4; i++)
        if (music_decoder_read(&decoder, chunk, MUSIC_CHUNK_FRAMES) < 0)
            break;
    music_decoder_close(&decoder);
    return 0;
}
