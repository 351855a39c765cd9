/* driver_pairs_nf.cpp: the native-float build of driver_pairs.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_pairs.inc"
