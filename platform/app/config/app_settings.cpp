/*
 * app_settings.cpp: the published settings record and the values it holds
 * before any settings file is read.
 */
#include "platform/app/config/app_config.h"

#include <string.h>

static AppSettings *app_published_settings;

AppSettings *app_settings(void)
{
    return app_published_settings;
}

void app_publish_settings(AppSettings *settings)
{
    app_published_settings = settings;
}

void app_settings_preload(AppSettings *settings)
{
    void *frontend = settings->frontend;
    memset(settings, 0, sizeof *settings);
    settings->frontend = frontend;
    AppOptionFields *f = &settings->live;
    f->width = 1280;
    f->height = 960;
    f->vsync = 1;
    /* the switches of the enhanced look: every 0..1 option is on but for
     * texture smoothing, the shadow filter, the tweaks and presence */
    f->desktop_menu = f->vxmode_edge_pan = f->input_hints = f->main_menu_overview = 1;
    f->smooth_mouse_cursor = f->mouse_hover_feedback = f->car_lamps = f->night_sky = 1;
    f->compact_car_strip = f->preset_tools = f->save_transfer_tools = f->graphics_swap_key = 1;
    f->controller_tiles = f->spatial_visibility = f->resident_reflections = 1;
    f->car_shadows = f->material_shading = f->modern_lighting = f->daylight = 1;
    f->hdr = f->ambient_occlusion = f->phantoms = 1;
    f->antialiasing = 4;
    f->render_scale = 2;
    f->texture_filtering = 3;
    f->reflection_quality = 1;
    f->shadow_maps = 2;
    f->solar_hour = 24;
    f->solar_cycle = 1;
    f->scene_scale = 100;
}
