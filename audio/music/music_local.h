/*
 * music_local.h: what the files of audio/music share: the track record,
 * the index's file name and the reading of a track record's name.
 */
#ifndef KIVO_AUDIO_MUSIC_MUSIC_LOCAL_H
#define KIVO_AUDIO_MUSIC_MUSIC_LOCAL_H

#include "audio/music/music.h"

#include "platform/host/host.h"

#include <atomic>

/* The source rate is also the position's step per 48 kHz output frame. */
enum { BGM_OUTPUT_RATE = 48000 };

struct BgmTrack {
    int16_t *pcm; /* frames x 2 at the source rate */
    uint64_t frames;
    /* in 1/48,000ths of a source frame; the feeder thread advances it while
     * the main thread reads it */
    std::atomic<uint64_t> position;
    uint32_t rate;
    std::atomic<uint32_t> once;
    uint32_t *markers;
    uint32_t marker_count;
    uint32_t marker_rate;
    char title[BGM_TRACK_TEXT];
    char artist[BGM_TRACK_TEXT];
};

/* ads.inf's 24-byte track records: offsets of NUL-terminated texts */
enum {
    BGM_TRACK_RECORD = 24,
    BGM_RECORD_NAME = 4,
    BGM_RECORD_TITLE = 8,
    BGM_RECORD_ARTIST = 12,
    BGM_RECORD_THIRD = 16,
};

extern const char kBgmIndexPath[];

/* ads.inf read whole, or null (the caller frees it). */
uint8_t *bgm_index_read(DiscVolume *disc, uint64_t *out_size);
/* The file name of track record `track` (below the count) of the records at
 * `records`, when it lies in the index and is NUL-terminated; else null. */
const char *bgm_index_track_name(const uint8_t *index, size_t size, uint32_t records, uint32_t track);

/* The stream player's music source (`owner`: the player), as the feeder
 * thread calls it. */
void music_player_output(int16_t *out, int frames, void *owner);

#endif
