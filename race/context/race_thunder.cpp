/*
 * race_thunder.cpp: the thunder clap of an elimination with the thunder
 * option. The user may put WAV files in the user root's "custom/"
 * folder; without them a clap of 5.2 s is synthesised from the
 * elimination's serial. It goes out as a one-shot sound, apart from the
 * race sound. The synthesis runs inside a race step, so its envelopes
 * and tones advance by factors and sine recurrences instead of calling
 * exp and sin for every frame.
 */
#include "race/context/race_context_local.h"

#include "platform/audio.h"
#include "platform/host/host.h"

#include <SDL2/SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kRate = 48000;
const double kTwoPi = 6.283185307179586;
const double kTargetPeak = 23197.262;
/* far more than a thunder clap needs: 3 minutes of 48 kHz 16-bit stereo */
const Sint64 kWavMax = 36 * 1024 * 1024;

uint32_t g_pick;

uint32_t xorshift(uint32_t *x)
{
    uint32_t v = *x;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    if (v == 0)
        v = 0x6D2B79F5u;
    *x = v;
    return v;
}

/* The synthesis works a block of frames at a time: the envelopes and
 * tones, which hang on time alone, are filled in lanes of consecutive
 * frames that advance together; the noise and its filters, which hang
 * on the previous frame, then run frame by frame over the block, the
 * two channels side by side. A Pair is two doubles in one vector
 * register: two frames in the lanes, the two channels in the noise. */
typedef double Pair __attribute__((vector_size(16)));
typedef float PairFloat __attribute__((vector_size(8)));
/* a lane group: kPairs pairs of consecutive frames, enough independent
 * recurrences in flight to hide their latency */
const int kPairs = 2, kLanes = 2 * kPairs, kBlock = 512;

Pair pair_at(const double *p)
{
    Pair v;
    memcpy(&v, p, sizeof v);
    return v;
}

void pair_put(double *p, Pair v) { memcpy(p, &v, sizeof v); }

/* exp(-(t - onset) / tau) for the lanes' frames, a factor per lane step. */
struct Decay {
    Pair v[kPairs];
    double factor;
    void start(int32_t first, double onset, double tau)
    {
        for (int l = 0; l < kLanes; l++)
            v[l / 2][l % 2] = exp(-((double)(first + l) * (1.0 / kRate) - onset) / tau);
        factor = exp(-(double)kLanes / (kRate * tau));
    }
    void advance()
    {
        for (int h = 0; h < kPairs; h++)
            v[h] *= factor;
    }
};

/* gain sin(omega t + phase) for the lanes' frames, by the recurrence
 * s(n + L) = 2 cos(L omega / rate) s(n) - s(n - L). */
struct Sine {
    Pair now[kPairs], before[kPairs];
    double twice_cos;
    void start(int32_t first, double omega, double phase, double gain)
    {
        for (int l = 0; l < kLanes; l++) {
            now[l / 2][l % 2] = gain * sin(omega * (double)(first + l) * (1.0 / kRate) + phase);
            before[l / 2][l % 2] = gain * sin(omega * (double)(first + l - kLanes) * (1.0 / kRate) + phase);
        }
        twice_cos = 2.0 * cos(omega * kLanes / kRate);
    }
    void advance()
    {
        for (int h = 0; h < kPairs; h++) {
            Pair next = twice_cos * now[h] - before[h];
            before[h] = now[h];
            now[h] = next;
        }
    }
};

struct Strike {
    double onset, weight, attack_tau, decay_tau;
    /* the partials' angular frequencies and each channel's phases */
    double omega[3], phase[2][3];
    /* the first frame after the onset; started from the block that holds it */
    int32_t first, started;
    Decay attack, decay, crack;
    Sine tone[2][3];
};

/* What the lane loops fill for one block; the tones of the two
 * channels side by side, frame by frame. `partials` holds a strike's
 * sum of partials for each channel on its way. */
struct Block {
    double body[kBlock], crack[kBlock], transient[kBlock], tone[2 * kBlock];
    double partials[2][kBlock];
};

/* The sum of a channel's three partials over the block from lane group
 * `g` on: a loop of its own, so their states stay in registers. */
void sum_partials(Sine *partial, double *sum, int32_t g, int32_t count)
{
    Sine a = partial[0], b = partial[1], c = partial[2];
    for (; g < count; g += kLanes) {
        for (int h = 0; h < kPairs; h++)
            pair_put(sum + g + 2 * h, Pair{0.0, 0.0} + a.now[h] + b.now[h] + c.now[h]);
        a.advance();
        b.advance();
        c.advance();
    }
    partial[0] = a, partial[1] = b, partial[2] = c;
}

