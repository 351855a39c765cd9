/* driver_modes_nf.cpp: the native-float build of driver_modes.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_modes.inc"
