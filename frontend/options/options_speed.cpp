/*
 * options_speed.cpp: the sense-of-speed level that the race cameras, the
 * race sound and the speed post effects share: it follows the player's
 * speed with a smooth step between 60 and 240 km/h, eased per frame.
 */
#include "frontend/options/options_local.h"

#include <stdlib.h>

/* The level printed last by the trace; a change beyond this prints again. */
static const float options_trace_step = 0.02f;

static float options_level;
static float options_traced_level = -1.0f;

static float options_clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

float options_advance_speed_level(float kmh, float frame_seconds)
{
    float c = options_clamp01((kmh - 60.0f) / 180.0f);
    float target = c * c * (3.0f - 2.0f * c);
    float blend = frame_seconds > 0.0f ? options_clamp01(frame_seconds * 4.0f) : 1.0f;
    options_level += (target - options_level) * blend;
    const char *force = getenv("KIVO_SPEED_FORCE_LEVEL");
    if (force)
        options_level = options_clamp01((float)atof(force));
    if (getenv("KIVO_SPEED_TRACE")) {
        float d = options_level - options_traced_level;
        if (d > options_trace_step || d < -options_trace_step) {
            const AppSettings *settings = app_settings();
            AppOptionFields none = {};
            const AppOptionFields *f = settings ? &settings->live : &none;
            int degrees = f->speed_fov_degrees < 0 ? 0 : f->speed_fov_degrees > 30 ? 30 : f->speed_fov_degrees;
            float level = options_level;
            fprintf(stderr, "speed: kmh=%.0f f=%.2f fov=%.1f blur=%.0f vignette=%.0f roar=%.2f\n", kmh, level,
                    f->speed_fov ? 60.0f + (float)degrees * level : 60.0f,
                    f->speed_blur ? (float)f->speed_blur_amount * level : 0.0f,
                    f->speed_vignette ? level * 100.0f : 0.0f, f->speed_road_roar ? 1.0f + 0.35f * level : 1.0f);
            options_traced_level = level;
        }
    }
    return options_level;
}

float options_speed_level(void)
{
    return options_level;
}
