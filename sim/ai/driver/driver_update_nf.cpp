/* driver_update_nf.cpp: the native-float build of driver_update.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_update.inc"
