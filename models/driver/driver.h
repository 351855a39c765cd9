/*
 * driver.h: the seated driver figure: its model (a 20-bone skeleton with
 * bind matrices, rigid parts and a skinned body, read from an MDLS model),
 * the rest pose built from its body dimensions, the pose records the
 * solver and the animation work on, the three operations that turn a
 * pose into drawable data, the choice of a car's driver model, and the
 * pose code's own single-precision kernel.
 *
 * The seated-pose solver puts a figure into its car from the car's seat
 * geometry and a PoseControls record; the driver animation makes those
 * controls each frame from the car's driving state (steering, pedals,
 * gears). Both run under round toward zero, which they set and put back
 * themselves.
 *
 * The kernel's sine, cosine and arc functions are fixed approximations
 * evaluated in a fixed order, so the same inputs give the same bits on
 * every host whatever its math library does; with round toward zero set
 * by the callers that keeps poses in step with the console's arithmetic.
 * The library is built with the rounding flags for that reason.
 *
 * Every figure operation is all-or-nothing: it works on a local copy and
 * writes its output only at the end of a successful run (1); a failed run
 * (0) writes nothing. Nothing here allocates; poses and matrix sets are
 * fixed-size records.
 */
#ifndef KIVO_MODELS_DRIVER_DRIVER_H
#define KIVO_MODELS_DRIVER_DRIVER_H

#include "disc/asset/disc_asset.h"

#include <stddef.h>
#include <stdint.h>

/* ---- pose kernel ---- */

/* The kernel's constants as the pose code uses them. The solver's angles
 * take pi one unit below the nearest float; the sine and cosine reduction
 * takes the nearest float. */
#define POSE_PI 3.1415925f
#define POSE_HALF_PI 1.5707963f
#define POSE_QUARTER_PI 0.7853981f
#define POSE_REDUCE_PI 3.1415927f
#define POSE_REDUCE_HALF_PI 1.5707964f
#define POSE_INV_PI 0.31830987f

float pose_sin(float x);
float pose_cos(float x);
void pose_sincos(float x, float *out_sin, float *out_cos);
float pose_asin(float x);
/* POSE_HALF_PI - pose_asin(clamp(x, -1, 1)) */
float pose_acos(float x);
float pose_atan2(float y, float x);
/* The speed profile of hand and lever moves at a in (0, 1), times s. */
float pose_bell(float a, float s);
/* min(hi, max(lo, x)) with the float minimum and maximum: NaN gives lo. */
float pose_clamp(float x, float lo, float hi);

/* Vectors are float[3]; quaternions float[4] (x, y, z, w), w the scalar
 * part, rotating v as q v q^-1. */
void pose_vec3_normalize(float v[3]); /* a zero vector stays zero */
/* Angle from a to b about the unit axis n, 0 when either lies along n. */
float pose_signed_angle(const float a[3], const float b[3], const float n[3]);
void pose_quat_from_to(float out[4], const float u[3], const float v[3]);
void pose_quat_axis_angle(float out[4], const float axis[3], float angle);
/* The rotation taking a to c and the plane (a, b) to the plane (c, d). */
void pose_quat_align(float out[4], const float a[3], const float b[3], const float c[3], const float d[3]);
void pose_quat_slerp(float out[4], const float p[4], const float q[4], float t);
/* Nine values: v maps to (sum v[i] m[3i], sum v[i] m[3i + 1], sum v[i] m[3i + 2]). */
void pose_quat_to_mat3(float out[9], const float q[4]);
/* a (x) b, b applied first; out may alias either. */
void pose_quat_mul(float out[4], const float a[4], const float b[4]);
void pose_quat_rotate(float out[3], const float q[4], const float v[3]);

/* ---- the figure ---- */

#define FIGURE_BONES 20
#define FIGURE_JOINTS 26
#define FIGURE_BODY_DIMENSIONS 16

/* Bone order; the node names of the model are FIGURE_BONE_NAMES. */
enum FigureBoneIndex {
    FIGURE_PELVIS = 0,
    FIGURE_LTHIGH,
    FIGURE_LSHANK,
    FIGURE_LFOOT,
    FIGURE_RTHIGH,
    FIGURE_RSHANK,
    FIGURE_RFOOT,
    FIGURE_LOWER_SPINE,
    FIGURE_MIDDLE_SPINE,
    FIGURE_SCAPULA,
    FIGURE_LUPARM,
    FIGURE_LFOREARM,
    FIGURE_RUPARM,
    FIGURE_RFOREARM,
    FIGURE_CRANIUM,
    FIGURE_LCLAVICLE,
    FIGURE_RCLAVICLE,
    FIGURE_LHAND,
    FIGURE_RHAND,
    FIGURE_NECK,
};

