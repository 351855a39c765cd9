/* race_setup_cars.cpp: the exact build of race_setup_cars.inc. */
#define SIM_NF 0
#include "race/lifted/race_setup_cars.inc"
