/*
 * pose_solver.cpp: the seated-pose solve: the default controls of a seat,
 * the seat geometry in the seat frame, the controls mapped into the
 * stages' parameters, then the targets and the four stages (torso, arms,
 * legs, head) in that order, all under round toward zero and on local
 * copies, so that a failure anywhere leaves the caller's pose as it was.
 */
#include "models/driver/driver_local.h"

#include "platform/host/host.h"

/* Stage flags. */
enum { STAGE_TORSO = 1, STAGE_ARMS = 2, STAGE_LEGS = 4, STAGE_HEAD = 8, STAGE_ALL = 15 };

// Checks every bone, including those no stage has moved, so stale values in an unposed limb also
// fail the pose.
int figure_pose_convertible(const SeatedPose *pose)
{
    for (int b = 0; b < FIGURE_BONES; b++) {
        const BonePose *bone = &pose->bones[b];
        if (!all_finite(bone->position, 3) || !all_finite(bone->rotation, 4))
            return 0;
        /* below 2^62 no product of the rotation's terms can overflow */
        const float *q = bone->rotation;
        // Only a rotation with a very large component pays for the trial conversion; NaN, which
        // fmaxf would ignore, was already turned away above.
        if (fmaxf(fmaxf(fabsf(q[0]), fabsf(q[1])), fmaxf(fabsf(q[2]), fabsf(q[3]))) >= 4.611686e18f) {
            float r[9];
            pose_quat_to_mat3(r, q);
            if (!all_finite(r, 9))
                return 0;
        }
    }
    return 1;
}

/* Driver types whose figures never sit, and those posed only above the
 * waist. */
static int seat_excluded(const Car4Header *seat)
{
    return seat->car_tag[2] == 10 || seat->car_tag[2] == 15;
}

static int upper_body_only(const Car4Header *seat)
{
    // For these seats the solver runs only the torso and head stages, and the hand targets rest at
    // the rim's sides.
    return seat->car_tag[2] == 32 || seat->car_tag[2] == 33;
}

int32_t figure_seat_posture(const Car4Header *seat)
{
    // Only the low 16 bits of the code count, read as signed; a value not listed, such as 2, falls
    // back to posture 0.
    int32_t kind = (int16_t)seat->figure_code;
    return kind == 1 || kind == 3 || kind == 4 || kind == 5 ? kind : 0;
}

/* The seat float k. */
static const float *seat_float(const Car4Header *seat, int k)
{
    return seat->figures + k;
}

