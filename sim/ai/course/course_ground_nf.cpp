/* course_ground_nf.cpp: the native-float build of course_ground.inc. */
#define SIM_NF 1
#include "sim/ai/course/course_ground.inc"
