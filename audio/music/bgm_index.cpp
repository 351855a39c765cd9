/*
 * bgm_index.cpp: the disc music index "/bgm/us/ads.inf": a header, one
 * 8-byte slot per playlist (the offset of its track records and their
 * count) in the order of a fixed list of playlist names, and 24-byte
 * track records whose texts are NUL-terminated strings of the file.
 */
#include "audio/music/music_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char kBgmIndexPath[] = "/bgm/us/ads.inf";

enum {
    // The header holds the "MADS" mark at 0, the version at 4 and the number of slots at 12.
    INDEX_HEADER = 20,
    INDEX_VERSION = 2,
    INDEX_SLOT = 8,
};

/* A playlist's slot is its place in this list. */
static const char *const kPlaylistNames[] = {
    "start",           "goal",          "racing",         "default_quick",  "result",
    "torophy_solo",    "torophy_champ", "get_car",        "replay_theater", "license_start",
    "license_goal",    "license_gold",  "license_silver", "license_bronze", "license_failed",
    "license_torophy", "autodemo",      "champ_start",    "champ_goal",     "timeattack_start",
    "timeattack_goal", "coffee_start",  "coffee_goal",    "etc_start",      "etc_goal",
    "last_start",      "last_goal",
};

const char *bgm_playlist_name(int32_t slot)
{
    // The sign is tested before the array is indexed, so -1 from a failed lookup gives null.
    return slot >= 0 && slot < (int32_t)(sizeof kPlaylistNames / sizeof kPlaylistNames[0]) ? kPlaylistNames[slot]
                                                                                           : nullptr;
}

static int bgm_playlist_slot(const char *name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < sizeof kPlaylistNames / sizeof kPlaylistNames[0]; i++)
        if (strcmp(name, kPlaylistNames[i]) == 0)
            return (int)i;
    return -1;
}

// Both outputs stay 0 on failure. On success every one of the `count` records lies inside the
// file, which the record readers below rely on.
int bgm_index_find_playlist(const uint8_t *index, size_t size, const char *name, uint32_t *out_count,
                            uint32_t *out_records)
{
    *out_count = 0;
    *out_records = 0;
    int slot = bgm_playlist_slot(name);
    // The order matters: the size is checked before any header field is read, and a negative slot
    // is refused before the unsigned comparison. A file with fewer slots than the name list simply
    // lacks the later playlists.
    if (!index || size < INDEX_HEADER || slot < 0 || memcmp(index, "MADS", 4) != 0 ||
        plat_read_u32le(index + 4) != INDEX_VERSION || (uint32_t)slot >= plat_read_u32le(index + 12))
        return 0;
    // "racing" is slot 2, so its slot is at 20 + 2 * 8 = 36: the records' offset at 36, their
    // count at 40.
    uint64_t at = INDEX_HEADER + (uint64_t)slot * INDEX_SLOT;
    if (!plat_range_ok(size, at, INDEX_SLOT))
        return 0;
    uint32_t records = plat_read_u32le(index + at), count = plat_read_u32le(index + at + 4);
    // The length is multiplied in 64 bits, so a huge count cannot wrap into a small range.
    if (count == 0 || count > BGM_PLAYLIST_TRACKS_MAX ||
        !plat_range_ok(size, records, (uint64_t)count * BGM_TRACK_RECORD))
        return 0;
    *out_count = count;
    *out_records = records;
    return 1;
}

// The text is not copied: the pointer lasts only as long as `index`.
const char *bgm_index_text(const uint8_t *index, size_t size, uint32_t offset)
{
    // Offset 0 means no text. The search for a NUL within the file lets callers use the result as
    // a C string.
    if (!index || offset == 0 || offset >= size || !memchr(index + offset, 0, size - offset))
        return nullptr;
    return (const char *)index + offset;
}

// Only the text's offset is checked here; `records` and `track` must come from a successful
// bgm_index_find_playlist, with `track` below its count.
const char *bgm_index_track_name(const uint8_t *index, size_t size, uint32_t records, uint32_t track)
{
    return bgm_index_text(index, size,
                          plat_read_u32le(index + records + (uint64_t)track * BGM_TRACK_RECORD + BGM_RECORD_NAME));
}

// The caller frees the buffer; null without a disc.
uint8_t *bgm_index_read(DiscVolume *disc, uint64_t *out_size)
{
    *out_size = 0;
    return disc ? (uint8_t *)disc_read_file(disc, kBgmIndexPath, out_size) : nullptr;
}

int32_t music_count_tracks(DiscVolume *disc, const char *playlist)
{
    uint64_t size = 0;
    uint8_t *index = bgm_index_read(disc, &size);
    uint32_t count = 0, records = 0;
    // The result needs no test, because a failed lookup leaves `count` at 0.
    if (index)
        bgm_index_find_playlist(index, size, playlist, &count, &records);
    free(index);
    return (int32_t)count;
}

int music_get_track_info(DiscVolume *disc, int32_t track, char texts[3][BGM_TRACK_INFO_TEXT])
{
    // Emptied first, so the caller has valid strings even when the track is not found.
    for (int i = 0; i < 3; i++)
        texts[i][0] = 0;
    uint64_t size = 0;
    uint8_t *index = bgm_index_read(disc, &size);
    uint32_t count = 0, records = 0;
    // `track` is tested for a negative value before the cast, which would turn -1 into a huge
    // number.
    int found = index && bgm_index_find_playlist(index, size, "racing", &count, &records) && track >= 0 &&
                (uint32_t)track < count;
    if (found) {
        const uint8_t *record = index + records + (uint64_t)track * BGM_TRACK_RECORD;
        const int fields[3] = {BGM_RECORD_TITLE, BGM_RECORD_ARTIST, BGM_RECORD_THIRD};
        for (int i = 0; i < 3; i++) {
            const char *text = bgm_index_text(index, size, plat_read_u32le(record + fields[i]));
            // Copied because the index is freed below; a long text is cut to fit, and a missing
            // one becomes empty without failing the call.
            snprintf(texts[i], BGM_TRACK_INFO_TEXT, "%s", text ? text : "");
        }
    }
    free(index);
    return found;
}
