/* video_services.cpp: the hook tables through which the Vulkan back end,
 * the 3D renderer and the race session serve the video layer, with the
 * defaults that hold until they register (Vulkan never active, no race
 * view drawn, identity screen grades). */
#include "platform/platform_local.h"

#include <stdio.h>
#include <string.h>

// Forwards calls from the video layer to whichever back end, renderer or session has registered a
// table, handing each hook the table's own user pointer. Every hook may be null, and each wrapper
// then supplies a neutral result or does nothing. Many Vulkan wrappers also require vk_active,
// while those needed around start-up, presentation and shutdown test only for the hook. The tables
// are plain statics without locking, so registration must not overlap with calls.
static VideoVulkanHooks vulkan_hooks;
static VideoRendererHooks renderer_hooks;
static VideoGradeHooks grade_hooks;

// The table is copied, so the caller's structure may be temporary, but its functions and user
// pointer must stay valid while registered. Null empties the table and brings the defaults back.
// The other two registration functions work the same way.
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

// Gives 0 without an is_active hook, which turns off every wrapper that checks it, even if the
// specific hook is present.
int vk_active(void)
{
    return vulkan_hooks.is_active && vulkan_hooks.is_active(vulkan_hooks.user);
}

void *vk_get_gl_proc(const char *gl_name)
{
    return vulkan_hooks.get_gl_proc ? vulkan_hooks.get_gl_proc(vulkan_hooks.user, gl_name) : NULL;
}

// Does not ask vk_active, since this call is what brings the back end up. Without a hook it
// reports failure with 0.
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
    // Without the hook the size comes from SDL in pixels, not window units, which differ on
    // high-density displays.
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
    // A missing hook counts as success, so callers need no special case when there is no Vulkan
    // back end.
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
    // The name is checked first, so a null name never reaches the hook.
    if (name && vk_active() && vulkan_hooks.mark_pass)
        vulkan_hooks.mark_pass(vulkan_hooks.user, name);
}

void video_vulkan_mark_pass(const char *name)
{
    vk_mark_pass(name);
}

void vk_flush_set_low_latency(int flag)
{
    if (vk_active() && vulkan_hooks.flush_set_low_latency)
        vulkan_hooks.flush_set_low_latency(vulkan_hooks.user, flag);
}

void vk_get_stats(VideoVulkanCounters *out)
{
    // Cleared before the check, so callers read zeros instead of stale counters when Vulkan is
    // inactive. out must not be null.
    memset(out, 0, sizeof *out);
    if (vk_active() && vulkan_hooks.get_stats)
        vulkan_hooks.get_stats(vulkan_hooks.user, out);
}

void video_vulkan_counters(VideoVulkanCounters *out)
{
    vk_get_stats(out);
}

// Without a hook, 1 is returned only when --vulkan-check is the sole argument, and -1 for any
// other command line, which tells the caller that no check was asked for.
int video_vulkan_check_run(int argc, char **argv)
{
    if (vulkan_hooks.check_run)
        return vulkan_hooks.check_run(vulkan_hooks.user, argc, argv);
    return argc == 2 && argv[1] && strcmp(argv[1], "--vulkan-check") == 0 ? 1 : -1;
}

int video_vulkan_check_quiet(char *text, size_t size)
{
    // Emptied first so that the test below can tell whether the hook wrote its own reason. The
    // stock message is used only if it left none, and snprintf cuts it to the buffer size.
    if (text && size > 0)
        text[0] = 0;
    int available = vulkan_hooks.check_quiet && vulkan_hooks.check_quiet(vulkan_hooks.user, text, size);
    if (!available && text && size > 0 && !text[0])
        snprintf(text, size, "%s", "no Vulkan device");
    return available;
}

int video_vulkan_active(void)
{
    return vk_active();
}

void video_vulkan_flush(void)
{
    if (vk_active() && vulkan_hooks.flush)
        vulkan_hooks.flush(vulkan_hooks.user);
}

uint64_t video_vulkan_pipeline_count(void)
{
    return vk_active() && vulkan_hooks.pipeline_count ? vulkan_hooks.pipeline_count(vulkan_hooks.user) : 0;
}

