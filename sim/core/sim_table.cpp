/* sim_table.cpp: the table lookups, exact build. */
#define SIM_NF 0
#include "sim/core/sim_table.inc"
