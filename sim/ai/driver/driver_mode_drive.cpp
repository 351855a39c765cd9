/* driver_mode_drive.cpp: the exact build of driver_mode_drive.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_mode_drive.inc"
