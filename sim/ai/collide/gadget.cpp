/* gadget.cpp: the exact build of gadget.inc. */
#define SIM_NF 0
#include "sim/ai/collide/gadget.inc"
