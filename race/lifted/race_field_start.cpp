/* race_field_start.cpp: the exact build of race_field_start.inc. */
#define SIM_NF 0
#include "race/lifted/race_field_start.inc"
