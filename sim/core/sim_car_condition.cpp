/* sim_car_condition.cpp: the wheel tyre-condition reset, exact build. */
#define SIM_NF 0
#include "sim/core/sim_car_condition.inc"
