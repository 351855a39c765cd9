/* driver_lines.cpp: the exact build of driver_lines.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_lines.inc"
