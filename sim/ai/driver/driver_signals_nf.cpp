/* driver_signals_nf.cpp: the native-float build of driver_signals.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_signals.inc"