int video_vulkan_prepare_geometry(void)
{
    // The default is 1, unlike the counters around it: with nothing to prepare, the step counts as
    // done.
    return vk_active() && vulkan_hooks.prepare_geometry ? vulkan_hooks.prepare_geometry(vulkan_hooks.user) : 1;
}

uint64_t video_vulkan_gpu_time_ns(void)
{
    return vk_active() && vulkan_hooks.gpu_time_ns ? vulkan_hooks.gpu_time_ns(vulkan_hooks.user) : 0;
}

// Returns null until a renderer registers, so callers must be ready for a missing view.
// video_render_view_destroy accepts that null.
RaceView *video_render_view_create(const char *image_path)
{
    return renderer_hooks.view_create ? renderer_hooks.view_create(renderer_hooks.user, image_path) : NULL;
}

void video_render_view_destroy(RaceView *view)
{
    if (view && renderer_hooks.view_destroy)
        renderer_hooks.view_destroy(renderer_hooks.user, view);
}

int video_render_prepare_main(void)
{
    return renderer_hooks.prepare_main ? renderer_hooks.prepare_main(renderer_hooks.user) : 0;
}

int video_render_prepare_helpers(void)
{
    return renderer_hooks.prepare_helpers ? renderer_hooks.prepare_helpers(renderer_hooks.user) : 0;
}

void video_render_set_visibility_options(int spatial_visibility, int resident_reflections)
{
    if (renderer_hooks.set_visibility_options)
        renderer_hooks.set_visibility_options(renderer_hooks.user, spatial_visibility, resident_reflections);
}

/* The renderer's one-value settings share one shape. */
#define VIDEO_RENDER_SETTER(name)                                 \
    void video_render_##name(int value)                           \
    {                                                             \
        if (renderer_hooks.name)                                  \
            renderer_hooks.name(renderer_hooks.user, value);      \
    }
// The name forms both the function's suffix and the hook member, so the two must be spelled alike.
// A value sent before registration is dropped, not stored, and has to be sent again once the
// renderer is there.
VIDEO_RENDER_SETTER(set_texture_smoothing)
VIDEO_RENDER_SETTER(set_texture_filtering)
VIDEO_RENDER_SETTER(set_car_shadows)
VIDEO_RENDER_SETTER(set_car_lamps)
VIDEO_RENDER_SETTER(set_night_sky)
VIDEO_RENDER_SETTER(set_material_shading)
VIDEO_RENDER_SETTER(set_reflection_quality)
VIDEO_RENDER_SETTER(set_shadow_maps)
VIDEO_RENDER_SETTER(set_shadow_filter)
VIDEO_RENDER_SETTER(set_modern_lighting)
#undef VIDEO_RENDER_SETTER

void video_render_set_daylight(int on, int hour, int cycle)
{
    if (renderer_hooks.set_daylight)
        renderer_hooks.set_daylight(renderer_hooks.user, on, hour, cycle);
}

void video_render_draw_overlay(void)
{
    if (renderer_hooks.draw_overlay)
        renderer_hooks.draw_overlay(renderer_hooks.user);
}

void video_render_set_overlay_race(float speed_kmh, int assist_on, int assist_speed_centi)
{
    if (renderer_hooks.set_overlay_race)
        renderer_hooks.set_overlay_race(renderer_hooks.user, speed_kmh, assist_on, assist_speed_centi);
}

// Zero stands both for no cars and for no renderer; callers cannot tell the two apart.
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
    // A hook that returns 0 may leave the arrays half written, because the code below fills all
    // 768 tone bytes and all 9 matrix bytes again.
    if (grade_hooks.decode && grade_hooks.decode(grade_hooks.user, key, tone, matrix))
        return;
    for (int i = 0; i < 256; i++)
        tone[i * 3] = tone[i * 3 + 1] = tone[i * 3 + 2] = (uint8_t)i;
    memset(matrix, 0, 9);
    // Indices 0, 4 and 8 are the diagonal of the 3x3 matrix, so each channel feeds only itself.
    matrix[0] = matrix[4] = matrix[8] = 128;
}
