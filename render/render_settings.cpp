/*
 * render_settings.cpp: the renderer's process-wide switches: the quality
 * settings the main program and the options push (each setter normalises
 * its argument and touches no GL state) and the car lamp, car shadow,
 * daylight and material-shading switches.
 */
#include "render/render_testing.h"

static constexpr RenderSettings settings_at_start = {0, 0, 0, 0, 0, 0, 0, 1, 1};

RenderSettings render_settings = settings_at_start;
RenderSwitches render_switches;

void render_reset_for_tests(void)
{
    render_settings = settings_at_start;
    render_switches = RenderSwitches{};
    render_switches_forget();
}

void render_set_modern_lighting(int on)
{
    render_settings.modern_lighting = on != 0;
}

int render_get_modern_lighting(void)
{
    return render_settings.modern_lighting;
}

void render_set_night_sky(int on)
{
    render_settings.night_sky = on != 0;
}

int render_get_night_sky(void)
{
    return render_settings.night_sky;
}

/* The range checks are unsigned: a negative level is out of range. */
void render_set_reflection_quality(unsigned level)
{
    render_settings.reflection_quality = level <= 2 ? (int)level : 0;
}

int render_reflection_face_size(void)
{
    return 128 << render_settings.reflection_quality;
}

void render_set_visibility_options(int spatial, int resident)
{
    render_settings.spatial_visibility = spatial != 0;
    render_settings.resident_reflections = resident != 0;
}

void render_set_shadow_filter(int fast)
{
    render_settings.shadow_filter = fast != 0;
}

void render_set_shadow_maps(unsigned level)
{
    render_settings.shadow_maps = level <= 3 ? (int)level : 0;
}

int render_shadow_map_size(void)
{
    return render_settings.shadow_maps ? 256 << render_settings.shadow_maps : 0;
}

void render_set_texture_filtering(unsigned mode)
{
    render_settings.texture_filtering = mode <= 4 ? (int)mode : 0;
}

void render_set_texture_smoothing(int on)
{
    render_settings.texture_smoothing = on != 0;
}

/* KIVO_REFLECTION_CPU is read once per 3D pass: a change shows in the
 * next pass. */
int render_use_gpu_reflections(void)
{
    if (!render_settings.resident_reflections)
        return 0;
    return !render_switch_set(RENDER_SW_REFLECTION_CPU);
}

void render_set_car_lamps(int on)
{
    render_switches.car_lamps = on != 0;
}

int render_get_car_lamps(void)
{
    return render_switches.car_lamps;
}

void render_set_car_shadows(int on)
{
    render_switches.car_shadows = on != 0;
}

int render_get_car_shadows(void)
{
    return render_switches.car_shadows;
}

void render_set_daylight(int on, int hour, int cycle)
{
    (void)hour;
    (void)cycle;
    render_switches.daylight = on != 0;
}

int render_get_daylight(void)
{
    return render_switches.daylight;
}

void render_set_material_shading(int on)
{
    render_switches.material_shading = on != 0;
}
