/*
 * disc_motion.cpp: Mot1 motions: keyframe curves, track streams and their
 * evaluation into camera values, scalar tracks and bone poses.
 *
 * Curve arithmetic runs under round toward zero, as the console computes
 * it, so that poses and camera paths land on the same values. This file
 * is built with -frounding-math -ffp-contract=off for that.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Turns the bytes of a Mot1 motion into an AssetMotion that owns its curves and tracks, then
// samples it at a given time. Parsing loads the curves first, because the track stream refers to
// them by index and is checked against their count. Each track component is either a curve or a
// constant, and asset_eval_curve hides the difference from the evaluators above it. The pose
// evaluator replays the tracks in stream order as a small matrix program with push and pop.
// Evaluation only reads the motion, which stays valid until asset_free_motion.
#define MOT1_MIN_SIZE 32u
#define MOT1_HEADER_SIZE 16u
#define MOT1_TIMING_SIZE 32u
#define MOT1_CURVE_HEADER_SIZE 16u
#define MOT1_MAX_CURVES 1024u
#define MOT1_CURVE_TYPE 1u
#define MOT1_MIN_FLOATS 2u
#define MOT1_MAX_FLOATS 4096u
#define MOT1_POSE_STACK 32

// STREAM_END closes the list and keeps the tracks read so far; STREAM_FAIL makes the caller
// discard the whole motion.
enum { STREAM_OK, STREAM_END, STREAM_FAIL };

// On failure out is left zeroed, so its keys pointer can still be passed to free. On success out
// owns the key array.
int asset_parse_motion_curve(const uint8_t *bytes, uint64_t size, uint64_t key_offset,
                             AssetMotionCurve *out)
{
    if (!out)
        return 0;
    memset(out, 0, sizeof(*out));
    if (!bytes || !plat_range_ok(size, key_offset, 4))
        return 0;
    uint32_t n = plat_read_u32le(bytes + key_offset);
    // The range covers n + 1 words after the count: one word that is skipped here, then the n
    // floats, which start at key_offset + 8.
    if (n < MOT1_MIN_FLOATS || n > MOT1_MAX_FLOATS ||
        !plat_range_ok(size, key_offset + 4, ((uint64_t)n + 1) * 4))
        return 0;
    // A key takes four floats, but the last may stop after time and value. With n = 6 this gives
    // (6 - 2) / 4 + 1 = 2 keys, the second holding only floats 4 and 5; n = 4096 gives 1024.
    int32_t count = (int32_t)((n - 2) / 4 + 1);
    AssetMotionKey *keys = (AssetMotionKey *)malloc(sizeof(AssetMotionKey) * (size_t)count);
    if (!keys)
        return 0;
    const uint8_t *f = bytes + key_offset + 8;
    for (int32_t k = 0; k < count; k++) {
        /* every group has its time and value (n >= 2, count rounds down) */
        uint32_t at = (uint32_t)k * 4;
        keys[k].time = plat_read_f32le(f + at * 4);
        keys[k].value = plat_read_f32le(f + (at + 1) * 4);
        // Absent control values fall back to the key's own value. A span takes its controls from
        // its left key, so those of the last key are never used for evaluation.
        keys[k].control1 = at + 2 < n ? plat_read_f32le(f + (at + 2) * 4) : keys[k].value;
        keys[k].control2 = at + 3 < n ? plat_read_f32le(f + (at + 3) * 4) : keys[k].value;
    }
    out->keys = keys;
    out->key_count = count;
    return 1;
}

// Also cleans up a half-built motion: curve_count covers only the curves parsed so far, and
// pointers not yet set are null from calloc.
void asset_free_motion(AssetMotion *m)
{
    if (!m)
        return;
    for (int32_t i = 0; i < m->curve_count; i++)
        free(m->curves[i].keys);
    free(m->curves);
    free(m->tracks);
    free(m);
}

/* The track stream reader: a cursor over [at, end). */
typedef struct MotStream {
    const uint8_t *bytes;
    // Offsets from bytes, with at <= end held throughout; the unsigned subtractions below depend
    // on it.
    uint64_t at, end;
} MotStream;

