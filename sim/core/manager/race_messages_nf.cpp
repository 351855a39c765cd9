/* race_messages_nf.cpp: the race manager's message table, native-float build. */
#define SIM_NF 1
#include "sim/core/manager/race_messages.inc"
