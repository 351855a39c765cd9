/* driver_follow_pending.cpp: the exact build of driver_follow_pending.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_follow_pending.inc"
