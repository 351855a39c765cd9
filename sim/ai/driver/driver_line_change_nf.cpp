/* driver_line_change_nf.cpp: the native-float build of driver_line_change.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_line_change.inc"
