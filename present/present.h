/*
 * present.h: the race presentation's one registration with the layers
 * below it: the race session's display members and what start-up tells
 * the race display. The process entry calls it once.
 */
#ifndef KIVO_PRESENT_PRESENT_H
#define KIVO_PRESENT_PRESENT_H

void present_register_hooks(void);

/* The race view's pit members (the car on its jacks, the wheels the crew
 * holds, the tyres it carries), over the pit scene, and its particle
 * members over the course's smoke and flake sets; the other members stay
 * as they are. */
typedef struct ViewPresentHooks ViewPresentHooks;
void present_fill_view_hooks(ViewPresentHooks *hooks);

/* The race session's course particle members: the smoke and flake sets
 * over the course's particle block, their steps, and the lifted race's
 * wheel records as the sets' events; the other members stay as they are. */
typedef struct RacePresentHooks RacePresentHooks;
void present_fill_race_particle_hooks(RacePresentHooks *hooks);

#endif
