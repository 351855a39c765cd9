/* car_step.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_step.inc"