// Leaves the cursor where it was when fewer than n bytes remain. Comparing the remainder with n
// avoids the overflow that at + n could have.
static int mot_take(MotStream *s, uint64_t n, const uint8_t **p)
{
    if (s->end - s->at < n)
        return 0;
    *p = s->bytes + s->at;
    s->at += n;
    return 1;
}

/* A name of at most 31 characters with its NUL inside the stream. */
static int mot_name(MotStream *s, char name[ASSET_MOTION_NAME_SIZE])
{
    const uint8_t *p = s->bytes + s->at;
    uint64_t avail = s->end - s->at;
    // The search stops at the nearer of the stream end and the name buffer's size, so the copy
    // with its NUL fits both. At the stream end the limit is 0 and the name is refused.
    uint64_t limit = avail < ASSET_MOTION_NAME_SIZE ? avail : ASSET_MOTION_NAME_SIZE;
    const uint8_t *nul = (const uint8_t *)memchr(p, 0, (size_t)limit);
    if (!nul)
        return 0;
    size_t len = (size_t)(nul - p);
    memcpy(name, p, len + 1);
    s->at += len + 1;
    return 1;
}

// A set mask bit means a 16-bit curve index, a clear one a 32-bit float constant, packed without
// padding. Three components with mask 5 thus take 2 + 4 + 2 = 8 bytes. Running out of bytes ends
// the list, while an index outside the loaded curves fails the parse.
static int mot_components(MotStream *s, AssetMotionTrack *t, uint32_t mask, int32_t curve_count)
{
    for (int32_t j = 0; j < t->component_count; j++) {
        const uint8_t *p;
        if (mask & (1u << j)) {
            if (!mot_take(s, 2, &p))
                return STREAM_END;
            uint32_t c = plat_read_u16le(p);
            if (c >= (uint32_t)curve_count)
                return STREAM_FAIL;
            t->curves[j] = (int32_t)c;
        } else {
            if (!mot_take(s, 4, &p))
                return STREAM_END;
            t->constants[j] = plat_read_f32le(p);
        }
    }
    return STREAM_OK;
}

static int mot_nameable(int32_t kind)
{
    return kind == ASSET_TRACK_TRANSLATE || kind == ASSET_TRACK_ROTATE_X ||
           kind == ASSET_TRACK_ROTATE_Y || kind == ASSET_TRACK_ROTATE_Z ||
           kind == ASSET_TRACK_ROTATE_XYZ;
}

/* Reads one entry into *t. STREAM_END stops the list (the entry is not
 * kept), STREAM_FAIL fails the parse. */
static int mot_read_track(MotStream *s, AssetMotionTrack *t, int32_t curve_count)
{
    const uint8_t *p;
    memset(t, 0, sizeof(*t));
    // A negative index marks a component as constant. Zero would not do, since it is a valid curve
    // index.
    for (int j = 0; j < ASSET_MOTION_MAX_COMPONENTS; j++)
        t->curves[j] = -1;
    if (!mot_take(s, 1, &p))
        return STREAM_END;
    uint32_t code = p[0];
    t->kind = (int32_t)code;
    uint32_t mask = 0;
    switch (code) {
    case 0: case 2: case 3:
        return STREAM_OK;
    case 4:
        return mot_name(s, t->name) ? STREAM_OK : STREAM_FAIL;
    case 5: case 9: case 19:
    case 6: case 7: case 8:
        // For this group a missing mask byte fails the parse, whereas codes 10 to 16 end the list
        // in that case.
        if (!mot_take(s, 1, &p))
            return STREAM_FAIL;
        mask = p[0];
        t->component_count = (code == 5 || code == 9 || code == 19) ? 3 : 1;
        break;
    case 10:
        if (!mot_take(s, 1, &p))
            return STREAM_END;
        mask = p[0];
        t->component_count = 1;
        break;
    case 11:
        if (!mot_take(s, 2, &p))
            return STREAM_END;
        // Nine components need nine mask bits, so this mask is two bytes wide.
        mask = plat_read_u16le(p);
        t->component_count = 9;
        break;
    case 12: case 13: case 14: case 15:
        if (!mot_take(s, 2, &p))
            return STREAM_END;
        t->index = p[0];
        mask = p[1];
        t->component_count = code == 15 ? 3 : 4;
        break;
    case 16:
        if (!mot_take(s, 1, &p))
            return STREAM_END;
        mask = p[0];
        if (!mot_name(s, t->name))
            return STREAM_FAIL;
        t->component_count = 1;
        break;
    default:
        return STREAM_END; /* code 1 and unknown codes end the list */
    }
    return mot_components(s, t, mask, curve_count);
}

