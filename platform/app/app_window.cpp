/*
 * app_window.cpp: the studio window's geometry between runs. The rules
 * live in config/app_geometry.cpp over plain rectangles; this file asks
 * the windowing library for the displays and the window.
 */
#include "platform/app/app.h"

#include <stdlib.h>
#include <string.h>

/* Displays looked at; more are ignored. */
enum { WINDOW_DISPLAYS_MAX = 32 };

// Replaces the size, position and window state in config with the stored geometry fitted to the
// present displays. A null config is left alone.
void app_restore_window_geometry(VideoConfig *config)
{
    if (!config)
        return;
    int count = 0;
    // app_fill_video_config calls this before video_init, so the video subsystem may have to be
    // started here. If that fails, the fit runs with no displays.
    if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        count = SDL_GetNumVideoDisplays();
    if (count < 0)
        count = 0;
    if (count > WINDOW_DISPLAYS_MAX)
        count = WINDOW_DISPLAYS_MAX;
    AppRect usable[WINDOW_DISPLAYS_MAX];
    int usable_ok[WINDOW_DISPLAYS_MAX];
    for (int i = 0; i < count; i++) {
        SDL_Rect r;
        // A display that cannot be asked keeps its place with an empty rectangle, so both arrays
        // stay in step with the display numbers.
        usable_ok[i] = SDL_GetDisplayUsableBounds(i, &r) == 0;
        usable[i] = usable_ok[i] ? AppRect{r.x, r.y, r.w, r.h} : AppRect{0, 0, 0, 0};
    }
    AppStoredGeometry stored;
    // config->fullscreen is an input here and is overwritten from the fitted result below.
    app_read_stored_geometry(&stored, config->fullscreen);
    AppWindowGeometry fitted;
    app_fit_window(&stored, usable, usable_ok, count, &fitted);
    config->width = fitted.width;
    config->height = fitted.height;
    config->x = fitted.x;
    config->y = fitted.y;
    config->position_valid = fitted.position_valid;
    config->fullscreen = fitted.fullscreen;
    config->maximized = fitted.maximized;
    app_geometry_reset_tracker(&fitted);
}

void app_track_window_geometry(int force)
{
    SDL_Window *window = video_get_window();
    const char *hidden = getenv("KIVO_WINDOW_HIDDEN");
    if (!window || (hidden && strcmp(hidden, "1") == 0))
        return;
    Uint32 flags = SDL_GetWindowFlags(window);
    AppWindowSample sample = {};
    sample.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    /* SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit */
    sample.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    // While maximized or full screen the window's bounds are not its normal ones, so they stay 0
    // and the flags tell the tracker why.
    if (!sample.maximized && !sample.fullscreen) {
        SDL_GetWindowPosition(window, &sample.x, &sample.y);
        SDL_GetWindowSize(window, &sample.w, &sample.h);
    }
    app_geometry_track(&sample, plat_now_ns(), force);
}
