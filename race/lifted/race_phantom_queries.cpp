/*
 * race_phantom_queries.cpp: what the race view, the course map and the
 * race sound read of the phantoms: a guest phantom's car record, a native
 * phantom's speed, either kind's pose and map dot.
 */
#include <math.h>
#include <string.h>

#include "race/lifted/race_session_local.h"

namespace {

/* Phantom j of the session's field, or NULL. */
const NativePhantom *native_phantom(const RaceSession *s, int32_t j)
{
    return s && s->ph.native && j >= 0 && j < s->phantom_count ? &s->ph.native_phantom[j] : nullptr;
}

} // namespace

uint32_t race_session_phantom_car_address(const RaceSession *s, int32_t phantom)
{
    if (!s || s->ph.native || phantom < 0 || phantom >= s->phantom_count || phantom >= RACE_GUEST_PHANTOMS_MAX)
        return 0;
    return s->ph.guest_car[phantom];
}

float race_session_native_phantom_speed(const RaceSession *s, int32_t phantom)
{
    const NativePhantom *np = native_phantom(s, phantom);
    return np ? np->speed : 0.0f;
}

int race_session_phantom_pose(const RaceSession *s, int32_t phantom, float position[3], float matrix[9],
                              RaceWheelSlot wheels[4])
{
    if (uint32_t car = race_session_phantom_car_address(s, phantom))
        return race_session_pose_from_car(car, s->ph.wheel_ref[phantom], position, matrix, wheels);
    const NativePhantom *np = native_phantom(s, phantom);
    if (!np)
        return 0;
    if (position) {
        position[0] = np->x;
        position[1] = np->y;
        position[2] = np->z;
    }
    if (matrix) {
        /* turned about the vertical only: the drawing needs no more */
        float c = cosf(np->heading), sn = sinf(np->heading);
        const float m[9] = {c, 0.0f, -sn, 0.0f, 1.0f, 0.0f, sn, 0.0f, c};
        memcpy(matrix, m, sizeof m);
    }
    if (wheels)
        memset(wheels, 0, 4 * sizeof *wheels);
    return 1;
}

int race_phantom_map_dot(const RaceSession *s, int32_t phantom, float *x, float *z)
{
    const NativePhantom *np = native_phantom(s, phantom);
    if (!np)
        return 0;
    if (x)
        *x = np->x;
    if (z)
        *z = np->z;
    return np->finished ? 2 : 3;
}
