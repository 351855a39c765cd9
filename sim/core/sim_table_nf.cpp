/* sim_table_nf.cpp: the table lookups, native-float build. */
#define SIM_NF 1
#include "sim/core/sim_table.inc"
