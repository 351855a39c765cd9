/* race_phantom_drive.cpp: the exact build of race_phantom_drive.inc. */
#define SIM_NF 0
#include "race/lifted/race_phantom_drive.inc"
