/*
 * pose_arms.cpp: the arm stage: clavicles shrugged and turned, each arm
 * solved as upper arm and forearm-with-hand onto its grip, the hand turned
 * onto the rim's axes, the arm solved again for the turned hand, and the
 * wrist's twist spread over forearm and upper arm.
 */
#include "models/driver/driver_local.h"

/* The bones of one side, left first. */
static const int clavicle_bone[2] = {FIGURE_LCLAVICLE, FIGURE_RCLAVICLE};
static const int upper_bone[2] = {FIGURE_LUPARM, FIGURE_RUPARM};
static const int forearm_bone[2] = {FIGURE_LFOREARM, FIGURE_RFOREARM};
static const int hand_bone[2] = {FIGURE_LHAND, FIGURE_RHAND};

/* Where the elbows point, in the clavicle's own space: down and outward,
 * as a driver holds a wheel; the turn toward it is taken whole once the
 * hand is ahead of the shoulder. */
static const float elbow_hint[2][3] = {{0.4472136f, -0.8944272f, 0.0f}, {-0.4472136f, -0.8944272f, 0.0f}};
#define ELBOW_HINT_AMOUNT 1.0f

/* The share of the wrist's twist that forearm and upper arm take. */
void figure_spread_wrist_twist(int side, int crossed, float twist, float out[2])
{
    if (crossed && side == 0 && twist > POSE_HALF_PI)
        twist -= 6.283185f;
    else if (crossed && side == 1 && twist < -POSE_HALF_PI)
        twist += 6.283185f;
    out[0] = (side == 0 ? 0.7f : 0.66599995f) * twist;
    out[1] = (side == 0 ? 0.25f : 0.33299997f) * twist;
}

static void place_clavicle(SeatedPose *pose, int side, const HandTarget *h)
{
    const BonePose *scapula = &pose->bones[FIGURE_SCAPULA];
    BonePose *clavicle = &pose->bones[clavicle_bone[side]];
    float offset[3];
    pose_quat_rotate(offset, scapula->rotation, scapula->child_offsets + 3 * side);
    v3_add(clavicle->position, scapula->position, offset);
    const float y_axis[3] = {0.0f, 1.0f, 0.0f}, z_axis[3] = {0.0f, 0.0f, 1.0f}, x_axis[3] = {1.0f, 0.0f, 0.0f};
    float turn[4], raise[4];
    pose_quat_axis_angle(turn, y_axis, side == 0 ? h->clavicle_turn : -h->clavicle_turn);
    pose_quat_axis_angle(raise, z_axis, side == 0 ? -h->clavicle_raise : h->clavicle_raise);
    pose_quat_mul(clavicle->rotation, scapula->rotation, turn);
    pose_quat_mul(clavicle->rotation, clavicle->rotation, raise);
    if (!h->crossed) {
        /* a hand held high rolls its clavicle up with it */
        float local[3], roll[4];
        quat_unrotate(local, scapula->rotation, h->wrist_roll);
        float angle = 0.3141592f * pose_clamp(local[1], 0.0f, 1.0f);
        pose_quat_axis_angle(roll, x_axis, side == 0 ? angle : -angle);
        pose_quat_mul(clavicle->rotation, clavicle->rotation, roll);
    }
}

/* Upper arm and forearm from the clavicle's end to target; the hand then
 * starts at the forearm's end. with_hand: the forearm reaches for the
 * hand's end (the grip), else for the hand's start. */
static int solve_arm(SeatedPose *pose, int side, const float pole[3], const float target[3], int with_hand,
                     float min_angle, int *reached)
{
    BonePose *upper = &pose->bones[upper_bone[side]], *forearm = &pose->bones[forearm_bone[side]];
    BonePose *hand = &pose->bones[hand_bone[side]];
    LimbChain chain;
    bone_end(chain.root, &pose->bones[clavicle_bone[side]]);
    v3_copy(chain.target, target);
    v3_copy(chain.pole, pole);
    v3_copy(chain.rest_axis, upper->vector);
    v3_set(chain.rest_reference, 0.0f, -1.0f, 0.0f);
    chain.upper_length = upper->length;
    chain.lower_length = forearm->length + (with_hand ? hand->length : 0.0f);
    chain.margin = 0.0f;
    chain.min_angle = min_angle;
    if (!figure_solve_limb(&chain, upper, forearm, reached))
        return 0;
    bone_end(hand->position, forearm);
    return 1;
}

/* The hand moved so that its grip point stays on the grip. */
static void keep_grip(BonePose *hand, const float grip[3])
{
    float v[3];
    pose_quat_rotate(v, hand->rotation, hand->vector);
    v3_sub(hand->position, grip, v);
}

