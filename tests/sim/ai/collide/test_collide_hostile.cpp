/*
 * Hostile input: every twin links in both forms, and collision frames
 * over motion and shapes that are NaN, exponent 255 or zero, wall links
 * that loop and a wall list that claims 255 entries stay inside the
 * race and end.
 */
#include "collide_test.h"

#include <gtest/gtest.h>

#include <set>

// Guards the collision twins in two ways. Taking the address of both forms of each listed function
// makes a missing definition fail at link time, and a set of those addresses shows that none is
// shared. The second test then drives init, resolve and step through each build's table with
// broken bit patterns in the cars and the walls. It asks nothing of the resulting motion: the
// calls must return, and the race bytes behind the contacts must be unchanged.
TEST(CollideTwins, EveryTwinLinksInBothForms)
{
#define TWIN(name) reinterpret_cast<const void *>(&name), reinterpret_cast<const void *>(&name##_nf)
    const void *twins[] = {
        TWIN(sim_collide_init),
        TWIN(sim_collide_step),
        TWIN(sim_collide_resolve),
        TWIN(sim_collide_init_contact),
        TWIN(sim_collide_begin_frame),
        TWIN(sim_collide_place_outline),
        TWIN(sim_collide_plan_motion),
        TWIN(sim_collide_advance_to),
        TWIN(sim_collide_translate),
        TWIN(sim_collide_store_end_pose),
        TWIN(sim_collide_update_hit_strength),
        TWIN(sim_collide_write_back),
        TWIN(sim_collide_post_event),
        TWIN(sim_collide_walls_in_box),
        TWIN(sim_collide_sweep_walls),
        TWIN(sim_collide_wall_sweep_test),
        TWIN(sim_collide_push_out_test),
        TWIN(sim_collide_push_out_walls),
        TWIN(sim_collide_keep_wall_contacts),
        TWIN(sim_collide_respond_vertex_wall),
        TWIN(sim_collide_respond_wall_point),
        TWIN(sim_collide_vertex_wall_impulse),
        TWIN(sim_collide_wall_point_impulse),
        TWIN(sim_collide_friction),
        TWIN(sim_collide_snap_vertex_to_wall),
        TWIN(sim_collide_single_car),
        TWIN(sim_collide_pass),
        TWIN(sim_collide_separate_cars),
        TWIN(sim_collide_sweep_car),
        TWIN(sim_collide_keep_car_contacts),
        TWIN(sim_collide_respond_car),
        TWIN(sim_collide_car_impulse),
        TWIN(sim_collide_close_car_gap),
        TWIN(sim_collide_resting_turn),
        TWIN(sim_course_settle_gadgets),
        TWIN(sim_course_update_gadgets),
        TWIN(sim_course_gadget_car_box),
        TWIN(sim_course_gadget_integrate),
        TWIN(sim_course_gadget_point_world),
        TWIN(sim_course_gadget_rotate),
        TWIN(sim_course_gadget_ground_contact),
        TWIN(sim_course_gadget_apply_impulse),
        TWIN(sim_course_gadget_walls),
        TWIN(sim_course_gadget_wall_contact),
        TWIN(sim_course_gadget_car_push),
        TWIN(sim_course_gadget_energy),
        TWIN(sim_course_gadget_clamp_spin),
    };
#undef TWIN
    // A set drops duplicates, so its size falls short if a name is listed twice or if two
    // functions share one address, as when a linker folds identical bodies.
    std::set<const void *> distinct(std::begin(twins), std::end(twins));
    EXPECT_EQ(distinct.size(), std::size(twins));
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

TEST(CollideHostile, FramesOverBrokenMotionShapesAndWallsStayInsideTheRace)
{
    const uint32_t nan = 0x7FC00000u, exp255 = 0x7F800001u, neg255 = 0xFF812345u, inf = 0x7F800000u;
    // The last two are the smallest denormal and negative zero: both are finite, yet as divisors
    // they overflow or give infinity.
    const uint32_t patterns[] = {nan, exp255, neg255, inf, 0x00000001u, 0x80000000u};
    for (const CollideBuild &b : kCollideBuilds) {
        for (uint32_t p : patterns) {
            SCOPED_TRACE(testing::Message() << b.name << " pattern " << std::hex << p);
            CollideCourse course;
            course.wall({{10, 10}, {-10, 10}});
            course.wall({{-5, -5}, {5, -5}, {5, 5}}, true);
            course.r.walls.back().link = -1; /* its last point leads to itself */
            course.r.walls[0].link = 300;    /* a predecessor far outside the list */
            // The links are broken before this call because the world takes its own copy of the
            // course; later edits to course would not reach it. The shape also has zero width and
            // mass, so reciprocals and outline directions divide by zero.
            CollideWorld w(6, course, CarShape{float_of(p), 2.0f, 0.0f, 0.0f, float_of(p)});
            /* triangle 0 claims 255 wall entries */
            guest_set(guest_get(w.world.surface, SURFACE_TRIANGLES), TRIANGLE_WALLS, 0xFF000000u);
            for (int i = 0; i < 6; i++) {
                // The cars stand 1 m apart, well within each other's length, so the pair code has
                // neighbours to work on as well as walls. The velocity along y stays a sound 30.
                w.place(i, (float)i, 0.0f, float_of(p), float_of(p), 30.0f, float_of(p));
                // Even cars have no ground word and need the ground query; odd cars bring the word
                // 0 instead.
                guest_set(w.car(i), CAR_GROUND_WORD, i & 1 ? 0u : 0xFFFFFFFFu);
                // Kind 0 is a human driver, which also opens the resting turn to the broken
                // values.
                guest_set(w.car(i), CAR_CONTROL_KIND, (uint8_t)0);
            }
            std::vector<uint8_t> before(256), after(256);
            // This block lies behind the six contacts, so a write that runs off the end of the
            // last one lands in it.
            guest_load(before.data(), w.race() + RACE_REGULATION_AT, before.size());
            b.init(w.race());
            // init runs once, so whatever broken state a frame leaves in the contacts feeds the
            // next.
            for (int frame = 0; frame < 3; frame++) {
                b.resolve(w.race());
                // The first car alternates 0, 1, 0, so both the full step and the one that skips
                // car 0 are run.
                b.step(w.race(), frame & 1);
            }
            guest_load(after.data(), w.race() + RACE_REGULATION_AT, after.size());
            EXPECT_EQ(before, after);
        }
    }
}
