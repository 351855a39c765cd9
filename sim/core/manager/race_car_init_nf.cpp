/* race_car_init_nf.cpp: a car's start of race, native-float build. */
#define SIM_NF 1
#include "sim/core/manager/race_car_init.inc"
