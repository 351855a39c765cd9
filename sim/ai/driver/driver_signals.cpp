/* driver_signals.cpp: the exact build of driver_signals.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_signals.inc"
