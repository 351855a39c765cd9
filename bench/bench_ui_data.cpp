/*
 * bench_ui_data: layout-text parsing throughput (goal: at least 50 MB/s)
 * and the distance-field conversion of a 512 x 512 atlas at factor 4
 * (goal: under 0.3 s), each beside a named reference: a memchr scan over
 * the same text, and a plain copy of the same output size.
 */
#include "ui/data/ui_data.h"

#include "bench/bench_ratio.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Builds the inputs in memory and times the layout parser and the distance-field conversion on
// them, each followed by a much simpler pass over data of the same size. The parser and the memchr
// scan get identical text, so their byte rates compare directly. Inputs are made before the loops,
// while results are freed inside them, so the release counts too.
static std::string bench_layout_text(int nodes)
{
    // The count in brackets has to equal the number of children written below.
    std::string s = "Root { name string {\"root\"} children [" + std::to_string(nodes) + "] {\n";
    for (int i = 0; i < nodes; i++)
        s += "  ColorFace { name string {\"face" + std::to_string(i) +
             "\"} geometry rectangle {2 20 556 348} color [1] { RGBA {150 150 155 255} } }\n";
    return s + "} }\n";
}

static void BM_LayoutParse3000(benchmark::State &state)
{
    std::string text = bench_layout_text(3000);
    for (auto _ : state) {
        UiLayoutNode *node = ui_layout_parse(text.data(), text.size(), nullptr, 0);
        benchmark::DoNotOptimize(node);
        ui_layout_free(node);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LayoutParse3000)->Unit(benchmark::kMillisecond);

static void BM_LayoutReferenceScan(benchmark::State &state)
{
    std::string text = bench_layout_text(3000);
    for (auto _ : state) {
        size_t braces = 0;
        // Stepping past each hit keeps the scan moving; at the end the length is 0 and memchr
        // returns null. For 3000 nodes it counts 3 + 5 x 3000 = 15,003 braces.
        for (const char *p = text.data(), *end = p + text.size(); (p = (const char *)memchr(p, '{', size_t(end - p)));
             p++)
            braces++;
        benchmark::DoNotOptimize(braces);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LayoutReferenceScan)->Unit(benchmark::kMillisecond);

static std::vector<uint8_t> bench_atlas(int size)
{
    std::vector<uint8_t> v(size_t(size) * size * 4, 255);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Each 32 x 32 cell holds a disc of radius 10 around its pixel (16, 16). At x = 26 on
            // the middle row, cx is 10 and 100 < 100 fails, so alpha is 0.
            int cx = x % 32 - 16, cy = y % 32 - 16;
            v[(size_t(y) * size + x) * 4 + 3] = cx * cx + cy * cy < 100 ? 255 : 0;
        }
    return v;
}

static void BM_SdfAtlas512x4(benchmark::State &state)
{
    std::vector<uint8_t> atlas = bench_atlas(512);
    for (auto _ : state) {
        int w, h;
        uint8_t *out = font_make_sdf(atlas.data(), 512, 512, 4, &w, &h);
        benchmark::DoNotOptimize(out);
        free(out);
    }
}
BENCHMARK(BM_SdfAtlas512x4)->Unit(benchmark::kMillisecond);

static void BM_SdfReferenceCopy(benchmark::State &state)
{
    // 512 x 4 = 2048 a side, four bytes a pixel. Filling the source beforehand keeps its first
    // page touches out of the timing.
    std::vector<uint8_t> source(2048 * 2048 * 4, 7);
    for (auto _ : state) {
        // Allocated anew each round, as the conversion also returns a fresh block to free.
        uint8_t *out = (uint8_t *)malloc(source.size());
        memcpy(out, source.data(), source.size());
        benchmark::DoNotOptimize(out);
        free(out);
    }
}
BENCHMARK(BM_SdfReferenceCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_LayoutParse3000", "BM_LayoutReferenceScan"},
                                   {"BM_SdfAtlas512x4", "BM_SdfReferenceCopy"}});
}
