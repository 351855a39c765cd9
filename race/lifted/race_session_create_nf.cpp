/* race_session_create_nf.cpp: the native-float build of race_session_create.inc. */
#define SIM_NF 1
#include "race/lifted/race_session_create.inc"
