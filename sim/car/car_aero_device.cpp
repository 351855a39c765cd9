/* car_aero_device.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_aero_device.inc"
