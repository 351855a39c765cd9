/* car_setup.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_setup.inc"
