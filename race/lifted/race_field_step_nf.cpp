/* race_field_step_nf.cpp: the native-float build of race_field_step.inc. */
#define SIM_NF 1
#include "race/lifted/race_field_step.inc"
