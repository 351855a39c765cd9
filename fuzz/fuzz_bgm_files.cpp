/* fuzz_bgm_files.cpp: the disc music readers over hostile bytes. The
 * first byte picks the reader: the index (every playlist name, the texts
 * and file names of their records), an ADS track (decoded and mixed in
 * both play modes) or a marker file (its markers waited on). */
#include "audio/music/music_testing.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The input's first byte, modulo 3, sends the remaining bytes to one of three checks. Each check
// aborts when a reader's result breaks a bound. Refused input just returns, and the track and
// marker array are released before their check ends.
static const char *const kNames[] = {"start", "racing", "replay_theater", "last_goal", "nonsense"};

static void fuzz_index(const uint8_t *data, size_t size)
{
    for (const char *name : kNames) {
        uint32_t count = 0, records = 0;
        if (!bgm_index_find_playlist(data, size, name, &count, &records))
            continue;
        // Records are 24 bytes each. The sum is 64-bit because in 32 bits an offset of 0xFFFFFFF0
        // plus one record would wrap to 8 and pass.
        if (count == 0 || count > 256 || (uint64_t)records + (uint64_t)count * 24 > size)
            abort();
        for (uint32_t j = 0; j < count; j++) {
            const char *file = bgm_index_track_name(data, size, records, j);
            if (file && strlen(file) >= size)
                abort();
            // These record fields hold text offsets; reading them directly is in bounds because
            // the whole table was checked above.
            for (uint32_t field : {8u, 12u, 16u}) {
                const char *text = bgm_index_text(data, size, plat_read_u32le(data + records + j * 24 + field));
                // The terminating NUL must also lie inside the input.
                if (text && (text < (const char *)data || text + strlen(text) >= (const char *)data + size))
                    abort();
            }
        }
    }
}

static void fuzz_track(const uint8_t *data, size_t size)
{
    BgmTrack *track = bgm_decode_ads(data, size);
    if (!track)
        return;
    int16_t out[2 * 300];
    for (int once = 0; once < 2; once++) {
        bgm_track_set_once(track, once);
        bgm_track_rewind(track);
        for (int i = 0; i < 4; i++)
            bgm_track_mix(out, 300, track);
        // A looping track must not report finished, however short it is against the 1,200 frames
        // mixed.
        if (!once && bgm_track_finished(track))
            abort();
    }
    bgm_track_destroy(track);
}

static void fuzz_markers(const uint8_t *data, size_t size)
{
    uint32_t *markers = nullptr, rate = 0;
    uint32_t count = bgm_read_markers(data, size, &markers, &rate);
    if (count && (!markers || !rate))
        abort();
    BgmMarkerCursor cursor = {0, 0};
    int crossed = 0;
    // The cursor carries over between calls while the last inputs climb: i = 7 passes 4.9 and 2.
    for (int i = 0; i < 8; i++)
        bgm_marker_wait(&cursor, markers, count, rate, i * 0.7, i / 3, &crossed);
    free(markers);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        fuzz_index(data + 1, size - 1);
        break;
    case 1:
        fuzz_track(data + 1, size - 1);
        break;
    default:
        fuzz_markers(data + 1, size - 1);
        break;
    }
    return 0;
}
