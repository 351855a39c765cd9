/*
 * figure_model.cpp: the driver figure model: reading a DriverFigure out of
 * an MDLS model (skeleton nodes, part names, the tagged records with the
 * body dimensions), the rest pose built from those dimensions, and the
 * pose's bone matrices, skinning palette and blend.
 */
#include "models/driver/driver.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// The index in this table is the bone number used throughout the file, so the order must stay in
// step with FIGURE_BONE_JOINTS. Each name is matched exactly against both the part names and the
// node names of a model.
const char *const FIGURE_BONE_NAMES[FIGURE_BONES] = {
    "PELVIS",        "LTHIGH_BONE",   "LSHANK_BONE", "LFOOT_BONE",    "RTHIGH_BONE", "RSHANK_BONE", "RFOOT_BONE",
    "LOWER_SPINE",   "MIDDLE_SPINE",  "SCAPULA",     "LUPARM_BONE",   "LFOREARM_BONE", "RUPARM_BONE",
    "RFOREARM_BONE", "CRANIUM",       "LCLAVICLE",   "RCLAVICLE",     "LHAND_BONE",  "RHAND_BONE",  "NECK_BONE",
};

// Start and end joint of each bone, as indexes into the joints rest_joints fills. Bone 1,
// LTHIGH_BONE, runs from joint 1 to joint 2, and LSHANK_BONE starts where it ends.
const uint8_t FIGURE_BONE_JOINTS[FIGURE_BONES][2] = {
    {0, 9},   {1, 2},   {2, 3},   {3, 4},   {5, 6},   {6, 7},   {7, 8},   {9, 10},  {10, 11}, {11, 15},
    {18, 19}, {19, 20}, {22, 23}, {23, 24}, {16, 17}, {13, 18}, {14, 22}, {20, 21}, {24, 25}, {15, 16},
};

/* MDLS header fields of a figure. */
enum {
    // The smallest accepted size lies beyond the last header field read, the tag list offset at
    // bytes 104 to 107, so header reads need no range checks of their own.
    FIGURE_MDLS_MIN = 128,
    FIGURE_USED_SIZE = 16,
    FIGURE_PART_COUNT = 22,
    FIGURE_NAME_COUNT = 42,
    FIGURE_NODE_COUNT = 46,
    FIGURE_NODE_TABLE = 72,
    FIGURE_NAME_TABLE = 88,
    FIGURE_TAG_LIST = 104,
    FIGURE_NODE_SIZE = 80,
    FIGURE_NAME_ENTRY = 8,
};

/* Tagged records. */
#define FIGURE_TAG_BODY 0x800000u
#define FIGURE_TAG_EXTRA 0x800001u
/* Records before the end record that a list may hold. */
#define FIGURE_TAGS_MAX 127

/* The model within its used size. */
typedef struct FigureImage {
    // Borrowed from the caller of figure_parse_mdls; names found in it are only compared during
    // the parse, never kept.
    const uint8_t *bytes;
    uint64_t used;
    uint32_t part_count;
} FigureImage;

/* The zero-terminated name at `offset` inside the used size, or null. */
static const char *image_name(const FigureImage *m, uint64_t offset)
{
    // The offset test comes first so that the subtraction cannot wrap. Finding the terminator
    // inside the used size is what lets callers run strcmp on the result.
    if (offset >= m->used || !memchr(m->bytes + offset, 0, m->used - offset))
        return NULL;
    return (const char *)m->bytes + offset;
}

/* The part range of the parts named `name`: consecutive part indexes in
 * table order. No part of that name: -1 and 0. */
