/*
 * driver_local.h: what the driver figure's files share: small vector and
 * quaternion helpers on top of the kernel, the chain solvers, the target
 * stage, the four solving stages, the hand grips and the gear lever.
 *
 * Two frames meet here. The seat frame converts the car's seat values by
 * (x, y, z) -> (-x, y, -z), so that the figure faces +z with its left at
 * +x; targets are worked out there. The half turn about y takes them back
 * into the car's frame, where the bones live (the "figure space" of the
 * pose). Everything runs under round toward zero, set by the callers.
 */
#ifndef KIVO_MODELS_DRIVER_DRIVER_LOCAL_H
#define KIVO_MODELS_DRIVER_DRIVER_LOCAL_H

#include "models/driver/driver.h"

#include <math.h>
#include <string.h>

/* ---- small helpers ---- */

static inline void v3_set(float out[3], float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

static inline void v3_copy(float out[3], const float a[3]) { v3_set(out, a[0], a[1], a[2]); }

static inline void v3_add(float out[3], const float a[3], const float b[3])
{
    v3_set(out, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}

static inline void v3_sub(float out[3], const float a[3], const float b[3])
{
    v3_set(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

static inline void v3_scale(float out[3], const float a[3], float s) { v3_set(out, a[0] * s, a[1] * s, a[2] * s); }

/* out = a + b * s */
static inline void v3_add_scaled(float out[3], const float a[3], const float b[3], float s)
{
    v3_set(out, a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s);
}

/* (1 - t) a + t b */
static inline void v3_lerp(float out[3], const float a[3], const float b[3], float t)
{
    float u = 1.0f - t;
    v3_set(out, u * a[0] + t * b[0], u * a[1] + t * b[1], u * a[2] + t * b[2]);
}

static inline float v3_dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static inline void v3_cross(float out[3], const float a[3], const float b[3])
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    v3_set(out, x, y, z);
}

static inline float v3_length(const float a[3]) { return sqrtf(v3_dot(a, a)); }

static inline float v3_distance(const float a[3], const float b[3])
{
    float d[3];
    v3_sub(d, a, b);
    return v3_length(d);
}

static inline int v3_is_zero(const float a[3]) { return a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f; }

static inline int all_finite(const float *v, int n)
{
    for (int i = 0; i < n; i++)
        if (!isfinite(v[i]))
            return 0;
    return 1;
}

/* The seat frame's conversion (also the half turn about y). */
static inline void seat_convert(float out[3], const float a[3]) { v3_set(out, -a[0], a[1], -a[2]); }

static inline float clampf(float x, float lo, float hi) { return pose_clamp(x, lo, hi); }

/* Wrapped into [-half, half) with period 2 * half. */
static inline float wrap_angle(float x, float half)
{
    float period = half + half;
    return x - period * floorf((x + half) / period);
}

/* q^-1 v for a unit q. */
static inline void quat_unrotate(float out[3], const float q[4], const float v[3])
{
    const float c[4] = {-q[0], -q[1], -q[2], q[3]};
    pose_quat_rotate(out, c, v);
}

/* q turned by angle about the unit axis (in the space q maps to). */
static inline void quat_turn(float q[4], const float axis[3], float angle)
{
    float t[4];
    pose_quat_axis_angle(t, axis, angle);
    pose_quat_mul(q, t, q);
}

/* The bone's own axis in figure space: its rotation applied to its vector,
 * times the inverse length. */
static inline void bone_axis(float out[3], const BonePose *bone)
{
    pose_quat_rotate(out, bone->rotation, bone->vector);
    v3_scale(out, out, bone->inverse_length);
}

/* position + rotation applied to vector */
static inline void bone_end(float out[3], const BonePose *bone)
{
    float v[3];
    pose_quat_rotate(v, bone->rotation, bone->vector);
    v3_add(out, bone->position, v);
}

static inline void bone_turn_about_own_axis(BonePose *bone, float angle)
{
    float axis[3];
    bone_axis(axis, bone);
    quat_turn(bone->rotation, axis, angle);
}

static inline int bone_placed_finite(const BonePose *bone)
{
    return all_finite(bone->position, 3) && all_finite(bone->rotation, 4);
}

/* ---- chain solvers ---- */

/* A two-bone limb: upper arm and forearm (with the hand), thigh and shank. */
typedef struct LimbChain {
    float root[3];           /* shoulder or hip joint */
    float target[3];         /* where the chain should end */
    float pole[3];           /* with root-to-target, the bend plane */
    float rest_axis[3];      /* the upper bone's direction in its own space */
    float rest_reference[3]; /* a second bone-space direction fixing its roll */
    float upper_length, lower_length; /* > 0 */
    float margin;            /* soft reach, 0 <= margin < upper + lower */
    float min_angle;         /* smallest middle-joint angle, 0..pi */
} LimbChain;

/* The three spine bones. */
typedef struct SpineChain {
    float root[3], target[3], bend_axis[3], rest_axis[3], rest_reference[3];
    float lengths[3]; /* first, middle, last; > 0 */
} SpineChain;

int figure_solve_limb(const LimbChain *chain, BonePose *upper, BonePose *lower, int *reached);
int figure_solve_spine(const SpineChain *chain, BonePose bones[3], int *reached);
/* 1 when the chain closes at the distance; the angles are filled either way. */
int figure_spine_angles(const float lengths[3], float distance, float out[4]);
int figure_elbow_pole(float out[3], const BonePose *shoulder, const float hint[3], const float shoulder_point[3],
                      const float hand_target[3], float amount, float bias);
/* from turned toward to by the fraction f of the angle between them;
 * opposite directions turn by pi about the fallback axis (null: a default). */
void figure_rotate_toward(float out[3], const float from[3], const float to[3], float f, const float fallback[3]);
/* The angle between sides a and b of the triangle (a, b, c); 0 when it
 * cannot close (c > a + b) or a side is zero. */
float figure_triangle_angle(float a, float b, float c);

/* ---- target stage ---- */

/* The seat in the seat frame. */
typedef struct SeatGeometry {
    float wheel_centre[3];
    float wheel_frame[9]; /* columns: across A0, up A1, column A2 */
    float rim_radius;
    float feet[2][3];
    float hip[3];
    float knob[3];        /* the lever knob, its offset added */
    float anchors[2][3];
    int32_t posture;      /* 0, 1, 3, 4 or 5 */
    int32_t shifting_side; /* 1 when the right hand shifts */
    int32_t arms, legs;   /* stages that run */
} SeatGeometry;

/* The controls as the stages take them, clamped; the secondary offsets are
 * zero unless a control feeds them. */
typedef struct PoseStageParams {
    float side_lean, forward_lean, top_twist, pelvis_roll, look_turn_scale;
    float spine_height;      /* added to the spine's length */
    float shift_progress;    /* 0..1 */
    float goal_blend;        /* 0..3 */
    float shift_scale;       /* the shifting hand's wrist travel, 1 */
    float rim_target[2], rim_current[2], release[2];
    float grip_offset[2], lift[2];
    float crossed_limit[2];  /* rim angles past which a hand counts as crossed */
    float look[3];           /* car frame */
    float head_roll_scale, head_roll_offset, head_pitch_offset, head_rest_pitch;
    float knee_splay[2];
    float pelvis_offset[3];  /* seat sink */
    float shoulder_offset[3];
    float foot_offset[2][3]; /* the pedals */
    float clavicle_raise_offset[2], clavicle_turn[2], upper_arm_turn[2];
} PoseStageParams;

/* One hand's goal, in figure space. */
typedef struct HandTarget {
    float position[3];   /* the grip point */
    float tangent[3];    /* the hand's first axis */
    float radial[3];     /* from the wheel centre through the grip */
    float wrist_roll[3]; /* radial turned about the tangent by the wrist roll */
    float wrist_input;   /* 0.5 neutral */
    float alignment;     /* 0..1 */
    float clavicle_raise, clavicle_turn, upper_arm_turn;
    int32_t crossed;
} HandTarget;

typedef struct PoseTargets {
    float pelvis[3], pelvis_rotation[4], shoulder[3], spine_direction[3];
    HandTarget hands[2];
    float feet[2][3];
} PoseTargets;

/* The lever's pitch p and yaw q from slots 13, 5, 8, 9, 54 and 50. */
int figure_lever_angles(int32_t posture, const float inputs[6], float out[2]);
/* The knob's displacement (car frame) for the shaft (seat floats 22-24)
 * and scale (seat float 25). */
void figure_knob_offset(float out[3], const float shaft[3], float scale, float pitch, float yaw);
/* A rim point in the seat frame. */
void figure_rim_point(float out[3], const SeatGeometry *seat, float angle, float radius, float depth);
/* The lean b the spine chain allows at the length a. */
float figure_limit_lean(const SeatedPose *pose, float a, float b);
int figure_pose_targets(const SeatedPose *pose, const PoseStageParams *params, const SeatGeometry *seat,
                        PoseTargets *out);

/* ---- solving stages ---- */

int figure_solve_torso(SeatedPose *pose, const PoseTargets *targets, const float angles[4], int32_t plain_torso,
                       const float look[3]);
int figure_solve_arms(SeatedPose *pose, HandTarget hands[2], const float seat_rotation[4], int reached[2]);
/* The turns of forearm (out[0]) and upper arm (out[1]) for a wrist
 * twisted by twist; a crossed hand counts the twist the long way round. */
void figure_spread_wrist_twist(int side, int crossed, float twist, float out[2]);
int figure_solve_legs(SeatedPose *pose, const float feet[2][3], const float inputs[8], int *reached);
/* Head inputs: look-up blend, pitch offset, roll scale, roll offset, yaw
 * limit scale, rest look pitch; then the outputs pitch, yaw, roll. */
enum { HEAD_BLEND, HEAD_PITCH_OFFSET, HEAD_ROLL_SCALE, HEAD_ROLL_OFFSET, HEAD_YAW_SCALE, HEAD_REST_PITCH,
       HEAD_PITCH, HEAD_YAW, HEAD_ROLL, HEAD_VALUES };
int figure_solve_head(SeatedPose *pose, float values[HEAD_VALUES], const float look[3], int *inside_cone);

/* 1 exactly when figure_pose_to_matrices would succeed on the pose: the
 * stages' check of their result, without the matrices. */
int figure_pose_convertible(const SeatedPose *pose);

/* The solve proper, under round toward zero. */
int figure_pose_solver_core(const Car4Header *seat, const PoseControls *controls, SeatedPose *pose,
                            float out_matrices[FIGURE_BONES][16]);

/* ---- hands and lever ---- */

/* The gate position of a gear. */
void figure_gear_gate(const GearboxLayout *gearbox, int32_t gear, float out[2]);
int figure_grip_wheel_step(HandGrip *grip, uint32_t side, int reach_limited, const float other_grip[3],
                           uint32_t *other_state, float steer_angle, float steer_delta, float dt, float steer_rate);
int figure_grip_bar_step(HandGrip *grip, uint32_t side, int32_t kind, uint32_t *other_state, float steer_angle,
                         float steer_delta, float dt, float steer_rate);
/* 1 arrived, 0 still moving, -1 failure. */
int figure_lever_step(ShiftLever *lever, const GearboxLayout *gearbox, uint32_t gear, float dt);

/* The seat's posture kind: 1, 3, 4 and 5 stand for themselves, anything
 * else behaves as 0. */
int32_t figure_seat_posture(const Car4Header *seat);

#endif
