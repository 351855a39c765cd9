/*
 * collide.h: the lifted race's collision system and the course gadgets.
 *
 * Every car is an octagon in the horizontal plane (a rectangle with
 * chamfered corners) that moves along its velocity from the start of the
 * frame (time 0) to its end (time 1), stops at the earliest contact,
 * responds and moves on. One collision manager per race (race +55916) and
 * one contact object per car (collide_layout.h) live in guest memory.
 * Each frame the race step copies the cars into their contacts, runs the
 * per-car pass (every car alone against the course walls) or the full
 * pass (all cars against each other and the walls) and writes the cars
 * back. Every impulse is announced once as a collision event: the car's
 * reaction state, race-manager message 400 and the strongest hit kept for
 * the sound.
 *
 * The course gadgets are the course's movable props: rigid bodies with up
 * to eight contact points that cars push about, that tumble, bounce off
 * the ground and slide along the walls. Their list is native (built by
 * the race session's course loader; tests build it directly).
 *
 * Every routine with float arithmetic is a twin (sim/core/sim_twin.h):
 * the name alone is the exact build, on the console float unit; the
 * suffix _nf the native-float build. Guest records are guest addresses.
 * A race has at most six cars: every loop over the race's car count takes
 * at most six, since the six contact objects end where the race's
 * regulation block begins.
 */
#ifndef KIVO_SIM_AI_COLLIDE_H
#define KIVO_SIM_AI_COLLIDE_H

#include <stdint.h>

#include "sim/ai/course/course.h"
#include "sim/core/sim_twin.h"

/* ------------------------------------------------------------------ */
/* Entry points                                                         */

/* The manager and the contacts of every car: the shared constants, the
 * outlines, the pair reach tables. At race start after the copy in, and
 * again whenever a car was moved by other means (replay keyframes). */
SIM_DECLARE_TWIN(void, sim_collide_init, (uint32_t race));
/* The cars' positions, velocities, headings and ground words into their
 * contacts. */
void sim_collide_sync_cars(uint32_t race);
/* The per-car pass for cars first ... count - 1, between the copies. */
SIM_DECLARE_TWIN(void, sim_collide_step, (uint32_t race, int32_t first));
/* The full pass, between the copies. */
SIM_DECLARE_TWIN(void, sim_collide_resolve, (uint32_t race));

/* ------------------------------------------------------------------ */
/* Records and poses                                                    */

/* The race's car count as the collision loops take it: 0 ... 6. */
int sim_collide_car_count(uint32_t race);

SIM_DECLARE_TWIN(void, sim_collide_init_contact,
                 (uint32_t contact, int32_t index, uint32_t course, uint32_t car, float front, float rear, float width,
                  float chamfer, float chamfer2, float mass, float inertia));
SIM_DECLARE_TWIN(void, sim_collide_begin_frame, (uint32_t contact, float dt));
/* Switching car contact off releases every link to another car's edge. */
void sim_collide_set_car_contact(uint32_t contact, int32_t on);
/* slot 0: the current outline, 1: the end outline. */
SIM_DECLARE_TWIN(void, sim_collide_place_outline, (uint32_t contact, float heading, float x, float y, int slot));
SIM_DECLARE_TWIN(void, sim_collide_plan_motion, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_advance_to, (uint32_t contact, float time));
SIM_DECLARE_TWIN(void, sim_collide_translate, (uint32_t contact, float dx, float dy));
SIM_DECLARE_TWIN(void, sim_collide_store_end_pose, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_update_hit_strength, (uint32_t contact, uint32_t car));
void sim_collide_read_cars(uint32_t race);
/* The copy out, with the collision kick into each car's motion record. */
SIM_DECLARE_TWIN(void, sim_collide_write_back, (uint32_t race));

/* ------------------------------------------------------------------ */
/* Collision events                                                     */

#define COLLIDE_EVENT_WALL 0
#define COLLIDE_EVENT_CAR 1
#define COLLIDE_EVENT_GADGET 2
/* race-manager message of a collision event */
#define COLLIDE_MESSAGE_HIT 400

/* kind: COLLIDE_EVENT_*; part: vertex 0 ... 7 or 8 + edge. */
SIM_DECLARE_TWIN(void, sim_collide_post_event, (uint32_t car, int32_t kind, int32_t part, float strength));
void sim_collide_react_car_hit(uint32_t car, int32_t part);

