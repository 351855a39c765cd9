/* race_positions_nf.cpp: the native-float build of race_positions.inc. */
#define SIM_NF 1
#include "race/lifted/race_positions.inc"
