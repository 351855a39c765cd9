/* course_distance.cpp: the exact build of course_distance.inc. */
#define SIM_NF 0
#include "sim/ai/course/course_distance.inc"

#include "sim/ai/course/course_testing.h"

/* One form for both builds: the filter is host double arithmetic. */
int sim_course_quad_filtered(const float position[3], const float here[9], const float there[9], int quad)
{
    double px = (double)position[0], pz = (double)position[2];
    uint32_t top = course_xz_top(position);
    CourseSectionLines hl = course_section_lines(px, pz, top, here), tl = course_section_lines(px, pz, top, there);
    return course_quad_outside(px, pz, here, there, &hl, &tl, quad);
}
