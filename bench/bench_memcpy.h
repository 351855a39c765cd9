/*
 * bench_memcpy.h: the memcpy reference of the decoding benchmarks.
 */
#ifndef KIVO_BENCH_MEMCPY_H
#define KIVO_BENCH_MEMCPY_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

/* The fastest of `runs` copies of `bytes` bytes, in seconds. */
static inline double bench_memcpy_seconds(size_t bytes, int runs)
{
    std::vector<uint8_t> src(bytes, 1), dst(bytes);
    double best = 1e9;
    for (int i = 0; i < runs; i++) {
        auto t0 = std::chrono::steady_clock::now();
        memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = s < best ? s : best;
    }
    return best;
}

#endif
