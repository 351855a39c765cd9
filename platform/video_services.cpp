/* video_services.cpp: the hook tables through which the Vulkan back end,
 * the 3D renderer and the race session serve the video layer, with the
 * defaults that hold until they register (Vulkan never active, no race
 * view drawn, identity screen grades). */
#include "platform/platform_local.h"

#include <string.h>

static VideoVulkanHooks vulkan_hooks;
static VideoRendererHooks renderer_hooks;
static VideoGradeHooks grade_hooks;

void video_set_vulkan_hooks(const VideoVulkanHooks *hooks)
{
    if (hooks)
        vulkan_hooks = *hooks;
    else
        memset(&vulkan_hooks, 0, sizeof vulkan_hooks);
}

void video_set_renderer_hooks(const VideoRendererHooks *hooks)
{
    if (hooks)
        renderer_hooks = *hooks;
    else
        memset(&renderer_hooks, 0, sizeof renderer_hooks);
}

void video_set_grade_hooks(const VideoGradeHooks *hooks)
{
    if (hooks)
        grade_hooks = *hooks;
    else
        memset(&grade_hooks, 0, sizeof grade_hooks);
}

int vk_active(void)
{
    return vulkan_hooks.is_active && vulkan_hooks.is_active(vulkan_hooks.user);
}

void *vk_get_gl_proc(const char *gl_name)
{
    return vulkan_hooks.get_gl_proc ? vulkan_hooks.get_gl_proc(vulkan_hooks.user, gl_name) : NULL;
}

int vk_init(SDL_Window *window, int vsync)
{
    return vulkan_hooks.init ? vulkan_hooks.init(vulkan_hooks.user, window, vsync) : 0;
}

void vk_shutdown(void)
{
    if (vulkan_hooks.shutdown)
        vulkan_hooks.shutdown(vulkan_hooks.user);
}

void vk_get_drawable_size(SDL_Window *window, int *width, int *height)
{
    if (vulkan_hooks.get_drawable_size)
        vulkan_hooks.get_drawable_size(vulkan_hooks.user, window, width, height);
    else
        SDL_GetWindowSizeInPixels(window, width, height);
}

void vk_present(void)
{
    if (vulkan_hooks.present)
        vulkan_hooks.present(vulkan_hooks.user);
}

int vk_set_vsync(int vsync)
{
    return vulkan_hooks.set_vsync ? vulkan_hooks.set_vsync(vulkan_hooks.user, vsync) : 1;
}

void vk_request_swapchain_rebuild(void)
{
    if (vk_active() && vulkan_hooks.request_swapchain_rebuild)
        vulkan_hooks.request_swapchain_rebuild(vulkan_hooks.user);
}

void vk_set_discard_next_clear(int flag)
{
    if (vk_active() && vulkan_hooks.set_discard_next_clear)
        vulkan_hooks.set_discard_next_clear(vulkan_hooks.user, flag);
}

void vk_mark_pass(const char *name)
{
    if (name && vk_active() && vulkan_hooks.mark_pass)
        vulkan_hooks.mark_pass(vulkan_hooks.user, name);
}

void vk_flush_set_low_latency(int flag)
{
    if (vk_active() && vulkan_hooks.flush_set_low_latency)
        vulkan_hooks.flush_set_low_latency(vulkan_hooks.user, flag);
}

void vk_get_stats(VideoVulkanCounters *out)
{
    memset(out, 0, sizeof *out);
    if (vk_active() && vulkan_hooks.get_stats)
        vulkan_hooks.get_stats(vulkan_hooks.user, out);
}

int render_hook_car_count(void)
{
    return renderer_hooks.car_count ? renderer_hooks.car_count(renderer_hooks.user) : 0;
}

int render_hook_car_draw_count(void)
{
    return renderer_hooks.car_draw_count ? renderer_hooks.car_draw_count(renderer_hooks.user) : 0;
}

void grade_hook_decode(const uint8_t key[16], uint8_t tone[256 * 3], uint8_t matrix[9])
{
    if (grade_hooks.decode && grade_hooks.decode(grade_hooks.user, key, tone, matrix))
        return;
    for (int i = 0; i < 256; i++)
        tone[i * 3] = tone[i * 3 + 1] = tone[i * 3 + 2] = (uint8_t)i;
    memset(matrix, 0, 9);
    matrix[0] = matrix[4] = matrix[8] = 128;
}