// Appends entries to m->tracks until the stream ends; an empty stream succeeds with no tracks. On
// failure the tracks gathered so far stay with m for the caller to free.
static int mot_read_tracks(AssetMotion *m, const uint8_t *bytes, uint64_t start, uint64_t end)
{
    MotStream s = {bytes, start, end};
    int32_t capacity = 0;
    int32_t unnamed_from = 0; /* first track since the previous name */
    for (;;) {
        AssetMotionTrack t;
        int r = mot_read_track(&s, &t, m->curve_count);
        if (r == STREAM_FAIL)
            return 0;
        if (r == STREAM_END)
            return 1;
        if (m->track_count == capacity) {
            int32_t grown = capacity ? capacity * 2 : 16;
            AssetMotionTrack *tracks =
                (AssetMotionTrack *)realloc(m->tracks, sizeof(AssetMotionTrack) * (size_t)grown);
            // The old array is still owned by m when realloc fails, so it must not be overwritten
            // with null before this test.
            if (!tracks)
                return 0;
            m->tracks = tracks;
            capacity = grown;
        }
        if (t.kind == ASSET_TRACK_NODE) {
            // A node's name follows the tracks it belongs to, so it is written back onto the
            // nameable ones since the previous node. With tracks 0 and 1 followed by a node at 2,
            // both take its name and the next group starts at 3.
            for (int32_t i = unnamed_from; i < m->track_count; i++) {
                if (mot_nameable(m->tracks[i].kind))
                    memcpy(m->tracks[i].name, t.name, sizeof(t.name));
            }
            // The node itself is stored at track_count just below, so the next group begins one
            // past it.
            unnamed_from = m->track_count + 1;
        }
        m->tracks[m->track_count++] = t;
    }
}

// Offsets in the file count from its first byte, and each is range checked before it is followed.
// Returns a motion the caller releases with asset_free_motion, or NULL with nothing left
// allocated.
AssetMotion *asset_parse_mot1(const uint8_t *bytes, uint64_t size)
{
    if (!bytes || size < MOT1_MIN_SIZE || memcmp(bytes, "Mot1", 4) != 0)
        return NULL;
    uint64_t header = plat_read_u32le(bytes + 16);
    if (plat_read_u16le(bytes + 20) == 0 || !plat_range_ok(size, header, MOT1_HEADER_SIZE))
        return NULL;
    const uint8_t *h = bytes + header;
    uint64_t timing = plat_read_u32le(h + 4);
    uint64_t stream_end = plat_read_u32le(h + 8);
    uint64_t stream_start = plat_read_u32le(h + 12);
    if (plat_read_u32le(h) == 0 || !plat_range_ok(size, timing, MOT1_TIMING_SIZE) ||
        stream_end > size || stream_start > stream_end)
        return NULL;
    const uint8_t *tb = bytes + timing;
    uint32_t curve_count = plat_read_u32le(tb + 20);
    uint64_t curve_table = plat_read_u32le(tb + 24);
    if (curve_count > MOT1_MAX_CURVES || !plat_range_ok(size, curve_table, (uint64_t)curve_count * 4))
        return NULL;

    AssetMotion *m = (AssetMotion *)calloc(1, sizeof(AssetMotion));
    if (!m)
        return NULL;
    m->end_time = plat_read_f32le(tb);
    m->loop_start = plat_read_f32le(tb + 4);
    // calloc of zero elements may return null, which would look like a failed allocation; a motion
    // without curves keeps a null array instead.
    if (curve_count) {
        m->curves = (AssetMotionCurve *)calloc(curve_count, sizeof(AssetMotionCurve));
        if (!m->curves) {
            asset_free_motion(m);
            return NULL;
        }
    }
    for (uint32_t i = 0; i < curve_count; i++) {
        uint64_t ch = plat_read_u32le(bytes + curve_table + (uint64_t)i * 4);
        if (!plat_range_ok(size, ch, MOT1_CURVE_HEADER_SIZE) ||
            plat_read_u32le(bytes + ch) != MOT1_CURVE_TYPE ||
            !asset_parse_motion_curve(bytes, size, plat_read_u32le(bytes + ch + 12), &m->curves[i])) {
            asset_free_motion(m);
            return NULL;
        }
        // Raised only after a curve has parsed, so cleanup and the track reader's index check see
        // loaded curves only.
        m->curve_count = (int32_t)i + 1;
    }
    if (!mot_read_tracks(m, bytes, stream_start, stream_end)) {
        asset_free_motion(m);
        return NULL;
    }
    return m;
}

