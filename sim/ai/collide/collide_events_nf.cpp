/* collide_events_nf.cpp: the native-float build of collide_events.inc. */
#define SIM_NF 1
#include "sim/ai/collide/collide_events.inc"
