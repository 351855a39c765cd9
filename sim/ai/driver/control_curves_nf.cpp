/* control_curves_nf.cpp: the native-float build of control_curves.inc. */
#define SIM_NF 1
#include "sim/ai/driver/control_curves.inc"
