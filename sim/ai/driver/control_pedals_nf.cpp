/* control_pedals_nf.cpp: the native-float build of control_pedals.inc. */
#define SIM_NF 1
#include "sim/ai/driver/control_pedals.inc"
