/*
 * bgm_playlist.cpp: play orders over a BgmPlaylistState record: the
 * game's reset (in index order or shuffled from the record's seed) and
 * next pick, the file-name hash that ties an entry to its disc track, and
 * the small generator the music code shares.
 */
#include "audio/music/music_local.h"

#include <stdlib.h>
#include <string.h>

static_assert(sizeof(BgmPlaylistEntry) == 16, "the record's entries are 16 bytes");
static_assert(sizeof(BgmPlaylistState) == BGM_PLAYLIST_RECORD_SIZE, "the record is 2,064 bytes");

/* ------------------------------------------------------------------ */
/* The generator                                                        */

static uint32_t music_random_word(uint32_t *state)
{
    uint32_t next = (*state + 1u) * 17u;
    *state = next;
    return next ^ (next << 16 | next >> 16);
}

/* The word's bits placed straight into a float's fields: bit 31 set gives
 * the exponent field 126; otherwise every zero bit from bit 30 down to the
 * highest set bit lowers the field from 125 by one. The mantissa is taken
 * from below the bit after the highest set one. The word's two halves are
 * alike, so a word that is not 0 has a bit set at 16 or above and the
 * shift stays below 32. */
float music_random_float(uint32_t *state)
{
    uint32_t x = music_random_word(state);
    if (x == 0)
        return 0.0f;
    uint32_t bits;
    if (x & 0x80000000u) {
        bits = 126u << 23 | (x << 2) >> 9;
    } else {
        int n = 0;
        while (!(x & (0x40000000u >> n)))
            n++;
        bits = (uint32_t)(125 - n) << 23 | (x << (n + 3)) >> 9;
    }
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t music_random_add(uint32_t *state, uint32_t base)
{
    return base + music_random_word(state);
}

/* ------------------------------------------------------------------ */
/* The track-name hash                                                  */

uint64_t bgm_name_hash(const char *name)
{
    const unsigned char *p = (const unsigned char *)(name ? name : "");
    uint32_t sum = 0;
    for (const unsigned char *c = p; *c; c++)
        sum += *c;
    uint64_t h = sum & 0xFFFFu;
    for (const unsigned char *c = p; *c; c++)
        h = (h << 7 | h >> 57) + *c;
    return h;
}

/* ------------------------------------------------------------------ */
/* Orders and picks                                                     */

void bgm_playlist_reset_order(BgmPlaylistState *state, int shuffle)
{
    if (state->count > BGM_PLAYLIST_ENTRIES)
        return;
    uint32_t count = state->count;
    BgmPlaylistEntry *e = state->entries;
    state->shuffled = shuffle ? 1 : 0;
    state->nothing_playable = 1;
    for (uint32_t i = 0; i < count; i++) {
        e[i].played = !e[i].enabled;
        if (e[i].enabled)
            state->nothing_playable = 0;
        e[i].order = -1;
    }
    state->cursor = 0;
    int8_t next_order = 0;
    if (!shuffle) {
        for (uint32_t i = 0; i < count; i++)
            if (e[i].enabled)
                e[i].order = next_order++;
        return;
    }
    uint32_t random = state->seed;
    for (uint32_t draw = 0; draw < count; draw++) {
        uint32_t at = (uint32_t)((float)count * music_random_float(&random)) % count;
        for (uint32_t probe = 0; probe < count && !(e[at].enabled && e[at].order < 0); probe++)
            at = (at + 1) % count;
        /* a probe that found nothing leaves its last entry, enabled or not */
        if (e[at].order < 0)
            e[at].order = next_order++;
    }
    state->seed = (uint16_t)(int32_t)(music_random_float(&random) * 32768.0f);
}

int32_t bgm_playlist_pick_next(BgmPlaylistState *state)
{
    if (state->count > BGM_PLAYLIST_ENTRIES)
        return -1;
    uint32_t count = state->count;
    BgmPlaylistEntry *e = state->entries;
    uint32_t enabled = 0;
    for (uint32_t i = 0; i < count; i++)
        enabled += e[i].enabled != 0;
    if (enabled == 0) {
        state->nothing_playable = 1;
        return -1;
    }
    uint32_t pos = state->cursor % enabled;
    state->cursor = (uint16_t)pos;
    if (state->nothing_playable)
        return -1;
    for (uint32_t pass = 0; pass < enabled; pass++) {
        for (uint32_t i = 0; i < count; i++) {
            if (e[i].order != (int32_t)pos)
                continue;
            int was_played = e[i].played != 0;
            e[i].played = 1;
            if (++pos == enabled) {
                /* a whole cycle was played: every enabled entry is new again */
                pos = 0;
                for (uint32_t j = 0; j < count; j++)
                    e[j].played = !e[j].enabled;
                state->nothing_playable = 0;
            }
            if (!was_played) {
                state->cursor = (uint16_t)pos;
                return (int32_t)i;
            }
        }
    }
    return -1;
}

int32_t bgm_playlist_find_track(DiscVolume *disc, const BgmPlaylistState *state, int32_t entry)
{
    if (entry < 0 || entry >= BGM_PLAYLIST_ENTRIES || (uint32_t)entry >= state->count)
        return -1;
    uint64_t size = 0;
    uint8_t *index = bgm_index_read(disc, &size);
    uint32_t count = 0, records = 0;
    int32_t found = -1;
    if (index && bgm_index_find_playlist(index, (size_t)size, "racing", &count, &records))
        for (uint32_t j = 0; j < count && found < 0; j++) {
            const char *name = bgm_index_track_name(index, (size_t)size, records, j);
            if (name && bgm_name_hash(name) == state->entries[entry].hash)
                found = (int32_t)j;
        }
    free(index);
    return found;
}
