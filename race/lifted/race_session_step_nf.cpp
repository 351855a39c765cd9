/* race_session_step_nf.cpp: the native-float build of race_session_step.inc. */
#define SIM_NF 1
#include "race/lifted/race_session_step.inc"
