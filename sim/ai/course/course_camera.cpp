/*
 * course_camera.cpp: the race cameras' course queries: the triangle under
 * a point, and a point swept toward a target that stops short of the
 * first wall piece its path crosses.
 *
 * These exist once, in the exact form, for both kinds of race session:
 * the cameras are the race session's, not the lifted race's, and both
 * sessions see the course through the same answers. Wall pieces run from
 * a wall point to its successor by the car collision's rule; the wall
 * point flags are not read here.
 */
#define SIM_NF 0
#include "sim/ai/course/course_local.h"

// Step length and count bound the sweep together: a path longer than 40 m ends 40 m along, not at
// its target.
#define COURSE_SWEEP_STEP 4.0f    /* metres per step along the path */
#define COURSE_SWEEP_STEPS 10     /* at most ten steps: 40 m */
#define COURSE_CAMERA_ABOVE 10.0f /* the ground below a point is sought from this far above it */
#define COURSE_WALL_PROBE 10000.0f
#define COURSE_WORD_NONE 0xFFFFFFFFu

static float course_length3(const float d[3])
{
    return sim_sqrt(sim_add(sim_add(sim_mul(d[0], d[0]), sim_mul(d[1], d[1])), sim_mul(d[2], d[2])));
}

// Returns the packed hit word, or COURSE_WORD_NONE when the query finds no ground. That value has
// its top bit set, which sim_course_segment_walls takes as "triangle not known".
uint32_t sim_course_surface_below(uint32_t course, const float point[3])
{
    float at[3] = {point[0], sim_add(point[1], COURSE_CAMERA_ABOVE), point[2]};
    CourseHit hit;
    if (!sim_course_ground_query(sim_course_surface_of(course), &hit, at))
        return COURSE_WORD_NONE;
    return sim_course_hit_word(&hit);
}

// Tests x and z only and works one way: the segment must start on the non-positive side of the
// piece q to successor and end on the non-negative side. hit_point and fraction are written only
// on a crossing; seg->hit is left to the caller.
int sim_course_wall_cross(uint32_t q, CourseSegment *seg)
{
    uint32_t next = sim_course_wall_successor(q);
    float p0x = guest_get(q, WALL_X), p0z = guest_get(q, WALL_Z);
    float p1x = guest_get(next, WALL_X), p1z = guest_get(next, WALL_Z);
    float dx = sim_sub(p1x, p0x), dz = sim_sub(p1z, p0z);
    const float *s = seg->start, *t = seg->end;
    float o = sim_sub(sim_mul(dx, sim_sub(t[2], p0z)), sim_mul(dz, sim_sub(t[0], p0x)));
    if (o < 0.0f)
        return 0;
    float ts = sim_sub(sim_mul(dx, sim_sub(s[2], p0z)), sim_mul(dz, sim_sub(s[0], p0x)));
    if (ts > 0.0f)
        return 0;
    float u = sim_sub(t[0], s[0]), v = sim_sub(t[2], s[2]);
    // The piece's two ends must also lie on opposite sides of the segment's line, or on it;
    // otherwise only the wall's extension is crossed.
    if (sim_sub(sim_mul(u, sim_sub(p0z, t[2])), sim_mul(v, sim_sub(p0x, t[0]))) < 0.0f ||
        sim_sub(sim_mul(u, sim_sub(p1z, t[2])), sim_mul(v, sim_sub(p1x, t[0]))) > 0.0f)
        return 0;
    // The fraction runs back from the end: 0 at end, 1 at start. For a wall from (0, 0) to (10, 0)
    // and a segment from z = -3 to z = 1 at x = 5, o = 10 and ts = -30, so f = 0.25 and the hit is
    // at z = 1 - 4 * 0.25 = 0.
    float f = sim_div(o, sim_sub(o, ts));
    for (int a = 0; a < 3; a++)
        seg->hit_point[a] = sim_sub(t[a], sim_mul(sim_sub(t[a], s[a]), f));
    seg->fraction = f;
    return 1;
}

// One bit for each side of the box the point lies beyond; a point on the edge counts as inside.
static int course_outcode(float x, float z, float min_x, float min_z, float max_x, float max_z)
{
    return (min_x > x ? 1 : 0) | (max_x < x ? 2 : 0) | (min_z > z ? 4 : 0) | (max_z < z ? 8 : 0);
}

