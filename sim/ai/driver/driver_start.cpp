/* driver_start.cpp: the exact build of driver_start.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_start.inc"