extern const char *const FIGURE_BONE_NAMES[FIGURE_BONES];
/* Each bone's start and end joint of the rest pose. */
extern const uint8_t FIGURE_BONE_JOINTS[FIGURE_BONES][2];

typedef struct FigureBone {
    uint8_t palette_index; /* slot in the skinning palette, below bone_count */
    uint8_t present;       /* the model has a skeleton node of this name */
    float bind[16];        /* the node's matrix, column-major */
    int32_t part_first, part_count; /* the bone's rigid parts; -1 and 0 when none */
} FigureBone;

/* One parsed driver model: plain data, copied by value. */
typedef struct DriverFigure {
    FigureBone bones[FIGURE_BONES];
    float body[FIGURE_BODY_DIMENSIONS]; /* body dimensions, model units */
    float extra[2];                     /* carried for the renderer */
    int32_t skinning_first, skinning_count; /* the skinned body's parts */
    int32_t cranium2_first, cranium2_count; /* a second head part */
    uint32_t bone_count;                /* skeleton nodes of the model, 0..20 */
} DriverFigure;

/* The pose of one bone. Callers copy poses as raw blocks: the layout is
 * fixed. */
typedef struct BonePose {
    float position[3];       /* start joint, figure space */
    float rotation[4];       /* unit quaternion, bone space to figure space */
    float vector[3];         /* the bone in bone space (rest end minus start) */
    float length;
    float inverse_length;    /* 0 for a zero length */
    float child_offsets[6];  /* PELVIS: the hip joints; SCAPULA: the clavicle roots */
} BonePose;

typedef struct SeatedPose {
    BonePose bones[FIGURE_BONES];
} SeatedPose;

static_assert(sizeof(BonePose) == 72, "a bone pose is copied as 72 raw bytes");
static_assert(sizeof(SeatedPose) == 1440, "a seated pose is copied as 1,440 raw bytes");

/* Reads a whole MDLS image; every offset is checked against the image's
 * own used size. */
int figure_parse_mdls(const uint8_t *bytes, uint64_t size, DriverFigure *out);
/* The T pose of the given body dimensions. */
int figure_build_rest_pose(const float body[FIGURE_BODY_DIMENSIONS], SeatedPose *out);
/* One column-major 4x4 matrix per bone, the quaternion used as stored. */
int figure_pose_to_matrices(const SeatedPose *pose, float out[FIGURE_BONES][16]);
/* pose matrix x bind per present bone, indexed by palette slot. */
int figure_compose_palette(const DriverFigure *figure, const float pose_matrices[FIGURE_BONES][16],
                           float out[FIGURE_BONES][16]);
/* Blends a towards b at t under round toward zero; out aliases neither. */
int figure_blend_poses(SeatedPose *out, const SeatedPose *a, const SeatedPose *b, float t);

/* ---- the seated pose ---- */

/* The solver's controls: 64 slots copied as one block. Slots not named
 * here are zero and not read. Angles are radians; L/R pairs take the left
 * hand or foot first. The seat floats are the car's seat block
 * (Car4Header::figures), numbered as in the car file. */