/* The hand's rotation with its axes on the rim's. */
static void rim_rotation(float out[4], const BonePose *hand, const HandTarget *h)
{
    float axis[3];
    v3_scale(axis, hand->vector, hand->inverse_length);
    if (!v3_is_zero(h->wrist_roll)) {
        /* the back of the hand (up in its own space) faces away from the rim */
        const float back[3] = {0.0f, 1.0f, 0.0f};
        pose_quat_align(out, axis, back, h->tangent, h->wrist_roll);
        return;
    }
    float now[3], arc[4];
    pose_quat_rotate(now, hand->rotation, axis);
    pose_quat_from_to(arc, now, h->tangent);
    pose_quat_mul(out, arc, hand->rotation);
}

static float wrist_angle(int side, const HandTarget *h)
{
    return side == 0 ? (h->wrist_input - 0.5f) * POSE_HALF_PI : (0.5f - h->wrist_input) * POSE_HALF_PI;
}

static int hand_targets_ok(const HandTarget hands[2])
{
    for (int side = 0; side < 2; side++) {
        const HandTarget *h = &hands[side];
        const float values[5] = {h->wrist_input, h->alignment, h->clavicle_raise, h->clavicle_turn, h->upper_arm_turn};
        if (!all_finite(h->position, 3) || !all_finite(h->tangent, 3) || !all_finite(h->radial, 3) ||
            !all_finite(h->wrist_roll, 3) || !all_finite(values, 5))
            return 0;
    }
    return 1;
}

int figure_solve_arms(SeatedPose *pose, HandTarget hands[2], const float seat_rotation[4], int reached[2])
{
    if (!pose || !hands || !seat_rotation || !reached || !hand_targets_ok(hands) || !all_finite(seat_rotation, 4))
        return 0;
    for (int side = 0; side < 2; side++) {
        const int bones[4] = {clavicle_bone[side], upper_bone[side], forearm_bone[side], hand_bone[side]};
        for (int b : bones)
            if (!(pose->bones[b].length > 0.0f) || !isfinite(pose->bones[b].length))
                return 0;
    }
    SeatedPose work = *pose;
    for (int side = 0; side < 2; side++)
        place_clavicle(&work, side, &hands[side]);

    const float up_axis[3] = {0.0f, 1.0f, 0.0f};
    float seat_up[3];
    pose_quat_rotate(seat_up, seat_rotation, up_axis);
    int got[2];
    for (int side = 0; side < 2; side++) {
        const HandTarget *h = &hands[side];
        BonePose *hand = &work.bones[hand_bone[side]];
        float shoulder[3], pole[3];
        bone_end(shoulder, &work.bones[clavicle_bone[side]]);
        float bias = pose_asin(pose_clamp(v3_dot(seat_up, h->tangent), -1.0f, 1.0f));
        if (!figure_elbow_pole(pole, &work.bones[clavicle_bone[side]], elbow_hint[side], shoulder, h->position,
                               ELBOW_HINT_AMOUNT, bias))
            return 0;
        if (!solve_arm(&work, side, pole, h->position, 1, 0.08726646f, &got[side]))
            return 0;
        memcpy(hand->rotation, work.bones[forearm_bone[side]].rotation, sizeof hand->rotation);

        /* the hand onto the rim's axes, as far as its alignment weight
         * says; the wrist angle twists it about its own axis */
        float axis[3];
        if (h->alignment > 0.0f) {
            float aligned[4];
            rim_rotation(aligned, hand, h);
            pose_quat_slerp(hand->rotation, work.bones[forearm_bone[side]].rotation, aligned, h->alignment);
            bone_axis(axis, hand);
            quat_turn(hand->rotation, axis, -wrist_angle(side, h));
            keep_grip(hand, h->position);
            if (!solve_arm(&work, side, pole, hand->position, 0, 0.02f, &got[side]))
                return 0;
        } else {
            /* a hand off the rim keeps the forearm's rotation, turned by
             * the wrist alone */
            bone_axis(axis, hand);
            quat_turn(hand->rotation, axis, -wrist_angle(side, h));
        }
        keep_grip(hand, h->position);
        if (!solve_arm(&work, side, pole, hand->position, 0, 0.02f, &got[side]))
            return 0;

        BonePose *upper = &work.bones[upper_bone[side]], *forearm = &work.bones[forearm_bone[side]];
        if (h->upper_arm_turn != 0.0f)
            bone_turn_about_own_axis(upper, side == 0 ? h->upper_arm_turn : -h->upper_arm_turn);
        const float x_axis[3] = {1.0f, 0.0f, 0.0f};
        float forearm_x[3], hand_x[3], forearm_axis[3], share[2];
        pose_quat_rotate(forearm_x, forearm->rotation, x_axis);
        pose_quat_rotate(hand_x, hand->rotation, x_axis);
        bone_axis(forearm_axis, forearm);
        figure_spread_wrist_twist(side, h->crossed, pose_signed_angle(forearm_x, hand_x, forearm_axis), share);
        bone_turn_about_own_axis(forearm, share[0]);
        bone_turn_about_own_axis(upper, share[1]);
    }

    if (!isfinite(hands[0].clavicle_raise) || !isfinite(hands[1].clavicle_raise) ||
        !figure_pose_convertible(&work))
        return 0;
    *pose = work;
    reached[0] = got[0];
    reached[1] = got[1];
    return 1;
}
