/* sim_car_condition_nf.cpp: the wheel tyre-condition reset, native-float build. */
#define SIM_NF 1
#include "sim/core/sim_car_condition.inc"
