/*
 * bench_present_particles.cpp: one race frame of the course's smoke with
 * all 256 puffs alive: four new events (each replacing the weakest), the
 * step, and the drawing, depth-sorted, into 96-byte quads.
 *
 * Reference: "BM_QuadLoopReference" writes the same 256 quads (a rotated
 * square per puff, its texture strip and colour) in a plain loop. Goal:
 * at most 2 times the reference, and no allocation in a frame
 * ("allocations").
 */
#include "present/particles/particles.h"
#include "tools/fixture/fixture_course_env.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"

#include <cmath>
#include <cstdlib>
#include <vector>

static const float kCamera[3] = {0.0f, 5.0f, 0.0f};
static const float kBasis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct SmokeScene {
    std::vector<uint8_t> block;
    EnvParticleSet *set;
    EnvQuad quads[3 * ENVFX_PUFFS];
    uint32_t n = 0;

    SmokeScene()
    {
        FixtureEnv0 env;
        env.smoke_far = 1000.0f;
        env.smoke_base = 0.5f;
        for (FixtureEnv0Smoke &e : env.smoke) {
            e.colour[0] = e.colour[1] = e.colour[2] = 0.8f;
            e.opacity = 0.9f;
            e.size_scale = 4.0f;
            e.growth = 0.2f;
            e.spin = 20.0f;
            e.fade = 0.01f;
            e.opacity_base = 0.7f;
            e.fade_spread = 1;
        }
        block = fixture_env0_block(env);
        set = envfx_create_particle_set(block.data(), block.size());
        for (int i = 0; i < ENVFX_PUFFS; i++)
            emit();
    }
    ~SmokeScene() { free(set); }

    void emit()
    {
        float a = (float)(n++ % 997) * 0.37f;
        EnvSmokeEvent ev = {n & 1u, n % 7u, 30.0f * std::sin(a), 1.0f + (float)(n % 3), -10.0f - (float)(n % 200),
                            0.6f, 0.0f, 1.0f, 0.0f, -1.0f, 1.0f};
        envfx_emit_smoke(set, &ev);
    }

    int32_t frame()
    {
        for (int i = 0; i < 4; i++)
            emit();
        envfx_step_smoke(set, 1.0f / 60.0f);
        return envfx_draw_smoke(set, kCamera, kBasis, quads, 3 * ENVFX_PUFFS);
    }
};

static void BM_SmokeFrame(benchmark::State &state)
{
    static SmokeScene scene;
    scene.frame();
    BenchHeapCounts at, heap;
    bench_heap_begin(&at);
    int32_t written = scene.frame();
    bench_heap_end(&at, &heap);
    if (written < ENVFX_PUFFS / 2) {
        state.SkipWithError("too few quads drawn");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.frame());
    state.counters["allocations"] = (double)heap.ours;
    state.counters["quads"] = (double)written;
}
BENCHMARK(BM_SmokeFrame)->Unit(benchmark::kMicrosecond);

static void BM_QuadLoopReference(benchmark::State &state)
{
    static EnvQuad out[ENVFX_PUFFS];
    float angle[ENVFX_PUFFS], pos[ENVFX_PUFFS][3];
    for (int i = 0; i < ENVFX_PUFFS; i++) {
        angle[i] = (float)(i * 37 % 360);
        pos[i][0] = 30.0f * std::sin((float)i);
        pos[i][1] = 1.0f + (float)(i % 3);
        pos[i][2] = -10.0f - (float)(i % 200);
    }
    for (auto _ : state) {
        for (int i = 0; i < ENVFX_PUFFS; i++) {
            float a = angle[i] * (3.14159265f / 180.0f), s = 2.0f;
            float A = (std::cos(a) + std::sin(a)) * s, B = (std::cos(a) - std::sin(a)) * s;
            float x = pos[i][0], y = pos[i][1] - 5.0f, z = pos[i][2];
            const float c[4][2] = {{x + B, y + A}, {x - A, y + B}, {x + A, y - B}, {x - B, y - A}};
            float u0 = (float)(64 * (i & 3) + 1) / 256.0f, u1 = (float)(64 * (i & 3) + 63) / 256.0f;
            const float uv[4][2] = {{u0, 1 / 128.0f}, {u1, 1 / 128.0f}, {u0, 127 / 128.0f}, {u1, 127 / 128.0f}};
            EnvQuad &q = out[i];
            for (int k = 0; k < 4; k++) {
                q.corners[k][0] = c[k][0];
                q.corners[k][1] = c[k][1];
                q.corners[k][2] = z;
                q.uv[k][0] = uv[k][0];
                q.uv[k][1] = uv[k][1];
            }
            q.r = q.g = q.b = 0.8f;
            q.opacity = 1.0f;
            angle[i] += 0.3f;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_QuadLoopReference)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_SmokeFrame", "BM_QuadLoopReference"}});
}
