/* driver_sample.cpp: the exact build of driver_sample.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_sample.inc"