// Builds the controls in a zeroed local, so slots not set below are 0 and out is untouched on
// failure.
int figure_make_pose_controls(const Car4Header *seat, PoseControls *out)
{
    if (!seat || !out || seat->figure_block == 0 || seat_excluded(seat))
        return 0;
    PoseControls c;
    memset(&c, 0, sizeof c);
    float *s = c.slot;
    const float *f = seat->figures;
    int32_t posture = figure_seat_posture(seat);
    int32_t kind = posture == 1 ? 0 : posture;
    /* the hands' rim angles and the shifting side's angle */
    float b = -1.0995573f, rim_right = 1.0995573f, d = -0.8726645f;
    // Angles are measured from the top of the rim, where figure_rim_point has its zero, negative
    // for the left hand. The default is 63 degrees to each side, posture 1 has 90, posture 3 has
    // 135, and posture 4 has 180, which brings both hands together at the bottom.
    if (posture == 1) {
        b = -POSE_HALF_PI;
        rim_right = POSE_HALF_PI;
        d = 0.0f;
    } else if (kind == 3) {
        b = -2.3561943f;
        rim_right = 2.3561943f;
        d = -1.0995573f;
    } else if (kind == 4) {
        b = -POSE_PI;
        rim_right = POSE_PI;
        d = -POSE_HALF_PI;
    } else if (kind == 5) {
        /* the right hand holds the handlebar's lever */
        float y = f[4], z = f[5];
        float u[3] = {0.0f, 1.0f, 0.0f};
        // Replaces straight up with the unit vector square to the wheel axis in the y-z plane: y =
        // -0.6 and z = 0.8 give (0, 0.8, 0.6). With y at 0, up is already square to it, and
        // skipping the division also covers an axis with both parts 0.
        if (y != 0.0f) {
            float length = sqrtf(y * y + z * z);
            v3_set(u, 0.0f, z / length, -y / length);
        }
        rim_right = v3_dot(u, seat_float(seat, 22));
        d = 0.0f;
        // The target stage uses grip offset and lift only for the shifting hand, and in posture 5
        // stage_params first scales both by the hand lever.
        s[POSE_RIGHT_GRIP_OFFSET] = f[25] - f[30];
        s[POSE_RIGHT_LIFT] =
            v3_dot(seat_float(seat, 0), seat_float(seat, 22)) - v3_dot(seat_float(seat, 27), seat_float(seat, 22)) -
            f[30] - 0.04f;
    }
    s[POSE_RESERVED_0] = s[POSE_RESERVED_1] = 0.29999998f;
    // Target and current angle start out equal, so the blend between them gives the same grip
    // whatever the release.
    s[POSE_LEFT_TARGET_ANGLE] = s[POSE_LEFT_RIM_ANGLE] = b;
    s[POSE_RIGHT_TARGET_ANGLE] = s[POSE_RIGHT_RIM_ANGLE] = rim_right;
    s[POSE_LEFT_RELEASE] = s[POSE_RIGHT_RELEASE] = 1.0f;
    /* looking ahead from the hip point, in the car's frame */
    s[POSE_LOOK_X] = f[13];
    s[POSE_LOOK_Y] = f[14];
    s[POSE_LOOK_Z] = f[15] - 6.25f;
    s[POSE_HEAD_ROLL_SCALE] = 0.5f;
    s[POSE_LEFT_ON_WHEEL] = s[POSE_RIGHT_ON_WHEEL] = 1.0f;
    s[POSE_SHIFT_SIDE_ANGLE] = d;
    s[POSE_LOOK_TURN_SCALE] = 1.0f;
    s[POSE_LEFT_KNEE_SPLAY] = s[POSE_RIGHT_KNEE_SPLAY] = 0.099999994f;
    if (kind == 3) {
        s[POSE_SHIFT_SIDE_ANGLE_1] = s[POSE_SHIFT_SIDE_ANGLE_2] = -POSE_HALF_PI;
        s[POSE_RIGHT_LIFT] = 0.0f;
    }
    /* seat floats from a car file may be anything: controls no solve
     * could take are no controls */
    if (!all_finite(s, POSE_CONTROL_SLOTS))
        return 0;
    *out = c;
    return 1;
}

/* The seat in the seat frame, with the lever knob moved by its offset. */
static int seat_geometry(SeatGeometry *g, const Car4Header *seat, int32_t flags, const float knob_offset[3],
                         float hip_rise)
{
    memset(g, 0, sizeof *g);
    const float *f = seat->figures;
    g->posture = figure_seat_posture(seat);
    // The knob's x is compared with the wheel centre's in the car's frame; a larger one makes side
    // 1, the right hand, the shifting hand.
    g->shifting_side = f[19] > f[0];
    g->arms = (flags & STAGE_ARMS) != 0;
    g->legs = (flags & STAGE_LEGS) != 0;
    seat_convert(g->wheel_centre, seat_float(seat, 0));
    float axis[3], q[4];
    seat_convert(axis, seat_float(seat, 3));
    pose_vec3_normalize(axis);
    const float toward[3] = {0.0f, 0.0f, -1.0f};
    pose_quat_from_to(q, toward, axis);
    // The third axis of this frame is the wheel's own axis and the first two span the rim, which
    // is how the target stage reads it.
    pose_quat_to_mat3(g->wheel_frame, q);
    if (!all_finite(g->wheel_frame, 9))
        return 0;
    g->rim_radius = f[6];
    seat_convert(g->feet[0], seat_float(seat, 7));
    seat_convert(g->feet[1], seat_float(seat, 10));
    seat_convert(g->hip, seat_float(seat, 13));
    // The rise is added after the conversion, so it is a height in the seat frame.
    g->hip[1] += hip_rise;
    float knob[3];
    // The offset is computed from the unconverted shaft vector, so it has to be added before the
    // knob is converted.
    v3_add(knob, seat_float(seat, 19), knob_offset);
    seat_convert(g->knob, knob);
    seat_convert(g->anchors[0], seat_float(seat, 27));
    if (g->posture == 3) {
        const float fixed[3] = {-0.513f, 1.022f, 0.105f};
        seat_convert(g->anchors[1], fixed);
    } else {
        // With both anchors equal, a goal blend between 1 and 2 holds the shifting hand still.
        seat_convert(g->anchors[1], seat_float(seat, 27));
    }
    return 1;
}

