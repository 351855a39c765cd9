/* car_wheel_torque.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_wheel_torque.inc"
