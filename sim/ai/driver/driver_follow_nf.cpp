/* driver_follow_nf.cpp: the native-float build of driver_follow.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_follow.inc"
