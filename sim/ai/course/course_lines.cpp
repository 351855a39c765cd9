/* course_lines.cpp: the exact build of course_lines.inc. */
#define SIM_NF 0
#include "sim/ai/course/course_lines.inc"
