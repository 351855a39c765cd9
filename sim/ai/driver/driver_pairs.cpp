/* driver_pairs.cpp: the exact build of driver_pairs.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_pairs.inc"
