/*
 * video_window.cpp: bringing the video layer up and down: SDL, the one
 * program window, the OpenGL 4.3 or 3.3 core context (or the Vulkan back
 * end), the entry-point table, the depth convention, the developer
 * switches, the 2D batch and the frame target.
 */
#include "platform/platform_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

VideoState video_state;

static const char *const window_title = "Kivo Engine";

int video_resolve_backend(const VideoConfig *config)
{
    const char *api = getenv("KIVO_GRAPHICS_API");
    if (api && strcmp(api, "vulkan") == 0)
        return 1;
    if (api && strcmp(api, "opengl") == 0)
        return 0;
    return config ? config->graphics_api : 0;
}

SDL_Window *video_get_window(void)
{
    return video_state.window;
}

int video_gl_major_version(void)
{
    return video_state.gl_major;
}

static Uint32 window_flags(const VideoConfig *config, int vulkan)
{
    Uint32 flags = (vulkan ? SDL_WINDOW_VULKAN : SDL_WINDOW_OPENGL) | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config->fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (getenv("KIVO_WINDOW_HIDDEN"))
        flags |= SDL_WINDOW_HIDDEN;
    return flags;
}

static SDL_Window *create_window(const VideoConfig *config, Uint32 flags)
{
    int x = config->position_valid ? config->x : (int)SDL_WINDOWPOS_CENTERED;
    int y = config->position_valid ? config->y : (int)SDL_WINDOWPOS_CENTERED;
    const char *forced = getenv("KIVO_WINDOW_POSITION");
    int fx, fy;
    if (forced && sscanf(forced, "%d,%d", &fx, &fy) == 2) {
        x = fx;
        y = fy;
        SDL_SetHint("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN", "1");
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && platform_sdl_init(SDL_INIT_VIDEO) != 0)
        return NULL;
    SDL_Window *window = SDL_CreateWindow(window_title, x, y, config->width, config->height, flags);
    if (window && config->maximized && !config->fullscreen)
        SDL_MaximizeWindow(window);
    return window;
}

SDL_Window *video_open_window(const VideoConfig *config)
{
    int vulkan = video_resolve_backend(config) == 1;
    Uint32 flags = window_flags(config, vulkan);
    if (!video_state.window) {
        video_state.window = create_window(config, flags);
        return video_state.window;
    }
    SDL_Window *window = video_state.window;
    if (((SDL_GetWindowFlags(window) & SDL_WINDOW_VULKAN) != 0) != vulkan) {
        /* SDL cannot change a window's API in place: a new window replaces
         * it and every holder asks video_get_window again. */
        SDL_Window *replacement = create_window(config, flags);
        if (!replacement)
            return NULL;
        SDL_DestroyWindow(window);
        video_state.window = window = replacement;
    }
    SDL_SetWindowTitle(window, window_title);
    if (!config->fullscreen && config->width > 0 && config->height > 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w != config->width || h != config->height)
            SDL_SetWindowSize(window, config->width, config->height);
        if (config->position_valid)
            SDL_SetWindowPosition(window, config->x, config->y);
    }
    if (!getenv("KIVO_WINDOW_HIDDEN"))
        SDL_ShowWindow(window);
    SDL_SetWindowFullscreen(window, config->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (config->maximized && !config->fullscreen)
        SDL_MaximizeWindow(window);
    return window;
}

static SDL_GLContext create_gl_context(SDL_Window *window)
{
    static const int versions[2][2] = {{4, 3}, {3, 3}};
    for (const auto &v : versions) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (context)
            return context;
    }
    return NULL;
}

static void read_capture_switches(void)
{
    video_state.profiling = getenv("KIVO_VIDEO_PROFILE") != NULL;
    video_state.capture_pipe = getenv("KIVO_CAPTURE_PIPE");
    video_state.capture_gate = getenv("KIVO_CAPTURE_GATE");
    video_state.capture_times = getenv("KIVO_CAPTURE_TIMES");
    video_state.capture_width = video_state.capture_height = 0;
    const char *size = getenv("KIVO_CAPTURE_SIZE");
    int w, h;
    if (size && sscanf(size, "%dx%d", &w, &h) == 2 && w >= 1 && w <= 4096 && h >= 1 && h <= 4096) {
        video_state.capture_width = w;
        video_state.capture_height = h;
    }
}

static int apply_vsync(int vsync)
{
    if (vk_active())
        return vk_set_vsync(vsync);
    return SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
}

int video_set_vsync(int vsync)
{
    if (!apply_vsync(vsync))
        return 0;
    video_state.vsync = vsync != 0;
    return 1;
}

/* SDL falls back on a driver without a screen when there is no display:
 * its windows show nowhere. Only a driver the user names is taken. */
static int video_display_missing(void)
{
    const char *driver = SDL_GetCurrentVideoDriver();
    const char *named = getenv("SDL_VIDEODRIVER");
    if (named && named[0])
        return 0;
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
}

/* What video_init brings up (the batch, the frame target, the back end,
 * the context and the window), taken down. */
static void release_window(void)
{
    video_batch_release();
    video_frame_release();
    vk_shutdown();
    if (video_state.context)
        SDL_GL_DeleteContext(video_state.context);
    if (video_state.window)
        SDL_DestroyWindow(video_state.window);
    memset(&video_state, 0, sizeof video_state);
}

/* A start-up that fails half-way takes down what it brought up, so that
 * the layer is down as before it (a later video_shutdown or video_init
 * finds nothing half made). SDL's reason is kept for the caller's report. */
static int init_failed(void)
{
    char why[256];
    snprintf(why, sizeof why, "%s", SDL_GetError());
    release_window();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    SDL_SetError("%s", why[0] ? why : "the video start-up failed");
    return -1;
}

int video_init(const VideoConfig *config)
{
    SDL_SetHint("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0");
    if (platform_sdl_init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        return -1;
    if (video_display_missing()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        SDL_SetError("no display");
        return -1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    int vulkan = video_resolve_backend(config) == 1;
    if (!video_open_window(config))
        return init_failed();
    if (vulkan) {
        if (!vk_init(video_state.window, config->vsync))
            return init_failed();
    } else {
        video_state.context = create_gl_context(video_state.window);
        if (!video_state.context)
            return init_failed();
    }
    if (!video_load_gl_table())
        return init_failed();
    GLint major = 0;
    gl.kivo_glGetIntegerv(GL_MAJOR_VERSION, &major);
    video_state.gl_major = major;
    if (video_setup_reversed_depth())
        fprintf(stderr, "%s: reversed float depth\n", vulkan ? "Vulkan" : "OpenGL");
    read_capture_switches();
    video_state.vsync = config->vsync != 0;
    video_state.upscaling = config->upscaling;
    apply_vsync(video_state.vsync);
    if (!video_batch_create())
        return init_failed();
    if (!video_ensure_frame_target())
        return init_failed();
    return 0;
}

void video_shutdown(void)
{
    video_capture_close();
    video_scene_release();
    audio_close();
    input_close_pads();
    release_window();
    SDL_Quit();
}
