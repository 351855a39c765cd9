/*
 * bench_present_pit.cpp: one 1/60 s race step of six cars in a stop: the
 * stop set-up, the crew's animation, the pit camera's step, the
 * bystanders, and the drawing's evaluations (every crew member's 21 node
 * matrices, detail levels, carried tyres, hoses, the car and wheels, the
 * pit camera).
 *
 * Reference: "BM_MotionPoseReference" poses the same 21 bones of the same
 * 36 crew members from the same clip (a translation and a three-axis
 * rotation per bone) with asset_motion_eval_pose. Goal: at most 1.5 times
 * the reference, and no allocation in a step ("allocations").
 */
#include "disc/asset/disc_asset.h"
#include "present/pit/pit.h"
#include "tools/fixture/fixture_mot1.h"
#include "tools/fixture/fixture_pit_world.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// These sizes shape every buffer below and the expected count per step: 6 cars x 6 crew members x
// 21 bones = 756 node matrices.
enum { CARS = 6, BONES = 21 };

// The order here is the bone index in the evaluated matrices. Index 0, "tire1", has to stay first
// because the step hands bone 0 of a crew member to the tyre pose. Both clips write their nodes
// under these names, so a change here reaches both sides of the comparison.
static const char *const kBones[BONES] = {
    "tire1", "b01", "b02", "b03", "b04", "b05", "b06", "b07", "b08", "b09", "b10",
    "b11",   "b12", "b13", "b14", "b15", "b16", "b17", "b18", "b19", "b20",
};

/* Curves of the clip: 0 and 1 move and turn every bone, 2 is the hose's
 * acceleration. */
static const std::vector<float> kCurve0 = {0.0f, 0.0f, 0.3f, 0.6f, 2.0f, 1.0f};
static const std::vector<float> kCurve1 = {0.0f, -0.5f, -0.2f, 0.1f, 2.0f, 0.4f};

// Takes six stock crew objects and replaces their clip data and stream, so each crew member costs
// the same 21 bones as the reference clip.
static FixturePitBlock bench_body(void)
{
    static const char *const idle[] = {"tiremanLF_1seq", "tiremanRF_1seq", "tiremanLR_1seq",
                                       "tiremanRR_1seq", "fuelman_1seq",   "lollipopman_1seq"};
    FixturePitBlock body;
    for (int i = 0; i < 6; i++) {
        FixturePitObject o = crew_object(i, 0.5f);
        o.clips[0].end_time = 2.0f;
        o.clips[0].curves = {{kCurve0}, {kCurve1}, {{0.0f, 0.5f}}};
        // Drops the operations that came with the stock object; the bones below would otherwise be
        // added to them.
        o.stream.clear();
        for (int b = 0; b < BONES; b++) {
            fixture_pit_op(o.stream, 2);
            fixture_pit_values(o.stream, 5, 0, {0.1f * (float)b, 0.5f, 0.0f});
            // The first two values are curve numbers (kCurve0 and kCurve1) and 0.2 is a constant,
            // the same rotation the reference writes as {0, 0}, {1, 0}, {-1, 0.2}.
            fixture_pit_values(o.stream, 19, 3, {0.0f, 1.0f, 0.2f});
            fixture_pit_node(o.stream, kBones[b]);
            fixture_pit_op(o.stream, 3);
        }
        // The 2 is a curve number as well: the short third curve set above, which no bone uses.
        fixture_pit_scalar(o.stream, "cable_accel_x", true, 2.0f);
        fixture_pit_op(o.stream, 1);
        body.objects.push_back(o);
        body.named.push_back({idle[i], uint16_t(i), -1, 0});
    }
    return body;
}

// Holds the state that carries over from step to step, together with the output buffers, so a step
// needs no storage of its own for results.
struct PitScene {
    PitWorld world;
    MotionSet *sets[CARS] = {};
    PitCrew crews[CARS] = {};
    float nodes[CARS][6][BONES][16];
    float tyres[CARS][4][2][16];
    float hoses[CARS][4][PIT_HOSE_VERTICES][3];
    // Entries 0 to 3 take the wheel poses and entry 4 the car's matrix.
    float cars[CARS][5][16];
    float camera[CARS][3][3];

    PitScene() : world(0.0f, false, camera_block(), CARS)
    {
        std::vector<uint8_t> package = fixture_pit_package_write(bench_body(), camera_block());
        for (int i = 0; i < CARS; i++) {
            // Only the first car parses the package; the other five clone its set.
            sets[i] = i == 0 ? pit_crew_motion_open(package.data(), package.size()) : cam_motion_clone(sets[0]);
            uint32_t car = world.w.car(i);
            pit_crew_reset(&crews[i], sets[i]);
            pit_update_crew(&crews[i], car, i, &world.info, 1, &world.seed);
            pit_bystanders_init(&crews[i], car, 1, 0, i ? 1 : 0, &world.seed);
            /* stopped, tyres and fuel */
            guest_write_u8(car + 1387, 3);
            guest_write_u16(car + 1470, 300);
            guest_write_u16(car + 1468, 0x1C0);
        }
    }
    ~PitScene()
    {
        // Runs backwards so that the clones go before the set they were made from.
        for (int i = CARS - 1; i >= 0; i--)
            cam_motion_destroy(sets[i]);
    }

