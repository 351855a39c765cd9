/* car_drive_stages.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_drive_stages.inc"
