/*
 * options_presets.cpp: the four built-in presets ("Classic" the console
 * game's look, "Enhanced" the default, "Performance", "Toaster") and the
 * preset row that applies one or marks the settings "Modified".
 */
#include "frontend/options/options_local.h"

#include <string.h>

// Indexed by preset number. options_row_get compares the stored preset name with these texts, so
// after a rename a stored old name matches nothing and shows as Modified.
static const char *const options_preset_names[4] = {"Classic", "Enhanced", "Performance", "Toaster"};

const char *options_preset_name(int32_t index)
{
    return index >= 0 && index < 4 ? options_preset_names[index] : nullptr;
}

// Writes the look, menu and speed effect fields and leaves the renderer, window, resolution,
// VSync, frame limit, low latency and race options as they were. A null record or an index outside
// Classic to Toaster changes nothing.
void options_fill_preset(AppOptionFields *f, int32_t index)
{
    if (!f || index < OPTIONS_PRESET_CLASSIC || index > OPTIONS_PRESET_TOASTER)
        return;
    int e = index != OPTIONS_PRESET_CLASSIC;
    int enhanced = index == OPTIONS_PRESET_ENHANCED, performance = index == OPTIONS_PRESET_PERFORMANCE;
    int toaster = index == OPTIONS_PRESET_TOASTER;
    f->car_lamps = f->night_sky = f->save_transfer_tools = f->preset_tools = e;
    // These are choice indexes of the option rows: 4 is Edge AA, and the 3 for texture filtering
    // below is Anisotropic 8x.
    f->antialiasing = enhanced || performance ? 4 : 0;
    f->render_scale = 2;
    f->texture_smoothing = f->car_shadows = f->reflection_quality = e;
    f->texture_filtering = 3 * e;
    f->material_shading = f->modern_lighting = enhanced;
    f->shadow_maps = enhanced || performance ? 2 : 0;
    f->sun_rays = f->text_sharpness = f->upscaling = 0;
    f->scene_scale = toaster ? 65 : 100;
    f->daylight = f->solar_cycle = f->hdr = f->ambient_occlusion = e;
    // 24 is the "Course" entry of the solar time list, 5 is its 12:00.
    f->solar_hour = e ? 24 : 5;
    f->shadow_filter = performance;
    f->ui_filter = e ? 0 : 2;
    f->desktop_menu = f->vxmode_edge_pan = f->input_hints = f->main_menu_overview = e;
    f->smooth_mouse_cursor = f->mouse_hover_feedback = f->compact_car_strip = f->graphics_swap_key = e;
    f->controller_tiles = f->spatial_visibility = f->resident_reflections = e;
    f->speed_fov = f->speed_cam_lag = f->speed_shake = f->speed_wind = f->speed_road_roar = e;
    f->speed_blur = f->speed_vignette = e;
    f->speed_fov_degrees = 8 * e;
    f->speed_blur_amount = 35 * e;
}

int options_choose_preset(AppSettings *settings, int32_t index)
{
    OptionsFrontend *front = options_frontend(settings);
    if (!front || index < OPTIONS_PRESET_CLASSIC || index > OPTIONS_PRESET_MODIFIED)
        return 0;
    front->personal_name[0] = 0;
    // Choosing Modified only marks the store and saves; the live fields and the snapshot stay as
    // they are.
    if (index == OPTIONS_PRESET_MODIFIED) {
        front->applied_preset = -1;
        front->store.modified = 1;
        options_store_settings(settings);
        return 0;
    }
    AppOptionFields *f = &settings->live;
    options_fill_preset(f, index);
    fprintf(stderr, "settings: preset=%s modern_lighting=%d material_shading=%d\n", options_preset_name(index),
            f->modern_lighting, f->material_shading);
    front->snapshot = *f;
    // Holds the index just while the settings are stored and the presence is configured. It goes
    // back to -1 afterwards, the value options_row_set uses for a single change.
    front->applied_preset = index;
    options_store_settings(settings);
    int result = options_configure_presence(settings);
    front->applied_preset = -1;
    return result;
}