enum PoseControlSlot {
    POSE_HEAD_ROLL = 0,          /* added to the head's roll */
    POSE_HEAD_PITCH = 1,         /* added to the head's pitch offset */
    POSE_SIDE_LEAN = 2,          /* spine side lean; a fifth of it twists the torso top */
    POSE_FORWARD_LEAN = 3,       /* plus seat float 16 */
    POSE_SEAT_SINK = 4,          /* up to 0.01 sinks the pelvis; the rest raises the hip point */
    POSE_THROTTLE = 5,           /* pedals 0..1: the right foot presses the larger */
    POSE_BRAKE = 6,              /*   of throttle and brake */
    POSE_SHIFT_PROGRESS = 7,     /* 0..1: the shifting hand's trip to the lever and back */
    POSE_LEVER_X = 8,            /* gear lever across the gate */
    POSE_LEVER_Y = 9,            /* along the gate; the lean of posture kind 4 */
    POSE_LEVER_PULL = 10,        /* the animation's lever springs, carried for the */
    POSE_LEVER_SWAY = 11,        /*   shifting hand; they do not move the pose */
    POSE_CLUTCH = 12,            /* 0..1, the left foot */
    POSE_STEER = 13,             /* the steering-wheel angle the race view draws */
    POSE_RESERVED_0 = 14,        /* 0.29999998, carried, no effect */
    POSE_RESERVED_1 = 15,
    POSE_LEFT_TARGET_ANGLE = 16, /* rim angles: 0 at the top, positive to the */
    POSE_RIGHT_TARGET_ANGLE = 17, /*  figure's right */
    POSE_LEFT_RIM_ANGLE = 18,
    POSE_RIGHT_RIM_ANGLE = 19,
    POSE_LEFT_RELEASE = 20,      /* 0..1 from the held angle to the target angle */
    POSE_RIGHT_RELEASE = 21,
    POSE_LOOK_X = 22,            /* the point the head looks at, car frame */
    POSE_LOOK_Y = 23,
    POSE_LOOK_Z = 24,
    POSE_HEAD_ROLL_SCALE = 25,   /* 0..1 */
    POSE_HEAD_BOW = 26,          /* tilts the head's rest look and adds to roll and pitch */
    POSE_HEAD_RAISE = 27,        /* taken from the head's pitch offset */
    POSE_LEFT_GRIP_OFFSET = 28,  /* the shifting hand's grip: rim radius added */
    POSE_RIGHT_GRIP_OFFSET = 29,
    POSE_LEFT_LIFT = 30,         /* and its depth off the rim */
    POSE_RIGHT_LIFT = 31,
    POSE_LEFT_ON_WHEEL = 32,     /* hand-on-wheel weights, kept by the race view */
    POSE_RIGHT_ON_WHEEL = 33,
    POSE_TOP_TWIST = 34,         /* torso top twist */
    POSE_LEFT_CLAVICLE_RAISE = 35, /* added to the clavicle raise */
    POSE_RIGHT_CLAVICLE_RAISE = 36,
    POSE_PELVIS_ROLL = 42,
    POSE_LEFT_UPPER_ARM_TURN = 43, /* upper arm about its own axis; the right one */
    POSE_RIGHT_UPPER_ARM_TURN = 44, /* is the hand lever's arm raise (posture kind 5) */
    POSE_SHIFT_SIDE_ANGLE = 45,  /* the shifting side's posture angle, carried, no effect */
    POSE_SPINE_HEIGHT = 46,      /* added to the spine's height */
    POSE_LOOK_TURN_SCALE = 47,
    POSE_RESERVED_2 = 48,        /* carried, no effect */
    POSE_LEVER_INPUT_1 = 50,     /* lever inputs, carried, no effect */
    POSE_SHIFT_SIDE_ANGLE_1 = 51, /* shifting side's further angles, carried, no effect */
    POSE_HAND_LEVER = 52,        /* 0..1: posture kind 5's hand lever; scales slots 28 to 31 */
    POSE_LEVER_INPUT_0 = 54,
    POSE_SHIFT_SIDE_ANGLE_2 = 55,
    POSE_GOAL_BLEND = 56,        /* 0..3: the lever goal blended through the seat's anchors */
    POSE_LEFT_KNEE_SPLAY = 57,   /* 0..1 */
    POSE_RIGHT_KNEE_SPLAY = 58,
    POSE_CONTROL_SLOTS = 64,
};

typedef struct PoseControls {
    float slot[POSE_CONTROL_SLOTS];
} PoseControls;

static_assert(sizeof(PoseControls) == 256, "pose controls are copied as 256 raw bytes");

/* The default controls of a car's seat (the first solve and the start of
 * the animation). Fails for a null argument, a seat without seat block,
 * driver types 10 and 15, and seat floats that give a non-finite slot. */
int figure_make_pose_controls(const Car4Header *seat, PoseControls *out);
/* Solves the pose from *pose (the rest pose at first, the last result
 * after) and writes it with its 20 column-major bone matrices; a failure
 * writes neither. Driver types 32 and 33 pose only torso and head. */
int figure_solve_seated_pose(const Car4Header *seat, const PoseControls *controls, SeatedPose *pose,
                             float out_matrices[FIGURE_BONES][16]);

