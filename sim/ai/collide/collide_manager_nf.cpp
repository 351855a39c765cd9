/* collide_manager_nf.cpp: the native-float build of collide_manager.inc. */
#define SIM_NF 1
#include "sim/ai/collide/collide_manager.inc"
