/* control_pedals.cpp: the exact build of control_pedals.inc. */
#define SIM_NF 0
#include "sim/ai/driver/control_pedals.inc"
