/*
 * options_apply.cpp: the options pushed to their owners: the video
 * layer's scene, post and 2D settings and the 3D renderer's switches, in
 * one fixed order so that every caller (start-up, the options screen's
 * live preview, the graphics swap key, the guide) leaves the same state.
 */
#include "frontend/options/screen/options_screen.h"

#include "platform/video.h"

// Hands the option fields to the video layer. Start-up publishes the record, sets frame limit,
// visibility, vsync and upscaling, and then shares this function with the graphics swap, which
// passes an altered copy instead of the live fields. The speed level is separate and is pushed by
// its own update call.
void options_apply_renderer(const AppOptionFields *f)
{
    if (!f)
        return;
    video_set_ui_filter(f->ui_filter, (float)f->text_sharpness / 100.0f);
    video_set_antialiasing(f->antialiasing, f->render_scale);
    video_render_set_texture_smoothing(f->texture_smoothing);
    video_render_set_texture_filtering(f->texture_filtering);
    video_render_set_car_shadows(f->car_shadows);
    video_render_set_car_lamps(f->car_lamps);
    video_render_set_night_sky(f->night_sky);
    video_render_set_material_shading(f->material_shading);
    video_render_set_reflection_quality(f->reflection_quality);
    video_render_set_shadow_maps(f->shadow_maps);
    video_render_set_shadow_filter(f->shadow_filter);
    video_render_set_modern_lighting(f->modern_lighting);
    // Same conversion as options_solar_hour: 24 becomes -1 and 5 becomes 12.
    video_render_set_daylight(f->daylight, f->solar_hour == 24 ? -1 : (f->solar_hour + 7) % 24, f->solar_cycle);
    video_set_hdr(f->hdr, f->sun_rays);
    video_set_ao(f->ambient_occlusion);
    video_set_speed_post(f->speed_blur, f->speed_blur_amount, f->speed_vignette);
    video_set_scene_scale(f->scene_scale);
}

void options_apply_at_start(AppSettings *settings)
{
    if (!settings)
        return;
    app_publish_settings(settings);
    AppOptionFields *f = &settings->live;
    video_set_frame_limit(f->low_latency, f->fps_limit);
    video_render_set_visibility_options(f->spatial_visibility, f->resident_reflections);
    // A refused setting is written back as 0, so the live record shows what is in force; the
    // upscaling below is handled alike. The store is not updated here.
    if (!video_set_vsync(f->vsync))
        f->vsync = 0;
    if (!video_set_upscaling(f->upscaling))
        f->upscaling = 0;
    options_apply_renderer(f);
    options_configure_presence(settings);
}

void options_apply_graphics(AppSettings *settings, int classic)
{
    if (!settings)
        return;
    // Works on a copy, so the live options survive the Classic look and a later call with classic
    // 0 brings them back. Fields not named below, such as scene_scale, keep their live values.
    AppOptionFields look = settings->live;
    if (classic) {
        look.antialiasing = look.texture_smoothing = look.texture_filtering = look.car_shadows = 0;
        look.material_shading = look.reflection_quality = look.shadow_maps = look.modern_lighting = 0;
        look.daylight = look.solar_cycle = look.hdr = look.sun_rays = look.ambient_occlusion = 0;
        look.shadow_filter = look.car_lamps = look.night_sky = look.text_sharpness = 0;
        look.render_scale = 2;
        look.ui_filter = 2;
    }
    options_apply_renderer(&look);
}

// Each call advances the shared eased level, so it belongs once in a frame; a frame time of zero
// or less jumps straight to the target.
void options_update_speed_level(float kmh, float frame_seconds)
{
    video_set_speed_level(options_advance_speed_level(kmh, frame_seconds));
}
