/* race_phantom_drive_nf.cpp: the native-float build of race_phantom_drive.inc. */
#define SIM_NF 1
#include "race/lifted/race_phantom_drive.inc"
