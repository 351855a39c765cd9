/* driver_lines_nf.cpp: the native-float build of driver_lines.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_lines.inc"
