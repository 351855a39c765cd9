/* fuzz_bgm_playlist.cpp: reset and pick on any 2,064-byte record, as a
 * saved option blob may hold: picks stay among the entries, a shuffle
 * gives the enabled entries every order below their count once. */
#include "audio/music/music.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < BGM_PLAYLIST_RECORD_SIZE + 1)
        return 0;
    BgmPlaylistState state;
    memcpy(&state, data + 1, sizeof state);
    uint32_t count = state.count;
    /* picks straight on the saved record, then after a reset */
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 24; i++) {
            int32_t e = bgm_playlist_pick_next(&state);
            if (e < -1 || (e >= 0 && ((uint32_t)e >= count || e >= BGM_PLAYLIST_ENTRIES)))
                abort();
        }
        if (round == 0)
            bgm_playlist_reset_order(&state, data[0] & 1);
    }
    if (count > BGM_PLAYLIST_ENTRIES || !(data[0] & 1))
        return 0;
    uint32_t enabled = 0, seen[BGM_PLAYLIST_ENTRIES] = {};
    for (uint32_t i = 0; i < count; i++)
        if (state.entries[i].enabled) {
            enabled++;
            int8_t order = state.entries[i].order;
            if (order < 0 || (uint32_t)order >= count || seen[order]++)
                abort();
        }
    for (uint32_t k = 0; k < enabled; k++)
        if (!seen[k])
            abort();
    return 0;
}
