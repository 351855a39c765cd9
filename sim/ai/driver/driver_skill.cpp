/* driver_skill.cpp: the exact build of driver_skill.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_skill.inc"
