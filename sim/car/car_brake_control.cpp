/* car_brake_control.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_brake_control.inc"
