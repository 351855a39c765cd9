/*
 * What the camera tests share: float bits, the rounding-mode check, and
 * a DiveCarState with stub hooks whose answers a test sets.
 */
#ifndef KIVO_TESTS_PRESENT_CAMERAS_SUPPORT_H
#define KIVO_TESTS_PRESENT_CAMERAS_SUPPORT_H

#include "present/cameras/cameras.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_rep4.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

inline uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

/* The course-side answers of the stub hooks. */
struct CourseStub {
    int ground = 1;          /* ground_height finds a surface */
    float ground_y = 0.0f;   /* at this height */
    int line = 1;            /* line_point answers */
    int mounts = 0;          /* mount_exists answers below this count */
    int32_t surface = 1;     /* surface_below */
    int walls = 0;           /* wall moves the point to wall_point */
    float wall_point[3] = {0, 0, 0};
    int wall_calls = 0;
};

inline int stub_ground(void *user, float, float, float, float *height)
{
    CourseStub *s = (CourseStub *)user;
    *height = s->ground_y;
    return s->ground;
}

/* The line runs along z at x = 0, y = 0. */
inline int stub_line(void *user, float distance, float point[3])
{
    point[0] = 0.0f;
    point[1] = 0.0f;
    point[2] = distance;
    return ((CourseStub *)user)->line;
}

inline int stub_mount(void *user, int32_t index) { return index < ((CourseStub *)user)->mounts; }

inline int32_t stub_surface(void *user, const float *) { return ((CourseStub *)user)->surface; }

inline int stub_wall(void *user, float, const float *, const float *to, float *out, int32_t *)
{
    CourseStub *s = (CourseStub *)user;
    s->wall_calls++;
    std::memcpy(out, s->walls ? s->wall_point : to, 12);
    return s->walls;
}

inline float stub_line_distance(void *, const float *point) { return point[2]; }

/* A car at (0, 0, z) driving along +z at `speed` m/s, every hook set. */
inline DiveCarState stub_car(CourseStub *stub, float z, float speed)
{
    DiveCarState car{};
    car.position[2] = z;
    car.previous_position[2] = z - speed / 60.0f;
    std::memcpy(car.reference, car.position, sizeof car.reference);
    car.lap_distance = z;
    car.speed = speed;
    car.cue_time = NAN;
    car.basis[0] = car.basis[4] = car.basis[8] = 1.0f;
    car.length_a = 2.0f;
    car.length_b = 2.0f;
    car.half_width = 1.8f;
    car.height = 1.3f;
    car.ground_height = stub_ground;
    car.line_point = stub_line;
    car.mount_exists = stub_mount;
    car.surface_below = stub_surface;
    car.wall = stub_wall;
    car.line_distance = stub_line_distance;
    car.user = stub;
    return car;
}

#endif
