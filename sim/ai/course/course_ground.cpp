/* course_ground.cpp: the exact build of course_ground.inc. */
#define SIM_NF 0
#include "sim/ai/course/course_ground.inc"