/* A strike's envelope, body, crack and tones added over the block's
 * first `count` frames from frame `at` on: nothing before its onset. */
void add_strike(Strike &s, const double *gain, Block &b, int32_t at, int32_t count)
{
    if (at + count <= s.first)
        return;
    int32_t g = 0;
    if (!s.started) {
        /* from the lane group that holds the first frame */
        g = (s.first - at) / kLanes * kLanes;
        s.attack.start(at + g, s.onset, s.attack_tau);
        s.decay.start(at + g, s.onset, s.decay_tau);
        s.crack.start(at + g, s.onset, 0.07);
        for (int c = 0; c < 2; c++)
            for (int j = 0; j < 3; j++)
                s.tone[c][j].start(at + g, s.omega[j], s.phase[c][j], gain[j]);
        s.started = 1;
    }
    sum_partials(s.tone[0], b.partials[0], g, count);
    sum_partials(s.tone[1], b.partials[1], g, count);
    for (; g < count; g += kLanes) {
        for (int h = 0; h < kPairs; h++) {
            int32_t f = g + 2 * h;
            Pair e = (1.0 - s.attack.v[h]) * s.decay.v[h];
            if (at + f < s.first)
                for (int l = 0; l < 2; l++)
                    e[l] = at + f + l < s.first ? 0.0 : e[l];
            Pair weighted = s.weight * e;
            pair_put(b.body + f, pair_at(b.body + f) + weighted);
            pair_put(b.crack + f, pair_at(b.crack + f) + s.crack.v[h] * weighted);
            Pair left = pair_at(b.partials[0] + f) * weighted, right = pair_at(b.partials[1] + f) * weighted;
            pair_put(b.tone + 2 * f, pair_at(b.tone + 2 * f) + Pair{left[0], right[0]});
            pair_put(b.tone + 2 * f + 2, pair_at(b.tone + 2 * f + 2) + Pair{left[1], right[1]});
        }
        s.attack.advance();
        s.decay.advance();
        s.crack.advance();
    }
}

/* The stream read whole and closed, at most kWavMax bytes (null when
 * larger or unreadable). */
size_t read_bounded(SDL_RWops *rw, uint8_t **out)
{
    *out = NULL;
    Sint64 size = SDL_RWsize(rw);
    if (size < 0 || size > kWavMax) {
        SDL_RWclose(rw);
        return 0;
    }
    uint8_t *bytes = (uint8_t *)malloc(size ? (size_t)size : 1);
    size_t got = bytes && size ? SDL_RWread(rw, bytes, 1, (size_t)size) : 0;
    SDL_RWclose(rw);
    if (!bytes || got != (size_t)size) {
        free(bytes);
        return 0;
    }
    *out = bytes;
    return got;
}

uint32_t read_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void write_u32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

/* Only a RIFF WAVE file goes to SDL's loader (0 for others), with each
 * chunk claiming more than the file holds cut to what is there, so the
 * loader keeps a truncated file's samples without allocating the claim. */
int clamp_chunks(uint8_t *b, size_t size)
{
    if (size < 12 || memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WAVE", 4) != 0)
        return 0;
    if (read_u32(b + 4) > size - 8)
        write_u32(b + 4, (uint32_t)(size - 8));
    size_t at = 12;
    while (at + 8 <= size) {
        uint32_t length = read_u32(b + at + 4);
        size_t left = size - at - 8;
        if (length > left) {
            write_u32(b + at + 4, (uint32_t)left);
            break;
        }
        at += 8 + (size_t)length + (length & 1u);
    }
    return 1;
}

/* One wav played: 0 when it could not be loaded. */
int play_wav(const char *path, uint32_t serial)
{
    int16_t *pcm = NULL;
    int32_t frames = 0;
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    int loaded = rw ? race_thunder_convert_wav(rw, &pcm, &frames) : 0;
    if (loaded && pcm) {
        int played = frames > 0 ? audio_play_pcm(pcm, (uint64_t)frames, kRate, 2) : 0;
        fprintf(stderr, "custom modes: thunder source=wav frames=%d played=%d seed=%u\n", frames, played, serial);
    }
    free(pcm);
    return loaded;
}

} // namespace