static int find_parts(const FigureImage *m, const char *name, int32_t *first, int32_t *count)
{
    uint32_t entries = plat_read_u16le(m->bytes + FIGURE_NAME_COUNT);
    uint64_t table = plat_read_u32le(m->bytes + FIGURE_NAME_TABLE);
    // Covers the whole table at once, so the loop below has only the name offsets and part indexes
    // left to check.
    if (!plat_range_ok(m->used, table, (uint64_t)entries * FIGURE_NAME_ENTRY))
        return 0;
    int32_t found_first = -1, found = 0;
    for (uint32_t i = 0; i < entries; i++) {
        const uint8_t *e = m->bytes + table + (uint64_t)i * FIGURE_NAME_ENTRY;
        const char *entry_name = image_name(m, plat_read_u32le(e));
        uint32_t part = plat_read_u16le(e + 4);
        // A broken entry fails the lookup even when it is not the name being sought, so one bad
        // name spoils the whole model.
        if (!entry_name || part >= m->part_count)
            return 0;
        if (strcmp(entry_name, name) != 0)
            continue;
        // The first match sets the start and each later one must continue the run: with a first
        // part of 5 and two found, the next must be 7. A gap, a repeat or a step back fails.
        if (found == 0)
            found_first = (int32_t)part;
        else if ((int64_t)part != (int64_t)found_first + found)
            return 0;
        found++;
    }
    *first = found_first;
    *count = found;
    // A name without parts still counts as success, with -1 and 0 stored; the outputs are left
    // alone on failure.
    return 1;
}

static int all_finite(const float *v, int n)
{
    for (int i = 0; i < n; i++)
        if (!isfinite(v[i]))
            return 0;
    return 1;
}

/* The skeleton: each bone's parts and node. */
static int read_bones(const FigureImage *m, DriverFigure *f)
{
    uint32_t nodes = f->bone_count;
    // figure_parse_mdls has already checked that the node table fits the used size, so nodes are
    // read here without a range check.
    uint64_t table = plat_read_u32le(m->bytes + FIGURE_NODE_TABLE);
    // One bit for each palette slot claimed. Three nodes must end with binary 111, so a node whose
    // name matches no bone also fails the model: its slot is never claimed.
    uint32_t taken = 0;
    for (int b = 0; b < FIGURE_BONES; b++) {
        FigureBone *bone = &f->bones[b];
        if (!find_parts(m, FIGURE_BONE_NAMES[b], &bone->part_first, &bone->part_count))
            return 0;
        for (uint32_t n = 0; n < nodes; n++) {
            const uint8_t *node = m->bytes + table + (uint64_t)n * FIGURE_NODE_SIZE;
            const char *name = image_name(m, plat_read_u32le(node + 68));
            if (!name)
                return 0;
            if (strcmp(name, FIGURE_BONE_NAMES[b]) != 0)
                continue;
            uint32_t palette = plat_read_u32le(node + 64);
            // The bound on the slot also keeps the shift below 32. The other two tests refuse a
            // second node for the same bone and a second bone for the same slot.
            if (palette >= FIGURE_BONES || bone->present || (taken & (1u << palette)))
                return 0;
            taken |= 1u << palette;
            bone->palette_index = (uint8_t)palette;
            bone->present = 1;
            for (int k = 0; k < 16; k++)
                bone->bind[k] = plat_read_f32le(node + 4 * k);
            if (!all_finite(bone->bind, 16))
                return 0;
        }
    }
    /* every palette slot of the skeleton taken exactly once */
    return taken == (nodes == 0 ? 0u : (uint32_t)((1ull << nodes) - 1));
}

/* The tagged record list: the body dimensions are required. */
static int read_tags(const FigureImage *m, DriverFigure *f)
{
    // Held in 64 bits so that adding record lengths to a 32-bit offset cannot wrap.
    uint64_t at = plat_read_u32le(m->bytes + FIGURE_TAG_LIST);
    int body_seen = 0;
    for (int records = 0;; records++) {
        if (!plat_range_ok(m->used, at, 4))
            return 0;
        uint32_t header = plat_read_u32le(m->bytes + at);
        // The low byte is the payload length in words and the upper 24 bits are the tag:
        // 0x80000102 is the extra record with two words.
        uint32_t words = header & 0xFFu, tag = header >> 8;
        at += 4;
        if (!plat_range_ok(m->used, at, (uint64_t)words * 4))
            return 0;
        // Tag 0 ends the list, and the parse succeeds only if a body record came before it.
        if (tag == 0)
            return body_seen;
        // The end record may follow 127 others; a 128th that is not the end fails, which bounds
        // the walk.
        if (records >= FIGURE_TAGS_MAX)
            return 0;
        if (tag == FIGURE_TAG_BODY) {
            // The body record may appear once only, at its exact length. The extra record may
            // repeat, and the last one wins.
            if (words != FIGURE_BODY_DIMENSIONS || body_seen)
                return 0;
            for (int k = 0; k < FIGURE_BODY_DIMENSIONS; k++)
                f->body[k] = plat_read_f32le(m->bytes + at + 4 * k);
            if (!all_finite(f->body, FIGURE_BODY_DIMENSIONS))
                return 0;
            body_seen = 1;
        } else if (tag == FIGURE_TAG_EXTRA) {
            if (words != 2)
                return 0;
            for (int k = 0; k < 2; k++)
                f->extra[k] = plat_read_f32le(m->bytes + at + 4 * k);
            if (!all_finite(f->extra, 2))
                return 0;
        }
        // Records with other tags are stepped over by their length, unread.
        at += (uint64_t)words * 4;
    }
}

