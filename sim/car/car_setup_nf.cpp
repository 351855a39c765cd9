/* car_setup_nf.cpp: native-float build. */
#define SIM_NF 1
#include "sim/car/car_setup.inc"