/* The controls as the stages take them. */
static void stage_params(PoseStageParams *p, const float *c, const Car4Header *seat, int32_t posture)
{
    // Fields not set below, such as the shoulder offset and clavicle turn, rely on this zeroing.
    memset(p, 0, sizeof *p);
    p->side_lean = pose_clamp(c[POSE_SIDE_LEAN], -POSE_QUARTER_PI, POSE_QUARTER_PI);
    // The seat's own lean is added before the clamp, so the sum is what stays within 45 degrees:
    // 0.5 plus 0.4 becomes 0.785.
    p->forward_lean = pose_clamp(c[POSE_FORWARD_LEAN] + seat->figures[16], -POSE_QUARTER_PI, POSE_QUARTER_PI);
    // A fifth of the unclamped side lean goes into the twist, so a lean of 0.5 adds 0.1.
    p->top_twist = pose_clamp(0.19999999f * c[POSE_SIDE_LEAN] + c[POSE_TOP_TWIST], -0.9424776f, 0.9424776f);
    p->pelvis_roll = pose_clamp(c[POSE_PELVIS_ROLL], -0.31415921f, 0.31415921f);
    p->look_turn_scale = c[POSE_LOOK_TURN_SCALE];
    p->spine_height = c[POSE_SPINE_HEIGHT];
    p->shift_progress = pose_clamp(c[POSE_SHIFT_PROGRESS], 0.0f, 1.0f);
    p->goal_blend = c[POSE_GOAL_BLEND];
    p->shift_scale = 1.0f;
    float lever = posture == 5 ? pose_clamp(c[POSE_HAND_LEVER], 0.0f, 1.0f) : 1.0f;
    for (int side = 0; side < 2; side++) {
        // Adding side to a left slot relies on the matching right slot coming directly after it.
        p->rim_target[side] = c[POSE_LEFT_TARGET_ANGLE + side];
        p->rim_current[side] = c[POSE_LEFT_RIM_ANGLE + side];
        p->release[side] = pose_clamp(c[POSE_LEFT_RELEASE + side], 0.0f, 1.0f);
        p->grip_offset[side] = posture == 5 ? c[POSE_LEFT_GRIP_OFFSET + side] * lever : c[POSE_LEFT_GRIP_OFFSET + side];
        p->lift[side] = posture == 5 ? c[POSE_LEFT_LIFT + side] * lever : c[POSE_LEFT_LIFT + side];
        p->knee_splay[side] = pose_clamp(c[POSE_LEFT_KNEE_SPLAY + side], 0.0f, 1.0f);
        p->clavicle_raise_offset[side] = c[POSE_LEFT_CLAVICLE_RAISE + side];
        p->upper_arm_turn[side] = c[POSE_LEFT_UPPER_ARM_TURN + side];
    }
    // The target stage compares strictly, so a hand exactly a quarter turn from the top, as in
    // posture 1, does not count as crossed.
    p->crossed_limit[0] = -POSE_HALF_PI;
    p->crossed_limit[1] = POSE_HALF_PI;
    v3_copy(p->look, c + POSE_LOOK_X);
    p->head_roll_scale = pose_clamp(c[POSE_HEAD_ROLL_SCALE], 0.0f, 1.0f);
    p->head_roll_offset = c[POSE_HEAD_ROLL] + 0.25f * c[POSE_HEAD_BOW];
    // The bow acts in three places: 0.4 adds 0.1 to the roll offset and 0.04 to the pitch offset,
    // and sets the rest pitch to -0.4.
    p->head_pitch_offset = c[POSE_HEAD_PITCH] - c[POSE_HEAD_RAISE] + 0.099999994f * c[POSE_HEAD_BOW] + 0.08726645f;
    p->head_rest_pitch = -c[POSE_HEAD_BOW];
    /* the seat sink: the first 0.01 sinks the pelvis into the seat */
    p->pelvis_offset[1] = -fminf(c[POSE_SEAT_SINK], 0.01f);
    /* pressed pedals take the feet down */
    if (posture != 3 && posture != 4) {
        p->foot_offset[0][1] = -0.08f * c[POSE_CLUTCH];
        // One foot serves two pedals, so the harder pressed one decides: throttle 0.3 with brake 1
        // lowers the foot by 0.08.
        p->foot_offset[1][1] = -0.08f * fmaxf(c[POSE_THROTTLE], c[POSE_BRAKE]);
    }
}

