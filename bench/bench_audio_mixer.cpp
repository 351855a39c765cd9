/*
 * bench_audio_mixer.cpp: CPU time of one device callback (1,024 stereo
 * frames) mixing the music ring and 16 one-shot sounds, beside SDL's own
 * SDL_MixAudioFormat adding the same 17 streams with clamping. Printed as
 * a ratio; below 1 means our mixer is cheaper.
 */
#include "platform/platform_testing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdio.h>
#include <vector>

namespace {

// RING is 16 times FRAMES, so a read index that moves by FRAMES stays on block starts and no block
// is split by the wrap: the last one starts at 15,360 and ends at 16,384.
enum { FRAMES = 1024, RING = 16384, SOUND_FRAMES = 48000 * 4, SLOTS = 16 };

struct Streams {
    std::vector<int16_t> ring;
    std::vector<std::vector<int16_t>> sounds;
    Streams() : ring(RING * 2), sounds(SLOTS, std::vector<int16_t>(SOUND_FRAMES * 2))
    {
        // The fixed seed gives the same samples in each run. The shift by 17 leaves 0 to 32,767
        // and the one by 18 leaves 0 to 16,383, so no sample is negative and the plain sum of 17
        // streams often passes the 16-bit limit.
        uint32_t x = 12345;
        for (int16_t &v : ring)
            v = (int16_t)((x = x * 1664525u + 1013904223u) >> 17);
        for (auto &s : sounds)
            for (int16_t &v : s)
                v = (int16_t)((x = x * 1664525u + 1013904223u) >> 18);
    }
};

Streams streams;
// Both stay 0 until their benchmark has run; the library may call a benchmark again with more
// iterations, and the last call's value is kept.
double kivo_ns, sdl_ns;

void BM_KivoMixer(benchmark::State &state)
{
    AudioPcmSlot slots[SLOTS];
    for (int i = 0; i < SLOTS; i++)
        slots[i] = AudioPcmSlot{streams.sounds[i].data(), SOUND_FRAMES, 0};
    int16_t out[FRAMES * 2];
    int read = 0;
    uint64_t fade_left = 0;
    uint64_t iterations = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        audio_mix_block(out, FRAMES, streams.ring.data(), RING, read, FRAMES, &fade_left, 0, slots, SLOTS);
        benchmark::DoNotOptimize(out);
        read = (read + FRAMES) % RING;
        // Slot 0 stands for all the slots, which start at 0 and are rewound together. Rewinding
        // before less than a block is left keeps all 16 sounds in the mix.
        if (slots[0].position + FRAMES > SOUND_FRAMES)
            for (auto &s : slots)
                s.position = 0;
        iterations++;
    }
    kivo_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / (double)iterations;
}

void BM_SdlMixAudioFormat(benchmark::State &state)
{
    int16_t out[FRAMES * 2];
    uint64_t position = 0, iterations = 0;
    int read = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what the buffer already holds, so each block has to start
        // from silence.
        SDL_memset(out, 0, sizeof out);
        SDL_MixAudioFormat((Uint8 *)out, (const Uint8 *)(streams.ring.data() + read * 2), AUDIO_S16LSB, sizeof out,
                           SDL_MIX_MAXVOLUME);
        for (auto &s : streams.sounds)
            SDL_MixAudioFormat((Uint8 *)out, (const Uint8 *)(s.data() + position * 2), AUDIO_S16LSB, sizeof out,
                               SDL_MIX_MAXVOLUME);
        benchmark::DoNotOptimize(out);
        read = (read + FRAMES) % RING;
        position += FRAMES;
        // 187 blocks reach 191,488; one more would end at 192,512, past 192,000, so the position
        // returns to 0 and the last 512 frames go unused.
        if (position + FRAMES > SOUND_FRAMES)
            position = 0;
        iterations++;
    }
    sdl_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / (double)iterations;
}

BENCHMARK(BM_KivoMixer);
BENCHMARK(BM_SdlMixAudioFormat);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A benchmark filter can leave one side at 0, and then there is no ratio to print.
    if (kivo_ns > 0 && sdl_ns > 0)
        printf("audio mixer: %.0f ns per 1,024-frame callback, SDL_MixAudioFormat over the same 17 streams %.0f ns, "
               "ratio %.2f (goal <= 1)\n",
               kivo_ns, sdl_ns, kivo_ns / sdl_ns);
    benchmark::Shutdown();
    return 0;
}
