/* collide_walls.cpp: the exact build of collide_walls.inc. */
#define SIM_NF 0
#include "sim/ai/collide/collide_walls.inc"
