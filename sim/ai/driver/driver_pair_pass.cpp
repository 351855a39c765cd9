/* driver_pair_pass.cpp: the exact build of driver_pair_pass.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_pair_pass.inc"
