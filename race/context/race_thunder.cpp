/*
 * race_thunder.cpp: the thunder clap of an elimination with the thunder
 * option. The user may put WAV files in the user root's "custom/"
 * folder; without them a clap of 5.2 s is synthesised from the
 * elimination's serial. It goes out as a one-shot sound, apart from the
 * race sound. The synthesis runs inside a race step, so its envelopes
 * and tones advance by per-frame factors and rotations instead of
 * calling exp and sin for every frame.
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

/* A sine of fixed frequency as a unit phasor turned once a frame. */
struct Phasor {
    double re, im, step_re, step_im;
    void start(double omega, double phase)
    {
        re = cos(phase), im = sin(phase);
        step_re = cos(omega / kRate), step_im = sin(omega / kRate);
    }
    void turn()
    {
        double r = re * step_re - im * step_im;
        im = re * step_im + im * step_re;
        re = r;
    }
};

/* exp(-(t - onset) / tau) from the onset on, as a factor a frame. */
struct Decay {
    double value, factor;
    void start(double since, double tau)
    {
        value = exp(-since / tau);
        factor = exp(-1.0 / (kRate * tau));
    }
};

struct Strike {
    double onset, weight;
    double attack_tau, decay_tau;
    int started;
    Decay attack, decay, crack;
    /* the first channel's partials; the second's are the same sines
     * moved by a fixed phase: their gains on sine and cosine */
    Phasor tone[3];
    double gain_sin[3], gain_cos[3];
};

struct Channel {
    uint32_t state;
    double low1, low2, previous;
};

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
    Channel ch[2] = {{m ^ 0x3B26900Au, 0, 0, 0}, {m ^ 0xFDEF4C2Cu, 0, 0, 0}};
    if (!ch[0].state)
        ch[0].state = 0x1234567u;
    if (!ch[1].state)
        ch[1].state = 0x7654321u;
    if (s0 == 0) {
        s0 = 0x6D2B79F5u;
        ch[0].state = 0xC83A9046u;
        ch[1].state = 0x0EF34C60u;
    }
    static const double kPhaseOffset[3] = {1.7, 2.6, 3.5}, kWeight[3] = {0.6, 0.46, 0.32};
    static const double kPartial[3] = {1.5, 1.0, 2.1}, kPartialPhase[3] = {0.7, 1.0, 1.3},
                        kPartialGain[3] = {0.55, 1.0, 0.3};
    Strike strikes[3];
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
        double omega = kTwoPi * (34.0 + 4.0 * k + 5.0 * u);
        for (int j = 0; j < 3; j++) {
            s.tone[j].start(kPartial[j] * omega, kPartialPhase[j] * kTwoPi * u);
            double shift = kPartialPhase[j] * kPhaseOffset[k];
            s.gain_sin[j] = kPartialGain[j] * cos(shift);
            s.gain_cos[j] = kPartialGain[j] * sin(shift);
        }
    }
    const double c1 = exp(-0.03272492), c2 = exp(-0.00916298);
    Decay open_fast, open_rise, open_slow;
    open_fast.start(0.0, 0.022);
    open_rise.start(0.0, 0.006);
    open_slow.start(0.0, 0.18);
    float *mix = (float *)malloc(sizeof(float) * 2u * (size_t)frames);
    if (!mix) {
        memset(out, 0, sizeof(int16_t) * 2u * (size_t)frames);
        return;
    }
    double peak = 0.0;
    for (int32_t n = 0; n < frames; n++) {
        double t = (double)n * (1.0 / kRate);
        double body = 0.0, crack = 0.0, e[3] = {0, 0, 0};
        for (int k = 0; k < 3; k++) {
            Strike &s = strikes[k];
            if (t <= s.onset)
                continue;
            if (!s.started) {
                s.started = 1;
                s.attack.start(t - s.onset, s.attack_tau);
                s.decay.start(t - s.onset, s.decay_tau);
                s.crack.start(t - s.onset, 0.07);
            }
            e[k] = (1.0 - s.attack.value) * s.decay.value;
            body += s.weight * e[k];
            crack += s.crack.value * s.weight * e[k];
            s.attack.value *= s.attack.factor;
            s.decay.value *= s.decay.factor;
            s.crack.value *= s.crack.factor;
        }
        double transient = 0.15 * open_fast.value + 0.55 * (1.0 - open_rise.value) * open_slow.value;
        open_fast.value *= open_fast.factor;
        open_rise.value *= open_rise.factor;
        open_slow.value *= open_slow.factor;
        double tones[2] = {0.0, 0.0};
        for (int k = 0; k < 3; k++) {
            Strike &s = strikes[k];
            if (e[k] > 0.0) {
                double first = 0.0, second = 0.0;
                for (int j = 0; j < 3; j++) {
                    first += kPartialGain[j] * s.tone[j].im;
                    second += s.gain_sin[j] * s.tone[j].im + s.gain_cos[j] * s.tone[j].re;
                }
                tones[0] += first * e[k] * s.weight;
                tones[1] += second * e[k] * s.weight;
            }
            for (int j = 0; j < 3; j++)
                s.tone[j].turn();
        }
        for (int c = 0; c < 2; c++) {
            Channel &h = ch[c];
            double w = (double)(xorshift(&h.state) >> 8) * (1.0 / 8388608.0) - 1.0;
            h.low1 += (w - h.low1) * (1.0 - c1);
            double high = w - h.low1;
            h.low2 += (w - h.low2) * (1.0 - c2);
            double tone = tones[c];
            double sample = (0.85 * tone + 3.2 * h.low2) * body + 0.35 * high * crack + transient * high;
            double mixed = 0.82 * sample + 0.18 * h.previous;
            h.previous = sample;
            mix[2 * n + c] = (float)mixed;
            double size = mixed < 0.0 ? -mixed : mixed;
            peak = size > peak ? size : peak;
        }
    }
    double scale = peak > 1e-6 ? kTargetPeak / peak : 0.0;
    for (int64_t i = 0; i < 2 * (int64_t)frames; i++) {
        double v = mix[i] * scale;
        v = v > 32767.0 ? 32767.0 : v < -32768.0 ? -32768.0 : v;
        out[i] = (int16_t)(v < 0.0 ? v - 0.5 : v + 0.5);
    }
    free(mix);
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
