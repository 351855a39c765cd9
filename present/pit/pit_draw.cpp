/*
 * pit_draw.cpp: the pit scene as the renderer and the figure drawing read
 * it: detail levels, the car's and wheels' matrices, the carried tyres,
 * the wheel guns' air hoses and the props.
 *
 * Matrices are rows for row vectors; premultiplying by X makes X act on a
 * point before everything already in the matrix.
 */
#include "present/pit/pit_local.h"

#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"
#include "sim/core/guest_runtime.h"

#include <math.h>
#include <string.h>

// Turns the crew's state into what is drawn: matrices for the car, wheels and tyres, triangles for
// the hoses, and small lookups for detail levels and props. The crew is read and not changed, so
// the results are those of the last animation step. Matrices start as the identity and are built
// from the outside in, the last call acting first on a point. For a tyre, pit_get_tyre_pose picks
// the node matrix and spin, pit_build_tyre_matrix places it and pit_wheel_rotations turns it.
#define CAMERA_CHANNEL 6
// Not interchangeable with CAR_TO_DEGREES: the divisor is slightly below pi, so a quarter turn
// comes out as about 90.046 degrees.
#define TO_DEGREES (180.0f / 3.1399999f)
#define CAR_TO_DEGREES 57.295776f
#define HUB_DROP 0.45999995f

