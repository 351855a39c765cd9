/* driver_pending_nf.cpp: the native-float build of driver_pending.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_pending.inc"
