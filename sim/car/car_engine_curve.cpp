/* car_engine_curve.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_engine_curve.inc"
