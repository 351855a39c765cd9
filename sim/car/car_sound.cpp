/* car_sound.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_sound.inc"
