/* driver_mode_drive_nf.cpp: the native-float build of driver_mode_drive.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_mode_drive.inc"
