/*
 * course.h: the course queries of the lifted race, on the course data in
 * guest memory.
 *
 * The course's surface is its RNW4 block (GuestCourseSurface), copied
 * into guest memory by the race session's course loader, which first
 * checks it (sim_course_check_surface) and then relocates it
 * (sim_course_on_load). On it:
 *   - the ground query: the first upward-facing course triangle crossed
 *     by a vertical segment below a point, found by walking the block's
 *     k-d tree of triangles; the wheel contacts of a car and the height
 *     probe of the computer drivers are built on it;
 *   - the course distance of a position, from the road sections the tree
 *     leaves list;
 *   - the driving lines (ADLN or the older untagged form), prepared at
 *     every race start with ground heights, distances, slopes and segment
 *     data, and their small accessors;
 *   - the camera points' queries: the triangle under a point and a point
 *     swept toward a target, stopped short of the first wall it crosses.
 *
 * Every routine with float arithmetic is a twin (sim/core/sim_twin.h):
 * the name alone is the exact build, on the console float unit; the
 * suffix _nf is the native-float build. The camera queries exist once, in
 * the exact form, for both kinds of race session. Guest records are guest
 * addresses (uint32); their fields are in course_layout.h. Nothing here
 * keeps state between calls, and nothing reports: a miss is the answer.
 *
 * A course's triangle/leaf word packs a hit's triangle index in its low
 * 16 bits and its leaf index in its high 16 bits; cars, gadgets and
 * cameras keep it as the hint for their next query (negative: none).
 */
#ifndef KIVO_SIM_AI_COURSE_H
#define KIVO_SIM_AI_COURSE_H

#include <stdint.h>

#include "sim/ai/course/ai_hooks.h"
#include "sim/ai/course/course_layout.h"
#include "sim/core/sim_twin.h"

/* The tree walk gives up (a miss) on a tree of more split levels than
 * this, so a lying depth can neither overflow the stack nor shift by more
 * than the word has bits. */
#define SIM_COURSE_WALK_LEVELS_MAX 24

/* A ground query's hit, filled only by a hit. */
typedef struct CourseHit {
    float x, y, z;         /* hit point */
    int32_t surface;       /* surface kind 0 ... 31 */
    int32_t flags;         /* triangle flags byte */
    float shade_a, shade_b; /* 0 ... 1 at the hit point */
    float nx, ny, nz;      /* unit normal of the triangle's plane */
    float plane_d;         /* nx x + ny y + nz z + plane_d = 0 on the plane */
    uint16_t triangle;
    int16_t leaf;
} CourseHit;

static inline uint32_t sim_course_hit_word(const CourseHit *hit)
{
    return ((uint32_t)(uint16_t)hit->leaf << 16) | hit->triangle;
}

/* A straight segment tested against wall pieces by the camera sweep. */
typedef struct CourseSegment {
    float start[3];
    float end[3];
    int32_t hit;           /* 1 once a wall piece stopped it */
    float hit_point[3];
    float fraction;        /* hit measured back from the end: 0 at the end, 1 at the start */
} CourseSegment;

/* ------------------------------------------------------------------ */
/* Loading                                                              */

/* 1 when a course file's RNW4 block (size bytes readable from block, as
 * stored or relocated) is safe to query: the header and every record
 * array inside the block's own size, 2^depth leaves and 2^depth - 1
 * split bytes naming an axis, every vertex, triangle, section, wall and
 * wall-list index below its count, every leaf's triangle and section run
 * inside its list, every wall link leading to another wall point, every
 * float the queries read finite. The loader refuses a course it rejects. */
int sim_course_check_surface(const void *block, uint64_t size);
/* The same for a driving-line block, ADLN or older form as stored (an
 * ADLN block also relocated): its line set and every line's points lie
 * inside the block. */
int sim_course_check_lines(const void *block, uint64_t size);

/* Turns the address words of a surface block just copied into guest
 * memory into guest addresses; nothing when it already stands relocated
 * at this address. The list at +20 of a layout-variant record is left as
 * stored (its entries have no known size and nothing reads them). */
void sim_course_on_load(uint32_t surface);

/* The surface of a GuestCourse: word +220 of its course data record. */
uint32_t sim_course_surface_of(uint32_t course);

/* ------------------------------------------------------------------ */
/* Ground queries                                                       */

/* 1 and hit filled when a triangle lies below the point (x, y, z) within
 * the surface's box (a point above the box starts at its top); 0 and hit
 * untouched otherwise. */
SIM_DECLARE_TWIN(int, sim_course_ground_query, (uint32_t surface, CourseHit *hit, const float point[3]));
/* The two steps of the query: the walk from a node with `levels` split
 * levels below it (-1: a leaf) over its cell (min x, y, z, max x, y, z),
 * and the test of one leaf, both for the segment start .. end. */
SIM_DECLARE_TWIN(int, sim_course_walk_tree,
                 (uint32_t surface, CourseHit *hit, const float cell[6], const float start[3], const float end[3],
                  uint32_t node, int levels, uint32_t leaf));
SIM_DECLARE_TWIN(int, sim_course_test_leaf,
                 (uint32_t surface, CourseHit *hit, const float start[3], const float end[3], uint32_t leaf));

/* The ground under a wheel contact's probe point (from 5 m above it)
 * into the contact record; +48 says whether any was found. The car
 * placement's entry point is this one too. */
SIM_DECLARE_TWIN(void, sim_course_query_wheel_ground, (uint32_t course, uint32_t contact));
/* Every wheel contact of a car, then every wheel normal steeper than
 * y = 0.5 replaced by straight up (also one kept from an earlier frame). */
