/* car_stages_pending.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_stages_pending.inc"
