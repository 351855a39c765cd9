/* collide_pass.cpp: the exact build of collide_pass.inc. */
#define SIM_NF 0
#include "sim/ai/collide/collide_pass.inc"
