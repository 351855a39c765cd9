/* car_ground_frame.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_ground_frame.inc"
