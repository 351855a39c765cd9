/*
 * bench_png: PNG decoding speed of plat_load_png against stb_image on the
 * same 4096 x 4096 RGBA files, one smooth picture and one of noise, both
 * written by stb_image_write. Prints MB/s of decoded pixels and the ratio
 * host / stb_image (above 1: the host reader is faster).
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <benchmark/benchmark.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// One decoded picture is 4096 * 4096 * 4 = 67,108,864 bytes.
enum { BENCH_SIDE = 4096 };

// Writes both test files once, into a temporary folder that lives as long as this object.
struct BenchPictures {
    FixtureTempDir dir;
    std::string smooth, noisy;

    BenchPictures()
    {
        std::vector<uint8_t> pixels(size_t(BENCH_SIDE) * BENCH_SIDE * 4);
        for (uint32_t y = 0; y < BENCH_SIDE; y++)
            for (uint32_t x = 0; x < BENCH_SIDE; x++) {
                // Slow ramps that compress well: red and green climb by one every 16 pixels, blue
                // reaches 8190 / 32 = 255 in the last corner, and alpha stays between 192 and 255,
                // since x ^ y is at most 4095.
                uint8_t *p = &pixels[(size_t(y) * BENCH_SIDE + x) * 4];
                p[0] = uint8_t(x / 16);
                p[1] = uint8_t(y / 16);
                p[2] = uint8_t((x + y) / 32);
                p[3] = uint8_t(255 - (x ^ y) / 64);
            }
        smooth = dir.file("smooth.png");
        stbi_write_png(smooth.c_str(), BENCH_SIDE, BENCH_SIDE, 4, pixels.data(), BENCH_SIDE * 4);
        // The seed must not be zero, because the xorshift steps below would then give zero for
        // ever. Being fixed, it yields the same noise in every run.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        // Each step fills eight bytes. The buffer size is a multiple of eight, so the last group
        // ends exactly at its end.
        for (size_t i = 0; i < pixels.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            for (int k = 0; k < 8; k++)
                pixels[i + size_t(k)] = uint8_t(state >> (8 * k));
        }
        noisy = dir.file("noisy.png");
        stbi_write_png(noisy.c_str(), BENCH_SIDE, BENCH_SIDE, 4, pixels.data(), BENCH_SIDE * 4);
    }
};

// Built on the first call, which main makes before registering anything, and kept until exit, so
// the path pointers given to the benchmarks stay valid.
static BenchPictures &bench_pictures()
{
    static BenchPictures pictures;
    return pictures;
}

// Times a whole load from the path, file reading included. The last argument of stbi_load asks for
// four channels, so both readers deliver RGBA.
static void bench_decode(benchmark::State &state, const std::string *path, int with_stb)
{
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        uint8_t *rgba = with_stb ? stbi_load(path->c_str(), &width, &height, &channels, 4)
                                 : plat_load_png(path->c_str(), &width, &height);
        // A null or wrongly sized result ends the benchmark. The loop has to be left after
        // SkipWithError, and free accepts the null.
        if (!rgba || width != BENCH_SIDE || height != BENCH_SIDE) {
            state.SkipWithError("decoding failed");
            free(rgba);
            break;
        }
        benchmark::DoNotOptimize(rgba[0]);
        free(rgba);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BENCH_SIDE * BENCH_SIDE * 4);
}

/* Keeps the time per decode of every benchmark (the mean, when it is
 * repeated) so that the ratios can be printed after the table. */
struct RatioReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> seconds;

    // Repetitions of one benchmark share a name, so a later one overwrites the earlier. The mean
    // replaces them all, and its "/mean" entry stops a single run from overwriting it afterwards.
    // Other aggregates, such as the median, are passed over.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean"))
                continue;
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && seconds.count(name + "/mean"))
                continue;
            // The adjusted time is per iteration in the run's own unit: 250 ms divided by 1000 is
            // 0.25 s.
            double s = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            seconds[name] = s;
            if (run.run_type == Run::RT_Aggregate)
                seconds[name + "/mean"] = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

int main(int argc, char **argv)
{
    BenchPictures &pictures = bench_pictures();
    const std::pair<const char *, const std::string *> kinds[] = {{"smooth", &pictures.smooth},
                                                                 {"noisy", &pictures.noisy}};
    for (const auto &kind : kinds) {
        benchmark::RegisterBenchmark((std::string("png_decode/host/") + kind.first).c_str(), bench_decode,
                                     kind.second, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("png_decode/stb_image/") + kind.first).c_str(), bench_decode,
                                     kind.second, 1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double megabytes = double(BENCH_SIDE) * double(BENCH_SIDE) * 4.0 / 1e6;
    for (const auto &kind : kinds) {
        std::string host = std::string("png_decode/host/") + kind.first;
        std::string stb = std::string("png_decode/stb_image/") + kind.first;
        // A benchmark that was filtered out or failed has no entry. Without this test, operator[]
        // would insert a zero and the divisions below would use it.
        if (!reporter.seconds.count(host) || !reporter.seconds.count(stb))
            continue;
        double host_s = reporter.seconds[host], stb_s = reporter.seconds[stb];
        // With 0.2 s for the host and 0.3 s for stb_image, this prints 336 MB/s, 224 MB/s and a
        // ratio of 1.50. The times are divided the other way round from the speeds.
        printf("png decode %s 4096x4096 RGBA: host %.0f MB/s, stb_image %.0f MB/s, ratio host/stb_image %.2f\n",
               kind.first, megabytes / host_s, megabytes / stb_s, stb_s / host_s);
    }
    benchmark::Shutdown();
    return 0;
}
