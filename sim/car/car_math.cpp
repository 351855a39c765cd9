/* car_math.cpp: the game's trigonometry, exact build. */
#define SIM_NF 0
#include "sim/car/car_math.inc"