SIM_DECLARE_TWIN(void, sim_course_update_wheel_contacts, (uint32_t car));
/* Ground height under (x, y + 5, -v): the hit's height with *word the
 * triangle/leaf word and *miss 0; on a miss 0.0 with *miss 1 and *word
 * unchanged. */
SIM_DECLARE_TWIN(float, sim_course_height_at,
                 (uint32_t course, float x, float v, float y, uint32_t *word, int32_t *miss));

/* ------------------------------------------------------------------ */
/* Course distance                                                      */

/* The course distance of a position (course coordinates), 0 when no road
 * quad contains it. *hint (-1 none) is the caller's triangle/leaf word:
 * without a leaf above 0 in it a ground query from 1000 m above finds one
 * (and is stored back; a miss stores -1). */
SIM_DECLARE_TWIN(float, sim_course_line_nearest, (uint32_t course, const float position[3], uint32_t *hint));
/* The same on a surface, searching the hint's leaf; a leaf below 1 takes
 * a ground query from the position itself, stored back into *hint. */
SIM_DECLARE_TWIN(float, sim_course_distance_in_leaf, (uint32_t surface, const float position[3], uint32_t *hint));
/* 1 with out = (along, across, height above the quad) when the position
 * lies inside the quad A, B, C, D in the ground plane: A and C are two
 * neighbouring points of a section, B and D the same of the next. */
SIM_DECLARE_TWIN(int, sim_course_quad_coords,
                 (float out[3], const float position[3], const float a[3], const float b[3], const float c[3],
                  const float d[3]));

/* ------------------------------------------------------------------ */
/* Driving lines                                                        */

/* Links the line holder to the course and prepares the course's lines:
 * relocated or converted once, then every point's height, distance,
 * surface, slopes and segment data; lines of kinds 1, 2 and 7 whose
 * distances do not rise are dropped. Valid (+12) with kinds 3 and 4. */
SIM_DECLARE_TWIN(void, sim_course_init_lines, (uint32_t holder, uint32_t course));
SIM_DECLARE_TWIN(void, sim_course_prepare_lines, (uint32_t holder, uint32_t block));
/* The ground under (x, y + 5, -v) and its slopes along and across the
 * heading from four probes half a metre away: 1 with all outputs, 0 when
 * the ground or both probes of a direction are missing. */
SIM_DECLARE_TWIN(int, sim_course_sample_slopes,
                 (uint32_t course, float x, float v, float y, float heading, float *height, float *pitch, float *bank,
                  uint8_t *surface, uint8_t *flag));
/* Ground height under (x, y + 5, -v) into hit (a private one when NULL):
 * the height with *miss 0, or 0.0 with *miss 1. */
SIM_DECLARE_TWIN(float, sim_course_probe_height,
                 (uint32_t course, float x, float v, float y, int32_t *miss, CourseHit *hit));

/* Clears the work words of every point of the kind-5 line: 1, or 0 when
 * there is no line set or no such line. */
int sim_course_reset_line_marks(uint32_t holder);
/* The course distance of point index of the pit-lane line (kind 4); a
 * negative index counts from the end. 0.0 while the holder is not valid. */
float sim_course_line_point_distance(uint32_t holder, int32_t index);
/* The float at byte offset `offset` of point index of the pit-lane line;
 * 0.0 while the holder is not valid. */
float sim_course_line_point_field(uint32_t holder, int32_t index, uint32_t offset);
/* Point 8 - slot of the pit-lane line: its x, v, height, its pitch, bank,
 * heading and its value; nothing is written while the holder is not
 * valid. */
void sim_course_grid_position(uint32_t holder, int32_t slot, float position[3], float angles[3], int32_t *value);
/* Nonzero entries among the first 32 of the line set, as far as the set
 * has entries; 0 without a set. */
int sim_course_count_lines(uint32_t holder);
/* Guest address of point `index` of a line of the holder's course, by the
 * point layout of the course's line block (64-byte points, or the older
 * form's 40). */
uint32_t sim_course_line_point(uint32_t holder, uint32_t line, int32_t index);

/* ------------------------------------------------------------------ */
/* Camera points (exact form only)                                      */

/* The triangle/leaf word of the ground below (x, y + 10, z), or
 * 0xFFFFFFFF when there is none. */
uint32_t sim_course_surface_below(uint32_t course, const float point[3]);
/* Moves out from `from` toward `to`, extended by the margin, in steps of
 * at most 4 m (at most ten): 1 when a wall piece stopped it (the margin
 * short of the crossing, measured from `from`), 0 otherwise; out always
 * gets the resulting point and *word follows the ground under it. */
int sim_course_sweep_point(uint32_t course, float margin, const float from[3], const float to[3], float out[3],
                           uint32_t *word);
/* Tests the segment against the wall pieces of the word's triangle that
 * may cross the box, in list order, until one stops it. */
void sim_course_segment_walls(uint32_t surface, uint32_t word, float min_x, float min_z, float max_x, float max_z,
                              CourseSegment *segment);
/* 1 with the hit point and fraction written when the segment crosses the
 * wall piece from the wall point to its successor, from its inner side. */
int sim_course_wall_cross(uint32_t wall_point, CourseSegment *segment);
/* The next point of a wall polyline: the next record, or for a negative
 * link the polyline's first point (q + 16 + link x 16). Inline: the
 * collision's wall scans take it for every listed piece. */
static inline uint32_t sim_course_wall_successor(uint32_t wall_point)
{
    int32_t link = guest_get(wall_point, WALL_LINK);
    return wall_point + SURFACE_WALL_SIZE + (link < 0 ? (uint32_t)link * SURFACE_WALL_SIZE : 0u);
}

#endif
