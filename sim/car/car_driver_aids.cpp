/* car_driver_aids.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_driver_aids.inc"
