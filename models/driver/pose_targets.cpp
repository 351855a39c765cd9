/*
 * pose_targets.cpp: the target stage of a seated-pose solve: from the seat
 * geometry, the controls and the figure's bone lengths, where the pelvis,
 * the top of the spine, both hands (with the axes they grip by) and both
 * feet must go, and the clavicle angles the arm stage takes. The gear
 * lever's angles move its knob, and with it the shifting hand's goal.
 */
#include "models/driver/driver_local.h"

int figure_lever_angles(int32_t posture, const float inputs[6], float out[2])
{
    if (!inputs || !out || !all_finite(inputs, 6))
        return 0;
    /* inputs: steering, throttle, lever across, lever along, two lever values */
    float x = inputs[2], y = inputs[3];
    switch (posture) {
    case 3:
        out[0] = 0.0f;
        out[1] = y;
        break;
    case 4:
    case 5:
        out[0] = y;
        out[1] = 0.0f;
        break;
    default:
        /* one unit of lever travel turns the lever by 0.19625 */
        out[0] = y * 3.1399999f * 0.0625f;
        out[1] = x * 3.1399999f * 0.0625f;
        break;
    }
    return 1;
}

void figure_knob_offset(float out[3], const float shaft[3], float scale, float pitch, float yaw)
{
    float sp, cp, sq, cq;
    pose_sincos(pitch, &sp, &cp);
    pose_sincos(yaw, &sq, &cq);
    float x = shaft[0], y = shaft[1], z = shaft[2];
    float turned = -x * sq + y * cq;
    v3_set(out, (x - (x * cq + y * sq)) * scale, (turned * cp + z * sp - y) * scale,
           (turned * sp - z * cp + z) * scale);
}

void figure_rim_point(float out[3], const SeatGeometry *seat, float angle, float radius, float depth)
{
    const float *A0 = seat->wheel_frame, *A1 = seat->wheel_frame + 3, *A2 = seat->wheel_frame + 6;
    float s, c;
    pose_sincos(angle, &s, &c);
    float up = radius * c, across = -radius * s, along = -depth;
    for (int i = 0; i < 3; i++)
        out[i] = seat->wheel_centre[i] + (A1[i] * up + A0[i] * across + A2[i] * along);
}

float figure_limit_lean(const SeatedPose *pose, float a, float b)
{
    float d = pose->bones[FIGURE_LOWER_SPINE].length, c = pose->bones[FIGURE_MIDDLE_SPINE].length,
          e = pose->bones[FIGURE_SCAPULA].length;
    float f = -2.0f * (d + e);
    float g = c * c * f * f - 16.0f * d * e * (d * d + c * c + e * e - a * a - 2.0f * d * e);
    if (g < 0.0f)
        return b;
    float root = sqrtf(g), den = 8.0f * d * e;
    float x0 = (-c * f - root) / den, x1 = (-c * f + root) / den;
    int ok0 = x0 >= -1.0f && x0 <= 1.0f, ok1 = x1 >= -1.0f && x1 <= 1.0f;
    if (!ok0 && !ok1)
        return b;
    float x = ok0 && ok1 ? fminf(x0, x1) : ok0 ? x0 : x1;
    float bend = fabsf(POSE_HALF_PI - pose_asin(x));
    if (bend <= POSE_HALF_PI)
        return b;
    float h = c / 2.0f, t = pose_cos(POSE_PI - bend);
    float limit = figure_triangle_angle(e + h / t, a, d + h / t);
    return limit > 0.0f ? b - limit : b;
}

/* ---- hands ---- */

/* The rim's axes at angle m for a hand, in the seat frame. */
static void rim_axes(float tangent[3], float radial[3], const SeatGeometry *seat, int side, float m)
{
    const float *A0 = seat->wheel_frame, *A1 = seat->wheel_frame + 3;
    float s, c;
    pose_sincos(m, &s, &c);
    for (int i = 0; i < 3; i++) {
        float t = A1[i] * s + A0[i] * c;
        tangent[i] = side == 0 ? t : -t;
        radial[i] = A1[i] * c - A0[i] * s;
    }
}