    /* One race step; the number of node matrices written. */
    int step(int32_t frame)
    {
        int written = 0;
        for (int i = 0; i < CARS; i++) {
            uint32_t car = world.w.car(i);
            PitCrew *r = &crews[i];
            int32_t phase = pit_get_stop_phase(car);
            if (phase != 0) {
                // The live stop phase stands in the crew record only while pit_update_crew runs.
                // The old value is put back before the animation, which therefore sees the phase
                // the record held before.
                int32_t kept = r->phase;
                r->phase = phase;
                pit_update_crew(r, car, i, &world.info, 1, &world.seed);
                r->phase = kept;
            }
            PitSoundCues cues;
            pit_animate_crew(r, car, 1.0f / 60.0f, &cues);
            pit_advance_camera(r, 1.0f / 60.0f);
        }
        // A pass of its own, because each call receives the whole crews array: by now every car's
        // crew has been animated for this step.
        for (int i = 0; i < CARS; i++)
            pit_bystanders_update(crews, CARS, i, 0, 1.0f / 60.0f, &world.seed);
        for (int i = 0; i < CARS; i++) {
            PitCrew *r = &crews[i];
            pit_camera_check_cut(r, frame);
            float lens;
            pit_camera_eval(r, camera[i], &lens);
            pit_get_car_matrix(r, cars[i][4]);
            for (int m = 0; m < 6; m++) {
                // Only members 0 to 3 have a tyre size blend; members 4 and 5 are evaluated with
                // 0.
                float variation = m < 4 ? r->tyre_size_blend[m] : 0.0f;
                written += cam_motion_eval_tracks(r->motion, m, variation, kBones, BONES, nodes[i][m]);
                pit_get_crew_lod(r, m, 0);
            }
            // Must follow the member loop, since the tyre poses read the node matrices it has just
            // filled.
            for (int t = 0; t < 4; t++) {
                pit_get_wheel_pose(r, t, cars[i][t]);
                for (int k = 0; k < 2; k++)
                    pit_get_tyre_pose(r, t, k, 0, nodes[i][t][0], tyres[i][t][k]);
                const float gun[3] = {r->box[0] + 1.0f, r->box[1] + 0.8f, r->box[2]};
                pit_build_hose(r, t, gun, hoses[i][t]);
            }
        }
        return written;
    }
};

static void BM_PitStep(benchmark::State &state)
{
    static PitScene scene;
    int32_t frame = 0;
    // An uncounted first step, so that one-time allocations stay out of the heap figures taken
    // around the second.
    scene.step(frame++);
    BenchHeapCounts at, heap;
    bench_heap_begin(&at);
    int written = scene.step(frame++);
    bench_heap_end(&at, &heap);
    // Fewer than 756 matrices would mean some bones were not evaluated, and the timing would
    // flatter the step.
    if (written != CARS * 6 * BONES) {
        char message[64];
        std::snprintf(message, sizeof message, "%d node matrices, not %d", written, CARS * 6 * BONES);
        state.SkipWithError(message);
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.step(frame++));
    // The count comes from the single measured step before the loop; it is not an average over the
    // iterations.
    state.counters["allocations"] = (double)heap.ours;
}
BENCHMARK(BM_PitStep)->Unit(benchmark::kMicrosecond);

static void sincos_half(float half, float *s, float *c)
{
    *s = std::sin(half);
    *c = std::cos(half);
}

static void BM_MotionPoseReference(benchmark::State &state)
{
    FixtureMot1 m;
    m.end_time = 2.0f;
    m.curves = {kCurve0, kCurve1};
    for (int b = 0; b < BONES; b++) {
        fixture_mot1_track(m, 2);
        // Here -1 marks a constant, so bone 3 sits at (0.3, 0.5, 0), as in the pit clip.
        fixture_mot1_track(m, 5, {{-1, 0.1f * (float)b}, {-1, 0.5f}, {-1, 0.0f}});
        fixture_mot1_track(m, 19, {{0, 0.0f}, {1, 0.0f}, {-1, 0.2f}});
        fixture_mot1_track(m, 4, {}, 0, kBones[b]);
        fixture_mot1_track(m, 3);
    }
    std::vector<uint8_t> file = fixture_mot1_write(m);
    AssetMotion *motion = asset_parse_mot1(file.data(), file.size());
    if (!motion) {
        state.SkipWithError("motion parse failed");
        return;
    }
    static float out[CARS * 6][BONES][16];
    int frame = 0;
    for (auto _ : state) {
        // Each of the 36 poses is 7 frames ahead of the last, wrapped at 120: at frame 0, pose 20
        // gives 140 % 120 = 20, or 0.33 s. The largest time is 119 / 60 = 1.98 s, just inside the
        // 2 s clip.
        for (int i = 0; i < CARS * 6; i++)
            asset_motion_eval_pose(motion, (float)((frame + 7 * i) % 120) / 60.0f, kBones, BONES, out[i],
                                   sincos_half);
        benchmark::DoNotOptimize(out);
        frame++;
    }
    asset_free_motion(motion);
}
BENCHMARK(BM_MotionPoseReference)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_PitStep", "BM_MotionPoseReference"}});
}
