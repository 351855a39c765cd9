/*
 * bench_runway.cpp: ground height queries per second through the runway
 * grid, side by side with the full scan on the same course-sized mesh.
 * RNW4 counts triangles in 16 bits, so the mesh is the largest a course
 * surface can hold: 180 x 180 squares, 64,800 triangles over 1.8 km.
 *
 * Reference: the full scan. "x_scan" is grid queries per second over scan
 * queries per second; the goals are 10^6 grid queries per second and
 * x_scan of at least 100.
 */
#include "disc/asset/disc_asset.h"
#include "tools/fixture/fixture_rnw4.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

static const int kSquares = 180;
static const float kStep = 10.0f;

static std::vector<uint8_t> course_mesh()
{
    FixtureRnw4 r;
    for (int i = 0; i <= kSquares; i++)
        for (int j = 0; j <= kSquares; j++)
            r.vertices.push_back({i * kStep, (float)((i * 7 + j * 13) % 17) * 0.1f, j * kStep});
    for (int i = 0; i < kSquares; i++)
        for (int j = 0; j < kSquares; j++) {
            uint16_t a = (uint16_t)(i * (kSquares + 1) + j), b = (uint16_t)(a + 1);
            uint16_t c = (uint16_t)(a + kSquares + 1), d = (uint16_t)(c + 1);
            r.triangles.push_back({a, b, d});
            r.triangles.push_back({a, d, c});
        }
    return fixture_course({}, {}, r);
}

/* Query points spread over the mesh. */
static std::vector<float> query_points(int n)
{
    std::vector<float> p;
    uint32_t seed = 7;
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        p.push_back((float)(seed >> 8 & 0xFFFF) / 65536.0f * kSquares * kStep);
        seed = seed * 1103515245u + 12345u;
        p.push_back((float)(seed >> 8 & 0xFFFF) / 65536.0f * kSquares * kStep);
    }
    return p;
}

static double scan_queries_per_second(const RunwayView &view, const std::vector<float> &pts)
{
    auto t0 = std::chrono::steady_clock::now();
    int n = 0;
    float y;
    for (size_t i = 0; i + 1 < pts.size() && n < 200; i += 2, n++) {
        asset_runway_height(&view, pts[i], pts[i + 1], 100.0f, &y);
        benchmark::DoNotOptimize(y);
    }
    return n / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

static void BM_RunwayGridHeight(benchmark::State &state)
{
    std::vector<uint8_t> file = course_mesh();
    RunwayView view;
    if (!asset_open_runway(&view, file.data(), file.size())) {
        state.SkipWithError("open failed");
        return;
    }
    RunwayGrid *grid = asset_build_runway_grid(&view);
    std::vector<float> pts = query_points(4096);
    size_t i = 0;
    float y, n[3];
    for (auto _ : state) {
        asset_grid_height(grid, pts[i], pts[i + 1], 100.0f, &y, n);
        benchmark::DoNotOptimize(y);
        i = (i + 2) % pts.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    double per_query = 0;
    {
        auto t0 = std::chrono::steady_clock::now();
        for (size_t k = 0; k + 1 < pts.size(); k += 2)
            asset_grid_height(grid, pts[k], pts[k + 1], 100.0f, &y, n);
        per_query = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / (pts.size() / 2);
    }
    state.counters["x_scan"] = (1.0 / per_query) / scan_queries_per_second(view, pts);
    state.counters["triangles"] = view.triangle_count;
    asset_free_runway_grid(grid);
}
BENCHMARK(BM_RunwayGridHeight);

static void BM_RunwayScanHeight(benchmark::State &state)
{
    std::vector<uint8_t> file = course_mesh();
    RunwayView view;
    if (!asset_open_runway(&view, file.data(), file.size())) {
        state.SkipWithError("open failed");
        return;
    }
    std::vector<float> pts = query_points(256);
    size_t i = 0;
    float y;
    for (auto _ : state) {
        asset_runway_height(&view, pts[i], pts[i + 1], 100.0f, &y);
        benchmark::DoNotOptimize(y);
        i = (i + 2) % pts.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunwayScanHeight);

BENCHMARK_MAIN();
