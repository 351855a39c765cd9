/* sim_rule_constants_nf.cpp: the rule constants, native-float build. */
#define SIM_NF 1
#include "sim/core/sim_rule_constants.inc"
