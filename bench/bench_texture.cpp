/*
 * bench_texture.cpp: Tex1 decoding of large swizzled sets (an 8-bit and a
 * 4-bit 1024 x 1024 texture, each uploaded as a 32-bit image the way the
 * game does) in texels per second, against memcpy of the same output.
 *
 * Reference: memcpy of the decoded RGBA and alpha planes (5 bytes a
 * texel). "x_memcpy" is the fastest decode over the fastest memcpy, both
 * taken over many runs; the goal is at most 4, on the block paths and
 * byte-identical to the texel-at-a-time reference, which runs too
 * ("Reference" cases). Also counts the heap calls and page faults of a
 * decode.
 */
#include "disc/asset/disc_asset.h"
#include "tools/fixture/fixture_tex1.h"

#include "bench/bench_heap.h"
#include "bench/bench_memcpy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

static std::vector<uint8_t> big_set(uint32_t format)
{
    const uint32_t size = 1024, bw = 16, base = 0, palette_block = 8192;
    FixtureGsMemory gs;
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            uint8_t v = uint8_t(x * 7 + y * 3 + (x >> 5));
            if (format == 19)
                gs.put8(base, bw, x, y, v);
            else
                gs.put4(base, bw, x, y, v & 15);
        }
    FixtureTex1Image upload = gs.read32(base, bw / 2, 512, format == 19 ? 512 : 256);
    std::vector<uint32_t> entries(256);
    for (uint32_t i = 0; i < 256; i++)
        entries[i] = i * 0x01030507u | 0x40;
    FixtureTex0 f;
    f.format = format;
    f.block = base;
    f.buffer_width = bw;
    f.log2_width = 10;
    f.log2_height = 10;
    f.palette_block = palette_block;
    FixtureTex1Texture t;
    t.tex0 = fixture_tex0(f);
    return fixture_tex1_write({upload, fixture_tex1_palette32(entries, palette_block)}, {t});
}

static void decode_benchmark(benchmark::State &state, uint32_t format, int blocks)
{
    std::vector<uint8_t> file = big_set(format);
    const uint64_t texels = 1024 * 1024;
    if (asset_tex1_use_blocks(blocks) != blocks) {
        state.SkipWithError("no block paths on this processor");
        return;
    }
    double reference = bench_memcpy_seconds(texels * 5, 500);
    double best = 1e9;
    int64_t runs = 0;
    BenchHeapCounts sum = {}, at;
    for (auto _ : state) {
        bench_heap_begin(&at);
        auto t0 = std::chrono::steady_clock::now();
        AssetTexture *t = nullptr;
        int n = asset_decode_tex1(file.data(), file.size(), &t);
        benchmark::DoNotOptimize(t);
        asset_free_textures(t, n);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bench_heap_end(&at, &sum);
        best = s < best ? s : best;
        runs++;
        if (n != 1)
            state.SkipWithError("decode failed");
    }
    asset_tex1_use_blocks(1);
    double n = runs ? double(runs) : 1.0;
    state.counters["texels_per_s"] = benchmark::Counter(double(texels), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_memcpy"] = best / reference;
    state.counters["allocs"] = double(sum.ours) / n;
    state.counters["faults"] = double(sum.faults) / n;
}

static void BM_Tex1Decode8Bit(benchmark::State &state) { decode_benchmark(state, 19, 1); }
static void BM_Tex1Decode4Bit(benchmark::State &state) { decode_benchmark(state, 20, 1); }
static void BM_Tex1Decode8BitReference(benchmark::State &state) { decode_benchmark(state, 19, 0); }
static void BM_Tex1Decode4BitReference(benchmark::State &state) { decode_benchmark(state, 20, 0); }
static void BM_MemcpyOutput(benchmark::State &state)
{
    const size_t bytes = 1024 * 1024 * 5;
    std::vector<uint8_t> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["texels_per_s"] = benchmark::Counter(1024.0 * 1024.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_MemcpyOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tex1Decode8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tex1Decode4Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tex1Decode8BitReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tex1Decode4BitReference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
