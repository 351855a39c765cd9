/* race_field_step.cpp: the exact build of race_field_step.inc. */
#define SIM_NF 0
#include "race/lifted/race_field_step.inc"