int race_thunder_convert_wav(SDL_RWops *rw, int16_t **pcm, int32_t *frames)
{
    *pcm = NULL;
    *frames = 0;
    uint8_t *file = NULL;
    size_t file_size = read_bounded(rw, &file);
    if (!file)
        return 0;
    if (!clamp_chunks(file, file_size)) {
        free(file);
        return 0;
    }
    SDL_AudioSpec spec;
    uint8_t *bytes = NULL;
    uint32_t length = 0;
    SDL_RWops *memory = SDL_RWFromConstMem(file, (int)file_size);
    int loaded = memory && SDL_LoadWAV_RW(memory, 1, &spec, &bytes, &length);
    free(file);
    if (!loaded)
        return 0;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 2, kRate) < 0) {
        fprintf(stderr, "custom modes: thunder cannot convert: %s\n", SDL_GetError());
        SDL_FreeWAV(bytes);
        return 1;
    }
    /* a one-shot sound holds at most 1,440,000 frames (30 s) */
    uint64_t frame_bytes = (uint64_t)(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frame_bytes && spec.freq > 0 && (uint64_t)length / frame_bytes * kRate / (uint64_t)spec.freq > 1440000u) {
        fprintf(stderr, "custom modes: thunder convert failed: %s\n", "the sound is too long");
        SDL_FreeWAV(bytes);
        return 1;
    }
    cvt.len = (int)length;
    uint64_t capacity = (uint64_t)length * (uint64_t)(cvt.len_mult > 0 ? cvt.len_mult : 1);
    cvt.buf = capacity <= 0x7fffffffu ? (uint8_t *)malloc(capacity ? capacity : 1) : NULL;
    if (!cvt.buf) {
        fprintf(stderr, "custom modes: thunder convert failed: %s\n", "the sound is too large");
        SDL_FreeWAV(bytes);
        return 1;
    }
    if (length)
        memcpy(cvt.buf, bytes, length);
    SDL_FreeWAV(bytes);
    if (SDL_ConvertAudio(&cvt) < 0) {
        fprintf(stderr, "custom modes: thunder convert failed: %s\n", SDL_GetError());
        free(cvt.buf);
        return 1;
    }
    *pcm = (int16_t *)cvt.buf;
    *frames = cvt.len_cvt / 4;
    return 1;
}

