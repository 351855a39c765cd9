/* race_positions.cpp: the exact build of race_positions.inc. */
#define SIM_NF 0
#include "race/lifted/race_positions.inc"
