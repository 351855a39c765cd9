/* sim_rule_constants.cpp: the rule constants, exact build. */
#define SIM_NF 0
#include "sim/core/sim_rule_constants.inc"
