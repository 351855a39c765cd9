/*
 * bench_font.cpp: measuring menu-length texts with a rasterised font, in
 * strings per second, kerned and plain.
 *
 * Reference: strlen over the same strings ("x_strlen" is the measure's
 * time over strlen's).
 */
#include "ui/data/ui_data.h"
#include "tools/fixture/fixture_font.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

// Measures the width of eight menu texts with kerning and without, and sets the time per text
// against that of strlen. Both benchmarks go through measure_benchmark, which shares one font,
// rasterised at the first call, and skips when there is none. The strlen reference is taken before
// the clock for the widths starts.
static const char *const kTexts[] = {
    "Championship Series", "License Test B-3", "Arcade Mode", "Options",
    "Tuning Shop: Suspension Kit (Sports)", "Save complete.", "Lap 2/5  1'23.456",
    "Are you sure you want to exit without saving?",
};

// ok stays false if no font file is found or font_open returns anything but 1. The font starts
// zeroed, so the destructor hands font_close a defined value even then.
struct BenchFont {
    UiFont font{};
    bool ok = false;
    BenchFont()
    {
        std::string path = fixture_dejavu_path();
        if (path.empty())
            return;
        // Codes 32 to 126 are printable ASCII, which covers all of kTexts. The name must match the
        // one given to font_open.
        FixtureFont f = fixture_font_from_ttf(path, "hm_16", 16.0f, 32, 126, 18);
        std::vector<uint8_t> file = fixture_ft01_write({f});
        ok = font_open(file.data(), file.size(), "hm_16", &font) == 1;
    }
    ~BenchFont() { font_close(&font); }
};

static double strlen_seconds_per_string()
{
    // Keeps the fastest of 20 rounds, since interruptions can only lengthen a round.
    double best = 1e9;
    for (int r = 0; r < 20; r++) {
        auto t0 = std::chrono::steady_clock::now();
        size_t n = 0;
        for (int i = 0; i < 1000; i++)
            for (const char *t : kTexts) {
                // Hides the pointer's value from the compiler, which could otherwise work out
                // strlen of a literal at compile time.
                benchmark::DoNotOptimize(t);
                n += strlen(t);
            }
        benchmark::DoNotOptimize(n);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = s < best ? s : best;
    }
    // A round makes 8,000 calls, so a best of 80 microseconds is 10 ns a string.
    return best / (1000.0 * (sizeof(kTexts) / sizeof(kTexts[0])));
}

static void measure_benchmark(benchmark::State &state, bool kerned)
{
    static BenchFont bf;
    if (!bf.ok) {
        state.SkipWithError("no TrueType font to rasterise");
        return;
    }
    double reference = strlen_seconds_per_string();
    const size_t count = sizeof(kTexts) / sizeof(kTexts[0]);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const char *t : kTexts) {
            float w = kerned ? font_kerned_width(&bf.font, t, 1.0f) : font_text_width(&bf.font, t, 0.0f);
            benchmark::DoNotOptimize(w);
        }
    }
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double per_string = total / double(state.iterations() * count);
    // The library scales the count by the iterations and divides by the time, so one pass counts
    // as eight strings.
    state.counters["strings_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    // 50 ns a text against 10 ns for strlen reads as 5.
    state.counters["x_strlen"] = per_string / reference;
}

static void BM_FontKernedWidth(benchmark::State &state) { measure_benchmark(state, true); }
static void BM_FontPlainWidth(benchmark::State &state) { measure_benchmark(state, false); }

BENCHMARK(BM_FontKernedWidth);
BENCHMARK(BM_FontPlainWidth);
BENCHMARK_MAIN();
