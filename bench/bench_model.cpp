/*
 * bench_model.cpp: model decoding in triangles per second for a large
 * fixture model (400 objects of four 64-vertex strip packets, each drawn
 * under its own matrix: about 99,000 triangles).
 *
 * Reference: memcpy of the decoded triangle records. "x_memcpy" is decode
 * time over that memcpy time.
 */
#include "disc/asset/disc_asset.h"
#include "tools/fixture/fixture_model.h"

#include "bench/bench_memcpy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

// A strip of 64 vertices gives 62 triangles, so the model has 400 * 4 * 62 = 99,200 of them.
static std::vector<uint8_t> big_model()
{
    FixtureMdls m;
    FixtureProgramWriter p;
    for (int o = 0; o < 400; o++) {
        FixtureObject obj;
        for (int k = 0; k < 4; k++) {
            FixturePacketWriter w;
            std::vector<int32_t> xyz;
            std::vector<float> n;
            for (int i = 0; i < 64; i++) {
                // x grows by 2048 a vertex while y switches between 0 and 4096, so the strip
                // zigzags and no triangle has zero area. k sets each packet at its own depth.
                xyz.insert(xyz.end(), {i * 4096 / 2, (i & 1) * 4096, k * 4096});
                n.insert(n.end(), {0.0f, 0.0f, 1.0f});
            }
            w.positions_int(0, xyz);
            w.normals(0, n);
            w.strips({0, 3 * 62});
            obj.packets.push_back({w.buf.bytes, 0, {}});
        }
        m.objects.push_back(obj);
        // o goes into both operand lists and the 16-bit value, so each object gets its own stretch
        // of the program.
        p.op(12);
        p.floats(17, {(float)o, 0.0f, 0.0f});
        p.floats(22, {(float)o});
        p.buf.u8(5);
        p.buf.u16le((uint32_t)o);
        p.op(13);
    }
    p.end();
    m.programs = {p.buf.bytes};
    return fixture_mdls(m);
}

static void BM_ModelDecode(benchmark::State &state)
{
    std::vector<uint8_t> file = big_model();
    // An untimed decode first: it catches a model that fails to load and supplies the triangle
    // count that sizes the memcpy reference.
    AssetModel *probe = asset_load_model(file.data(), file.size(), -1, -1);
    if (!probe) {
        state.SkipWithError("decode failed");
        return;
    }
    const int64_t triangles = probe->triangle_count;
    asset_free_model(probe);
    double reference = bench_memcpy_seconds((size_t)triangles * sizeof(AssetTriangle), 20);
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // Timed by hand as well, because x_memcpy needs the mean decode time inside this function.
        // The time includes freeing the model.
        auto t0 = std::chrono::steady_clock::now();
        AssetModel *m = asset_load_model(file.data(), file.size(), -1, -1);
        benchmark::DoNotOptimize(m);
        asset_free_model(m);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        runs++;
    }
    state.counters["triangles"] = (double)triangles;
    // This kind of counter is multiplied by the iteration count and divided by the time, so the
    // triangles of one decode are enough.
    state.counters["triangles_per_s"] =
        benchmark::Counter((double)triangles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_memcpy"] = runs ? (total / (double)runs) / reference : 0.0;
}
BENCHMARK(BM_ModelDecode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