/* ---- the driver animation ---- */

/* One frame of a car's driving state. */
typedef struct DriverInputs {
    float dt;        /* seconds, in (0, 0.1] */
    float steering;  /* steering-wheel angle */
    float bar_steer; /* front steering of handlebar vehicles */
    float throttle, brake, clutch; /* 0..1 */
    uint32_t gear;   /* at most 16 */
    int32_t shift_up_wanted, shift_down_wanted, shift_extra; /* the car is about to change gear */
    int32_t shift_block;                                     /* no reach for the lever */
} DriverInputs;

/* The car's gearbox as the lever sees it. */
typedef struct GearboxLayout {
    int32_t kind; /* 1 H gate, 4 sequential; other values move no lever; at most 4 */
    int32_t first_slot_offset, reverse_slot, top_gear;
} GearboxLayout;

/* A hand on the rim (or the handlebar): angles as the rim slots. */
typedef struct HandGrip {
    float current; /* the angle held, or last held */
    float target;  /* where the hand is going */
    float release; /* 0 on the rim, rising to 1 while the hand travels off it */
    float working; /* the angle being moved */
    float offset;  /* grip offset, kept 0 */
    float lift;    /* lift off the rim during a move */
    float span;    /* the angular distance of the move */
    uint32_t state; /* 0 holding ... 8, see figure_grip_wheel_step */
} HandGrip;

typedef struct ShiftLever {
    float x, y;   /* across (-2..2) and along (-1..1) the gate */
    float vx, vy;
    float wait;   /* the hand's time on the lever before it moves; the hold
                     timer of the shift's hold state */
    float pull, sway;
} ShiftLever;

/* A car slot's animation record; the race view keeps it whole as its seat
 * record and reads the last word as seat-valid. */
typedef struct DriverAnimation {
    PoseControls controls;
    float rate_history[4]; /* steering rates, newest first */
    float shift_speed;
    float pull, sway;      /* lever springs */
    float pull_velocity;   /* also the hand lever's velocity (posture kind 5, no gear shift) */
    float sway_velocity;
    float steer_recent;    /* 1 after a large steering angle, decays to 0 */
    float rest_right_angle;
    HandGrip left_grip, right_grip;
    ShiftLever lever;
    float lean_velocity;
    GearboxLayout gearbox;
    int32_t lever_gear;    /* the gear the lever is in */
    int32_t shift_state;   /* 0..9; the hand lever's state for posture kind 5 */
    int32_t initialised;
} DriverAnimation;

static_assert(sizeof(HandGrip) == 32, "a hand grip is 32 bytes");
static_assert(sizeof(ShiftLever) == 28, "a shift lever is 28 bytes");
static_assert(sizeof(DriverAnimation) == 424, "the race view keeps 424 bytes a seat");
static_assert(offsetof(DriverAnimation, initialised) == 420, "seat-valid is the record's last word");

/* 0 a steering wheel (also a null seat), 2 no hand animation (driver type
 * 15), 3 and 4 handlebars, 5 a handlebar with a hand lever. */
int figure_anim_kind(const Car4Header *seat);
/* Fails for a null argument, a gear above 16, a gearbox kind above 4 and
 * seats without default controls. */
int figure_anim_init(DriverAnimation *out, const Car4Header *seat, const GearboxLayout *gearbox, uint32_t gear);
/* One frame; all-or-nothing: a failure leaves the record as it was. */
int figure_anim_step(DriverAnimation *anim, const Car4Header *seat, const DriverInputs *inputs);

/* ---- the driver model of a car ---- */

enum {
    FIGURE_MODEL_NONE = 0,     /* no figure */
    FIGURE_MODEL_FILE = 1,     /* a model file on the disc */
    FIGURE_MODEL_EMBEDDED = 2, /* the model embedded in the car file */
};

typedef struct FigureModelChoice {
    int32_t kind;
    const char *path; /* kind 1 only */
    int32_t alt_flag;
} FigureModelChoice;

/* The driver model of a car from its header (driver type car_tag[2],
 * alternative byte car_tag[3], embedded model second_model); a negative
 * override_index takes index. A null seat gives kind 0. */
FigureModelChoice figure_choose_model(const Car4Header *seat, int32_t index, int32_t override_index);

#endif
