/* course_lines_nf.cpp: the native-float build of course_lines.inc. */
#define SIM_NF 1
#include "sim/ai/course/course_lines.inc"
