/* driver_modes.cpp: the exact build of driver_modes.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_modes.inc"
