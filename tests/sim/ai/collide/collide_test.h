/*
 * collide_test.h: what the collision tests share: both builds of the
 * twins side by side, a world of cars on a flat walled course, and
 * readers of the contact records.
 */
#ifndef KIVO_TESTS_SIM_AI_COLLIDE_TEST_H
#define KIVO_TESTS_SIM_AI_COLLIDE_TEST_H

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/ai/collide/collide.h"
#include "sim/ai/collide/collide_layout.h"
#include "sim/ai/course/course.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_rnw4.h"

struct CollideBuild {
    const char *name;
    decltype(&sim_collide_init) init;
    decltype(&sim_collide_step) step;
    decltype(&sim_collide_resolve) resolve;
    decltype(&sim_collide_begin_frame) begin_frame;
    decltype(&sim_collide_plan_motion) plan_motion;
    decltype(&sim_collide_store_end_pose) store_end_pose;
    decltype(&sim_collide_update_hit_strength) update_hit_strength;
    decltype(&sim_collide_write_back) write_back;
    decltype(&sim_collide_post_event) post_event;
    decltype(&sim_collide_respond_car) respond_car;
    decltype(&sim_collide_respond_vertex_wall) respond_vertex_wall;
    decltype(&sim_collide_respond_wall_point) respond_wall_point;
    decltype(&sim_collide_separate_cars) separate_cars;
    decltype(&sim_collide_push_out_walls) push_out_walls;
    decltype(&sim_collide_keep_wall_contacts) keep_wall_contacts;
    decltype(&sim_course_update_gadgets) update_gadgets;
    decltype(&sim_course_settle_gadgets) settle_gadgets;
    decltype(&sim_course_gadget_clamp_spin) clamp_spin;
    decltype(&sim_course_gadget_wall_contact) wall_contact;
    decltype(&sim_course_gadget_energy) energy;
    decltype(&sim_collide_sweep_walls) sweep_walls;
    decltype(&sim_collide_advance_to) advance_to;
    decltype(&sim_collide_keep_car_contacts) keep_car_contacts;
    decltype(&sim_collide_sweep_car) sweep_car;
};

#define COLLIDE_BUILD(s, label)                                                                                    \
    CollideBuild                                                                                                   \
    {                                                                                                              \
        label, sim_collide_init##s, sim_collide_step##s, sim_collide_resolve##s, sim_collide_begin_frame##s,       \
            sim_collide_plan_motion##s, sim_collide_store_end_pose##s, sim_collide_update_hit_strength##s,         \
            sim_collide_write_back##s, sim_collide_post_event##s, sim_collide_respond_car##s,                      \
            sim_collide_respond_vertex_wall##s, sim_collide_respond_wall_point##s, sim_collide_separate_cars##s,   \
            sim_collide_push_out_walls##s, sim_collide_keep_wall_contacts##s, sim_course_update_gadgets##s,        \
            sim_course_settle_gadgets##s, sim_course_gadget_clamp_spin##s, sim_course_gadget_wall_contact##s,      \
            sim_course_gadget_energy##s, sim_collide_sweep_walls##s, sim_collide_advance_to##s,                    \
            sim_collide_keep_car_contacts##s, sim_collide_sweep_car##s                                             \
    }

inline const CollideBuild kCollideBuilds[2] = {COLLIDE_BUILD(, "exact"), COLLIDE_BUILD(_nf, "native-float")};

/* A point of the collision plane: (x, y), which is course (x, -y). */
using Xy = std::array<float, 2>;

/* Flat ground over x, y in -200 ... 200 at height 0 (course y), with wall
 * polylines given in the collision plane. */
struct CollideCourse {
    FixtureRnw4 r;
    CollideCourse() { fixture_rnw4_add_square(r, -200, -200, 200, 200, 0); }
    void wall(const std::vector<Xy> &points, bool closed = false, uint16_t flags = 0)
    {
        std::vector<std::array<float, 2>> xz;
        for (const Xy &p : points)
            xz.push_back({p[0], -p[1]});
        fixture_rnw4_add_wall(r, xz, closed, flags);
    }
    FixtureRnw4 done(float margin = 1.0f)
    {
        fixture_rnw4_list_walls(r, margin);
        r.depth = 2;
        return r;
    }
};

