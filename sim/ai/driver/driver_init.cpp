/* driver_init.cpp: the exact build of driver_init.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_init.inc"
