/*
 * course_testing.h: the course queries' internals their tests reach.
 */
#ifndef KIVO_SIM_AI_COURSE_TESTING_H
#define KIVO_SIM_AI_COURSE_TESTING_H

#include <stdint.h>

/* The course distance's far-section filter on one quad of the section
 * `here` (three points, x y z each) and the next one `there`: quad 0 is
 * here's points 0 and 1 with there's 0 and 1, quad 1 the same with points
 * 1 and 2. 1 when the filter turns the position away without the quad
 * test, exactly as the scan decides it. */
int sim_course_quad_filtered(const float position[3], const float here[9], const float there[9], int quad);

#endif
