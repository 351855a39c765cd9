/* course_distance.cpp: the exact build of course_distance.inc. */
#define SIM_NF 0
#include "sim/ai/course/course_distance.inc"