/* The grip as the hand holds the rim: its point, its angle before and
 * after the wrist bend. */
typedef struct RimGrip {
    float position[3];
    float angle, bent;
} RimGrip;

static void rim_grip(RimGrip *g, const SeatGeometry *seat, const PoseStageParams *p, int side)
{
    float w = p->release[side], current = p->rim_current[side], target = p->rim_target[side];
    int shifting = side == seat->shifting_side;
    float radius = seat->rim_radius + (shifting ? p->grip_offset[side] : 0.0f);
    float depth = shifting ? p->lift[side] : 0.0f;
    float from[3], to[3];
    figure_rim_point(from, seat, current, radius, depth);
    figure_rim_point(to, seat, target, radius, depth);
    v3_lerp(g->position, from, to, w);
    float m = (1.0f - w) * current + w * target;
    g->angle = m;
    /* the wrist bends the hand a little toward the top of the rim */
    if (side == 0 && m > -POSE_QUARTER_PI)
        m += pose_clamp(m * 0.11111109f + 0.08726644f, 0.0f, 0.08726645f);
    else if (side == 1 && m < POSE_QUARTER_PI)
        m += pose_clamp(m * 0.11111109f - 0.08726644f, -0.08726645f, 0.0f);
    g->bent = m;
}

/* Where the shifting hand goes: the knob, blended by slot 56 around the
 * knob and the seat's two anchors. */
static void shift_goal(float out[3], const SeatGeometry *seat, float blend)
{
    float b = pose_clamp(blend, 0.0f, 3.0f);
    if (b <= 1.0f)
        v3_lerp(out, seat->knob, seat->anchors[0], b);
    else if (b <= 2.0f)
        v3_lerp(out, seat->anchors[0], seat->anchors[1], b - 1.0f);
    else
        v3_lerp(out, seat->anchors[1], seat->knob, b - 2.0f);
}

/* The hand's lift off the rim on its way to or from a goal outside the
 * rim circle, at blend v. */
static float shift_lift(const SeatGeometry *seat, const float goal[3], float angle, float v)
{
    const float *A2 = seat->wheel_frame + 6;
    float to_goal[3];
    v3_sub(to_goal, goal, seat->wheel_centre);
    float L2 = v3_dot(to_goal, to_goal);
    if (L2 < 0.0001f)
        return 0.0f;
    float L = sqrtf(L2);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float o = pose_signed_angle(up, to_goal, A2);
    float so, co;
    pose_sincos(o, &so, &co);
    float r = so * L, k = co * L;
    float radius = seat->rim_radius, reach = k * k + r * r;
    if (radius * radius >= reach)
        return 0.0f;
    float B = pose_acos(radius / sqrtf(reach));
    float F = fabsf(wrap_angle(angle - o, POSE_PI));
    float arc = pose_sin(POSE_HALF_PI * (2.0f * fminf(v, 1.0f - v)));
    return pose_clamp(F / (0.4f * B) - 2.0f, 0.0f, 1.0f) * 0.1f * arc;
}

/* The shifting hand between the rim and its goal at progress t. */
static void shift_path(HandTarget *h, float position[3], const SeatGeometry *seat, const PoseStageParams *p,
                       int side, const RimGrip *grip, float t)
{
    float goal[3];
    shift_goal(goal, seat, p->goal_blend);
    float hv = pose_clamp(2.0f * fminf(t, 1.0f - t), 0.0f, 1.0f) * p->shift_scale;
    h->wrist_input = 0.5f - hv / POSE_PI;

    const float *A2 = seat->wheel_frame + 6;
    if (t <= 0.25f || t >= 0.75f) {
        float v = t <= 0.25f ? 4.0f * t : 4.0f * (t - 0.75f);
        if (t <= 0.25f)
            v3_lerp(position, grip->position, goal, v);
        else
            v3_lerp(position, goal, grip->position, v);
        float lift = shift_lift(seat, goal, grip->angle, v);
        v3_add_scaled(position, position, A2, -lift);
    } else {
        v3_copy(position, goal);
    }

    if (t <= 0.2f || t >= 0.8f) {
        float m = t <= 0.2f ? grip->bent * (1.0f - t / 0.2f) : grip->bent * ((t - 0.8f) / 0.2f);
        rim_axes(h->tangent, h->radial, seat, side, m);
        h->alignment = 1.0f;
        return;
    }
    float s = (t - 0.2f) / 0.6f;
    float radial0[3];
    rim_axes(h->tangent, radial0, seat, side, 0.0f);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    if (s <= 0.2f) {
        figure_rotate_toward(h->radial, radial0, up, 5.0f * s, NULL);
        h->alignment = 1.0f - 5.0f * s;
    } else if (s <= 0.8f) {
        v3_copy(h->radial, up);
        h->alignment = 0.0f;
    } else {
        figure_rotate_toward(h->radial, radial0, up, 1.0f - 5.0f * (s - 0.8f), NULL);
        h->alignment = 5.0f * (s - 0.8f);
    }
}

