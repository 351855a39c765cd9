/*
 * collide_copy.cpp: the collision system's routines without float
 * arithmetic, one form for both builds: the car count its loops take, the
 * copy into the contacts, the switch of car contact and the cars' wall
 * polyline successors.
 */
#include "sim/ai/collide/collide_local.h"

/* The race's count word is read from guest memory, where anything may
 * stand; the six contact objects end at the race's regulation block and
 * the pair tables have six slots, so the loops take at most six cars. */
int sim_collide_car_count(uint32_t race)
{
    int32_t n = guest_get(race, RACE_CAR_COUNT);
    if (n < 0)
        return 0;
    return n > COLLIDE_CARS_MAX ? COLLIDE_CARS_MAX : n;
}

void sim_collide_read_cars(uint32_t race)
{
    int n = sim_collide_car_count(race);
    for (int i = 0; i < n; i++) {
        uint32_t k = collide_contact(race, i), car = guest_race_car(race, i);
        for (uint32_t a = 0; a < 3; a++) {
            guest_set(k, CT_COPY_POS, a, guest_get(car, CAR_POSITION, a));
            guest_set(k, CT_COPY_VEL, a, guest_get(car, CAR_VELOCITY, a));
        }
        guest_set(k, CT_COPY_HEADING, guest_get(car, CAR_HEADING));
        guest_set(k, CT_COPY_RATE, guest_get(car, CAR_YAW_RATE));
        guest_set(k, CT_COPY_WORD, guest_get(car, CAR_GROUND_WORD));
    }
}

void sim_collide_sync_cars(uint32_t race) { sim_collide_read_cars(race); }

void sim_collide_set_car_contact(uint32_t k, int32_t on)
{
    if (guest_get(k, CT_CAR_CONTACT) && on == 0) {
        for (int i = 0; i < COLLIDE_VERTICES; i++) {
            uint32_t v = collide_vertex(k, i);
            guest_set(v, VX_FLAGS, guest_get(v, VX_FLAGS) & ~VX_ON_CAR);
        }
    }
    guest_set(k, CT_CAR_CONTACT, on);
}

uint32_t sim_collide_wall_prev(uint32_t q)
{
    int16_t link = guest_get(q, WALL_LINK);
    if (link <= 0)
        return q - SURFACE_WALL_SIZE;
    return q + (uint32_t)((int32_t)link * (int32_t)SURFACE_WALL_SIZE) - SURFACE_WALL_SIZE;
}

uint32_t sim_course_gadget_wall_next(uint32_t s)
{
    int16_t link = guest_get(s, WALL_LINK);
    if (link >= 0)
        return s + SURFACE_WALL_SIZE;
    return s + (uint32_t)((int32_t)link * (int32_t)SURFACE_WALL_SIZE);
}