float asset_motion_duration(const AssetMotion *m) { return m ? m->end_time : 0.0f; }

float asset_motion_loop_start(const AssetMotion *m) { return m ? m->loop_start : 0.0f; }

// Plays from 0 to end_time once, then repeats the part from loop_start. With end 10 and loop start
// 4, time 17 becomes 4 + fmod(13, 6) = 5, and time 10 becomes exactly 4.
float asset_motion_wrap_time(const AssetMotion *m, float time)
{
    if (!m || time < 0.0f)
        return 0.0f;
    if (time < m->end_time)
        return time;
    // A loop of zero length would make fmodf divide by zero and return NaN.
    if (m->end_time == m->loop_start)
        return m->loop_start;
    return m->loop_start + fmodf(time - m->loop_start, m->end_time - m->loop_start);
}

// Gives the constant when the component has no curve, and the plain value when the curve has one
// key. Otherwise it picks a span and evaluates its cubic.
float asset_eval_curve(const AssetMotion *m, const AssetMotionTrack *t, int component, float x)
{
    if (!m || !t || component < 0 || component >= ASSET_MOTION_MAX_COMPONENTS)
        return 0.0f;
    int32_t ci = t->curves[component];
    if (ci < 0 || ci >= m->curve_count)
        return t->constants[component];
    const AssetMotionCurve *c = &m->curves[ci];
    if (c->key_count < 1)
        return 0.0f;
    if (c->key_count < 2)
        return c->keys[0].value;
    int32_t i = 0;
    // Stops at the last pair of keys at the latest. With keys at 0, 10 and 20, x = 10 stays in the
    // first span and x = 15 moves to the second. Times outside the keys are not clamped: x = 25
    // continues the second span with u = 1.5.
    while (i + 2 < c->key_count && x > c->keys[i + 1].time)
        i++;
    // The rounding mode outlives this call, so no return may be placed between here and the
    // restore.
    int saved = plat_fpu_round_zero();
    /* The keys are read after the opaque call above and the result leaves
     * through a volatile before the one below, so the arithmetic stays in
     * the region. */
    volatile float in = x;
    volatile float result = asset_eval_curve_span(&c->keys[i], &c->keys[i + 1], in);
    plat_fpu_restore(saved);
    return result;
}

// Cubic Bezier over the values of two keys, with both inner points from k0, expanded into powers
// of u. Points 0, 0, 8, 8 at u = 0.5 give a = 0, b = -24 and the result 4. It runs in the caller's
// rounding mode, and regrouping the terms can change the last bits. The key times must differ.
float asset_eval_curve_span(const AssetMotionKey *k0, const AssetMotionKey *k1, float x)
{
    float u = (x - k0->time) / (k1->time - k0->time);
    float p0 = k0->value, p1 = k0->control1, p2 = k0->control2, p3 = k1->value;
    float a = 3.0f * (p0 - p1);
    float b = 3.0f * (p1 - p2);
    return ((((p3 - p0) + b) * u + (a - b)) * u - a) * u + p0;
}

