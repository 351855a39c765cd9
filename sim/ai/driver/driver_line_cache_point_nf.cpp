/* driver_line_cache_point_nf.cpp: the native-float build of driver_line_cache.inc. */
#define SIM_NF 1
#include "sim/ai/driver/driver_line_cache.inc"
