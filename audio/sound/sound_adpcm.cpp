/*
 * sound_adpcm.cpp: the console's 16-byte ADPCM frame (28 four-bit samples
 * after a predictor/shift byte and a flag byte), decoded here once for
 * sound banks, instrument banks, disc music tracks, movie sound tracks and
 * the voice model.
 */
#include "audio/sound/sound_local.h"

#include <stdlib.h>
#include <string.h>

/* The predictor's weights of the newest and the older history sample, in
 * 1/64ths. */
static const int32_t kPredictor[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

enum { PREDICTOR_MAX = 4, SHIFT_MAX = 12, FLAGS_MAX = 7 };

int sound_adpcm_frame_valid(const uint8_t *frame)
{
    return (frame[0] >> 4) <= PREDICTOR_MAX && (frame[0] & 15) <= SHIFT_MAX && frame[1] <= FLAGS_MAX;
}

/* A value of the frame in the top of a 16-bit word, so that one
 * arithmetic shift both extends its sign and scales it: (n * 4096) >> shift. */
static inline int32_t adpcm_scaled(const uint8_t *frame, int i, int shift)
{
    uint32_t nibble = (frame[2 + i / 2] >> ((i & 1) * 4)) & 15;
    return (int32_t)(int16_t)(nibble << 12) >> shift;
}

void sound_adpcm_frame(const uint8_t *frame, int predictor, int shift, int32_t history[2], int16_t *out,
                       size_t stride)
{
    int32_t c1 = kPredictor[predictor][0], c2 = kPredictor[predictor][1];
    int32_t s1 = history[0], s2 = history[1];
    /* Most frames never reach the 16-bit limits; they are decoded without
     * the clamp (the same values), and a frame that does is decoded again
     * with it. */
    int32_t v[SOUND_ADPCM_FRAME_SAMPLES];
    int32_t low = 0, high = 0;
    for (int i = 0; i < SOUND_ADPCM_FRAME_SAMPLES; i++) {
        int32_t x = adpcm_scaled(frame, i, shift) + ((s1 * c1 + s2 * c2 + 32) >> 6);
        low = x < low ? x : low;
        high = x > high ? x : high;
        v[i] = x;
        s2 = s1;
        s1 = x;
    }
    if (low < -32768 || high > 32767) {
        s1 = history[0];
        s2 = history[1];
        for (int i = 0; i < SOUND_ADPCM_FRAME_SAMPLES; i++) {
            int32_t x = adpcm_scaled(frame, i, shift) + ((s1 * c1 + s2 * c2 + 32) >> 6);
            x = x < -32768 ? -32768 : x > 32767 ? 32767 : x;
            v[i] = x;
            s2 = s1;
            s1 = x;
        }
    }
    for (int i = 0; i < SOUND_ADPCM_FRAME_SAMPLES; i++)
        out[(size_t)i * stride] = (int16_t)v[i];
    history[0] = s1;
    history[1] = s2;
}

/* Frames up to and including the first with the end flag, every one of
 * them valid and whole; 0 when there is no such end. */
static uint64_t adpcm_walk(const uint8_t *frames, size_t length)
{
    if (!frames)
        return 0;
    for (uint64_t n = 0; n < SOUND_ADPCM_MAX_FRAMES; n++) {
        uint64_t at = n * SOUND_ADPCM_FRAME_BYTES;
        if (!plat_range_ok(length, at, SOUND_ADPCM_FRAME_BYTES) || !sound_adpcm_frame_valid(frames + at))
            return 0;
        if (frames[at + 1] & SOUND_FRAME_END)
            return n + 1;
    }
    return 0;
}

static void adpcm_decode_walked(const uint8_t *frames, uint64_t count, int16_t *out)
{
    int32_t history[2] = {0, 0};
    for (uint64_t n = 0; n < count; n++) {
        const uint8_t *frame = frames + n * SOUND_ADPCM_FRAME_BYTES;
        sound_adpcm_frame(frame, frame[0] >> 4, frame[0] & 15, history, out + n * SOUND_ADPCM_FRAME_SAMPLES, 1);
    }
}

int sound_adpcm_decode(const uint8_t *frames, size_t length, int16_t **out_pcm, uint64_t *out_count)
{
    *out_pcm = nullptr;
    *out_count = 0;
    uint64_t count = adpcm_walk(frames, length);
    if (!count)
        return 0;
    int16_t *pcm = (int16_t *)malloc((size_t)count * SOUND_ADPCM_FRAME_SAMPLES * sizeof *pcm);
    if (!pcm)
        return 0;
    adpcm_decode_walked(frames, count, pcm);
    *out_pcm = pcm;
    *out_count = count * SOUND_ADPCM_FRAME_SAMPLES;
    return 1;
}

int sound_adpcm_decode_stereo(const uint8_t *body, size_t size, uint32_t interleave, int16_t **out_pcm,
                              uint64_t *out_frames)
{
    *out_pcm = nullptr;
    *out_frames = 0;
    if (!body || interleave == 0 || interleave % SOUND_ADPCM_FRAME_BYTES || size == 0 ||
        size % (2 * (uint64_t)interleave))
        return 0;
    for (size_t at = 0; at < size; at += SOUND_ADPCM_FRAME_BYTES)
        if (!sound_adpcm_frame_valid(body + at))
            return 0;
    uint64_t frames = size / (2 * SOUND_ADPCM_FRAME_BYTES) * SOUND_ADPCM_FRAME_SAMPLES;
    int16_t *pcm = (int16_t *)malloc((size_t)frames * 2 * sizeof *pcm);
    if (!pcm)
        return 0;
    int32_t history[2][2] = {{0, 0}, {0, 0}};
    uint32_t per_block = interleave / SOUND_ADPCM_FRAME_BYTES;
    int16_t *out = pcm;
    for (size_t block = 0; block < size; block += 2 * (size_t)interleave) {
        for (int channel = 0; channel < 2; channel++) {
            const uint8_t *frame = body + block + (size_t)channel * interleave;
            for (uint32_t f = 0; f < per_block; f++, frame += SOUND_ADPCM_FRAME_BYTES)
                sound_adpcm_frame(frame, frame[0] >> 4, frame[0] & 15, history[channel],
                                  out + ((size_t)f * SOUND_ADPCM_FRAME_SAMPLES) * 2 + channel, 2);
        }
        out += (size_t)per_block * SOUND_ADPCM_FRAME_SAMPLES * 2;
    }
    *out_pcm = pcm;
    *out_frames = frames;
    return 1;
}

void sound_sample_free(SoundSample *sample)
{
    if (!sample)
        return;
    free(sample->pcm);
    free(sample->frames);
    memset(sample, 0, sizeof *sample);
}

int sound_sample_load(SoundSample *sample, const uint8_t *bytes, size_t length)
{
    memset(sample, 0, sizeof *sample);
    uint64_t count = adpcm_walk(bytes, length);
    if (!count)
        return 0;
    uint64_t loop_frame = 0;
    for (uint64_t n = 0; n < count; n++)
        if (bytes[n * SOUND_ADPCM_FRAME_BYTES + 1] & SOUND_FRAME_LOOP_START)
            loop_frame = n;
    size_t frame_bytes = (size_t)count * SOUND_ADPCM_FRAME_BYTES;
    int16_t *pcm = (int16_t *)malloc((size_t)count * SOUND_ADPCM_FRAME_SAMPLES * sizeof *pcm);
    uint8_t *copy = (uint8_t *)malloc(frame_bytes);
    if (!pcm || !copy) {
        free(pcm);
        free(copy);
        return 0;
    }
    adpcm_decode_walked(bytes, count, pcm);
    memcpy(copy, bytes, frame_bytes);
    sample->pcm = pcm;
    sample->count = count * SOUND_ADPCM_FRAME_SAMPLES;
    sample->loop_start = loop_frame * SOUND_ADPCM_FRAME_SAMPLES;
    sample->loops = (bytes[(count - 1) * SOUND_ADPCM_FRAME_BYTES + 1] & SOUND_FRAME_REPEAT) != 0;
    sample->frames = copy;
    sample->frame_count = count;
    return 1;
}