// Writes only as many values as the track has components; the rest of out keeps what the caller
// put there.
static void mot_eval_components(const AssetMotion *m, const AssetMotionTrack *t, float time,
                                float *out)
{
    for (int32_t j = 0; j < t->component_count && j < ASSET_MOTION_MAX_COMPONENTS; j++)
        out[j] = asset_eval_curve(m, t, j, time);
}

int asset_motion_eval_all(const AssetMotion *m, float time, float out_nine[9], float *out_scalar)
{
    if (!m || !out_nine || !out_scalar)
        return 0;
    const AssetMotionTrack *camera = NULL, *scalar = NULL;
    // There is no early exit, so the last track of either kind wins, unlike the two lookups below,
    // which take the first match.
    for (int32_t i = 0; i < m->track_count; i++) {
        if (m->tracks[i].kind == ASSET_TRACK_CAMERA)
            camera = &m->tracks[i];
        else if (m->tracks[i].kind == ASSET_TRACK_SCALAR)
            scalar = &m->tracks[i];
    }
    if (!camera || !scalar)
        return 0;
    mot_eval_components(m, camera, time, out_nine);
    *out_scalar = asset_eval_curve(m, scalar, 0, time);
    return 1;
}

// Returns the number of components written, or 0 when no track has this kind and index.
int asset_motion_eval_track(const AssetMotion *m, int kind, int index, float time,
                            float out[ASSET_MOTION_MAX_COMPONENTS])
{
    if (!m || !out)
        return 0;
    for (int32_t i = 0; i < m->track_count; i++) {
        const AssetMotionTrack *t = &m->tracks[i];
        if (t->kind == kind && t->index == index) {
            mot_eval_components(m, t, time, out);
            return t->component_count;
        }
    }
    return 0;
}

int asset_motion_eval_named(const AssetMotion *m, const char *name, float time, float *out)
{
    if (!m || !name || !out)
        return 0;
    for (int32_t i = 0; i < m->track_count; i++) {
        const AssetMotionTrack *t = &m->tracks[i];
        if (t->kind == ASSET_TRACK_NAMED_SCALAR && strcmp(t->name, name) == 0) {
            *out = asset_eval_curve(m, t, 0, time);
            return 1;
        }
    }
    return 0;
}

// Computes matrix = transform * matrix. Points are row vectors, with translation in elements 12 to
// 14, so the new transform acts on a point before those already accumulated.
void asset_premultiply_matrix(float matrix[16], const float transform[16])
{
    // The product is built aside because each source element is needed for several results.
    float r[16];
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 4; col++) {
            float s = 0.0f;
            for (int k = 0; k < 4; k++)
                s += transform[row * 4 + k] * matrix[k * 4 + col];
            r[row * 4 + col] = s;
        }
    }
    memcpy(matrix, r, sizeof(r));
}

