/* race_step_nf.cpp: the race step, native-float build. */
#define SIM_NF 1
#include "sim/core/manager/race_step.inc"
