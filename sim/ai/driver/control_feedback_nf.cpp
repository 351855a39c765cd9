/* control_feedback_nf.cpp: the native-float build of control_feedback.inc. */
#define SIM_NF 1
#include "sim/ai/driver/control_feedback.inc"