// The incoming pose supplies the bone lengths and receives the result; it and the matrices are
// written only once every step has succeeded.
int figure_pose_solver_core(const Car4Header *seat, const PoseControls *controls, SeatedPose *pose,
                            float out_matrices[FIGURE_BONES][16])
{
    if (!seat || !controls || !pose || !out_matrices || seat->figure_block == 0 || seat_excluded(seat) ||
        !all_finite(controls->slot, POSE_CONTROL_SLOTS))
        return 0;
    const float *c = controls->slot;
    int32_t flags = upper_body_only(seat) ? STAGE_TORSO | STAGE_HEAD : STAGE_ALL;
    int32_t posture = figure_seat_posture(seat);
    int saved;
    if (!plat_fpu_round_zero_checked(&saved))
        return 0;

    float knob_offset[3] = {0.0f, 0.0f, 0.0f};
    // From here on failures are carried in ok instead of returning, because the rounding mode has
    // to be restored on the way out.
    int ok = 1;
    if (posture != 5) {
        const float lever_in[6] = {c[POSE_STEER], c[POSE_THROTTLE], c[POSE_LEVER_X], c[POSE_LEVER_Y],
                                   c[POSE_LEVER_INPUT_0], c[POSE_LEVER_INPUT_1]};
        float angles[2];
        ok = figure_lever_angles(posture, lever_in, angles) && all_finite(angles, 2);
        if (ok)
            figure_knob_offset(knob_offset, seat_float(seat, 22), seat->figures[25], angles[0], angles[1]);
    }
    SeatGeometry geometry;
    PoseStageParams params;
    PoseTargets targets;
    /* above 0.01 the sink raises the hip point instead */
    float hip_rise = fmaxf(c[POSE_SEAT_SINK] - 0.01f, 0.0f);
    // A sink of 0.03 gives a hip rise of 0.02, while stage_params still lowers the pelvis by 0.01.
    // The chain stops at the first failure, and geometry may be read only if all of it held.
    ok = ok && all_finite(knob_offset, 3) && seat_geometry(&geometry, seat, flags, knob_offset, hip_rise);
    if (ok) {
        stage_params(&params, c, seat, posture);
        ok = figure_pose_targets(pose, &params, &geometry, &targets);
    }

    SeatedPose work = *pose;
    if (ok && (flags & STAGE_TORSO)) {
        const float angles[4] = {params.top_twist, params.pelvis_roll, 0.0f, params.look_turn_scale};
        ok = figure_solve_torso(&work, &targets, angles, upper_body_only(seat), params.look);
    }
    if (ok && (flags & STAGE_ARMS)) {
        int reached[2];
        // The reached flags of the arms and legs are not looked at, so a hand or foot that misses
        // its target does not fail the solve.
        ok = figure_solve_arms(&work, targets.hands, targets.pelvis_rotation, reached);
    }
    if (ok && (flags & STAGE_LEGS)) {
        // Apart from the splay these are the neutral inputs: pitch and twist of 0 and roll of 0.5
        // add no turn to shank or foot.
        const float legs[8] = {params.knee_splay[0], params.knee_splay[1], 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f};
        int reached;
        ok = figure_solve_legs(&work, targets.feet, legs, &reached);
    }
    if (ok && (flags & STAGE_HEAD)) {
        float head[HEAD_VALUES] = {0.5f, params.head_pitch_offset, params.head_roll_scale, params.head_roll_offset,
                                   1.0f, params.head_rest_pitch, 0.0f, 0.0f, 0.0f};
        int inside;
        ok = figure_solve_head(&work, head, params.look, &inside);
    }
    float matrices[FIGURE_BONES][16];
    ok = ok && figure_pose_to_matrices(&work, matrices);
    // The restore stands first in the condition so that it runs even when ok is 0; swapped round,
    // a failed solve would leave the caller rounding toward zero.
    if (!plat_fpu_restore_checked(saved) || !ok)
        return 0;
    *pose = work;
    memcpy(out_matrices, matrices, sizeof matrices);
    return 1;
}

// Wraps the core in a second copy and a second rounding change. The core restores the mode it
// found, which is this function's, and this function then restores the caller's.
int figure_solve_seated_pose(const Car4Header *seat, const PoseControls *controls, SeatedPose *pose,
                             float out_matrices[FIGURE_BONES][16])
{
    // The null tests are repeated here because the pose is copied before the core can check it.
    if (!seat || !controls || !pose || !out_matrices)
        return 0;
    SeatedPose work = *pose;
    float matrices[FIGURE_BONES][16];
    int saved;
    if (!plat_fpu_round_zero_checked(&saved))
        return 0;
    int ok = figure_pose_solver_core(seat, controls, &work, matrices);
    // The core may already have written its result, but only into the local copies, so a failed
    // restore here still leaves the caller's data alone.
    if (!plat_fpu_restore_checked(saved) || !ok)
        return 0;
    *pose = work;
    memcpy(out_matrices, matrices, sizeof matrices);
    return 1;
}