int figure_parse_mdls(const uint8_t *bytes, uint64_t size, DriverFigure *out)
{
    if (!bytes || !out || size < FIGURE_MDLS_MIN || memcmp(bytes, "MDLS", 4) != 0)
        return 0;
    FigureImage m;
    m.bytes = bytes;
    m.used = plat_read_u32le(bytes + FIGURE_USED_SIZE);
    // From here on the used size is the limit for reads; bytes between it and the real size are
    // ignored.
    if (m.used < FIGURE_MDLS_MIN || m.used > size)
        return 0;
    m.part_count = plat_read_u16le(bytes + FIGURE_PART_COUNT);

    DriverFigure f;
    // read_bones relies on the cleared present flags to spot duplicates, and a model without an
    // extra record keeps zeros there. Filling a local copy leaves the caller's figure untouched on
    // failure.
    memset(&f, 0, sizeof f);
    f.bone_count = plat_read_u16le(bytes + FIGURE_NODE_COUNT);
    if (f.bone_count > FIGURE_BONES ||
        !plat_range_ok(m.used, plat_read_u32le(bytes + FIGURE_NODE_TABLE), (uint64_t)f.bone_count * FIGURE_NODE_SIZE))
        return 0;
    if (!read_bones(&m, &f))
        return 0;
    if (!find_parts(&m, "SKINNING", &f.skinning_first, &f.skinning_count) ||
        !find_parts(&m, "CRANIUM2", &f.cranium2_first, &f.cranium2_count))
        return 0;
    if (f.bone_count == 0) {
        /* a figure of rigid parts only */
        int64_t parts = 0;
        for (int b = 0; b < FIGURE_BONES; b++)
            parts += f.bones[b].part_count;
        // Without a skeleton there is nothing to skin with, so SKINNING parts are refused and at
        // least one bone must have a part of its own.
        if (f.skinning_count != 0 || parts <= 0)
            return 0;
    }
    if (!read_tags(&m, &f))
        return 0;
    *out = f;
    return 1;
}

/* ---- poses ---- */

