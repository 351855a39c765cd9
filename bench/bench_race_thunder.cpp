/*
 * bench_race_thunder.cpp: the thunder clap's synthesis of 249,600 frames
 * (it runs inside a race step) against SDL's conversion of a 5.2 s
 * 22.05 kHz mono 8-bit WAV to 48 kHz stereo 16-bit, the path a user's
 * WAV takes: goal at most 1 x, and under a quarter of a 1/60 s frame.
 */
#include "race/race.h"

#include "bench/bench_ratio.h"

#include <SDL2/SDL.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const int32_t kFrames = 249600;

void BM_ThunderSynthesis(benchmark::State &state)
{
    std::vector<int16_t> pcm((size_t)kFrames * 2);
    uint32_t serial = 1;
    for (auto _ : state) {
        race_thunder_synthesize(serial++, pcm.data(), kFrames);
        benchmark::DoNotOptimize(pcm.data());
    }
}

void BM_SdlWavConversion(benchmark::State &state)
{
    const uint32_t samples = 22050u * 52u / 10u;
    std::vector<uint8_t> source(samples);
    for (uint32_t i = 0; i < samples; i++)
        source[i] = (uint8_t)(128 + 100 * sin(i * 0.05));
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_U8, 1, 22050, AUDIO_S16LSB, 2, 48000) < 0) {
        state.SkipWithError("no conversion");
        return;
    }
    std::vector<uint8_t> buffer((size_t)samples * (size_t)cvt.len_mult);
    for (auto _ : state) {
        memcpy(buffer.data(), source.data(), samples);
        cvt.buf = buffer.data();
        cvt.len = (int)samples;
        SDL_ConvertAudio(&cvt);
        benchmark::DoNotOptimize(buffer.data());
    }
}

} // namespace

BENCHMARK(BM_ThunderSynthesis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlWavConversion)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_ThunderSynthesis", "BM_SdlWavConversion"}});
}
