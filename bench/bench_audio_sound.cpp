/*
 * bench_audio_sound.cpp: the sound players against plain references.
 *   - 64 console voices (envelopes, Gaussian taps) for 10 s at 48 kHz
 *     against a plain mix loop of the same voices' decoded PCM (linear
 *     interpolation, volume): goal within 1.5 x;
 *   - the sequencer rendering 60 s of 64 voices against that loop over
 *     60 s: goal within 1.2 x;
 *   - a fast-path menu effect render (its buffers zeroed) against one
 *     1/60 s frame: goal under 0.25.
 */
#include "audio/sound/sound.h"

#include "bench/bench_ratio.h"
#include "tools/fixture/fixture_sound.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

enum { VOICES = 64, RATE = 48000, BLOCK = 800 };

/* One looping sample of a few waves, as the voices play it. */
struct Material {
    std::vector<uint8_t> frames;
    std::vector<int16_t> pcm;
    Material()
    {
        std::vector<int16_t> wave(28 * 200);
        for (size_t i = 0; i < wave.size(); i++)
            wave[i] = (int16_t)(9000 * sin(i * 0.07) + 4000 * sin(i * 0.31));
        frames = fixture_adpcm_encode(wave, 0);
        pcm = fixture_adpcm_decode(frames);
    }
};

const Material &material()
{
    static Material m;
    return m;
}

/* The voices' pitches: spread around one sample per frame. */
uint16_t voice_pitch(int v)
{
    return (uint16_t)(0x0800 + v * 0x60);
}

/* The plain loop: every voice's PCM, looping, linearly interpolated and
 * scaled, into an int stereo mix. */
void plain_mix(uint64_t frames)
{
    const std::vector<int16_t> &s = material().pcm;
    double count = (double)s.size();
    std::vector<double> position(VOICES, 0);
    std::vector<int32_t> mix(BLOCK * 2);
    for (uint64_t done = 0; done < frames; done += BLOCK) {
        memset(mix.data(), 0, mix.size() * 4);
        for (int v = 0; v < VOICES; v++) {
            double step = voice_pitch(v) / 4096.0, p = position[v];
            float left = 0.4f, right = 0.35f;
            for (int f = 0; f < BLOCK; f++) {
                size_t i = (size_t)p;
                size_t next = i + 1 < s.size() ? i + 1 : 0;
                float value = (float)s[i] + (float)(s[next] - s[i]) * (float)(p - (double)i);
                mix[f * 2] += (int32_t)(value * left);
                mix[f * 2 + 1] += (int32_t)(value * right);
                p += step;
                if (p >= count)
                    p -= count;
            }
            position[v] = p;
        }
        benchmark::DoNotOptimize(mix.data());
    }
}

void BM_PlainMix10s(benchmark::State &state)
{
    for (auto _ : state)
        plain_mix(10 * RATE);
}

void BM_ConsoleVoices10s(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<ConsoleVoice> voices(VOICES);
        for (int v = 0; v < VOICES; v++) {
            ConsoleVoice &c = voices[v];
            memset(&c, 0, sizeof c);
            c.frames = material().frames.data();
            c.frame_count = (uint32_t)(material().frames.size() / 16);
            c.envelope1 = 0x0A8E; /* a quick attack, an exponential decay to 0x7800 */
            c.envelope2 = 0x5FCA; /* a falling sustain */
            c.pitch = voice_pitch(v);
            c.left = 0x3000;
            c.right = 0x2A00;
            svoice_voice_key_on(&c);
        }
        std::vector<int32_t> mix(BLOCK * 2);
        for (int done = 0; done < 10 * RATE; done += BLOCK) {
            memset(mix.data(), 0, mix.size() * 4);
            for (ConsoleVoice &c : voices)
                svoice_voice_render(&c, mix.data(), nullptr, BLOCK);
            benchmark::DoNotOptimize(mix.data());
        }
    }
}

void BM_PlainMix60s(benchmark::State &state)
{
    for (auto _ : state)
        plain_mix(60 * RATE);
}

/* 64 notes held for 60 s on the looping sample, one voice each. */
struct Piece {
    std::vector<uint8_t> bank, sequences;
    Piece()
    {
        FixtureSoundBank b;
        b.music = true;
        b.samples = {material().frames};
        FixtureSoundProgram p;
        p.kind = 0;
        FixtureSoundTone t;
        t.envelope1 = 0x00FF;
        t.envelope2 = 0x1FC0;
        p.tones = {t};
        b.programs = {p};
        bank = b.build();
        FixtureMidi m;
        for (int v = 0; v < VOICES; v++)
            m.note_on(0, v % 16, 30 + v, 100);
        m.end(60 * 2 * 480);
        sequences = fixture_ssqt({{480, m.bytes}});
    }
};

void BM_Sequencer60s(benchmark::State &state)
{
    static Piece piece;
    for (auto _ : state) {
        SequencePlayer *p = music_seq_build(piece.bank.data(), piece.bank.size(), piece.sequences.data(),
                                            piece.sequences.size(), 0);
        music_seq_render_tempo(p, 1.0, nullptr, nullptr);
        benchmark::DoNotOptimize(music_seq_rendered(p));
        music_seq_destroy(p);
    }
}

/* A menu effect: one short note of a key-map program with reverb. */
struct Effect {
    std::vector<uint8_t> bank;
    Effect()
    {
        FixtureSoundBank b;
        std::vector<int16_t> blip(28 * 150);
        for (size_t i = 0; i < blip.size(); i++)
            blip[i] = (int16_t)(12000 * sin(i * 0.14) * (1.0 - (double)i / blip.size()));
        b.samples = {fixture_adpcm_encode(blip)};
        FixtureSoundProgram p;
        FixtureSoundTone t;
        t.flags = SOUND_TONE_REVERB;
        p.tones = {t};
        b.programs = {p};
        std::vector<uint8_t> s;
        fixture_se_note(s, 60, 110, 0, 0);
        fixture_se_end(s);
        b.sequences = {s};
        bank = b.build();
    }
};

void BM_MenuEffectRender(benchmark::State &state)
{
    static Effect effect;
    for (auto _ : state) {
        int16_t *pcm = nullptr;
        uint64_t frames = 0;
        sound_render_sequence(effect.bank.data(), effect.bank.size(), 0, &pcm, &frames);
        benchmark::DoNotOptimize(pcm);
        free(pcm);
    }
}

void BM_OneSixtiethFrame(benchmark::State &state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
}

BENCHMARK(BM_PlainMix10s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleVoices10s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMix60s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sequencer60s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuEffectRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneSixtiethFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_ConsoleVoices10s", "BM_PlainMix10s"},
                                   {"BM_Sequencer60s", "BM_PlainMix60s"},
                                   {"BM_MenuEffectRender", "BM_OneSixtiethFrame"}});
}