/* One hand's target in the seat frame: position apart, orientation in h. */
static void hand_target(HandTarget *h, float position[3], const SeatGeometry *seat, const PoseStageParams *p,
                        int side)
{
    memset(h, 0, sizeof *h);
    h->wrist_input = 0.5f;
    h->alignment = 1.0f;
    if (!seat->arms) {
        /* no hand animation: the hands rest at the rim's sides */
        v3_copy(position, seat->wheel_centre);
        position[0] += side == 0 ? seat->rim_radius : -seat->rim_radius;
        return;
    }
    RimGrip grip;
    rim_grip(&grip, seat, p, side);
    h->crossed = side == 0 ? grip.angle < p->crossed_limit[0] : grip.angle > p->crossed_limit[1];
    float t = p->shift_progress;
    if (side == seat->shifting_side && t > 0.0f) {
        shift_path(h, position, seat, p, side, &grip, t);
        return;
    }
    v3_copy(position, grip.position);
    rim_axes(h->tangent, h->radial, seat, side, grip.bent);
}

/* ---- the stage ---- */

static float bone_length(const SeatedPose *pose, int b)
{
    return pose->bones[b].length;
}

/* 1 - (distance / length), clamped to 0..1, times the weight. */
static float reach_weight(float weight, float distance, float length)
{
    return weight * pose_clamp(1.0f - distance / length, 0.0f, 1.0f);
}

static int targets_finite(const PoseTargets *t)
{
    if (!all_finite(t->pelvis, 3) || !all_finite(t->pelvis_rotation, 4) || !all_finite(t->shoulder, 3) ||
        !all_finite(t->spine_direction, 3) || !all_finite(t->feet[0], 6))
        return 0;
    for (int i = 0; i < 2; i++) {
        const HandTarget *h = &t->hands[i];
        const float values[5] = {h->wrist_input, h->alignment, h->clavicle_raise, h->clavicle_turn, h->upper_arm_turn};
        if (!all_finite(h->position, 3) || !all_finite(h->tangent, 3) || !all_finite(h->radial, 3) ||
            !all_finite(h->wrist_roll, 3) || !all_finite(values, 5))
            return 0;
    }
    return 1;
}

