/*
 * bgm_track.cpp: one disc music track. An ADS file is a 40-byte header
 * ("SShd" with the rate, channels and interleave, then "SSbd" with the
 * body size) over blocks of the left channel's interleave bytes followed
 * by the right's; the body is decoded whole at load, so that playing is
 * only the resampling to 48 kHz. The marker file beside a track holds the
 * times of its cues.
 */
#include "audio/music/music_local.h"

#include "audio/sound/sound.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    ADS_HEADER = 40,
    ADS_HEADER_SIZE = 24,
    ADS_FORMAT = 16,
    ADS_INTERLEAVE_MAX = 65536,
    ADS_RATE_MIN = 8000,
    ADS_RATE_MAX = 48000,
    /* the longest track, in seconds at its own rate */
    ADS_SECONDS_MAX = 600,
    /* the 16-byte frames of both channels hold 28 stereo frames */
    ADS_STEREO_FRAME_BYTES = 2 * SOUND_ADPCM_FRAME_BYTES,
    TRACK_NAME_MAX = 96,
    MARKER_FILE_MIN = 272,
    MARKER_BASE = 4,
    MARKER_RATE = 8,
    MARKER_COUNT = 16,
    MARKER_ARRAY = 144,
};

int bgm_ads_header(const uint8_t *file, size_t size, BgmAdsHeader *out)
{
    memset(out, 0, sizeof *out);
    if (!file || size < ADS_HEADER || memcmp(file, "SShd", 4) != 0 || plat_read_u32le(file + 4) != ADS_HEADER_SIZE ||
        plat_read_u32le(file + 8) != ADS_FORMAT || memcmp(file + 32, "SSbd", 4) != 0)
        return 0;
    uint32_t interleave = plat_read_u32le(file + 20);
    uint64_t body = plat_read_u32le(file + 36);
    if (interleave == 0 || interleave % SOUND_ADPCM_FRAME_BYTES || interleave > ADS_INTERLEAVE_MAX || body == 0 ||
        body > size - ADS_HEADER || body % (2 * (uint64_t)interleave))
        return 0;
    out->rate = plat_read_u32le(file + 12);
    out->channels = plat_read_u32le(file + 16);
    out->interleave = interleave;
    out->body_offset = ADS_HEADER;
    out->body_size = body;
    return 1;
}

static BgmTrack *bgm_track_new(int16_t *pcm, uint64_t frames, uint32_t rate)
{
    BgmTrack *track = (BgmTrack *)calloc(1, sizeof *track);
    if (!track)
        return nullptr;
    new (&track->position) std::atomic<uint64_t>(0);
    new (&track->once) std::atomic<uint32_t>(0);
    track->pcm = pcm;
    track->frames = frames;
    track->rate = rate;
    return track;
}

BgmTrack *bgm_decode_ads(const uint8_t *file, size_t size)
{
    BgmAdsHeader h;
    if (!bgm_ads_header(file, size, &h) || h.rate < ADS_RATE_MIN || h.rate > ADS_RATE_MAX || h.channels != 2 ||
        h.body_size / ADS_STEREO_FRAME_BYTES * SOUND_ADPCM_FRAME_SAMPLES > (uint64_t)h.rate * ADS_SECONDS_MAX)
        return nullptr;
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    if (!sound_adpcm_decode_stereo(file + h.body_offset, (size_t)h.body_size, h.interleave, &pcm, &frames))
        return nullptr;
    BgmTrack *track = bgm_track_new(pcm, frames, h.rate);
    if (!track)
        free(pcm);
    return track;
}

uint32_t bgm_read_markers(const uint8_t *file, size_t size, uint32_t **out_markers, uint32_t *out_rate)
{
    *out_markers = nullptr;
    *out_rate = 0;
    if (!file || size < MARKER_FILE_MIN || memcmp(file, "BMRK", 4) != 0)
        return 0;
    uint32_t rate = plat_read_u32le(file + MARKER_RATE), count = plat_read_u32le(file + MARKER_COUNT);
    /* the array's address is a console address relative to the base */
    uint32_t at = plat_read_u32le(file + MARKER_ARRAY) - plat_read_u32le(file + MARKER_BASE);
    if (rate == 0 || count == 0 || !plat_range_ok(size, at, (uint64_t)count * 4))
        return 0;
    uint32_t *markers = (uint32_t *)malloc((size_t)count * sizeof *markers);
    if (!markers)
        return 0;
    for (uint32_t i = 0; i < count; i++)
        markers[i] = plat_read_u32le(file + at + (uint64_t)i * 4);
    *out_markers = markers;
    *out_rate = rate;
    return count;
}

/* A record's file name as a path below "/bgm/us/": at most 96 bytes and
 * nothing that leaves the folder. */
static int bgm_track_name_ok(const char *name)
{
    size_t n = strnlen(name, TRACK_NAME_MAX + 1);
    return n > 0 && n <= TRACK_NAME_MAX && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

static void bgm_copy_text(char *to, const char *text)
{
    snprintf(to, BGM_TRACK_TEXT, "%s", text ? text : "");
}

/* The ".adm" file beside an ".ads" track, when it is there and sound. */
static void bgm_track_load_markers(DiscVolume *disc, BgmTrack *track, const char *path)
{
    size_t n = strlen(path);
    if (n < 4 || strcmp(path + n - 4, ".ads") != 0)
        return;
    char marker_path[128];
    snprintf(marker_path, sizeof marker_path, "%s", path);
    marker_path[n - 1] = 'm';
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)disc_read_file(disc, marker_path, &size);
    if (!file)
        return;
    track->marker_count = bgm_read_markers(file, (size_t)size, &track->markers, &track->marker_rate);
    free(file);
}

