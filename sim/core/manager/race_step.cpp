/* race_step.cpp: the race step, exact build. */
#define SIM_NF 0
#include "sim/core/manager/race_step.inc"
