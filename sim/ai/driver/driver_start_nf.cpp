/* driver_start_nf.cpp: the native-float build of driver_start.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_start.inc"
