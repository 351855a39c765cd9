/* driver_pending.cpp: the exact build of driver_pending.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_pending.inc"
