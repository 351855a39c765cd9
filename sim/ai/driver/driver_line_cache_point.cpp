/* driver_line_cache_point.cpp: the exact build of driver_line_cache.inc. */
#define SIM_NF 0
#include "sim/ai/driver/driver_line_cache.inc"
