/* race_init.cpp: the race's start, exact build. */
#define SIM_NF 0
#include "sim/core/manager/race_init.inc"
