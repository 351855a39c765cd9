/* driver_skill_nf.cpp: the native-float build of driver_skill.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_skill.inc"
