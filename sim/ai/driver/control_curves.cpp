/* control_curves.cpp: the exact build of control_curves.inc. */
#define SIM_NF 0
#include "sim/ai/driver/control_curves.inc"
