/* driver_follow.cpp: the exact build of driver_follow.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_follow.inc"
