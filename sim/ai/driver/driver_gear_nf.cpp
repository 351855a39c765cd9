/* driver_gear_nf.cpp: the native-float build of driver_gear.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_gear.inc"
