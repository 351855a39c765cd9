/* driver_corner_nf.cpp: the native-float build of driver_corner.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_corner.inc"
