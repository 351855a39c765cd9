/*
 * pose_torso.cpp: the torso stage: the pelvis on the seat, the three spine
 * bones bent up to the shoulder target, the torso's twist spread along
 * the spine and the upper body turned a little toward the look point.
 */
#include "models/driver/driver_local.h"

/* Angles: top twist, pelvis roll, bottom twist, look-turn scale. */
enum { TORSO_TOP_TWIST, TORSO_PELVIS_ROLL, TORSO_BOTTOM_TWIST, TORSO_LOOK_SCALE };

/* The scapula's turn toward the look point: a quarter of the angle to it
 * about the spine's axis, at most 20 degrees, less as the spine lies down. */
static float look_turn(const BonePose *scapula, const float look[3], float scale)
{
    float dx = look[0] - scapula->position[0], dz = look[2] - scapula->position[2];
    if (!(dx * dx + dz * dz > 0.0001f))
        return 0.0f;
    const float ahead[3] = {0.0f, 0.0f, 1.0f};
    float forward[3], wanted[3] = {dx, 0.0f, dz}, axis[3];
    pose_quat_rotate(forward, scapula->rotation, ahead);
    pose_vec3_normalize(wanted);
    bone_axis(axis, scapula);
    float A = pose_signed_angle(forward, wanted, axis) / 4.0f;
    if (axis[1] < 0.19999999f)
        A *= pose_clamp(5.0f * axis[1], 0.0f, 1.0f);
    return pose_clamp(A, -0.3490658f, 0.3490658f) * scale;
}

int figure_solve_torso(SeatedPose *pose, const PoseTargets *targets, const float angles[4], int32_t plain_torso,
                       const float look[3])
{
    if (!pose || !targets || !angles || !all_finite(targets->pelvis, 3) || !all_finite(targets->shoulder, 3) ||
        !all_finite(targets->spine_direction, 3) || !all_finite(targets->pelvis_rotation, 4) ||
        (look && !all_finite(look, 3)))
        return 0;
    for (int i = 0; i < 4; i++)
        if (!isfinite(angles[i]) || fabsf(angles[i]) > 1000.0f)
            return 0;
    SeatedPose work = *pose;
    BonePose *pelvis = &work.bones[FIGURE_PELVIS];

    v3_copy(pelvis->position, targets->pelvis);
    memcpy(pelvis->rotation, targets->pelvis_rotation, sizeof pelvis->rotation);
    const float ahead[3] = {0.0f, 0.0f, 1.0f};
    float forward[3];
    pose_quat_rotate(forward, pelvis->rotation, ahead);
    quat_turn(pelvis->rotation, forward, -angles[TORSO_PELVIS_ROLL]);

    SpineChain chain;
    bone_end(chain.root, pelvis);
    v3_copy(chain.target, targets->shoulder);
    v3_copy(chain.bend_axis, targets->spine_direction);
    v3_set(chain.rest_axis, 0.0f, 1.0f, 0.0f);
    v3_set(chain.rest_reference, 0.0f, 0.0f, -1.0f);
    chain.lengths[0] = work.bones[FIGURE_LOWER_SPINE].length;
    chain.lengths[1] = work.bones[FIGURE_MIDDLE_SPINE].length;
    chain.lengths[2] = work.bones[FIGURE_SCAPULA].length;
    int reached;
    if (!figure_solve_spine(&chain, &work.bones[FIGURE_LOWER_SPINE], &reached))
        return 0;

    if (!plain_torso) {
        float f = angles[TORSO_BOTTOM_TWIST], g = angles[TORSO_TOP_TWIST];
        float p = pelvis->length, s = work.bones[FIGURE_LOWER_SPINE].length;
        float k = (g - f) / (s + p);
        bone_turn_about_own_axis(pelvis, f);
        bone_turn_about_own_axis(&work.bones[FIGURE_LOWER_SPINE], f + p * k);
        bone_turn_about_own_axis(&work.bones[FIGURE_MIDDLE_SPINE], g - s * k);
        bone_turn_about_own_axis(&work.bones[FIGURE_SCAPULA], g);
    }

    BonePose *scapula = &work.bones[FIGURE_SCAPULA];
    if (look) {
        float turn = look_turn(scapula, look, angles[TORSO_LOOK_SCALE]);
        bone_turn_about_own_axis(scapula, turn);
        bone_turn_about_own_axis(&work.bones[FIGURE_MIDDLE_SPINE], turn / 2.0f);
    }

    float *q = scapula->rotation;
    float length = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(length > 0.0f) || !isfinite(length))
        return 0;
    for (int i = 0; i < 4; i++)
        q[i] = q[i] / length;

    if (!figure_pose_convertible(&work))
        return 0;
    *pose = work;
    return 1;
}
