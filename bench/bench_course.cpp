/*
 * bench_course.cpp: ground queries per second of the lifted course query
 * (both builds) on a generated 50,000-triangle course with a k-d tree of
 * depth 12, against the disc's runway grid on the same mesh in the same
 * run.
 *
 * Reference: asset_grid_height (16 m hash cells). Goals: the native-float
 * build at least the grid's rate ("ratio: native / grid" at most 1), the
 * exact build within 4 x of the native-float one ("ratio: exact /
 * native" at most 4).
 */
#include "bench/bench_ratio.h"
#include "disc/asset/disc_asset.h"
#include "sim/ai/course/course.h"
#include "sim/core/guest_runtime.h"
#include "tools/fixture/fixture_rnw4.h"

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Builds one bumpy course and asks three query functions for the ground under the same list of
// points. The Course constructor feeds one generated file to both sides: a runway view with its
// grid, and a surface copied into a guest image that the lifted queries address by number.
// course() builds it at the first call and shares it, so mesh and points are equal for the three
// benchmarks. The guest base must stay set while the lifted queries run.
const int kCellsX = 125, kCellsZ = 200; /* 25,000 squares: 50,000 triangles */
const float kStep = 10.0f;
const uint32_t kSurfaceAt = 0xCCD600u;

struct Course {
    std::vector<uint8_t> file;
    std::vector<uint8_t> image;
    RunwayView view;
    RunwayGrid *grid = nullptr;
    uint32_t surface = 0;
    std::vector<float> points; /* x, z pairs over the course */
    double leaf_triangles = 0; /* triangles a leaf lists, on average */

    Course()
    {
        FixtureRnw4 r;
        uint32_t seed = 5;
        // The fixed seed makes course and points the same in each run. Bits 8 to 23 are taken
        // because the lowest bits of such a generator repeat quickly; the result lies in [0, 1).
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (float)(seed >> 8 & 0xFFFF) / 65536.0f;
        };
        // One more vertex than squares each way: 126 x 201 = 25,326, which still fits the 16-bit
        // indices below.
        for (int i = 0; i <= kCellsX; i++)
            for (int j = 0; j <= kCellsZ; j++)
                r.vertices.push_back({i * kStep, next() * 4.0f, j * kStep});
        for (int i = 0; i < kCellsX; i++)
            for (int j = 0; j < kCellsZ; j++) {
                // Follows the push order above, z running fastest: square (1, 0) has c00 = 201,
                // c01 = 202, c10 = 402 and c11 = 403. Changing either loop order breaks this
                // formula.
                uint16_t c00 = (uint16_t)(i * (kCellsZ + 1) + j), c01 = (uint16_t)(c00 + 1);
                uint16_t c10 = (uint16_t)(c00 + kCellsZ + 1), c11 = (uint16_t)(c10 + 1);
                r.triangles.push_back({c00, c01, c11});
                r.triangles.push_back({c00, c11, c10});
            }
        r.depth = 12;
        file = fixture_course({}, {}, r);
        asset_open_runway(&view, file.data(), file.size());
        grid = asset_build_runway_grid(&view);

        image.assign(GUEST_IMAGE_SIZE, 0);
        // The base points into image's storage, so image must not be resized from here on.
        guest_runtime()->base = image.data();
        uint32_t at = 0;
        std::memcpy(&at, file.data() + COURSE_DATA_SURFACE.offset, 4);
        if (!sim_course_check_surface(file.data() + at, file.size() - at)) {
            std::fprintf(stderr, "bench_course: the generated course fails the loader's check\n");
            std::exit(1);
        }
        // Keeps the surface's file offset, as if the file began at kSurfaceAt, though the bytes
        // before the surface are not copied.
        surface = kSurfaceAt + at;
        guest_copy_in(surface, file.data() + at, file.size() - at);
        sim_course_on_load(surface);
        uint32_t leaves = guest_get(surface, SURFACE_LEAVES), leaf_count = guest_get(surface, SURFACE_LEAF_COUNT);
        double listed = 0;
        // A triangle listed in several leaves counts once in each.
        for (uint32_t l = 0; l < leaf_count; l++)
            listed += guest_get(leaves + SURFACE_LEAF_SIZE * l, LEAF_TRIANGLE_COUNT);
        leaf_triangles = listed / leaf_count;
        for (int i = 0; i < 4096; i++) {
            points.push_back(next() * kCellsX * kStep);
            points.push_back(next() * kCellsZ * kStep);
        }
    }
    ~Course()
    {
        asset_free_runway_grid(grid);
        // Runs before the image member is freed, so the runtime keeps no dangling base.
        guest_runtime()->base = nullptr;
    }
};

Course &course()
{
    static Course c;
    return c;
}

template <int (*Query)(uint32_t, CourseHit *, const float *)> void ground_queries(benchmark::State &state)
{
    // Fetched before the rounding mode changes, so a first call builds the course in the caller's
    // mode.
    Course &c = course();
    int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO); /* as the race session runs lifted code */
    size_t i = 0;
    int64_t hits = 0;
    CourseHit hit;
    for (auto _ : state) {
        // Vertex heights stay below 4, so a start at 20 is above all the ground.
        float p[3] = {c.points[i], 20.0f, c.points[i + 1]};
        hits += Query(c.surface, &hit, p);
        benchmark::DoNotOptimize(hit);
        // The list has 8,192 floats, an even count, so i stays even and i + 1 is in range.
        i = (i + 2) % c.points.size();
    }
    std::fesetround(saved);
    state.counters["queries_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit_share"] = (double)hits / (double)state.iterations();
    state.counters["leaf_triangles"] = c.leaf_triangles;
}

void BM_CourseGroundExact(benchmark::State &state) { ground_queries<sim_course_ground_query>(state); }
void BM_CourseGroundNative(benchmark::State &state) { ground_queries<sim_course_ground_query_nf>(state); }

void BM_RunwayGrid(benchmark::State &state)
{
    Course &c = course();
    size_t i = 0;
    int64_t hits = 0;
    float y, n[3];
    for (auto _ : state) {
        hits += asset_grid_height(c.grid, c.points[i], c.points[i + 1], 20.0f, &y, n);
        benchmark::DoNotOptimize(y);
        i = (i + 2) % c.points.size();
    }
    state.counters["queries_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit_share"] = (double)hits / (double)state.iterations();
    state.counters["triangles"] = c.view.triangle_count;
}

} // namespace

BENCHMARK(BM_RunwayGrid);
BENCHMARK(BM_CourseGroundNative);
BENCHMARK(BM_CourseGroundExact);

int main(int argc, char **argv)
{
    // The measured side comes first in each pair and its reference second; the names must match
    // the registered functions.
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_CourseGroundNative", "BM_RunwayGrid"},
                                   {"BM_CourseGroundExact", "BM_CourseGroundNative"}});
}
