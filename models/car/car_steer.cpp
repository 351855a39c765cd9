/*
 * car_steer.cpp: the picture steer angle, the one process-wide setting of
 * the car assembly, and the turn it gives the front wheels of cars
 * assembled while it is not 0.
 */
#include "models/car/car.h"
#include "models/car/car_local.h"

#include <atomic>
#include <math.h>
#include <stdio.h>

/* Set before loader threads start and read by their builds. */
static std::atomic<float> picture_steer{0.0f};

/* How far from a front wheel's centre (x and z, metres) a triangle's
 * centroid may lie and still turn with it. */
#define STEER_REACH 0.6f

void model_set_picture_steer(float degrees)
{
    picture_steer.store(isfinite(degrees) ? degrees : 0.0f, std::memory_order_relaxed);
}

float model_picture_steer(void)
{
    return picture_steer.load(std::memory_order_relaxed);
}

void car_turn_front_wheels(CarModel *car, float degrees)
{
    AssetModel *body = car->body;
    float theta = degrees * 3.1415927f / 180.0f;
    float s = sinf(theta), c = cosf(theta);
    int32_t turned = 0, examined = 0;
    for (int32_t i = 0; i < body->triangle_count; i++) {
        AssetTriangle *t = &body->triangles[i];
        if (i < car->body_triangle_count && t->level != 1 && t->level != 2)
            continue;
        examined++;
        float mx = (t->v[0].position[0] + t->v[1].position[0] + t->v[2].position[0]) / 3.0f;
        float mz = (t->v[0].position[2] + t->v[1].position[2] + t->v[2].position[2]) / 3.0f;
        const float *centre = car->wheel_centres[mx > 0.0f ? 0 : 1];
        float cx = centre[0], cz = centre[2];
        if (!(fabsf(mz - cz) <= STEER_REACH && fabsf(mx - cx) <= STEER_REACH))
            continue;
        for (int k = 0; k < 3; k++) {
            float *p = t->v[k].position, *n = t->v[k].normal;
            float dx = p[0] - cx, dz = p[2] - cz;
            p[0] = dx * c + cx + dz * s;
            p[2] = cz - dx * s + dz * c;
            float nx = n[0], nz = n[2];
            n[0] = nz * s + nx * c;
            n[2] = nz * c - nx * s;
        }
        turned++;
    }
    fprintf(stderr, "showroom: front wheels turned %.0f degrees (%d of %d wheel triangles)\n", degrees, turned,
            examined);
}
