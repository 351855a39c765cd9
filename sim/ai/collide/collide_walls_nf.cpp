/* collide_walls_nf.cpp: the native-float build of collide_walls.inc. */
#define SIM_NF 1
#include "sim/ai/collide/collide_walls.inc"
