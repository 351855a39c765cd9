/* driver_init_nf.cpp: the native-float build of driver_init.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_init.inc"
