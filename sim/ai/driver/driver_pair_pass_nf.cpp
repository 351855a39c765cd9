/* driver_pair_pass_nf.cpp: the native-float build of driver_pair_pass.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_pair_pass.inc"
