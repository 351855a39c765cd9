/*
 * course_test.h: what the course queries' tests share: both builds of
 * every twin side by side and a world with a course loaded (the host
 * rounding the native-float build runs under is the car tests'
 * HostRoundToZero).
 */
#ifndef KIVO_TESTS_SIM_AI_COURSE_TEST_H
#define KIVO_TESTS_SIM_AI_COURSE_TEST_H

#include <cstdint>
#include <vector>

#include "sim/ai/course/course.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_lines.h"
#include "tools/fixture/fixture_rnw4.h"

/* One build of the twins. */
struct CourseBuild {
    const char *name;
    decltype(&sim_course_ground_query) ground_query;
    decltype(&sim_course_walk_tree) walk_tree;
    decltype(&sim_course_test_leaf) test_leaf;
    decltype(&sim_course_query_wheel_ground) query_wheel_ground;
    decltype(&sim_course_update_wheel_contacts) update_wheel_contacts;
    decltype(&sim_course_height_at) height_at;
    decltype(&sim_course_line_nearest) line_nearest;
    decltype(&sim_course_distance_in_leaf) distance_in_leaf;
    decltype(&sim_course_quad_coords) quad_coords;
    decltype(&sim_course_init_lines) init_lines;
    decltype(&sim_course_sample_slopes) sample_slopes;
    decltype(&sim_course_probe_height) probe_height;
};

#define COURSE_BUILD(suffix, label)                                                                        \
    CourseBuild                                                                                            \
    {                                                                                                      \
        label, sim_course_ground_query##suffix, sim_course_walk_tree##suffix, sim_course_test_leaf##suffix, \
            sim_course_query_wheel_ground##suffix, sim_course_update_wheel_contacts##suffix,               \
            sim_course_height_at##suffix, sim_course_line_nearest##suffix,                                 \
            sim_course_distance_in_leaf##suffix, sim_course_quad_coords##suffix,                           \
            sim_course_init_lines##suffix, sim_course_sample_slopes##suffix,                               \
            sim_course_probe_height##suffix                                                                \
    }

inline const CourseBuild kCourseBuilds[2] = {COURSE_BUILD(, "exact"), COURSE_BUILD(_nf, "native-float")};

/* A world with a course loaded from a surface (and lines). */
struct CourseWorld {
    GuestWorld world;
    explicit CourseWorld(const FixtureRnw4 &r, const std::vector<uint8_t> &lines = {}, int cars = 1) : world(cars)
    {
        world.load_course(fixture_course({}, {}, r), lines);
    }
    uint32_t surface() const { return world.surface; }
    uint32_t course() const { return world.course; }
};

#endif