static void identity(float m[16])
{
    memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void mat4_rotate_deg(float m[16], int32_t axis, float degrees)
{
    if (!m || axis < 0 || axis > 2)
        return;
    int round = pit_round_zero();
    float t = degrees * 3.1415925f / 180.0f;
    // The two axes that turn into each other. For axis 1 they are x and z, and +90 degrees takes
    // (0, 0, 1) to (1, 0, 0), the same sense as the turn in pit_camera_point.
    int i = (axis + 2) % 3, j = (axis + 1) % 3;
    float x[16];
    identity(x);
    x[i * 4 + i] = x[j * 4 + j] = cosf(t);
    x[j * 4 + i] = sinf(t);
    x[i * 4 + j] = -sinf(t);
    asset_premultiply_matrix(m, x);
    pit_round_restore(round);
}

void mat4_translate(float m[16], float x, float y, float z)
{
    if (!m)
        return;
    float t[16];
    identity(t);
    // Row vectors keep the translation in the last row. Since it is premultiplied, the move runs
    // along the axes already built into m, not along the world's.
    t[12] = x;
    t[13] = y;
    t[14] = z;
    int round = pit_round_zero();
    asset_premultiply_matrix(m, t);
    pit_round_restore(round);
}

// Gives -1 when the camera is off or the track cannot be read. With camera_mode 1 a level other
// than 2 also becomes -1.
int32_t pit_get_crew_lod(const PitCrew *r, int32_t member, int32_t camera_mode)
{
    static const char *const tracks[PIT_CREW_MEMBERS] = {"LodTireManFL", "LodTireManFR", "LodTireManRL",
                                                        "LodTireManRR", "LodFuelMan",   "LodLollipopMan"};
    if (!r || member < 0 || member >= PIT_CREW_MEMBERS || r->camera_level < 0)
        return -1;
    float v;
    int round = pit_round_zero();
    if (!cam_motion_eval_scalar(r->motion, CAMERA_CHANNEL, (float)r->camera_variant, tracks[member], &v)) {
        pit_round_restore(round);
        return -1;
    }
    // Adding 0.5 before truncating rounds the track value, so 1.6 reads as level 2.
    int32_t level = hud_trunc(v + 0.5f);
    pit_round_restore(round);
    return level == 2 || camera_mode != 1 ? level : -1;
}

/* Translation to (x, y, z), then rotations about y by c, z by a and x by
 * -b, each angle times `scale`. */
static void place_body(float m[16], const float position[3], float a, float b, float c, float scale)
{
    mat4_translate(m, position[0], position[1], position[2]);
    mat4_rotate_deg(m, 1, c * scale);
    mat4_rotate_deg(m, 2, a * scale);
    mat4_rotate_deg(m, 0, -b * scale);
}

int pit_get_car_matrix(const PitCrew *r, float out[16])
{
    if (!r || r->car == 0 || !out)
        return 0;
    float p[3], e[3];
    int round = pit_round_zero();
    pit_car_position(r->car, p);
    pit_car_angles(r->car, e);
    identity(out);
    place_body(out, p, e[0], e[1], e[2], CAR_TO_DEGREES);
    pit_round_restore(round);
    return 1;
}

// A role whose wheel is not in the layout still succeeds, with the car's own matrix as the pose.
int pit_get_wheel_pose(const PitCrew *r, int32_t role, float out[16])
{
    if (role < 0 || role > 3 || !r)
        return 0;
    int round = pit_round_zero();
    if (!pit_get_car_matrix(r, out)) {
        pit_round_restore(round);
        return 0;
    }
    PitWheelLayout l = pit_wheel_layout(r->car);
    int32_t k = pit_map_wheel(r->car, role);
    if (k < l.wheels) {
        float s[4];
        pit_wheel_stand(r->car, k, pit_role_side(role), s);
        // Uses the wheel's own lateral position, not the one from the stand, which is shifted by
        // half a tyre width.
        mat4_translate(out, pit_wheel_lateral(r->car, k),
                       pit_tyre_rest_height(r->car, pit_wheel_tyre(&l, k)) - pit_wheel_drop(r->car, k), s[2]);
    }
    pit_round_restore(round);
    return 1;
}

// Tyre 0 is the one taken off and tyre 1 the new one. Both are visible in phase 3, while they are
// being exchanged.
int pit_tyre_visible(int32_t phase, int32_t tyre)
{
    if (phase == 0)
        return 0;
    if (tyre == 0)
        return phase >= 3 && phase <= 5;
    if (tyre == 1)
        return phase >= 1 && phase <= 3;
    return 0;
}

void pit_wheel_rotations(uint32_t car, int32_t wheel, float weight, float spin, float m[16])
{
    if (!m)
        return;
    int round = pit_round_zero();
    uint32_t k = (uint32_t)wheel & 3u;
    // The weight blends the wheel's two angles from upright at 0 to the car's full angles at 1.
    // The spin is applied whatever the weight.
    if (weight > 0.0f) {
        mat4_rotate_deg(m, 1, pit_car_mix(car, 356 + 236 * k, 2272 + 4 * k) * weight * TO_DEGREES);
        mat4_rotate_deg(m, 0, pit_car_mix(car, 360 + 236 * k, 2288 + 4 * k) * weight * TO_DEGREES);
    }
    // The layout marks which wheels keep the sign of the spin; the others turn the opposite way.
    if (guest_read_u8(pit_wheel_layout(car).entry + 28 + k) != 1)
        spin = -spin;
    mat4_rotate_deg(m, 2, spin * TO_DEGREES);
    pit_round_restore(round);
}

// Places the tyre by phase, turns it to the man's side, then applies the node about a point half a
// tyre width from the tyre's middle. With an identity node the two shifts cancel, and the two
// quarter turns cancel for side 0 and add up to a half turn for side 1.
int pit_build_tyre_matrix(const PitCrew *r, int32_t role, int32_t tyre, const float node[16], float out[16])
{
    if (!r || r->car == 0 || role < 0 || role > 3 || !node || !out)
        return 0;
    int round = pit_round_zero();
    uint32_t car = r->car;
    PitWheelLayout l = pit_wheel_layout(car);
    int32_t k = pit_map_wheel(car, role), side = pit_role_side(role);
    float s[4];
    pit_wheel_stand(car, k, side, s);
    float z = s[2], w = 0.0f, u = 0.0f, v = 0.0f;
    if (k < l.wheels) {
        uint32_t t = pit_wheel_tyre(&l, k);
        w = pit_wheel_lateral(car, k);
        u = pit_tyre_rest_height(car, t) - pit_wheel_drop(car, k);
        v = pit_tyre_width(car, t);
    }
    float p[3], e[3];
    pit_car_position(car, p);
    pit_car_angles(car, e);
    identity(out);
    int32_t phase = r->phase;
    if (tyre == 1 && phase < 3) {
        /* the new tyre waits on the floor beside the wheel */
        float x = phase < 2 ? r->stop_position[0] : p[0], fz = phase < 2 ? r->stop_position[2] : p[2];
        // In phase 1 the tyre stands by the stop position; in phase 2 it takes x and z from the
        // car. Height and heading stay those of the stop, so the car's tilt does not reach it.
        mat4_translate(out, x, r->stop_position[1], fz);
        mat4_rotate_deg(out, 1, r->stop_position[3] * TO_DEGREES);
        mat4_translate(out, w, 0.0f, z);
    } else if (tyre == 1) {
        // Follows the car's position and tilt but keeps the heading of the stop.
        place_body(out, p, e[0], e[1], r->stop_position[3], TO_DEGREES);
        // The node is expected to bring HUB_DROP back in: the standing matrix in pit_get_tyre_pose
        // has that height, so the two cancel and the wheel sits at u.
        mat4_translate(out, w, u - HUB_DROP, z);
    } else if (phase < 4) {
        place_body(out, p, e[0], e[1], e[2], TO_DEGREES);
        mat4_translate(out, w, u - HUB_DROP, z);
    } else {
        /* the old tyre stays where the car stood when it was taken off */
        const float *pose = r->car_pose;
        place_body(out, pose, pose[3], pose[4], pose[5], TO_DEGREES);
        const float *c = r->wheel_centres[role];
        mat4_translate(out, c[0], c[1] - HUB_DROP, c[2]);
    }
    mat4_rotate_deg(out, 1, side ? -90.0f : 90.0f);
    mat4_translate(out, 0.0f, 0.0f, v / 2.0f);
    float n[16];
    // Worked on as a copy because the node belongs to the caller; the scale applies to the new
    // tyre's z offset alone.
    memcpy(n, node, sizeof(n));
    if (tyre == 1)
        n[14] = n[14] * r->tyre_scale[role];
    asset_premultiply_matrix(out, n);
    mat4_translate(out, 0.0f, 0.0f, -v / 2.0f);
    mat4_rotate_deg(out, 1, -90.0f);
    pit_round_restore(round);
    return 1;
}

int pit_get_tyre_pose(const PitCrew *r, int32_t role, int32_t tyre, int32_t lod, const float node[16], float out[16])
{
    if (!r || role < 0 || role > 3 || !node)
        return 0;
    float standing[16];
    // Without a working man, or at detail level 2 and above, the tyre does not follow his hands.
    // It gets the standing matrix, the car's current spin and full weight instead of the stored
    // spin and the weights from tyre_man_step.
    int live = !r->active[role] || lod >= 2;
    if (live) {
        identity(standing);
        standing[13] = HUB_DROP;
        node = standing;
    }
    if (r->car == 0 || !out)
        return 0;
    int32_t k = pit_map_wheel(r->car, role);
    /* the standing wheel's spin is mixed before the switch, in the
     * caller's mode */
    float spin = live ? pit_wheel_spin(r->car, k) : r->wheel_spin[role];
    int round = pit_round_zero();
    int ok = pit_build_tyre_matrix(r, role, tyre, node, out);
    if (ok)
        pit_wheel_rotations(r->car, k, live ? 1.0f : r->wheel_weights[role][tyre == 0 ? 0 : 1], spin, out);
    pit_round_restore(round);
    return ok;
}

/* One coordinate of the hose: a cubic through four keys, the controls as
 * a motion curve's. */
static float hose_curve(const float p[4], const float control[6], float v)
{
    static const float times[4] = {0.0f, 0.39999998f, 0.59999996f, 1.0f};
    // The controls of a span are stored on its first key: v = 0.5 falls in span 1, between the
    // keys at 0.4 and 0.6, and uses controls 2 and 3.
    int j = v >= 0.59999996f ? 2 : v >= 0.39999998f ? 1 : 0;
    AssetMotionKey k0 = {times[j], p[j], control[2 * j], control[2 * j + 1]};
    AssetMotionKey k1 = {times[j + 1], p[j + 1], 0.0f, 0.0f};
    return asset_eval_curve_span(&k0, &k1, v);
}

static void normalise(float v[3])
{
    float n = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids dividing by zero.
    if (n > 0.0f)
        for (int i = 0; i < 3; i++)
            v[i] = v[i] / n;
}

// Draws the hose as a curve from an anchor above the box to the point g, by way of two low points
// near the floor. The curve is sampled at 24 places and covered by two crossed ribbons, 2 * 23 * 6
// = 276 vertices, so PIT_HOSE_VERTICES must not be smaller.
int pit_build_hose(const PitCrew *r, int32_t role, const float g[3], float out[PIT_HOSE_VERTICES][3])
{
    static const float anchors[PIT_TYRE_MEN] = {-1.5f, 1.5f, -1.375f, 1.375f};
    if (!r || role < 0 || role > 3 || !g || !out)
        return 0;
    int round = pit_round_zero();
    const float *box = r->box;
    // The anchor is turned with the box: at heading 0, role 1 hangs 1.5 units along x from the
    // box's centre.
    float e = anchors[role], ch = cosf(box[3]), sh = sinf(box[3]);
    float pt[4][3] = {
        {e * ch + box[0], box[1] + 2.125f, box[2] - e * sh},
        {0, box[1] + 0.02f, 0},
        {0, box[1] + 0.02f, 0},
        {g[0], g[1], g[2]},
    };
    const float *a = pt[0];
    pt[1][0] = 0.39999998f * g[0] + 0.6f * a[0];
    pt[1][2] = 0.39999998f * g[2] + 0.6f * a[2];
    pt[2][0] = 0.59999996f * g[0] + 0.40000004f * a[0];
    pt[2][2] = 0.59999996f * g[2] + 0.40000004f * a[2];
    float dx = g[0] - a[0], dz = g[2] - a[2], q = dx * dx + dz * dz;
    // The sway needs a horizontal direction, so it is left out when the ends are less than about
    // 0.01 apart and fades in up to 0.05. With q = 0.0013 the fade is 0.0012 / 0.0024 = 0.5, which
    // prevents a sudden jump.
    if (q >= 9.999999e-05f) {
        float sx = 6.24f * r->hoses[role].offset_x, sz = 6.24f * r->hoses[role].offset_z;
        if (q < 0.0024999995f) {
            float fade = (q - 9.999999e-05f) / 0.0023999994f;
            sx = sx * fade;
            sz = sz * fade;
        }
        float n = sqrtf(q);
        // Turns the offsets into the hose's own direction: sz acts along the line from anchor to
        // g, sx across it. The first low point takes the full sway and the second half of it.
        float cx = (dz * sx + dx * sz) / n, cz = (dz * sz - dx * sx) / n;
        pt[1][0] = pt[1][0] + cx;
        pt[1][2] = pt[1][2] + cz;
        pt[2][0] = pt[2][0] + cx / 2.0f;
        pt[2][2] = pt[2][2] + cz / 2.0f;
    }
    float h[24][3];
    for (int c = 0; c < 3; c++) {
        float p[4] = {pt[0][c], pt[1][c], pt[2][c], pt[3][c]};
        float control[6];
        if (c == 1) {
            // Height controls lean on the two low points, where x and z use midpoints. Both low
            // points have the same height, so the middle controls computed below match it too.
            control[0] = p[1];
            control[1] = 0.9f * p[1] + 0.100000024f * p[0];
            control[4] = 0.099999994f * p[3] + 0.9f * p[2];
            control[5] = p[2];
        } else {
            control[0] = p[0];
            control[1] = 0.5f * p[1] + 0.5f * p[0];
            control[4] = 0.5f * p[3] + 0.5f * p[2];
            control[5] = p[3];
        }
        control[2] = 0.33299997f * p[2] + 0.667f * p[1];
        control[3] = 0.66599995f * p[2] + 0.33400005f * p[1];
        // The last sample uses exactly 1, since 23 times the rounded step could miss the end and
        // leave a gap at g.
        for (int i = 0; i < 24; i++)
            h[i][c] = hose_curve(p, control, i == 23 ? 1.0f : (float)i * 0.043478258f);
    }
    float side[24][3], up[24][3];
    // Used until the first segment with a length. A segment without length, and the last sample,
    // repeat the frame before them.
    float s[3] = {1.0f, 0.0f, 0.0f}, t[3] = {0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 24; i++) {
        if (i < 23) {
            float d[3] = {h[i + 1][0] - h[i][0], h[i + 1][1] - h[i][1], h[i + 1][2] - h[i][2]};
            if (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f) {
                normalise(d);
                const float x[3] = {-d[1], d[0], 0.0f}, y[3] = {0.0f, -d[2], d[1]}, z[3] = {d[2], 0.0f, -d[0]};
                // Takes a perpendicular built from a component that is not zero, so the vector can
                // be normalised; d crossed with s then gives the second ribbon's direction.
                memcpy(s, d[0] != 0.0f ? x : d[1] != 0.0f ? y : z, sizeof(s));
                normalise(s);
                t[0] = d[1] * s[2] - d[2] * s[1];
                t[1] = d[2] * s[0] - d[0] * s[2];
                t[2] = d[0] * s[1] - d[1] * s[0];
            }
        }
        memcpy(side[i], s, sizeof(s));
        memcpy(up[i], t, sizeof(t));
    }
    int n = 0;
    for (int ribbon = 0; ribbon < 2; ribbon++) {
        float(*frame)[3] = ribbon == 0 ? side : up;
        for (int i = 0; i < 23; i++) {
            float plus0[3], minus0[3], plus1[3], minus1[3];
            for (int c = 0; c < 3; c++) {
                // Each ribbon reaches 0.01 to both sides of the curve. Neighbouring pieces share
                // the same edge points, so no cracks open at the bends.
                plus0[c] = h[i][c] + 0.01f * frame[i][c];
                minus0[c] = h[i][c] - 0.01f * frame[i][c];
                plus1[c] = h[i + 1][c] + 0.01f * frame[i + 1][c];
                minus1[c] = h[i + 1][c] - 0.01f * frame[i + 1][c];
            }
            const float *tri[6] = {plus0, minus0, plus1, plus1, minus0, minus1};
            for (const float *v : tri)
                memcpy(out[n++], v, sizeof(float) * 3);
        }
    }
    pit_round_restore(round);
    return 1;
}

// Splits a position from 0 to 1 into a whole step and a remainder: 0.625 with count 4 gives index
// 2 and fraction 0.5. Position 1 gives index 4 and fraction 0, so the caller must accept an index
// equal to count. On refusal the outputs are not written.
int pit_split_position(float position, float count, int32_t *index, float *fraction)
{
    if (!index || !fraction || !isfinite(position) || position < 0.0f || position > 1.0f || !isfinite(count) ||
        !(count > 0.0f) || count > 4.0f)
        return 0;
    int round = pit_round_zero();
    float x = position * count;
    int32_t i = (int32_t)x;
    *index = i;
    *fraction = x - (float)i;
    pit_round_restore(round);
    return 1;
}

void pit_prop_offset(int32_t kind, float out[3])
{
    if (!out)
        return;
    out[0] = out[1] = out[2] = 0.0f;
    // The same groups of kinds share a name in pit_bake_name, so a new kind has to be added in
    // both places.
    if (kind == 5 || kind == 10 || kind == 11) {
        out[0] = -0.39999998f;
        out[1] = 0.756f;
        out[2] = -1.1899999f;
    } else if (kind == 6 || kind == 12 || kind == 13) {
        out[0] = -0.23599999f;
        out[1] = 0.84f;
        out[2] = -1.2329999f;
    }
}

float pit_prop_yaw(int32_t kind)
{
    // Within a group the plain kind has no yaw, and the other two turn by the same amount in
    // opposite directions.
    if (kind == 10 || kind == 12)
        return 1.0471666f;
    if (kind == 11 || kind == 13)
        return -1.0471666f;
    return 0.0f;
}

const char *pit_bake_name(int32_t kind)
{
    switch (kind) {
    case 3:
        return "BAKE_FUEL";
    case 4:
        return "BAKE_LOLI";
    case 5:
    case 10:
    case 11:
        return "BAKE_GUN";
    case 6:
    case 12:
    case 13:
        return "BAKE_GUN2";
    default:
        // Other kinds have no bake name, so the caller must be ready for NULL.
        return NULL;
    }
}

float pit_blend_two_points(const float a[2], const float b[2], const float q[2], float value_a, float value_b)
{
    if (!a || !b || !q)
        return value_a;
    int round = pit_round_zero();
    float qa = (q[0] - a[0]) * (q[0] - a[0]) + (q[1] - a[1]) * (q[1] - a[1]);
    float qb = (q[0] - b[0]) * (q[0] - b[0]) + (q[1] - b[1]) * (q[1] - b[1]);
    float sum = qa + qb;
    // Each value is weighted by the squared distance to the other point: with qa = 1 and qb = 3,
    // value_a counts three quarters. At a the result is value_a. If both points and q coincide the
    // sum is zero and value_a is used.
    volatile float v = sum > 0.0f ? (qb * value_a + qa * value_b) / sum : value_a;
    pit_round_restore(round);
    return v;
}
