/* driver_follow_pending_nf.cpp: the native-float build of driver_follow_pending.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_follow_pending.inc"
