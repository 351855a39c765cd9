/*
 * movie_demux.cpp: a disc movie's sound. Private stream 1 of the program
 * stream carries sub-streams (a 4-byte header FF A1 00 and the track
 * number) that each hold a complete ADS track, the same form as the disc
 * music tracks; one of them is collected from the whole file and decoded
 * at once to 48 kHz stereo PCM.
 */
#include "audio/movie/movie_local.h"

#include "audio/music/music.h"
#include "audio/sound/sound.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

enum {
    CODE_PROGRAM_END = 0xB9,
    CODE_PACK = 0xBA,
    CODE_PRIVATE_1 = 0xBD,
    PACK_HEADER = 14,
    PACKET_HEADER = 6,
    SUB_STREAM_HEADER = 4,
    SOUND_RATE = 48000,
};

/* the most sound data one track may collect */
static const size_t kCollectMax = 67108864;
/* 600 s of 48 kHz sound and more */
static const uint64_t kBodyLimit = 32914304;

typedef struct Collected {
    uint8_t *bytes;
    size_t size, capacity;
} Collected;

static int collect(Collected *c, const uint8_t *data, size_t n)
{
    if (n == 0) /* an empty payload adds nothing, and there may be no buffer yet */
        return 1;
    if (n > kCollectMax - c->size)
        return 0;
    if (c->size + n > c->capacity) {
        size_t capacity = c->capacity ? c->capacity : 65536;
        while (capacity < c->size + n)
            capacity *= 2;
        capacity = capacity < kCollectMax ? capacity : kCollectMax;
        uint8_t *grown = (uint8_t *)realloc(c->bytes, capacity);
        if (!grown)
            return 0;
        c->bytes = grown;
        c->capacity = capacity;
    }
    memcpy(c->bytes + c->size, data, n);
    c->size += n;
    return 1;
}

/* One private-stream-1 packet of `length` bytes at `p`: its payload goes
 * to `c` when its sub-stream is the wanted track. */
static int private_packet(Collected *c, const uint8_t *p, size_t length, int32_t track)
{
    if (length <= 8 || (p[6] & 0xC0) != 0x80)
        return 0;
    size_t start = 9 + (size_t)p[8];
    if (start > length || length - start < SUB_STREAM_HEADER)
        return 0;
    const uint8_t *payload = p + start;
    if (payload[0] != 0xFF || payload[1] != 0xA1 || payload[2] != 0x00 || payload[3] != (uint8_t)track)
        return 1;
    return collect(c, payload + SUB_STREAM_HEADER, length - start - SUB_STREAM_HEADER);
}

/* Every pack and packet from the start to the program end; garbage
 * between them is skipped byte by byte. 0 when one of them is malformed. */
static int movie_collect_track(const uint8_t *bytes, size_t size, int32_t track, Collected *c)
{
    size_t p = 0;
    while (size - p >= 4) {
        if (bytes[p] != 0 || bytes[p + 1] != 0 || bytes[p + 2] != 1) {
            p++;
            continue;
        }
        uint8_t code = bytes[p + 3];
        if (code == CODE_PROGRAM_END)
            break;
        size_t left = size - p, length;
        if (code == CODE_PACK) {
            if (left <= 13 || (bytes[p + 4] & 0xC0) != 0x40)
                return 0;
            length = PACK_HEADER + (bytes[p + 13] & 7);
        } else {
            if (left <= 5)
                return 0;
            length = PACKET_HEADER + plat_read_u16be(bytes + p + 4);
        }
        if (length > left)
            return 0;
        if (code == CODE_PRIVATE_1 && !private_packet(c, bytes + p, length, track))
            return 0;
        p += length;
    }
    return 1;
}

int movie_demux_audio_track(const uint8_t *bytes, size_t size, int32_t track, int16_t **out_pcm, size_t *out_frames)
{
    *out_pcm = nullptr;
    *out_frames = 0;
    if (!bytes || track < 1 || track > 255 || size <= 3)
        return 0;
    Collected c = {};
    BgmAdsHeader h;
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    int ok = movie_collect_track(bytes, size, track, &c) && bgm_ads_header(c.bytes, c.size, &h) &&
             h.rate == SOUND_RATE && h.channels == 2 && h.body_size < kBodyLimit &&
             sound_adpcm_decode_stereo(c.bytes + h.body_offset, (size_t)h.body_size, h.interleave, &pcm, &frames);
    free(c.bytes);
    if (!ok)
        return 0;
    *out_pcm = pcm;
    *out_frames = (size_t)frames;
    return 1;
}
