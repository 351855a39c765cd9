/* race_init_nf.cpp: the race's start, native-float build. */
#define SIM_NF 1
#include "sim/core/manager/race_init.inc"
