/* race_field.cpp: the field rating and the angle rotation, exact build. */
#define SIM_NF 0
#include "sim/core/manager/race_field.inc"