/* ------------------------------------------------------------------ */
/* Course walls                                                         */

typedef void (*CollideWallTest)(uint32_t wall_point, uint32_t contact);

/* The successor and predecessor of a wall point along its polyline, by
 * the cars' rule: a negative link closes the polyline back to its first
 * point, a positive one on the first point leads to its last. */
static inline uint32_t sim_collide_wall_next(uint32_t wall_point) { return sim_course_wall_successor(wall_point); }
uint32_t sim_collide_wall_prev(uint32_t wall_point);

SIM_DECLARE_TWIN(void, sim_collide_walls_in_box,
                 (uint32_t contact, float min_x, float min_y, float max_x, float max_y, CollideWallTest test));
SIM_DECLARE_TWIN(int, sim_collide_sweep_walls, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_wall_sweep_test, (uint32_t wall_point, uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_push_out_test, (uint32_t wall_point, uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_push_out_walls, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_keep_wall_contacts, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_respond_vertex_wall, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_respond_wall_point, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_vertex_wall_impulse,
                 (uint32_t contact, float impulse[2], const float rotation[2], const float point_velocity[2]));
SIM_DECLARE_TWIN(void, sim_collide_wall_point_impulse,
                 (uint32_t contact, float impulse[2], const float point_velocity[2], const float normal[2],
                  const float lever[2]));
SIM_DECLARE_TWIN(void, sim_collide_friction,
                 (uint32_t contact, const float impulse[2], const float point_velocity[2], float friction[3]));
SIM_DECLARE_TWIN(void, sim_collide_snap_vertex_to_wall, (uint32_t contact));

/* ------------------------------------------------------------------ */
/* Passes and car-to-car contact                                        */

SIM_DECLARE_TWIN(void, sim_collide_single_car, (uint32_t race, int32_t i));
SIM_DECLARE_TWIN(void, sim_collide_pass, (uint32_t manager));
SIM_DECLARE_TWIN(void, sim_collide_separate_cars, (uint32_t contact, int32_t other));
SIM_DECLARE_TWIN(void, sim_collide_sweep_car, (uint32_t contact, int32_t other));
SIM_DECLARE_TWIN(void, sim_collide_keep_car_contacts, (uint32_t contact));
SIM_DECLARE_TWIN(void, sim_collide_respond_car, (uint32_t contact));
/* rotation: (cos, sin) of a heading. */
SIM_DECLARE_TWIN(float, sim_collide_car_impulse,
                 (uint32_t contact, float impulse[2], const float own[2], const float other[2]));
SIM_DECLARE_TWIN(void, sim_collide_close_car_gap, (uint32_t contact, const float own[2], const float other[2]));
SIM_DECLARE_TWIN(void, sim_collide_resting_turn, (uint32_t contact, float last));

/* ------------------------------------------------------------------ */
/* Course gadgets                                                       */

#define GADGET_DEF_SIZE 160
#define GADGET_POINTS_MAX 8
#define GADGET_FLAG_STOPS 1u  /* stops 1.7 s after its first hit; livelier car hits */
#define GADGET_FLAG_FIXED 2u
#define GADGET_POINT_RESTING 2

/* A gadget kind as the course file stores it (160 bytes, read through
 * these helpers, since the record is the file's bytes). */
typedef struct GadgetDef {
    uint8_t bytes[GADGET_DEF_SIZE];
} GadgetDef;

/* A placed gadget: the 160-byte instance record that the course loader
 * fills and the gadget step moves. */
typedef struct CourseGadget {
    int32_t def_index;
    float pos[3];
    float angles[3];         /* radians, kept in [0, 2 pi) */
    float rot[9];            /* row-major, from the angles */
    float ref_point[3];      /* the kind's contact point 0 */
    float shade_a, shade_b;  /* multiples of 1/255 */
    int32_t fixed;           /* 1: never moves */
    const GadgetDef *def;
    float vel[3];
    float spin[3];           /* about the body axes */
    float ground[4];         /* plane under the gadget: nx, ny, nz, d */
    float impulse;           /* this step's impulses */
    uint8_t point_state[8];  /* 2: resting on the ground */
    uint8_t timer;           /* 0 not hit yet, else frames since the first hit plus one */
    uint8_t pad_[3];
    int32_t active;          /* 0: at rest for good */
    int32_t hint;            /* triangle/leaf word of the ground under it, -1 none */
} CourseGadget;

static_assert(sizeof(CourseGadget) == 160, "the 160-byte instance record");
static_assert(__builtin_offsetof(CourseGadget, fixed) == 84 && __builtin_offsetof(CourseGadget, def) == 88 &&
                  __builtin_offsetof(CourseGadget, ground) == 120 && __builtin_offsetof(CourseGadget, point_state) == 140 &&
                  __builtin_offsetof(CourseGadget, active) == 152 && __builtin_offsetof(CourseGadget, hint) == 156,
              "the instance record's words");

typedef struct CourseGadgetList {
    int32_t section_count;         /* S: sections 0 ... S */
    int32_t instance_count;
    CourseGadget *instances;
    const int32_t *section_first;  /* S + 1 entries */
    const int32_t *section_size;   /* S + 1 entries */
} CourseGadgetList;

/* The kind's fields. */
int16_t gadget_def_model(const GadgetDef *def);
uint8_t gadget_def_flags(const GadgetDef *def);
uint8_t gadget_def_point_count(const GadgetDef *def);
float gadget_def_inertia(const GadgetDef *def, int axis);
float gadget_def_point(const GadgetDef *def, int k, int axis);
float gadget_def_radius(const GadgetDef *def);
float gadget_def_mass(const GadgetDef *def);

SIM_DECLARE_TWIN(void, sim_course_settle_gadgets, (CourseGadgetList *list, uint32_t course));
SIM_DECLARE_TWIN(void, sim_course_update_gadgets, (CourseGadgetList *list, uint32_t race, float dt));

/* The five planes of a car's box (nx, ny, nz, d each) from its contact,
 * with its position and velocity in course coordinates. */
SIM_DECLARE_TWIN(void, sim_course_gadget_car_box,
                 (uint32_t contact, float planes[5][4], float position[3], float velocity[3]));
SIM_DECLARE_TWIN(void, sim_course_gadget_integrate, (CourseGadget *g, float dt));
SIM_DECLARE_TWIN(void, sim_course_gadget_point_world, (const CourseGadget *g, int k, float out[3]));
SIM_DECLARE_TWIN(void, sim_course_gadget_rotate, (float out[3], const float m[9], const float v[3], int transposed));
SIM_DECLARE_TWIN(void, sim_course_gadget_ground_contact, (CourseGadget *g, const float world[][3], int count));
SIM_DECLARE_TWIN(int, sim_course_gadget_apply_impulse, (CourseGadget *g, int k, const float normal[3]));
SIM_DECLARE_TWIN(void, sim_course_gadget_walls,
                 (CourseGadget *g, uint32_t surface, const float start[3], const float world[][3]));
SIM_DECLARE_TWIN(int, sim_course_gadget_wall_contact,
                 (CourseGadget *g, uint32_t wall_point, const float start[3], const float world[][3]));
SIM_DECLARE_TWIN(float, sim_course_gadget_car_push,
                 (CourseGadget *g, int k, const float planes[5][4], const float car_pos[3], const float car_vel[3],
                  float car_rate));
SIM_DECLARE_TWIN(float, sim_course_gadget_energy, (const CourseGadget *g));
SIM_DECLARE_TWIN(void, sim_course_gadget_clamp_spin, (CourseGadget *g));
/* The gadgets' successor of a wall point: s + link x 16 for a negative
 * link (unlike the cars' rule), else the next record. */
uint32_t sim_course_gadget_wall_next(uint32_t wall_point);

/* ------------------------------------------------------------------ */
/* Gadget rotation maths (shared with the race session)                 */

/* Portable single-precision sine, cosine and arc tangent: the same bits on
 * every host and C library, within one unit in the last place of the
 * correctly rounded value over +-32 pi (and defined everywhere). */
float kivo_sinf(float x);
float kivo_cosf(float x);
float kivo_atan2f(float y, float x);

/* The row-major rotation matrix of the Euler angles (ax, ay, az). */
void race_euler_to_matrix(float ax, float ay, float az, float m[9]);
/* Rests a gadget on the plane n . p + d = 0: its shades, its plane and,
 * unless it is fixed or the normal is zero, its tilt onto the plane and
 * its reference point onto the plane. */
void race_gadget_rest_on_plane(CourseGadget *g, const float n[3], float d, float shade_a, float shade_b);

#endif
