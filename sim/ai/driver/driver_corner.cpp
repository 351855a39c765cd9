/* driver_corner.cpp: the exact build of driver_corner.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_corner.inc"
