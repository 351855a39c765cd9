/* car_suspension_model.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_suspension_model.inc"
