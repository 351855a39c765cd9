/*
 * pose_head.cpp: the head stage: the neck on the scapula, pitched by how
 * far up the look point lies, and the head turned toward the look point
 * within a cone, rolling a little as it turns past its limits.
 */
#include "models/driver/driver_local.h"

/* How far the head turns from the neck's forward axis. */
#define HEAD_CONE 1.4137166f

/* d (neck frame, unit) kept inside the cone around forward (0, 0, 1): the
 * yaw and pitch that face it. 1 when d needed no correction. */
static int head_limits(const float d[3], float yaw_scale, float *yaw, float *pitch)
{
    float v[3];
    v3_copy(v, d);
    int inside = 1;
    if (pose_acos(v[2]) > HEAD_CONE) {
        inside = 0;
        const float ahead[3] = {0.0f, 0.0f, 1.0f};
        float axis[3];
        v3_cross(axis, v, ahead);
        if (v3_is_zero(axis)) {
            v3_set(v, 0.0f, pose_sin(HEAD_CONE), 0.0f);
        } else {
            pose_vec3_normalize(axis);
            float q[4];
            pose_quat_axis_angle(q, axis, pose_acos(v[2]) - HEAD_CONE);
            pose_quat_rotate(v, q, v);
        }
    }
    float limit = yaw_scale * HEAD_CONE;
    *yaw = pose_clamp(wrap_angle(pose_atan2(v[0], v[2]), POSE_PI), -limit, limit);
    *pitch = pose_clamp(wrap_angle(pose_asin(pose_clamp(v[1], -1.0f, 1.0f)), POSE_PI), -HEAD_CONE, HEAD_CONE);
    return inside;
}

/* (rotation about x by -pitch) (x) (about y by yaw) (x) (about z by roll). */
static void quat_from_angles(float out[4], float pitch, float yaw, float roll)
{
    const float x_axis[3] = {1.0f, 0.0f, 0.0f}, y_axis[3] = {0.0f, 1.0f, 0.0f}, z_axis[3] = {0.0f, 0.0f, 1.0f};
    float qx[4], qy[4], qz[4];
    pose_quat_axis_angle(qx, x_axis, -pitch);
    pose_quat_axis_angle(qy, y_axis, yaw);
    pose_quat_axis_angle(qz, z_axis, roll);
    pose_quat_mul(out, qx, qy);
    pose_quat_mul(out, out, qz);
}

/* The head's roll: it leans into a look past the yaw limit, and less as
 * the look comes round behind, or straight down the neck. */
static float head_roll(const float d[3], float yaw, float pitch, const float *v)
{
    float sr, cr;
    pose_sincos(v[HEAD_REST_PITCH], &sr, &cr);
    const float rest[3] = {0.0f, cr, sr}, ahead[3] = {0.0f, 0.0f, 1.0f}, neck_axis[3] = {0.0f, 1.0f, 0.0f};
    float b = pose_clamp(9.999997f * v3_dot(rest, d) + 9.499997f, 0.0f, 1.0f);
    float q[4], forward[3];
    quat_from_angles(q, pitch, yaw, 0.0f);
    pose_quat_rotate(forward, q, ahead);
    float J = pose_signed_angle(forward, d, neck_axis), R;
    if (J < -2.3561943f)
        R = -0.47123882f * pose_clamp(2.122066f * J + 5.9999995f, 0.0f, 1.0f);
    else if (J > 2.3561943f)
        R = 0.47123882f * pose_clamp(-2.122066f * J + 5.9999995f, 0.0f, 1.0f);
    else
        R = pose_clamp(J, -0.4712388f, 0.4712388f);
    float s = pose_clamp(v[HEAD_ROLL_SCALE], 0.0f, 1.0f);
    return b * s * R + v[HEAD_ROLL_OFFSET];
}

int figure_solve_head(SeatedPose *pose, float values[HEAD_VALUES], const float look[3], int *inside_cone)
{
    if (!pose || !values || !inside_cone || (look && !all_finite(look, 3)))
        return 0;
    for (int i = 0; i <= HEAD_REST_PITCH; i++)
        if (!isfinite(values[i]) || fabsf(values[i]) > 1000.0f)
            return 0;
    SeatedPose work = *pose;
    const BonePose *scapula = &work.bones[FIGURE_SCAPULA];
    BonePose *neck = &work.bones[FIGURE_NECK], *head = &work.bones[FIGURE_CRANIUM];
    float neck_point[3];
    bone_end(neck_point, scapula);

    float blend = values[HEAD_BLEND];
    float to_look[3];
    if (look) {
        v3_sub(to_look, look, neck_point);
        if (!v3_is_zero(to_look)) {
            float axis[3];
            bone_axis(axis, neck);
            pose_vec3_normalize(to_look);
            blend = pose_clamp(0.5f * v3_dot(axis, to_look) + 0.5f, 0.0f, 1.0f);
        }
    }
    const float x_axis[3] = {1.0f, 0.0f, 0.0f};
    float right[3];
    pose_quat_rotate(right, scapula->rotation, x_axis);
    v3_scale(right, right, -1.0f);
    float nod[4];
    pose_quat_axis_angle(nod, right, (blend - 0.5f) * 0.25f * POSE_PI);
    pose_quat_mul(neck->rotation, nod, scapula->rotation);
    v3_copy(neck->position, neck_point);
    float head_point[3];
    bone_end(head_point, neck);

    float offset = values[HEAD_PITCH_OFFSET], yaw = 0.0f, pitch = 0.0f, roll = values[HEAD_ROLL_OFFSET];
    int inside = 1;
    if (look) {
        float rel[3], d[3];
        v3_sub(rel, look, head_point);
        quat_unrotate(d, neck->rotation, rel);
        pose_vec3_normalize(d);
        inside = head_limits(d, values[HEAD_YAW_SCALE], &yaw, &pitch);
        roll = head_roll(d, yaw, pitch, values);
        pitch = pose_clamp(wrap_angle(pitch - offset, POSE_PI), -HEAD_CONE, HEAD_CONE);
    } else {
        float q[4];
        pose_quat_axis_angle(q, x_axis, -offset);
        pose_quat_mul(neck->rotation, neck->rotation, q);
    }
    float local[4];
    quat_from_angles(local, pitch, yaw, roll);
    pose_quat_mul(head->rotation, neck->rotation, local);
    bone_end(head->position, neck);
    /* the neck follows the head's turn; the head's rotation stays */
    bone_turn_about_own_axis(neck, wrap_angle(yaw, POSE_HALF_PI));

    if (!isfinite(yaw) || !isfinite(pitch) || !isfinite(roll) || !figure_pose_convertible(&work))
        return 0;
    *pose = work;
    values[HEAD_PITCH] = pitch;
    values[HEAD_YAW] = yaw;
    values[HEAD_ROLL] = roll;
    *inside_cone = inside;
    return 1;
}
