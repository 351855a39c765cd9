/* race_elimination_nf.cpp: the native-float build of race_elimination.inc. */
#define SIM_NF 1
#include "race/lifted/race_elimination.inc"