// Tests only the walls listed by one triangle, and the first crossed in list order wins. seg->hit
// must be 0 on entry, or no wall is tested.
void sim_course_segment_walls(uint32_t surface, uint32_t word, float min_x, float min_z, float max_x, float max_z,
                              CourseSegment *seg)
{
    // With no known triangle, the one under the box's centre is used, sought from high above;
    // without ground there, seg stays unchanged.
    if ((int32_t)word < 0) {
        float at[3] = {sim_mul(sim_add(min_x, max_x), 0.5f), COURSE_WALL_PROBE, sim_mul(sim_add(min_z, max_z), 0.5f)};
        CourseHit hit;
        if (!sim_course_ground_query(surface, &hit, at))
            return;
        word = sim_course_hit_word(&hit);
        if ((int32_t)word < 0)
            return;
    }
    // The low 16 bits of the word are the triangle index.
    uint32_t triangle = guest_get(surface, SURFACE_TRIANGLES) + SURFACE_TRIANGLE_SIZE * (word & 0xFFFFu);
    uint32_t walls = guest_get(triangle, TRIANGLE_WALLS);
    // A walls word of 0x03000010 gives first = 16 and count = 3.
    uint32_t first = walls & TRIANGLE_WALL_FIRST_MASK, count = walls >> TRIANGLE_WALL_COUNT_SHIFT;
    uint32_t index = guest_get(surface, SURFACE_WALL_INDEX), points = guest_get(surface, SURFACE_WALLS);
    for (uint32_t i = 0; i < count && !seg->hit; i++) {
        uint32_t q = points + SURFACE_WALL_SIZE * (uint32_t)guest_read_i16(index + 2u * (first + i));
        uint32_t s = sim_course_wall_successor(q);
        int oq = course_outcode(guest_get(q, WALL_X), guest_get(q, WALL_Z), min_x, min_z, max_x, max_z);
        int os = course_outcode(guest_get(s, WALL_X), guest_get(s, WALL_Z), min_x, min_z, max_x, max_z);
        // A shared bit means both ends lie beyond the same side of the box, so the piece cannot
        // touch it.
        if (oq == 0 || (oq & os) == 0)
            seg->hit = sim_course_wall_cross(q, seg);
    }
}

// Returns 1 only when a wall stops the point. *word is read as the triangle under from and moves
// on with each step that finds ground, so each step tests the walls of the triangle at its own
// start.
int sim_course_sweep_point(uint32_t course, float margin, const float from[3], const float to[3], float out[3],
                           uint32_t *word)
{
    for (int a = 0; a < 3; a++)
        out[a] = to[a];
    float d[3] = {sim_sub(to[0], from[0]), sim_sub(to[1], from[1]), sim_sub(to[2], from[2])};
    float length = course_length3(d);
    // Keeps the division by length below away from zero; out is then the target itself.
    if (length < sim_f(COURSE_SWEEP_MIN))
        return 0;
    // The path is lengthened by margin so that a wall just behind the target still counts. With
    // length 10 and margin 1, total is 11 and the steps end at 4, 8 and 11.
    float k = sim_div(sim_add(length, margin), length);
    float e[3] = {sim_mul(d[0], k), sim_mul(d[1], k), sim_mul(d[2], k)};
    float total = course_length3(e);

    uint32_t surface = sim_course_surface_of(course);
    float s = 0.0f, p[3] = {from[0], from[1], from[2]};
    int steps = 0, last = 0;
    for (;;) {
        s = sim_add(s, COURSE_SWEEP_STEP);
        if (total <= s) {
            s = total;
            last = 1;
        }
        float f = sim_div(s, total);
        float q[3];
        for (int a = 0; a < 3; a++)
            q[a] = sim_add(sim_mul(e[a], f), from[a]);

        CourseSegment seg = {};
        for (int a = 0; a < 3; a++) {
            seg.start[a] = p[a];
            seg.end[a] = q[a];
        }
        sim_course_segment_walls(surface, *word, p[0] < q[0] ? p[0] : q[0], p[2] < q[2] ? p[2] : q[2],
                                 p[0] > q[0] ? p[0] : q[0], p[2] > q[2] ? p[2] : q[2], &seg);
        if (seg.hit) {
            float w[3] = {sim_sub(seg.hit_point[0], from[0]), sim_sub(seg.hit_point[1], from[1]),
                          sim_sub(seg.hit_point[2], from[2])};
            float n = course_length3(w);
            // The stop is pulled back toward from by margin, and no further than from itself. A
            // hit nearer than COURSE_SWEEP_NEAR is kept as it is, without dividing by a tiny n.
            if (n > sim_f(COURSE_SWEEP_NEAR)) {
                float left = sim_sub(n, margin);
                float scale = sim_div(left > 0.0f ? left : 0.0f, n);
                for (int a = 0; a < 3; a++)
                    w[a] = sim_mul(w[a], scale);
            }
            for (int a = 0; a < 3; a++)
                out[a] = sim_add(from[a], w[a]);
            return 1;
        }

        float below[3] = {q[0], sim_add(q[1], COURSE_CAMERA_ABOVE), q[2]};
        CourseHit hit;
        // Off the ground the point stays at the end of the previous step, and *word keeps that
        // step's triangle.
        if (!sim_course_ground_query(surface, &hit, below) || hit.leaf < 0) {
            for (int a = 0; a < 3; a++)
                out[a] = p[a];
            return 0;
        }
        *word = sim_course_hit_word(&hit);
        for (int a = 0; a < 3; a++)
            out[a] = q[a];
        if (last)
            return 0;
        steps++;
        for (int a = 0; a < 3; a++)
            p[a] = q[a];
        // After nine full steps the tenth is marked last.
        if (steps == COURSE_SWEEP_STEPS - 1)
            last = 1;
    }
}
