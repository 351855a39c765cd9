/* car_math_nf.cpp: the game's trigonometry, native-float build. */
#define SIM_NF 1
#include "sim/car/car_math.inc"
