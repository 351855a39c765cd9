/*
 * fuzz_seated_pose.cpp: the seated-pose solver and the driver animation
 * over a hostile seat, controls and driving state. Input: driver type,
 * posture kind, a control-source byte, 31 seat floats, the gearbox (four
 * i32), the starting gear, 64 control slots, then up to 16 DriverInputs
 * records (a frame each, solved after its step). Every call is all-or-nothing: a failure leaves
 * its record as it was, a success never commits a non-finite value.
 */
#include "models/driver/driver.h"

#include "tools/fixture/fixture_figure.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

static int finite_block(const float *v, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (!isfinite(v[i]))
            return 0;
    return 1;
}

static int pose_finite(const SeatedPose *pose)
{
    return finite_block((const float *)pose, sizeof *pose / sizeof(float));
}

/* Solves from pose; checks the all-or-nothing rule either way. */
static void solve_checked(const Car4Header *seat, const PoseControls *controls, SeatedPose *pose)
{
    SeatedPose before = *pose;
    float matrices[FIGURE_BONES][16], pattern[FIGURE_BONES][16];
    memset(pattern, 0x5a, sizeof pattern);
    memcpy(matrices, pattern, sizeof matrices);
    if (figure_solve_seated_pose(seat, controls, pose, matrices)) {
        if (!pose_finite(pose) || !finite_block(&matrices[0][0], FIGURE_BONES * 16))
            abort();
    } else if (memcmp(pose, &before, sizeof before) != 0 || memcmp(matrices, pattern, sizeof pattern) != 0) {
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t head = 3 + 31 * 4 + 16 + 4 + 256;
    if (size < head)
        return 0;
    Car4Header seat;
    memset(&seat, 0, sizeof seat);
    seat.car_tag[2] = data[0];
    seat.figure_code = (uint16_t)(int16_t)(int8_t)data[1];
    seat.figure_block = data[2] & 0x80 ? 0 : 400;
    memcpy(seat.figures, data + 3, 31 * 4);
    GearboxLayout box;
    memcpy(&box, data + 3 + 124, sizeof box);
    uint32_t gear;
    memcpy(&gear, data + 3 + 124 + 16, 4);
    PoseControls fuzzed;
    memcpy(fuzzed.slot, data + 3 + 124 + 20, 256);

    static std::vector<float> body = fixture_figure_body();
    SeatedPose pose;
    if (!figure_build_rest_pose(body.data(), &pose))
        abort();

    PoseControls defaults;
    memset(&defaults, 0, sizeof defaults);
    if (figure_make_pose_controls(&seat, &defaults))
        solve_checked(&seat, &defaults, &pose);
    /* the fuzzed controls, whole or laid over the defaults */
    if (data[2] & 1)
        for (int i = 0; i < POSE_CONTROL_SLOTS; i++)
            if (!isfinite(fuzzed.slot[i]))
                fuzzed.slot[i] = defaults.slot[i];
    solve_checked(&seat, &fuzzed, &pose);

    DriverAnimation anim;
    if (!figure_anim_init(&anim, &seat, &box, gear))
        return 0;
    if (anim.initialised != 1 || !finite_block(anim.controls.slot, POSE_CONTROL_SLOTS))
        abort();
    const size_t end = head + 16 * sizeof(DriverInputs) < size ? head + 16 * sizeof(DriverInputs) : size;
    for (size_t at = head; at + sizeof(DriverInputs) <= end; at += sizeof(DriverInputs)) {
        DriverInputs in;
        memcpy(&in, data + at, sizeof in);
        DriverAnimation before = anim;
        if (figure_anim_step(&anim, &seat, &in)) {
            if (!finite_block(anim.controls.slot, POSE_CONTROL_SLOTS) || anim.shift_state < 0 ||
                anim.shift_state > 9 || anim.left_grip.state > 8 || anim.right_grip.state > 8)
                abort();
            solve_checked(&seat, &anim.controls, &pose);
        } else if (memcmp(&anim, &before, sizeof anim) != 0) {
            abort();
        }
    }
    return 0;
}
