/* control_feedback.cpp: the exact build of control_feedback.inc. */
#define SIM_NF 0
#include "sim/ai/driver/control_feedback.inc"
