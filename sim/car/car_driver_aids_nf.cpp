/* car_driver_aids_nf.cpp: native-float build. */
#define SIM_NF 1
#include "sim/car/car_driver_aids.inc"
