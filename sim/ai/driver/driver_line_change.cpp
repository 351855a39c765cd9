/* driver_line_change.cpp: the exact build of driver_line_change.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_line_change.inc"