BgmTrack *bgm_track_load(DiscVolume *disc, const char *playlist, uint32_t index)
{
    uint64_t size = 0;
    uint8_t *ads_inf = bgm_index_read(disc, &size);
    uint32_t count = 0, records = 0;
    if (!ads_inf || !bgm_index_find_playlist(ads_inf, (size_t)size, playlist, &count, &records)) {
        free(ads_inf);
        return nullptr;
    }
    uint32_t record = index % count;
    const char *name = bgm_index_track_name(ads_inf, (size_t)size, records, record);
    BgmTrack *track = nullptr;
    char path[128];
    if (name && bgm_track_name_ok(name)) {
        snprintf(path, sizeof path, "/bgm/us/%s", name);
        uint64_t file_size = 0;
        uint8_t *file = (uint8_t *)disc_read_file(disc, path, &file_size);
        track = file ? bgm_decode_ads(file, (size_t)file_size) : nullptr;
        free(file);
    }
    if (track) {
        const uint8_t *r = ads_inf + records + (uint64_t)record * BGM_TRACK_RECORD;
        bgm_copy_text(track->title, bgm_index_text(ads_inf, (size_t)size, plat_read_u32le(r + BGM_RECORD_TITLE)));
        bgm_copy_text(track->artist, bgm_index_text(ads_inf, (size_t)size, plat_read_u32le(r + BGM_RECORD_ARTIST)));
        bgm_track_load_markers(disc, track, path);
    }
    free(ads_inf);
    return track;
}

void bgm_track_destroy(BgmTrack *track)
{
    if (!track)
        return;
    free(track->pcm);
    free(track->markers);
    free(track);
}

/* Output frame by output frame: s[i] + f (s[next] - s[i]) / 48,000 with the
 * position's whole part i and fraction f, in 64-bit integers truncated
 * toward zero; the next frame wraps to the first for a looping track and
 * stays the last for a play-once track. The whole part and the fraction are
 * carried along instead of being divided out of the position each frame. */
void bgm_track_mix(int16_t *out, int32_t frames, BgmTrack *track)
{
    if (frames <= 0)
        return;
    if (!track || !track->frames) {
        memset(out, 0, (size_t)frames * 2 * sizeof *out);
        return;
    }
    const uint64_t count = track->frames;
    const uint32_t rate = track->rate;
    const int once = track->once.load(std::memory_order_relaxed) != 0;
    const int16_t *s = track->pcm;
    uint64_t position = track->position.load(std::memory_order_relaxed);
    uint64_t i = position / BGM_OUTPUT_RATE;
    int64_t f = (int64_t)(position % BGM_OUTPUT_RATE);
    if (!once && i >= count)
        i %= count;
    int32_t k = 0;
    for (; k < frames && i < count; k++) {
        uint64_t next = i + 1 < count ? i + 1 : once ? i : 0;
        const int16_t *a = s + i * 2, *b = s + next * 2;
        out[k * 2] = (int16_t)(a[0] + f * (b[0] - a[0]) / BGM_OUTPUT_RATE);
        out[k * 2 + 1] = (int16_t)(a[1] + f * (b[1] - a[1]) / BGM_OUTPUT_RATE);
        f += rate;
        if (f >= BGM_OUTPUT_RATE) {
            f -= BGM_OUTPUT_RATE;
            i++;
            if (i == count && !once)
                i = 0;
        }
    }
    if (k < frames)
        memset(out + k * 2, 0, (size_t)(frames - k) * 2 * sizeof *out);
    track->position.store(i * BGM_OUTPUT_RATE + (uint64_t)f, std::memory_order_relaxed);
}

int bgm_track_finished(const BgmTrack *track)
{
    return track && track->once.load(std::memory_order_relaxed) &&
           track->position.load(std::memory_order_relaxed) >= track->frames * BGM_OUTPUT_RATE;
}

void bgm_track_rewind(BgmTrack *track)
{
    if (track)
        track->position.store(0, std::memory_order_relaxed);
}

void bgm_track_set_once(BgmTrack *track, int once)
{
    if (track)
        track->once.store(once ? 1 : 0, std::memory_order_relaxed);
}

double bgm_track_seconds(const BgmTrack *track)
{
    if (!track || !track->rate)
        return 0.0;
    return (double)track->position.load(std::memory_order_relaxed) / (double)BGM_OUTPUT_RATE / track->rate;
}

const char *bgm_track_texts(const BgmTrack *track, const char **out_artist)
{
    if (out_artist)
        *out_artist = track ? track->artist : "";
    return track ? track->title : "";
}

uint32_t bgm_track_markers(const BgmTrack *track, const uint32_t **out_markers, uint32_t *out_rate)
{
    if (out_markers)
        *out_markers = track ? track->markers : nullptr;
    if (out_rate)
        *out_rate = track ? track->marker_rate : 0;
    return track ? track->marker_count : 0;
}

const int16_t *bgm_track_pcm(const BgmTrack *track, uint64_t *out_frames, uint32_t *out_rate)
{
    if (out_frames)
        *out_frames = track ? track->frames : 0;
    if (out_rate)
        *out_rate = track ? track->rate : 0;
    return track ? track->pcm : nullptr;
}
