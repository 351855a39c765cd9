/*
 * render_gpu_counters_posix.cpp: the overlay's GPU readings where the
 * system has no performance-counter library of the kind Windows has:
 * every reading stays "not available".
 */
#include "render/render_local.h"

void render_sample_gpu_counters(void)
{
}

void render_gpu_counter_readings(OverlayGpuReadings *out)
{
    out->load = out->used_gb = out->limit_gb = -1.0;
}
