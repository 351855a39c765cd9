/* race_session_create.cpp: the exact build of race_session_create.inc. */
#define SIM_NF 0
#include "race/lifted/race_session_create.inc"
