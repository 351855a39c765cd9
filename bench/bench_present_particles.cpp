/*
 * bench_present_particles.cpp: one race frame of the course's smoke with
 * all 256 puffs alive: four new events (each replacing the weakest), the
 * step, and the drawing, depth-sorted, into 96-byte quads; one frame of
 * the flakes with all 128 flying (two throws refused, the tumbling step
 * and the lit drawing); and the two together, the course's particle frame.
 *
 * References: "BM_QuadLoopReference" writes the same 256 quads (a rotated
 * square per puff, its texture strip and colour) in a plain loop,
 * "BM_FlakeQuadLoopReference" the same 128 plates (each turned by its
 * three angles), "BM_ParticleQuadLoopReference" both. Goal: at most 2
 * times the reference, and no allocation in a frame ("allocations").
 */
#include "present/particles/particles.h"
#include "tools/fixture/fixture_course_env.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// The camera sits at height 5 with an identity basis, and both scenes place their particles at z =
// -10 and beyond. The reference loops account for the same camera height.
static const float kCamera[3] = {0.0f, 5.0f, 0.0f};
static const float kBasis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A particle set kept full of puffs, with the event counter n that makes every run replay the same
// sequence.
struct SmokeScene {
    std::vector<uint8_t> block;
    EnvParticleSet *set;
    // Room for three quads a puff. frame passes the same figure as the capacity, so the two must
    // change together.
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
        // One event for each slot, so the set is already full when the first frame is measured.
        for (int i = 0; i < ENVFX_PUFFS; i++)
            emit();
    }
    ~SmokeScene() { free(set); }

    void emit()
    {
        // The angle uses n before the increment and the event uses it after. The first call has a
        // = 0 and n = 1, which puts the puff at x 0, y 2, z -11. Overall x stays within 30 of the
        // centre, y runs from 1 to 3 and z from -10 to -209.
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
    // The library may call this function several times while it settles the iteration count. The
    // static scene carries on from where it was instead of being rebuilt.
    static SmokeScene scene;
    // A frame before the count, so that anything allocated only on first use is not charged to the
    // frame.
    scene.frame();
    BenchHeapCounts at, heap;
    // Allocations are counted over one frame outside the timed loop, which keeps the benchmark
    // library's own out of the figure.
    bench_heap_begin(&at);
    int32_t written = scene.frame();
    bench_heap_end(&at, &heap);
    // A frame that draws few quads would look cheap against a reference that writes one for every
    // puff, so fewer than half is treated as a failure.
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

static void smoke_reference_loop(EnvQuad *out, float *angle, float (*pos)[3])
{
    for (int i = 0; i < ENVFX_PUFFS; i++) {
        float a = angle[i] * (3.14159265f / 180.0f), s = 2.0f;
        // A and B are the corner offsets of a square of half side s after turning. At angle 0 both
        // are 2, giving the corners (x + 2, y + 2), (x - 2, y + 2), (x + 2, y - 2) and (x - 2, y -
        // 2).
        float A = (std::cos(a) + std::sin(a)) * s, B = (std::cos(a) - std::sin(a)) * s;
        float x = pos[i][0], y = pos[i][1] - 5.0f, z = pos[i][2];
        const float c[4][2] = {{x + B, y + A}, {x - A, y + B}, {x + A, y - B}, {x - B, y - A}};
        // The texture is split across into four strips of 64 units out of 256, chosen by the low
        // two bits of i. Each strip is drawn in by one unit a side: strip 1 runs from 65/256 to
        // 127/256.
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
        // The angle moves on in every pass, so the sines and cosines have to be worked out afresh,
        // as for spinning puffs.
        angle[i] += 0.3f;
    }
}

// Input for the plain loop, spread over the same ranges of x, y and z as the puffs from
// SmokeScene::emit.
struct SmokeReference {
    EnvQuad out[ENVFX_PUFFS];
    float angle[ENVFX_PUFFS], pos[ENVFX_PUFFS][3];
    SmokeReference()
    {
        for (int i = 0; i < ENVFX_PUFFS; i++) {
            angle[i] = (float)(i * 37 % 360);
            pos[i][0] = 30.0f * std::sin((float)i);
            pos[i][1] = 1.0f + (float)(i % 3);
            pos[i][2] = -10.0f - (float)(i % 200);
        }
    }
};

static void BM_QuadLoopReference(benchmark::State &state)
{
    static SmokeReference ref;
    for (auto _ : state) {
        smoke_reference_loop(ref.out, ref.angle, ref.pos);
        benchmark::DoNotOptimize(ref.out);
    }
}
BENCHMARK(BM_QuadLoopReference)->Unit(benchmark::kMicrosecond);

/* 128 flakes thrown up over a ground far below, so that all keep flying. */
struct FlakeScene {
    std::vector<uint8_t> block;
    EnvEmitterSet *set;
    EnvQuad quads[ENVFX_FLAKES];
    uint32_t n = 0;

    FlakeScene()
    {
        FixtureEnv0 env;
        const float light[3][3] = {{0.3f, 1.0f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.5f}};
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                env.lights[0][j][k] = light[j][k];
        block = fixture_env0_block(env);
        set = envfx_create_emitter_set(block.data(), block.size());
        // A negative free_head means that no slot is left. The loop ends only because each spawn
        // takes one slot off the free list.
        while (set->free_head >= 0)
            spawn();
    }
    ~FlakeScene() { free(set); }

    void spawn()
    {
        // n advances even when the set is full and the throw is refused, so each refused event
        // still differs from the last.
        float a = (float)(n++ % 997) * 0.37f;
        EnvFlakeEvent ev = {30.0f * std::sin(a), 1.0f, -10.0f - (float)(n % 100), a, 0.7f, 0.0f, 1.0f, 0.0f,
                            1e6f, 20.0f, 10.0f, 3.0f, 0.0f, -1.0f};
        envfx_spawn(set, &ev);
    }

    int32_t frame()
    {
        // The set is full here, so these two throws measure the cost of a refusal and leave the
        // number of flakes as it was.
        for (int i = 0; i < 2; i++)
            spawn();
        envfx_step_emitter_set(set, 1.0f / 60.0f);
        return envfx_draw_flakes(set, kCamera, kBasis, quads, ENVFX_FLAKES);
    }
};

static void BM_FlakeFrame(benchmark::State &state)
{
    static FlakeScene scene;
    scene.frame();
    BenchHeapCounts at, heap;
    bench_heap_begin(&at);
    int32_t written = scene.frame();
    bench_heap_end(&at, &heap);
    // Stricter than the smoke test: each flake must give its one quad. A flake that had come down
    // would leave less work than the reference does.
    if (written != ENVFX_FLAKES) {
        state.SkipWithError("not all flakes drawn");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.frame());
    state.counters["allocations"] = (double)heap.ours;
    state.counters["quads"] = (double)written;
}
BENCHMARK(BM_FlakeFrame)->Unit(benchmark::kMicrosecond);

static void flake_reference_loop(EnvQuad *out, float (*angles)[3], float (*pos)[3])
{
    for (int i = 0; i < ENVFX_FLAKES; i++) {
        float s0 = std::sin(angles[i][0]), c0 = std::cos(angles[i][0]);
        float s1 = std::sin(angles[i][1]), c1 = std::cos(angles[i][1]);
        float s2 = std::sin(angles[i][2]), c2 = std::cos(angles[i][2]);
        // Two axes of the plate after turning by the three angles; the third is not needed, as the
        // corners lie in the plane of these two. With all angles 0 they are (1, 0, 0) and (0, 0,
        // 1), a level plate 0.1 on a side.
        const float row0[3] = {c2 * c1 - s1 * s2 * s0, -s2 * c0, c2 * s1 + c1 * s2 * s0};
        const float row2[3] = {-s1 * c0, s0, c1 * c0};
        static const float o[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
        EnvQuad &q = out[i];
        for (int k = 0; k < 4; k++) {
            for (int j = 0; j < 3; j++)
                q.corners[k][j] = pos[i][j] + o[k][0] * 0.1f * row0[j] + o[k][1] * 0.1f * row2[j] - kCamera[j];
            // Bit 0 of k picks the side along row0 and bit 1 the side along row2, in the same
            // order as the offsets in o.
            q.uv[k][0] = (float)(k & 1);
            q.uv[k][1] = (float)(k >> 1);
        }
        q.r = q.g = q.b = 0.6f;
        q.opacity = (float)(i & 7);
        // Keeps each angle below one full turn: 6.25 + 0.05 = 6.30 wraps to about 0.017. One
        // subtraction is enough because the step is far smaller than a turn.
        for (float &a : angles[i])
            a = a + 0.05f < 6.2831855f ? a + 0.05f : a + 0.05f - 6.2831855f;
    }
}

struct FlakeReference {
    EnvQuad out[ENVFX_FLAKES];
    float angles[ENVFX_FLAKES][3], pos[ENVFX_FLAKES][3];
    FlakeReference()
    {
        for (int i = 0; i < ENVFX_FLAKES; i++) {
            // Starting angles run from 0 to 6.1, already below the full turn that the wrap in
            // flake_reference_loop expects.
            for (int j = 0; j < 3; j++)
                angles[i][j] = (float)((i * 7 + j * 3) % 62) * 0.1f;
            pos[i][0] = 30.0f * std::sin((float)i);
            pos[i][1] = 1.0f + (float)(i % 3);
            pos[i][2] = -10.0f - (float)(i % 100);
        }
    }
};

static void BM_FlakeQuadLoopReference(benchmark::State &state)
{
    static FlakeReference ref;
    for (auto _ : state) {
        flake_reference_loop(ref.out, ref.angles, ref.pos);
        benchmark::DoNotOptimize(ref.out);
    }
}
BENCHMARK(BM_FlakeQuadLoopReference)->Unit(benchmark::kMicrosecond);

static void BM_ParticleFrame(benchmark::State &state)
{
    // These scenes are separate from the ones in BM_SmokeFrame and BM_FlakeFrame, so running or
    // filtering those does not change the state here.
    static SmokeScene smoke;
    static FlakeScene flakes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(smoke.frame());
        benchmark::DoNotOptimize(flakes.frame());
    }
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

static void BM_ParticleQuadLoopReference(benchmark::State &state)
{
    static SmokeReference smoke;
    static FlakeReference flakes;
    // Both loops run in the same order as the two frames in BM_ParticleFrame.
    for (auto _ : state) {
        smoke_reference_loop(smoke.out, smoke.angle, smoke.pos);
        flake_reference_loop(flakes.out, flakes.angles, flakes.pos);
        benchmark::DoNotOptimize(smoke.out);
        benchmark::DoNotOptimize(flakes.out);
    }
}
BENCHMARK(BM_ParticleQuadLoopReference)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Each pair names the measured benchmark first and its reference second. The strings must
    // match the registered function names.
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_SmokeFrame", "BM_QuadLoopReference"},
                                   {"BM_FlakeFrame", "BM_FlakeQuadLoopReference"},
                                   {"BM_ParticleFrame", "BM_ParticleQuadLoopReference"}});
}
