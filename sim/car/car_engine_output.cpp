/* car_engine_output.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_engine_output.inc"
