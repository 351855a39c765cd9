/* race_field_nf.cpp: the field rating and the angle rotation, native-float build. */
#define SIM_NF 1
#include "sim/core/manager/race_field.inc"
