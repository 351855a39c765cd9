/*
 * vulkan_hooks.cpp: the back end registered with the video layer: start-up
 * and the GL entry points, the capability probe, the frame and pass
 * entries, geometry preparation, and its statistics read as the video
 * layer's counters.
 */
#include "vulkan/vulkan_local.h"

#include "vulkan/probe/vulkan_probe.h"

// Adapts the back end's free functions to the callback signatures the video layer expects: the
// wrappers ignore the leading context pointer, pass their remaining arguments on unchanged and
// hand back the result as it comes. The statistics wrappers do more: they lend vulkan_get_stats a
// local VulkanStats and then convert the result or pick out one field. vulkan_register_hooks
// gathers the wrappers in a table and gives that to the video layer.
static int hook_init(void *, SDL_Window *window, int vsync)
{
    return vulkan_init(window, vsync);
}

static void *hook_get_gl_proc(void *, const char *name)
{
    return vulkan_get_gl_proc(name);
}

static int hook_prepare_geometry(void *)
{
    return vulkan_prepare_geometry();
}

static int hook_is_active(void *)
{
    return vulkan_is_active();
}

static void hook_shutdown(void *)
{
    vulkan_shutdown();
}

static void hook_get_drawable_size(void *, SDL_Window *window, int *width, int *height)
{
    vulkan_get_drawable_size(window, width, height);
}

static void hook_present(void *)
{
    vulkan_present();
}

static int hook_set_vsync(void *, int vsync)
{
    return vulkan_set_vsync(vsync);
}

static void hook_request_swapchain_rebuild(void *)
{
    vulkan_request_swapchain_rebuild();
}

static void hook_set_discard_next_clear(void *, int flag)
{
    vulkan_set_discard_next_clear(flag);
}

static void hook_mark_pass(void *, const char *name)
{
    vulkan_mark_pass(name);
}

static void hook_flush_set_low_latency(void *, int flag)
{
    vulkan_flush_set_low_latency(flag);
}

static void hook_get_stats(void *, VideoVulkanCounters *out)
{
    VulkanStats stats;
    // The conversion reads through the pointer vulkan_get_stats returns while the local lent to it
    // is still in scope.
    vulkan_stats_to_counters(vulkan_get_stats(&stats), out);
}

static int hook_check_run(void *, int argc, char **argv)
{
    return vulkan_check_command(argc, argv);
}

static int hook_check_quiet(void *, char *text, size_t size)
{
    return vulkan_check_quiet(text, size);
}

static void hook_flush(void *)
{
    vulkan_flush();
}

static uint64_t hook_pipeline_count(void *)
{
    VulkanStats stats;
    // The field is read out by value before the local goes out of scope, so no pointer to it is
    // left behind.
    return vulkan_get_stats(&stats)->pipelines_built;
}

static uint64_t hook_gpu_time_ns(void *)
{
    VulkanStats stats;
    return vulkan_get_stats(&stats)->gpu_frame_ns;
}

void vulkan_register_hooks(void)
{
    // The empty braces keep a member that is not assigned below from holding an indeterminate
    // pointer.
    VideoVulkanHooks h = {};
    h.is_active = hook_is_active;
    h.get_gl_proc = hook_get_gl_proc;
    h.init = hook_init;
    h.shutdown = hook_shutdown;
    h.get_drawable_size = hook_get_drawable_size;
    h.present = hook_present;
    h.set_vsync = hook_set_vsync;
    h.request_swapchain_rebuild = hook_request_swapchain_rebuild;
    h.set_discard_next_clear = hook_set_discard_next_clear;
    h.mark_pass = hook_mark_pass;
    h.flush_set_low_latency = hook_flush_set_low_latency;
    h.get_stats = hook_get_stats;
    h.check_run = hook_check_run;
    h.check_quiet = hook_check_quiet;
    h.flush = hook_flush;
    h.pipeline_count = hook_pipeline_count;
    h.gpu_time_ns = hook_gpu_time_ns;
    h.prepare_geometry = hook_prepare_geometry;
    // The table is a local whose address is good until this function returns, so the assignments
    // must come before this call.
    video_set_vulkan_hooks(&h);
}
