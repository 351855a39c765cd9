/* collide_manager.cpp: the exact build of collide_manager.inc. */
#define SIM_NF 0
#include "sim/ai/collide/collide_manager.inc"
