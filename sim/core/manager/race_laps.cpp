/* race_laps.cpp: laps, the finish and places, exact build. */
#define SIM_NF 0
#include "sim/core/manager/race_laps.inc"
