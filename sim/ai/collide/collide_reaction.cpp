/*
 * collide_reaction.cpp: a collision event's change of the car's reaction
 * state (the game's small state machine in the GuestCar that the race
 * step's stages also drive). No float arithmetic: one form for both
 * builds.
 */
#include "sim/ai/collide/collide_local.h"
#include "sim/ai/collide/collide_reaction.h"

#define REACTION_EDGE_HOLD 210
#define REACTION_HOLD_LOCKED 255

void collide_set_reaction(uint32_t car, int state, int hold)
{
    if (guest_get(guest_car_spec(car), SPEC_CATEGORY) != SPEC_CATEGORY_REACTION || guest_get(car, CAR_REACTION_BLEND) > 0 ||
        guest_get(car, CAR_REACTION_TIMER) == REACTION_HOLD_LOCKED)
        return;
    int old = guest_get(car, CAR_REACTION_STATE) & 15;
    if (old != state) {
        guest_set(car, CAR_REACTION_ENTERED, (uint8_t)state);
        guest_set(car, CAR_REACTION_STATE, (uint8_t)((old << 4) | state));
    }
    guest_set(car, CAR_REACTION_TIMER, (uint8_t)hold);
    uint8_t was = guest_read_u8(GUEST_REACTION_FLAG_TABLE + (uint32_t)old);
    if (was != guest_read_u8(GUEST_REACTION_FLAG_TABLE + (uint32_t)state))
        guest_set(car, CAR_REACTION_BLEND, (int8_t)(was ? 36 : 24));
}

int collide_reaction_hold(int state) { return guest_read_u8(GUEST_REACTION_HOLD_TABLE + (uint32_t)state); }

void sim_collide_react_car_hit(uint32_t car, int32_t part)
{
    int state, hold;
    if (part < 8) {
        /* vertices: the nose corners, the tail corners, the chamfer ends */
        state = part == 1 || part == 2 ? 5 : part == 5 || part == 6 ? 8 : 4;
        hold = collide_reaction_hold(state);
    } else {
        /* edges: front, sides, rear; an edge hit holds longer */
        state = part <= 10 ? 5 : part == 11 || part == 15 ? 4 : 8;
        hold = REACTION_EDGE_HOLD;
    }
    collide_set_reaction(car, state, hold);
}
