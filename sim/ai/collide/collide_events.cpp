/* collide_events.cpp: the exact build of collide_events.inc. */
#define SIM_NF 0
#include "sim/ai/collide/collide_events.inc"