static void set3(float out[3], float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

static void difference3(float out[3], const float a[3], const float b[3])
{
    set3(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

static void set_lengths(BonePose *bone)
{
    const float *v = bone->vector;
    bone->length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A bone of zero length gets an inverse of 0 instead of infinity, so zero body dimensions
    // still pass the finite checks.
    bone->inverse_length = bone->length == 0.0f ? 0.0f : 1.0f / bone->length;
}

/* The 26 joints of the T pose. */
static void rest_joints(const float *d, float j[FIGURE_JOINTS][3])
{
    // Joints are chained from earlier ones, so the order of these lines matters. The legs run down
    // y from the hips and the feet point along positive z.
    set3(j[0], 0.0f, 0.0f, 0.0f);
    set3(j[1], d[0] / 2.0f, d[15], 0.0f);
    set3(j[2], j[1][0], j[1][1] - d[1], j[1][2]);
    set3(j[3], j[2][0], j[2][1] - d[2], j[2][2]);
    set3(j[4], j[3][0], j[3][1], j[3][2] + d[3]);
    // The right leg copies joints 1 to 4 with x negated.
    for (int k = 5; k <= 8; k++)
        set3(j[k], -d[0] / 2.0f, j[k - 4][1], j[k - 4][2]);
    // The spine starts at its own height above the origin, independent of the hip height d[15].
    set3(j[9], 0.0f, d[4], 0.0f);
    set3(j[10], j[9][0], j[9][1] + d[5], j[9][2]);
    set3(j[11], j[10][0], j[10][1] + d[6], j[10][2]);
    set3(j[12], j[11][0], j[11][1] + d[7], j[11][2]);
    // The clavicles start 0.02 of d[11] off the centre line and the shoulders lie 0.48 further
    // out, half of d[11] in total. With d[11] at 0.4 the shoulders sit at x = 0.2 and -0.2.
    set3(j[13], j[12][0] + 0.02f * d[11], j[12][1], j[12][2]);
    set3(j[14], j[12][0] - 0.02f * d[11], j[12][1], j[12][2]);
    set3(j[15], j[12][0], j[12][1] + d[8], j[12][2]);
    set3(j[16], j[15][0], j[15][1] + d[9], j[15][2]);
    set3(j[17], j[16][0], j[16][1], j[16][2] + d[10]);
    set3(j[18], j[13][0] + 0.48f * d[11], j[13][1], j[13][2]);
    set3(j[19], j[18][0] + d[12], j[18][1], j[18][2]);
    set3(j[20], j[19][0] + d[13], j[19][1], j[19][2]);
    set3(j[21], j[20][0] + d[14], j[20][1], j[20][2]);
    set3(j[22], j[14][0] - 0.48f * d[11], j[14][1], j[14][2]);
    set3(j[23], j[22][0] - d[12], j[22][1], j[22][2]);
    set3(j[24], j[23][0] - d[13], j[23][1], j[23][2]);
    set3(j[25], j[24][0] - d[14], j[24][1], j[24][2]);
}

int figure_build_rest_pose(const float body[FIGURE_BODY_DIMENSIONS], SeatedPose *out)
{
    if (!body || !out || !all_finite(body, FIGURE_BODY_DIMENSIONS))
        return 0;
    float j[FIGURE_JOINTS][3];
    rest_joints(body, j);
    SeatedPose pose;
    memset(&pose, 0, sizeof pose);
    for (int b = 0; b < FIGURE_BONES; b++) {
        BonePose *bone = &pose.bones[b];
        const float *from = j[FIGURE_BONE_JOINTS[b][0]], *to = j[FIGURE_BONE_JOINTS[b][1]];
        set3(bone->position, from[0], from[1], from[2]);
        // The other three components are zero from the memset, which makes this the identity
        // rotation: the rest pose is carried by positions and vectors alone.
        bone->rotation[3] = 1.0f;
        difference3(bone->vector, to, from);
        set_lengths(bone);
        if (!all_finite(bone->position, 3) || !all_finite(bone->vector, 3) || !isfinite(bone->length) ||
            !isfinite(bone->inverse_length))
            return 0;
    }
    // The thighs and clavicles do not start at the end joint of their parent, so the pelvis and
    // scapula store the offsets from their own start joint, left child first.
    difference3(pose.bones[FIGURE_PELVIS].child_offsets, j[1], j[0]);
    difference3(pose.bones[FIGURE_PELVIS].child_offsets + 3, j[5], j[0]);
    difference3(pose.bones[FIGURE_SCAPULA].child_offsets, j[13], j[11]);
    difference3(pose.bones[FIGURE_SCAPULA].child_offsets + 3, j[14], j[11]);
    if (!all_finite(pose.bones[FIGURE_PELVIS].child_offsets, 6) ||
        !all_finite(pose.bones[FIGURE_SCAPULA].child_offsets, 6))
        return 0;
    *out = pose;
    return 1;
}

int figure_pose_to_matrices(const SeatedPose *pose, float out[FIGURE_BONES][16])
{
    if (!pose || !out)
        return 0;
    // Built locally and copied out at the end, so a bad bone leaves the caller's matrices
    // unchanged.
    float m[FIGURE_BONES][16];
    for (int b = 0; b < FIGURE_BONES; b++) {
        const BonePose *bone = &pose->bones[b];
        if (!all_finite(bone->position, 3) || !all_finite(bone->rotation, 4))
            return 0;
        float r[9];
        pose_quat_to_mat3(r, bone->rotation);
        float *c = m[b];
        for (int col = 0; col < 3; col++) {
            // Each group of three floats becomes one column, with the translation in elements 12
            // to 14, the column-major layout multiply4 expects.
            memcpy(c + 4 * col, r + 3 * col, 3 * sizeof(float));
            c[4 * col + 3] = 0.0f;
        }
        c[12] = bone->position[0];
        c[13] = bone->position[1];
        c[14] = bone->position[2];
        c[15] = 1.0f;
        if (!all_finite(c, 16))
            return 0;
    }
    memcpy(out, m, sizeof m);
    return 1;
}

/* out = a x b, column-major. */
static void multiply4(float out[16], const float a[16], const float b[16])
{
    // The result is written while both inputs are still being read, so out must not overlap a or
    // b.
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++)
            out[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] + a[8 + row] * b[col * 4 + 2] +
                                 a[12 + row] * b[col * 4 + 3];
}

int figure_compose_palette(const DriverFigure *figure, const float pose_matrices[FIGURE_BONES][16],
                           float out[FIGURE_BONES][16])
{
    // A figure of rigid parts has no skeleton and therefore no palette, so it is refused here.
    if (!figure || !pose_matrices || !out || figure->bone_count == 0 || figure->bone_count > FIGURE_BONES)
        return 0;
    float palette[FIGURE_BONES][16];
    // Elements 0, 5, 10 and 15 are the diagonal. Slots at or above bone_count stay identity.
    for (int p = 0; p < FIGURE_BONES; p++)
        for (int k = 0; k < 16; k++)
            palette[p][k] = k % 5 == 0 ? 1.0f : 0.0f;
    uint32_t used = 0;
    for (int b = 0; b < FIGURE_BONES; b++) {
        const FigureBone *bone = &figure->bones[b];
        if (!bone->present)
            continue;
        uint32_t p = bone->palette_index;
        if (p >= figure->bone_count || (used & (1u << p)) || !all_finite(pose_matrices[b], 16) ||
            !all_finite(bone->bind, 16))
            return 0;
        used |= 1u << p;
        // The pose is indexed by bone number but the result by palette slot. The bind matrix is
        // the right-hand factor, so it acts on a vertex before the pose does.
        multiply4(palette[p], pose_matrices[b], bone->bind);
        if (!all_finite(palette[p], 16))
            return 0;
    }
    // Each slot below bone_count must have been filled; repeats were refused in the loop.
    if (used != (uint32_t)((1ull << figure->bone_count) - 1))
        return 0;
    memcpy(out, palette, sizeof palette);
    return 1;
}

static void lerp(float *out, const float *a, const float *b, int n, float t)
{
    // This form gives a at t = 0 and b at t = 1. Values of t outside that range are not clamped
    // and extrapolate.
    for (int i = 0; i < n; i++)
        out[i] = (1.0f - t) * a[i] + t * b[i];
}

static int bone_finite(const BonePose *bone)
{
    // Treats the whole struct as an array of floats, which holds only while BonePose contains
    // nothing but floats.
    float values[sizeof(BonePose) / sizeof(float)];
    memcpy(values, bone, sizeof values);
    return all_finite(values, (int)(sizeof values / sizeof values[0]));
}

int figure_blend_poses(SeatedPose *out, const SeatedPose *a, const SeatedPose *b, float t)
{
    if (!out || !a || !b || !isfinite(t))
        return 0;
    // Rounding toward zero applies to the whole blend. The loop stops through ok instead of
    // returning, so that the mode is restored on failure too.
    int mode = plat_fpu_round_zero();
    // Starting from a copy of a supplies the child offsets of the bones that do not blend them. As
    // out is written last, it may be the same pose as a or b.
    SeatedPose pose = *a;
    int ok = 1;
    for (int i = 0; i < FIGURE_BONES && ok; i++) {
        BonePose *o = &pose.bones[i];
        const BonePose *pa = &a->bones[i], *pb = &b->bones[i];
        lerp(o->position, pa->position, pb->position, 3, t);
        lerp(o->vector, pa->vector, pb->vector, 3, t);
        pose_quat_slerp(o->rotation, pa->rotation, pb->rotation, t);
        // Lengths come from the blended vector and are not blended themselves: halfway between (1,
        // 0, 0) and (0, 1, 0) the length is about 0.707, not 1.
        set_lengths(o);
        if (i == FIGURE_PELVIS || i == FIGURE_SCAPULA)
            lerp(o->child_offsets, pa->child_offsets, pb->child_offsets, 6, t);
        ok = bone_finite(o);
    }
    plat_fpu_restore(mode);
    if (!ok)
        return 0;
    *out = pose;
    return 1;
}
