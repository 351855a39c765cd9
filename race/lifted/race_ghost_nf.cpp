/* race_ghost_nf.cpp: the native-float build of race_ghost.inc. */
#define SIM_NF 1
#include "race/lifted/race_ghost.inc"