int figure_pose_targets(const SeatedPose *pose, const PoseStageParams *p, const SeatGeometry *seat,
                        PoseTargets *out)
{
    if (!pose || !p || !seat || !out)
        return 0;
    PoseTargets t;
    memset(&t, 0, sizeof t);

    /* the spine leaning from the hip point to the shoulders */
    float lean = p->forward_lean;
    float G = (bone_length(pose, FIGURE_PELVIS) + bone_length(pose, FIGURE_LOWER_SPINE) +
               bone_length(pose, FIGURE_MIDDLE_SPINE) + bone_length(pose, FIGURE_SCAPULA) + p->spine_height) *
              (1.0f - pose_cos(lean) * 0.049999997f);
    lean = figure_limit_lean(pose, G - bone_length(pose, FIGURE_PELVIS), lean);
    float sh, ch;
    pose_sincos(lean, &sh, &ch);
    const float bend[3] = {0.0f, sh, -ch};
    const float tilt_axis[3] = {0.0f, -sh, ch};
    float spine[3] = {0.0f, G * ch, G * sh}, tilt[4];
    pose_quat_axis_angle(tilt, tilt_axis, p->side_lean);
    pose_quat_rotate(spine, tilt, spine);
    float shoulder[3];
    v3_add(shoulder, seat->hip, spine);
    v3_add(shoulder, shoulder, p->shoulder_offset);

    float hands[2][3];
    for (int side = 0; side < 2; side++)
        hand_target(&t.hands[side], hands[side], seat, p, side);

    /* the torso leans and twists toward hands that come near it */
    float W = 0.0f, u = 0.0f, V = 0.0f, e = 0.0f;
    if (seat->arms) {
        float arm_left = bone_length(pose, FIGURE_LUPARM) + bone_length(pose, FIGURE_LFOREARM) +
                         bone_length(pose, FIGURE_LHAND);
        float arm_right = bone_length(pose, FIGURE_RUPARM) + bone_length(pose, FIGURE_RFOREARM) +
                          bone_length(pose, FIGURE_RHAND);
        W = reach_weight(0.23561941f, hands[0][0] - shoulder[0], bone_length(pose, FIGURE_LCLAVICLE));
        u = reach_weight(-0.47123882f, hands[0][2] - shoulder[2], arm_left);
        V = reach_weight(0.23561941f, shoulder[0] - hands[1][0], bone_length(pose, FIGURE_RCLAVICLE));
        e = reach_weight(-0.47123882f, hands[1][2] - shoulder[2], arm_right);
    }
    t.hands[0].clavicle_raise = (0.3141592f + W + u - V / 4.0f - e / 4.0f) * 0.75f + p->clavicle_raise_offset[0];
    t.hands[1].clavicle_raise = (0.3141592f - W / 4.0f - u / 4.0f + V + e) * 0.75f + p->clavicle_raise_offset[1];
    if (seat->arms) {
        const float vertical[3] = {0.0f, 1.0f, 0.0f};
        float q[4], rel[3];
        pose_quat_axis_angle(q, vertical, 0.049999997f * (W + V));
        v3_sub(rel, shoulder, seat->hip);
        pose_quat_rotate(rel, q, rel);
        v3_add(shoulder, seat->hip, rel);
    }

    /* the wrist rolls by how the arm meets the rim */
    float V0 = v3_distance(shoulder, seat->wheel_centre);
    for (int side = 0; side < 2; side++) {
        HandTarget *h = &t.hands[side];
        h->clavicle_turn = p->clavicle_turn[side];
        h->upper_arm_turn = p->upper_arm_turn[side];
        float Z = v3_distance(hands[side], seat->wheel_centre), D = v3_distance(hands[side], shoulder);
        float m = figure_triangle_angle(D, Z, V0);
        float roll = pose_clamp(POSE_HALF_PI - m, -1.2566369f, 1.2566369f);
        if (side == 0)
            roll = -roll;
        float q[4];
        pose_quat_axis_angle(q, h->tangent, roll);
        pose_quat_rotate(h->wrist_roll, q, h->radial);
        /* into figure space */
        seat_convert(h->position, hands[side]);
        seat_convert(h->tangent, h->tangent);
        seat_convert(h->radial, h->radial);
        seat_convert(h->wrist_roll, h->wrist_roll);
    }

    float pelvis[3];
    v3_add(pelvis, seat->hip, p->pelvis_offset);
    seat_convert(t.pelvis, pelvis);
    const float half_turn[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    memcpy(t.pelvis_rotation, half_turn, sizeof half_turn);
    seat_convert(t.shoulder, shoulder);
    seat_convert(t.spine_direction, bend);
    if (seat->legs)
        for (int side = 0; side < 2; side++) {
            float foot[3];
            v3_add(foot, seat->feet[side], p->foot_offset[side]);
            seat_convert(t.feet[side], foot);
        }
    if (!targets_finite(&t))
        return 0;
    *out = t;
    return 1;
}
