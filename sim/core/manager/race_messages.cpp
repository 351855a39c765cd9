/* race_messages.cpp: the race manager's message table, exact build. */
#define SIM_NF 0
#include "sim/core/manager/race_messages.inc"