void race_thunder_synthesize(uint32_t serial, int16_t *out, int32_t frames)
{
    if (!out || frames <= 0)
        return;
    uint32_t m = serial * 0x9E3779B1u;
    uint32_t s0 = m ^ 0x9E3779B9u;
    uint32_t left = m ^ 0x3B26900Au, right = m ^ 0xFDEF4C2Cu;
    if (!left)
        left = 0x1234567u;
    if (!right)
        right = 0x7654321u;
    if (s0 == 0) {
        s0 = 0x6D2B79F5u;
        left = 0xC83A9046u;
        right = 0x0EF34C60u;
    }
    static const double kPhaseOffset[3] = {1.7, 2.6, 3.5}, kWeight[3] = {0.6, 0.46, 0.32};
    static const double kPartial[3] = {1.5, 1.0, 2.1}, kPartialPhase[3] = {0.7, 1.0, 1.3},
                        kPartialGain[3] = {0.55, 1.0, 0.3};
    Strike *strikes = (Strike *)malloc(sizeof(Strike) * 3u);
    Block *block = (Block *)malloc(sizeof(Block));
    float *mix = (float *)malloc(sizeof(float) * 2u * (size_t)frames);
    if (!strikes || !block || !mix) {
        free(strikes);
        free(block);
        free(mix);
        memset(out, 0, sizeof(int16_t) * 2u * (size_t)frames);
        return;
    }
    double onset = 0.0;
    for (int k = 0; k < 3; k++) {
        double u = (double)(xorshift(&s0) >> 8) * (1.0 / 16777216.0);
        Strike &s = strikes[k];
        onset = k == 0 ? 0.3 + 0.08 * u : onset + (k == 1 ? 0.5 : 0.6) + 0.3 * u;
        s.onset = onset;
        s.attack_tau = 0.1 + 0.04 * k + 0.03 * u;
        s.decay_tau = 0.65 + 0.3 * k + 0.15 * u;
        s.weight = kWeight[k];
        s.started = 0;
        /* the first frame whose time lies past the onset */
        s.first = (int32_t)(onset * kRate);
        while ((double)s.first * (1.0 / kRate) <= onset)
            s.first++;
        double omega = kTwoPi * (34.0 + 4.0 * k + 5.0 * u);
        for (int j = 0; j < 3; j++) {
            s.omega[j] = kPartial[j] * omega;
            s.phase[0][j] = kPartialPhase[j] * kTwoPi * u;
            s.phase[1][j] = s.phase[0][j] + kPartialPhase[j] * kPhaseOffset[k];
        }
    }
    const double c1 = exp(-0.03272492), c2 = exp(-0.00916298);
    Decay open_fast, open_rise, open_slow;
    open_fast.start(0, 0.0, 0.022);
    open_rise.start(0, 0.0, 0.006);
    open_slow.start(0, 0.0, 0.18);
    /* the two channels side by side: their noise filters, the sample
     * before the mixing, and the largest and smallest output */
    Pair low1 = {0.0, 0.0}, low2 = {0.0, 0.0}, previous = {0.0, 0.0};
    Pair high_peak = {0.0, 0.0}, low_peak = {0.0, 0.0};
    for (int32_t at = 0; at < frames; at += kBlock) {
        int32_t count = frames - at < kBlock ? frames - at : kBlock;
        Block &b = *block;
        for (int32_t g = 0; g < count; g += kLanes) {
            for (int h = 0; h < kPairs; h++)
                pair_put(b.transient + g + 2 * h,
                         0.15 * open_fast.v[h] + 0.55 * (1.0 - open_rise.v[h]) * open_slow.v[h]);
            open_fast.advance();
            open_rise.advance();
            open_slow.advance();
        }
        memset(b.body, 0, sizeof b.body);
        memset(b.crack, 0, sizeof b.crack);
        memset(b.tone, 0, sizeof b.tone);
        for (int k = 0; k < 3; k++)
            add_strike(strikes[k], kPartialGain, b, at, count);
        float *to = mix + 2 * (size_t)at;
        for (int32_t i = 0; i < count; i++) {
            Pair w = Pair{(double)(xorshift(&left) >> 8), (double)(xorshift(&right) >> 8)} * (1.0 / 8388608.0) - 1.0;
            low1 += (w - low1) * (1.0 - c1);
            Pair high = w - low1;
            low2 += (w - low2) * (1.0 - c2);
            Pair sample =
                (0.85 * pair_at(b.tone + 2 * i) + 3.2 * low2) * b.body[i] + 0.35 * high * b.crack[i] + b.transient[i] * high;
            Pair mixed = 0.82 * sample + 0.18 * previous;
            previous = sample;
            PairFloat narrow = __builtin_convertvector(mixed, PairFloat);
            memcpy(to + 2 * i, &narrow, sizeof narrow);
            high_peak = mixed > high_peak ? mixed : high_peak;
            low_peak = mixed < low_peak ? mixed : low_peak;
        }
    }
    double peak = fmax(fmax(high_peak[0], high_peak[1]), -fmin(low_peak[0], low_peak[1]));
    double scale = peak > 1e-6 ? kTargetPeak / peak : 0.0;
    for (int64_t i = 0; i < 2 * (int64_t)frames; i++) {
        double v = mix[i] * scale;
        v = v < 32767.0 ? v : 32767.0;
        v = v > -32768.0 ? v : -32768.0;
        out[i] = (int16_t)(int32_t)(v + copysign(0.5, v));
    }
    free(mix);
    free(block);
    free(strikes);
}

void race_play_thunder(RaceContext *, uint32_t serial)
{
    static const char *const kNames[4] = {"thunder1.wav", "thunder2.wav", "thunder3.wav", "thunder.wav"};
    uint32_t m = serial * 0x9E3779B1u;
    char *root = plat_user_root();
    char paths[4][1024];
    int candidates[4], count = 0;
    for (int i = 0; i < 4; i++) {
        snprintf(paths[i], sizeof paths[i], "%scustom/%s", root ? root : "", kNames[i]);
        if (FILE *f = fopen(paths[i], "rb")) {
            fclose(f);
            candidates[count++] = i;
        }
    }
    free(root);
    const char *path = paths[3];
    if (count > 0) {
        g_pick = g_pick * 1103515245u + m + 12345u;
        path = paths[candidates[(g_pick >> 16) % (uint32_t)count]];
        fprintf(stderr, "custom modes: thunder take %s\n", path);
    }
    if (play_wav(path, serial))
        return;
    enum { kFrames = 249600 };
    int16_t *pcm = (int16_t *)malloc(sizeof(int16_t) * 2u * kFrames);
    if (!pcm)
        return;
    race_thunder_synthesize(serial, pcm, kFrames);
    int played = audio_play_pcm(pcm, kFrames, kRate, 2);
    fprintf(stderr, "custom modes: thunder source=synth frames=%d played=%d\n", kFrames, played);
    uint32_t seed = m ^ 0x9E3779B9u;
    fprintf(stderr, "custom modes: thunder layers=4 frames=%d peak=%.3f seed=%u\n", kFrames, 0.708,
            seed ? seed : 0x6D2B79F5u);
    free(pcm);
}
