/* control_steering.cpp: the exact build of control_steering.inc. */
#define SIM_NF 0
#include "sim/ai/driver/control_steering.inc"
