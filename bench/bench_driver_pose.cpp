/*
 * bench_driver_pose.cpp: one frame of 100 seated drivers: the animation
 * step, the seated-pose solve with its bone matrices, and the skinning
 * palette of each.
 *
 * Reference: "BM_MotionPoseReference" poses the same 20 bones of 100
 * figures from a baked motion (a translation and three-axis rotation per
 * bone) with asset_motion_eval_pose. Goal: at most 3 times the reference,
 * under 6 % of a 16.7 ms frame ("frame_share"), and no allocation in a
 * frame ("allocations", counted over one steady frame).
 */
#include "disc/asset/disc_asset.h"
#include "models/driver/driver.h"
#include "tools/fixture/fixture_figure.h"
#include "tools/fixture/fixture_mot1.h"

#include "bench/bench_heap.h"
#include "bench/bench_ratio.h"

#include <cmath>
#include <cstring>
#include <vector>

// Animates, solves and skins 100 drivers frame by frame, and poses as many figures from a baked
// motion for comparison. drivers_start must succeed before drivers_frame, which carries each
// driver's animation and pose over from the previous frame. Within a frame the animation step
// yields the controls, the solve turns them into bone matrices, and the palette is composed from
// those. Both sides use the pose kernel's sine and cosine and shift each figure by 7 frames, so
// the figures are not all in the same pose.
enum { DRIVERS = 100 };

static Car4Header bench_seat(void)
{
    Car4Header s;
    // Fields not set below stay zero.
    std::memset(&s, 0, sizeof s);
    s.figure_block = 400;
    const float values[31] = {0.0f,  0.78f, 0.12f, 0.0f, 0.34f, 0.94f, 0.18f, -0.1f, 0.1f, -0.5f, 0.1f,
                              0.1f,  -0.5f, 0.0f,  0.3f, 0.2f,  0.0f,  0.0f,  0.0f,  0.3f, 0.45f, -0.1f,
                              0.0f,  0.15f, 0.0f,  1.0f, 0.0f,  0.25f, 0.5f,  -0.05f, 0.0f};
    std::memcpy(s.figures, values, sizeof values);
    return s;
}

// The seat and figure are shared by all drivers; the arrays hold one element per driver. The two
// matrix arrays alone take 256,000 bytes at 20 bones, so the object belongs in static storage, not
// on the stack.
struct Drivers {
    Car4Header seat;
    DriverFigure figure;
    DriverAnimation anim[DRIVERS];
    SeatedPose pose[DRIVERS];
    float matrices[DRIVERS][FIGURE_BONES][16];
    float palette[DRIVERS][FIGURE_BONES][16];
    int frame = 0;
};

static int drivers_start(Drivers *d)
{
    d->seat = bench_seat();
    FixtureFigure f = fixture_figure_driver();
    std::vector<uint8_t> file = fixture_figure_mdls(f);
    if (!figure_parse_mdls(file.data(), file.size(), &d->figure))
        return 0;
    const GearboxLayout box = {1, 1, 0, 6};
    // Stops at the first driver that fails. The last argument cycles through 1 to 5, so neighbours
    // start differently.
    for (int i = 0; i < DRIVERS; i++)
        if (!figure_anim_init(&d->anim[i], &d->seat, &box, 1 + i % 5) ||
            !figure_build_rest_pose(d->figure.body, &d->pose[i]))
            return 0;
    return 1;
}