static void mot_identity(float m[16])
{
    memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void asset_quaternion_matrix(float x, float y, float z, float w, float m[16])
{
    m[0] = 1 - 2 * y * y - 2 * z * z;
    m[1] = 2 * x * y + 2 * z * w;
    m[2] = 2 * x * z - 2 * y * w;
    m[3] = 0;
    m[4] = 2 * x * y - 2 * z * w;
    m[5] = 1 - 2 * z * z - 2 * x * x;
    m[6] = 2 * y * z + 2 * x * w;
    m[7] = 0;
    m[8] = 2 * x * z + 2 * y * w;
    m[9] = 2 * y * z - 2 * x * w;
    m[10] = 1 - 2 * x * x - 2 * y * y;
    m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

/* The transform of one track; 0 for kinds that have none. */
static int mot_track_transform(const AssetMotion *m, const AssetMotionTrack *t, float time,
                               AssetSinCosFn sincos_fn, float out[16])
{
    // Zeroed because the evaluator fills only the components the track has.
    float v[ASSET_MOTION_MAX_COMPONENTS] = {0};
    switch (t->kind) {
    case ASSET_TRACK_TRANSLATE:
        mot_eval_components(m, t, time, v);
        mot_identity(out);
        out[12] = v[0];
        out[13] = v[1];
        out[14] = v[2];
        return 1;
    case ASSET_TRACK_SCALE:
        mot_eval_components(m, t, time, v);
        mot_identity(out);
        out[0] = v[0];
        out[5] = v[1];
        out[10] = v[2];
        return 1;
    case ASSET_TRACK_ROTATE_X:
    case ASSET_TRACK_ROTATE_Y:
    case ASSET_TRACK_ROTATE_Z: {
        float s, c, q[3] = {0, 0, 0};
        mot_eval_components(m, t, time, v);
        // A quaternion holds the sine and cosine of half the angle. The callback delivers the sine
        // through its first pointer, the cosine through its second.
        sincos_fn(v[0] * 0.5f, &s, &c);
        // Relies on the X, Y and Z rotation kinds being consecutive values in that order.
        q[t->kind - ASSET_TRACK_ROTATE_X] = s;
        asset_quaternion_matrix(q[0], q[1], q[2], c, out);
        return 1;
    }
    case ASSET_TRACK_ROTATE_XYZ: {
        float sx, cx, sy, cy, sz, cz;
        mot_eval_components(m, t, time, v);
        sincos_fn(v[0] * 0.5f, &sx, &cx);
        sincos_fn(v[1] * 0.5f, &sy, &cy);
        sincos_fn(v[2] * 0.5f, &sz, &cz);
        // The quaternion product for turning about X first, then Y, then Z, about fixed axes.
        // Another order would change the signs of the mixed terms.
        float x = cy * sx * cz - sy * cx * sz;
        float y = cy * sx * sz + sy * cx * cz;
        float z = cy * cx * sz - sy * sx * cz;
        float w = sy * sx * sz + cy * cx * cz;
        asset_quaternion_matrix(x, y, z, w, out);
        return 1;
    }
    default:
        return 0;
    }
}

// Walks the tracks once, keeping the accumulated matrix of the current node. Bones that no node
// names keep the caller's contents, so fill out_matrices beforehand if that matters. A push beyond
// 32 levels or a pop without a push ends the walk, leaving the matrices written until then.
void asset_motion_eval_pose(const AssetMotion *m, float time, const char *const *bone_names,
                            int bone_count, float (*out_matrices)[16], AssetSinCosFn sincos_fn)
{
    if (!m || !bone_names || bone_count < 0 || !out_matrices || !sincos_fn)
        return;
    float current[16], stack[MOT1_POSE_STACK][16];
    int depth = 0;
    mot_identity(current);
    for (int32_t i = 0; i < m->track_count; i++) {
        const AssetMotionTrack *t = &m->tracks[i];
        float transform[16];
        if (t->kind == ASSET_TRACK_PUSH) {
            if (depth == MOT1_POSE_STACK)
                return;
            memcpy(stack[depth++], current, sizeof(current));
        } else if (t->kind == ASSET_TRACK_POP) {
            if (depth == 0)
                return;
            memcpy(current, stack[--depth], sizeof(current));
        } else if (t->kind == ASSET_TRACK_NODE) {
            // The node takes the transforms accumulated before it. The search does not stop at a
            // match, so repeated bone names each get the matrix, and a later node of the same name
            // overwrites it.
            for (int b = 0; b < bone_count; b++) {
                if (bone_names[b] && strcmp(bone_names[b], t->name) == 0)
                    memcpy(out_matrices[b], current, sizeof(current));
            }
        } else if (mot_track_transform(m, t, time, sincos_fn, transform)) {
            // Later tracks nest inside earlier ones: a translation followed by a rotation turns
            // the point first and then moves it.
            asset_premultiply_matrix(current, transform);
        }
    }
}
