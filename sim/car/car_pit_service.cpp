/* car_pit_service.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_pit_service.inc"
