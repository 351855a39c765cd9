/* race_car_init.cpp: a car's start of race, exact build. */
#define SIM_NF 0
#include "sim/core/manager/race_car_init.inc"
