/* race_elimination.cpp: the exact build of race_elimination.inc. */
#define SIM_NF 0
#include "race/lifted/race_elimination.inc"
