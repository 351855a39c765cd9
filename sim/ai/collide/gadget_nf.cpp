/* gadget_nf.cpp: the native-float build of gadget.inc. */
#define SIM_NF 1
#include "sim/ai/collide/gadget.inc"
