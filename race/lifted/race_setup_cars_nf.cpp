/* race_setup_cars_nf.cpp: the native-float build of race_setup_cars.inc. */
#define SIM_NF 1
#include "race/lifted/race_setup_cars.inc"
