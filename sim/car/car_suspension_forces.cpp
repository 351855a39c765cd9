/* car_suspension_forces.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_suspension_forces.inc"