/* One frame of every driver; the count of those solved. */
static int drivers_frame(Drivers *d)
{
    int solved = 0;
    for (int i = 0; i < DRIVERS; i++) {
        DriverInputs in;
        std::memset(&in, 0, sizeof in);
        in.dt = 1.0f / 60.0f;
        float t = (float)(d->frame + 7 * i) / 60.0f;
        in.steering = 2.5f * pose_sin(t * 1.1f);
        // A 90-frame cycle: 60 frames of full throttle, then 30 of full brake. At frame 0 driver
        // 65 is already braking.
        in.throttle = (d->frame + i) % 90 < 60 ? 1.0f : 0.0f;
        in.brake = 1.0f - in.throttle;
        // Moves up every 150 frames (2.5 s) and wraps from 5 to 1. At frame 0 driver 11 is in gear
        // 1 (143 / 150 = 0) and driver 12 in gear 2 (156 / 150 = 1).
        in.gear = 1 + (uint32_t)((d->frame + 13 * i) / 150) % 5;
        // The order matters, as each call reads what the one before wrote. A failure skips the
        // rest for that driver, whose palette then keeps its old contents.
        if (figure_anim_step(&d->anim[i], &d->seat, &in) &&
            figure_solve_seated_pose(&d->seat, &d->anim[i].controls, &d->pose[i], d->matrices[i]) &&
            figure_compose_palette(&d->figure, d->matrices[i], d->palette[i]))
            solved++;
    }
    d->frame++;
    return solved;
}

static void BM_DriversFrame(benchmark::State &state)
{
    static Drivers d;
    if (!drivers_start(&d)) {
        state.SkipWithError("driver set-up failed");
        return;
    }
    // Lets first-frame allocations happen before the counted frame.
    drivers_frame(&d);
    BenchHeapCounts at, heap;
    bench_heap_begin(&at);
    int solved = drivers_frame(&d);
    bench_heap_end(&at, &heap);
    if (solved != DRIVERS) {
        state.SkipWithError("a driver did not solve");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(drivers_frame(&d));
    state.counters["allocations"] = (double)heap.ours;
    // Rate divides by the elapsed seconds and invert flips the result, giving seconds per frame
    // over 0.0167: 500 microseconds a frame reads as about 0.03.
    state.counters["frame_share"] =
        benchmark::Counter((double)state.iterations() * 0.0167, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DriversFrame)->Unit(benchmark::kMicrosecond);

// Fits the callback asset_motion_eval_pose takes. The angle is passed on unchanged, with no
// halving here.
static void sincos_half(float half, float *s, float *c)
{
    pose_sincos(half, s, c);
}

static void BM_MotionPoseReference(benchmark::State &state)
{
    FixtureMot1 m;
    m.end_time = 2.0f;
    m.curves = {{0.0f, 0.0f, 0.3f, 0.6f, 2.0f, 1.0f}, {0.0f, -0.5f, -0.2f, 0.1f, 2.0f, 0.4f}};
    fixture_mot1_track(m, 2);
    for (int b = 0; b < FIGURE_BONES; b++) {
        fixture_mot1_track(m, 5, {{-1, 0.1f * (float)b}, {-1, 0.5f}, {-1, 0.0f}});
        // 0 and 1 index the two curves above; -1 stands with a constant.
        fixture_mot1_track(m, 19, {{0, 0.0f}, {1, 0.0f}, {-1, 0.2f}});
        // The names come from the same table the evaluation is given below, so its lookups find
        // these bones.
        fixture_mot1_track(m, 4, {}, 0, FIGURE_BONE_NAMES[b]);
    }
    fixture_mot1_track(m, 3);
    std::vector<uint8_t> file = fixture_mot1_write(m);
    AssetMotion *motion = asset_parse_mot1(file.data(), file.size());
    if (!motion) {
        state.SkipWithError("motion parse failed");
        return;
    }
    static float out[DRIVERS][FIGURE_BONES][16];
    int frame = 0;
    for (auto _ : state) {
        // Times wrap after 120 frames and so stay below the motion's end at 2 s: at frame 0 figure
        // 20 is at (140 % 120) / 60 = 0.33 s.
        for (int i = 0; i < DRIVERS; i++)
            asset_motion_eval_pose(motion, (float)((frame + 7 * i) % 120) / 60.0f, FIGURE_BONE_NAMES, FIGURE_BONES,
                                   out[i], sincos_half);
        benchmark::DoNotOptimize(out);
        frame++;
    }
    asset_free_motion(motion);
}
BENCHMARK(BM_MotionPoseReference)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_DriversFrame", "BM_MotionPoseReference"}});
}
