/* control_steering_nf.cpp: the native-float build of control_steering.inc. */
#define SIM_NF 1
#include "sim/ai/driver/control_steering.inc"
