/* course_distance_nf.cpp: the native-float build of course_distance.inc. */
#define SIM_NF 1
#include "sim/ai/course/course_distance.inc"
