/* race_field_start_nf.cpp: the native-float build of race_field_start.inc. */
#define SIM_NF 1
#include "race/lifted/race_field_start.inc"
