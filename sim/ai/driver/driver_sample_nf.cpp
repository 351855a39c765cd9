/* driver_sample_nf.cpp: the native-float build of driver_sample.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_sample.inc"
