/*
 * collide_reaction.h: the reaction-state change the collision events
 * share (collide_reaction.cpp).
 */
#ifndef KIVO_SIM_AI_COLLIDE_REACTION_H
#define KIVO_SIM_AI_COLLIDE_REACTION_H

#include <stdint.h>

/* The car's reaction state becomes `state` with hold time `hold`, unless
 * the car has none (vehicle kind other than 1), a transition is counting
 * down or the state is locked. */
void collide_set_reaction(uint32_t car, int state, int hold);
/* The game's default hold time of a state. */
int collide_reaction_hold(int state);

#endif
