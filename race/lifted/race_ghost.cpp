/* race_ghost.cpp: the exact build of race_ghost.inc. */
#define SIM_NF 0
#include "race/lifted/race_ghost.inc"
