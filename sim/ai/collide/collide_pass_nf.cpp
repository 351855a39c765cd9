/* collide_pass_nf.cpp: the native-float build of collide_pass.inc. */
#define SIM_NF 1
#include "sim/ai/collide/collide_pass.inc"
