/* driver_update.cpp: the exact build of driver_update.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_update.inc"