struct CarShape {
    float front = 2.2f, rear = 2.0f, width = 1.8f, mass = 1200.0f, inertia = 150.0f;
};

/* Cars on a course: every car's spec has the shape, its ground word says
 * "none" (so the walls come from a ground query), its step is 1/60 s and
 * it is driven by a computer (no resting turn) unless a test says so. */
struct CollideWorld {
    GuestWorld world;
    explicit CollideWorld(int cars, CollideCourse course = CollideCourse(), CarShape shape = CarShape(),
                          float wall_margin = 1.0f)
        : world(cars)
    {
        world.load_course(fixture_course({}, {}, course.done(wall_margin)));
        for (int i = 0; i < cars; i++) {
            set_shape(i, shape);
            guest_set(car(i), CAR_GROUND_WORD, 0xFFFFFFFFu);
            guest_set(car(i), CAR_STEP, 1.0f / 60.0f);
            guest_set(car(i), CAR_CONTROL_KIND, (uint8_t)1);
        }
    }
    ~CollideWorld() { sim_ai_set_hooks(nullptr); }
    uint32_t race() const { return world.race; }
    uint32_t car(int i) const { return world.car(i); }
    uint32_t contact(int i) const { return collide_contact(world.race, i); }
    void set_shape(int i, const CarShape &s)
    {
        uint32_t spec = guest_car_spec(car(i));
        guest_set(spec, SPEC_FRONT_EXTENT, s.front);
        guest_set(spec, SPEC_REAR_EXTENT, s.rear);
        guest_set(spec, SPEC_BODY_WIDTH, s.width);
        guest_set(spec, SPEC_MASS, s.mass);
        guest_set(spec, SPEC_PITCH_INERTIA, s.inertia);
    }
    /* Pose and motion in the collision plane. */
    void place(int i, float x, float y, float heading, float vx = 0, float vy = 0, float rate = 0, float z = 0)
    {
        guest_set(car(i), CAR_POSITION, 0, x);
        guest_set(car(i), CAR_POSITION, 1, y);
        guest_set(car(i), CAR_POSITION, 2, z);
        guest_set(car(i), CAR_VELOCITY, 0, vx);
        guest_set(car(i), CAR_VELOCITY, 1, vy);
        guest_set(car(i), CAR_VELOCITY, 2, 0.0f);
        guest_set(car(i), CAR_HEADING, heading);
        guest_set(car(i), CAR_YAW_RATE, rate);
    }
    float x(int i) const { return guest_get(car(i), CAR_POSITION, 0); }
    float y(int i) const { return guest_get(car(i), CAR_POSITION, 1); }
};

/* Which side of the line from p0 to p1 a point lies: > 0 to the left
 * (in front of a wall running that way), < 0 to the right (beyond it). */
inline double side_of(Xy p0, Xy p1, Xy p)
{
    return ((double)p1[0] - p0[0]) * ((double)p[1] - p0[1]) - ((double)p1[1] - p0[1]) * ((double)p[0] - p0[0]);
}

/* A vertex's world position at the end of the frame / now. */
inline Xy end_vertex(uint32_t contact, int k)
{
    uint32_t v = collide_vertex(contact, k);
    return {guest_get(v, VX_END, 0), guest_get(v, VX_END, 1)};
}

/* Records message 400 posts. */
struct HitMessages {
    struct Post {
        uint32_t race, car;
        int32_t kind, part;
        float strength;
    };
    std::vector<Post> posts;
    void install()
    {
        SimAiHooks h{};
        h.user = this;
        auto record = [](void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t,
                         int32_t, int32_t, int32_t i5, int32_t, uint32_t *) -> int32_t {
            if (id == COLLIDE_MESSAGE_HIT)
                static_cast<HitMessages *>(user)->posts.push_back({race, car, i0, i1, float_of((uint32_t)i5)});
            return 0;
        };
        h.dispatch_message = record;
        h.dispatch_message_nf = record;
        sim_ai_set_hooks(&h);
    }
};

#endif
