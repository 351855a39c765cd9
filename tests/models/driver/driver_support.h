/*
 * driver_support.h: what the seated-pose and animation tests share: a car
 * seat in front of the fixture figure, its rest pose, and vector and
 * quaternion arithmetic in double for checking the solver's results by
 * their definitions.
 */
#ifndef KIVO_TESTS_MODELS_DRIVER_SUPPORT_H
#define KIVO_TESTS_MODELS_DRIVER_SUPPORT_H

#include "models/driver/driver_testing.h"
#include "tools/fixture/fixture_figure.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

typedef std::array<double, 3> D3;

static inline D3 d3(const float v[3]) { return {v[0], v[1], v[2]}; }
static inline D3 operator+(D3 a, D3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
static inline D3 operator-(D3 a, D3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
static inline D3 operator*(D3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
static inline double dot(D3 a, D3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
static inline D3 cross(D3 a, D3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
static inline double norm(D3 a) { return std::sqrt(dot(a, a)); }
static inline D3 unit(D3 a) { return a * (1.0 / norm(a)); }
static inline double angle_between(D3 a, D3 b)
{
    return std::acos(std::fmax(-1.0, std::fmin(1.0, dot(unit(a), unit(b)))));
}

/* q v q^-1 in double, q = (x, y, z, w). */
static inline D3 rotate(const float q[4], D3 v)
{
    D3 u = {q[0], q[1], q[2]};
    double w = q[3];
    D3 t = cross(u, v) * 2.0;
    return v + t * w + cross(u, t);
}

static inline double quat_norm(const float q[4])
{
    return std::sqrt((double)q[0] * q[0] + (double)q[1] * q[1] + (double)q[2] * q[2] + (double)q[3] * q[3]);
}

/* The bone's start and end, in double. */
static inline D3 bone_start(const BonePose &b) { return d3(b.position); }
static inline D3 bone_stop(const BonePose &b) { return d3(b.position) + rotate(b.rotation, d3(b.vector)); }

/* The rest pose of the fixture figure. */
static inline SeatedPose rest_pose(void)
{
    std::vector<float> body = fixture_figure_body();
    SeatedPose pose;
    figure_build_rest_pose(body.data(), &pose);
    return pose;
}

/* A car seat in front of the fixture figure (car frame: forward -z, the
 * figure's right +x): the hip point, a steering wheel ahead of the chest
 * with its column tilted up toward the driver, pedals ahead and low, a
 * gear lever to the right of the wheel. */
static inline Car4Header test_seat(void)
{
    Car4Header s;
    std::memset(&s, 0, sizeof s);
    s.car_tag[2] = 1;
    s.figure_block = 400;
    float *f = s.figures;
    const float values[31] = {
        0.0f,  0.78f, 0.12f,       /* 0-2 wheel centre */
        0.0f,  0.34f, 0.94f,       /* 3-5 column axis */
        0.18f,                     /* 6 rim radius */
        -0.1f, 0.1f,  -0.5f,       /* 7-9 left pedal */
        0.1f,  0.1f,  -0.5f,       /* 10-12 right pedal */
        0.0f,  0.3f,  0.2f,        /* 13-15 hip point */
        0.0f,                      /* 16 lean */
        0.0f,  0.0f,               /* 17, 18 not read */
        0.3f,  0.45f, -0.1f,       /* 19-21 lever knob */
        0.0f,  0.15f, 0.0f,        /* 22-24 lever shaft */
        1.0f,                      /* 25 lever scale */
        0.0f,                      /* 26 not read */
        0.25f, 0.5f,  -0.05f,      /* 27-29 anchors */
        0.0f,                      /* 30 */
    };
    std::memcpy(f, values, sizeof values);
    return s;
}

/* The rim point at angle a of the test seat's wheel in the car frame, in
 * double: the wheel frame is the shortest turn from (0, 0, -1) onto the
 * column axis, both in the seat frame. */
static inline D3 rim_point_car(const Car4Header &seat, double a, double radius)
{
    const float *f = seat.figures;
    D3 axis = unit({-(double)f[3], f[4], -(double)f[5]});
    D3 from = {0, 0, -1};
    D3 k = cross(from, axis);
    double s = norm(k), c = dot(from, axis);
    auto turn = [&](D3 v) {
        if (s == 0.0)
            return v;
        D3 n = k * (1.0 / s);
        return v * c + cross(n, v) * s + n * (dot(n, v) * (1.0 - c));
    };
    D3 A0 = turn({1, 0, 0}), A1 = turn({0, 1, 0});
    D3 centre = {-(double)f[0], f[1], -(double)f[2]};
    D3 p = centre + A1 * (radius * std::cos(a)) + A0 * (-radius * std::sin(a));
    return {-p[0], p[1], -p[2]};
}

/* FNV-1a over raw bytes. */
static inline uint64_t hash_bytes(uint64_t h, const void *data, size_t size)
{
    const unsigned char *b = (const unsigned char *)data;
    for (size_t i = 0; i < size; i++) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

#endif
