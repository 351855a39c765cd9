/* race_laps_nf.cpp: laps, the finish and places, native-float build. */
#define SIM_NF 1
#include "sim/core/manager/race_laps.inc"
