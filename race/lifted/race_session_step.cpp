/* race_session_step.cpp: the exact build of race_session_step.inc. */
#define SIM_NF 0
#include "race/lifted/race_session_step.inc"
