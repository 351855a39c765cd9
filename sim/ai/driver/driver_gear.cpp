/* driver_gear.cpp: the exact build of driver_gear.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_gear.inc"
