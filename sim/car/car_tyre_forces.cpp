/* car_tyre_forces.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_tyre_forces.inc"
