/*
 * studio_testing.h: the studio's internals (the loop's record, the
 * header's lines) as its tests see them. Nothing else includes this.
 */
#ifndef KIVO_FRONTEND_STUDIO_TESTING_H
#define KIVO_FRONTEND_STUDIO_TESTING_H

#include "frontend/studio/studio_local.h"
#include "frontend/studio/studio_scene_local.h"

/* The prints' child program in place of this one, and the time a child
 * may run before it is ended (0: the usual two minutes). */
void studio_prints_set_program(const char *path);
void studio_prints_set_child_limit_ms(uint32_t milliseconds);
/* The milliseconds clock of the wait for the car (null: SDL's). */
void studio_set_wait_clock(uint64_t (*clock)(void));

#endif
