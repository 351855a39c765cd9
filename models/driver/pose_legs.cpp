/*
 * pose_legs.cpp: the leg stage: each leg solved from its hip joint onto its
 * pedal with the knee forward and splayed a little outward, then the foot
 * set from the shank.
 */
#include "models/driver/driver_local.h"

/* Leg inputs, left then right in each pair. */
enum { LEG_SPLAY = 0, LEG_PITCH = 2, LEG_ROLL = 4, LEG_TWIST = 6 };

// Index 0 is the left side and 1 the right in these tables, matching the feet, the input pairs and
// the pelvis's child offsets.
static const int thigh_bone[2] = {FIGURE_LTHIGH, FIGURE_RTHIGH};
static const int shank_bone[2] = {FIGURE_LSHANK, FIGURE_RSHANK};
static const int foot_bone[2] = {FIGURE_LFOOT, FIGURE_RFOOT};

/* The knee's pole: forward from the leg, turned about it by the splay. */
static void knee_pole(float out[3], const BonePose *pelvis, const float hip[3], const float foot[3], int side,
                      float splay)
{
    float rel[3], leg[3];
    v3_sub(rel, foot, hip);
    // Working in the pelvis's own frame ties forward to the way the pelvis faces; the last
    // rotation takes the result back out.
    quat_unrotate(leg, pelvis->rotation, rel);
    pose_vec3_normalize(leg);
    const float down[3] = {0.0f, -1.0f, 0.0f}, ahead[3] = {0.0f, 0.0f, 1.0f};
    float q[4], turn[4], local[3];
    // The swing that carries straight down onto the leg is applied to the forward axis too, so the
    // pole stays square to the leg.
    pose_quat_from_to(q, down, leg);
    // A splay of 1 is a quarter turn; the default of about 0.1 gives 0.157 radians, or 9 degrees,
    // mirrored for the right leg.
    float angle = 0.5f * splay * POSE_PI;
    pose_quat_axis_angle(turn, leg, side == 0 ? angle : -angle);
    pose_quat_mul(q, turn, q);
    pose_quat_rotate(local, q, ahead);
    pose_quat_rotate(out, pelvis->rotation, local);
}

// Both legs are solved on a copy, so pose and reached change only on success. A leg that does not
// reach clears the flag but does not fail the call.
int figure_solve_legs(SeatedPose *pose, const float feet[2][3], const float inputs[8], int *reached)
{
    if (!pose || !feet || !inputs || !reached || !all_finite(feet[0], 6))
        return 0;
    for (int i = 0; i < 8; i++)
        if (!isfinite(inputs[i]) || fabsf(inputs[i]) > 1000.0f)
            return 0;
    SeatedPose work = *pose;
    const BonePose *pelvis = &work.bones[FIGURE_PELVIS];
    // The hip joints are found from the pelvis, so it has to be placed before this stage runs.
    if (!bone_placed_finite(pelvis))
        return 0;
    int got = 1;
    for (int side = 0; side < 2; side++) {
        float offset[3], hip[3];
        pose_quat_rotate(offset, pelvis->rotation, pelvis->child_offsets + 3 * side);
        v3_add(hip, pelvis->position, offset);
        BonePose *thigh = &work.bones[thigh_bone[side]], *shank = &work.bones[shank_bone[side]];
        LimbChain chain;
        v3_copy(chain.root, hip);
        v3_copy(chain.target, feet[side]);
        knee_pole(chain.pole, pelvis, hip, feet[side], side, inputs[LEG_SPLAY + side]);
        v3_set(chain.rest_axis, 0.0f, -1.0f, 0.0f);
        v3_set(chain.rest_reference, 0.0f, 0.0f, 1.0f);
        chain.upper_length = thigh->length;
        chain.lower_length = shank->length;
        chain.margin = 0.0f;
        chain.min_angle = 0.08726646f;
        int leg_reached;
        if (!figure_solve_limb(&chain, thigh, shank, &leg_reached))
            return 0;
        got &= leg_reached;
    }
    for (int side = 0; side < 2; side++) {
        float sign = side == 0 ? 1.0f : -1.0f;
        BonePose *shank = &work.bones[shank_bone[side]], *foot = &work.bones[foot_bone[side]];
        const float ahead[3] = {0.0f, 0.0f, 1.0f}, x_axis[3] = {1.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
        float forward[3], across[3];
        pose_quat_rotate(forward, shank->rotation, ahead);
        pose_quat_rotate(across, pelvis->rotation, x_axis);
        float f = pose_clamp(v3_dot(forward, across) * sign, -1.0f, 1.0f);
        // With f at 0.5 and the input at 1, the arcsine 0.524 is halved to a turn of 0.262; a
        // negative f gives no turn.
        float angle = pose_clamp(pose_asin(f), 0.0f, 1.2566369f) * inputs[LEG_PITCH + side] * 0.5f;
        // The shank is turned before the foot copies its rotation, or the foot would be set from
        // the old one.
        bone_turn_about_own_axis(shank, angle * sign);
        bone_end(foot->position, shank);
        memcpy(foot->rotation, shank->rotation, sizeof foot->rotation);
        // An input of 0.5 is neutral here; 0 and 1 turn the foot about 0.628 radians to either
        // side.
        bone_turn_about_own_axis(foot, (inputs[LEG_ROLL + side] - 0.5f) * 1.2566369f * sign);
        float foot_up[3];
        pose_quat_rotate(foot_up, foot->rotation, up);
        quat_turn(foot->rotation, foot_up, -inputs[LEG_TWIST + side] * sign);
    }
    if (!figure_pose_convertible(&work))
        return 0;
    *pose = work;
    *reached = got;
    return 1;
}
