/*
 * driver.h: the seated driver figure: its model (a 20-bone skeleton with
 * bind matrices, rigid parts and a skinned body, read from an MDLS model),
 * the rest pose built from its body dimensions, the pose records the
 * solver and the animation work on, the three operations that turn a
 * pose into drawable data, the choice of a car's driver model, and the
 * pose code's own single-precision kernel.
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
