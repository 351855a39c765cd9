/*
 * app_start_window.cpp: start-up from the window to the game volume: the
 * volume itself when the image is known before the window, the window
 * with its renderer, the settings pushed to it, the audio device,
 * the studio front-end's disc check, the car services, the volume with
 * the career constants, the profile, the replacement images, the loading
 * pictures and the Vulkan back end's preparation.
 */
#include "platform/app/app_local.h"

#include "disc/data/disc_data.h"
#include "platform/audio.h"
#include "ui/ui.h"

#include <SDL2/SDL_syswm.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int app_fail(AppRun *run, int result)
{
    run->result = result;
    return 0;
}

void app_pump_window(void)
{
    SDL_PumpEvents();
}

/* The window the settings and the command line ask for, or in
 * the studio front-end the studio's own window. */
static void app_fill_video_config(AppRun *run)
{
    const AppOptionFields *f = &run->settings.live;
    VideoConfig *c = &run->video;
    memset(c, 0, sizeof *c);
    c->width = f->width;
    c->height = f->height;
    c->fullscreen = f->fullscreen;
    c->vsync = f->vsync;
    c->upscaling = f->upscaling;
    c->graphics_api = f->renderer;
    if (run->launch_mode == 2 && !run->options.studio_car) {
        c->width = 960;
        c->height = 720;
        c->fullscreen = 0;
        int32_t w, h;
        if (app_parse_window_size(getenv("KIVOSTUDIO_WINDOW"), &w, &h)) {
            c->width = w;
            c->height = h;
        }
        app_restore_window_geometry(c);
    }
    AppWindowRequest *r = &run->settings.window;
    r->width = c->width;
    r->height = c->height;
    r->fullscreen = c->fullscreen;
    r->vsync = c->vsync;
    r->upscaling = c->upscaling;
    r->graphics_api = c->graphics_api;
    r->x = c->x;
    r->y = c->y;
    r->position_valid = c->position_valid;
    r->maximized = c->maximized;
}

/* The settings pushed to the video layer and the renderer, in
 * the order their effects depend on. */
static void app_apply_settings(AppRun *run)
{
    AppOptionFields *f = &run->settings.live;
    video_set_widescreen(f->aspect_ratio);
    app_present_set_widescreen(f->aspect_ratio);
    video_set_virtual_screen(640.0f, 480.0f);
    video_set_frame_limit(f->low_latency, f->fps_limit);
    video_render_set_visibility_options(f->spatial_visibility, f->resident_reflections);
    video_set_ui_filter(f->ui_filter, (float)f->text_sharpness / 100.0f);
    video_set_speed_post(f->speed_blur, f->speed_blur_amount, f->speed_vignette);
    fprintf(stderr, "settings: applied at startup renderer=%s speed_post=%d:%d:%d\n",
            video_backend_name(run->video.graphics_api), f->speed_blur, f->speed_blur_amount, f->speed_vignette);
    video_set_antialiasing(f->antialiasing, f->render_scale);
    video_set_scene_scale(f->scene_scale);
    video_render_set_texture_smoothing(f->texture_smoothing);
    video_render_set_texture_filtering(f->texture_filtering);
    video_render_set_car_shadows(f->car_shadows);
    video_render_set_material_shading(f->material_shading);
    video_render_set_reflection_quality(f->reflection_quality);
    video_render_set_shadow_maps(f->shadow_maps);
    video_render_set_shadow_filter(f->shadow_filter);
    video_render_set_modern_lighting(f->modern_lighting);
    int hour = f->solar_hour == 24 ? -1 : (f->solar_hour + 7) % 24;
    video_render_set_daylight(f->daylight, hour, f->solar_cycle);
    video_render_set_car_lamps(f->car_lamps);
    video_render_set_night_sky(f->night_sky);
    video_set_hdr(f->hdr, f->sun_rays);
    video_set_ao(f->ambient_occlusion);
    if (!video_set_upscaling(f->upscaling)) {
        fprintf(stderr, "FSR unavailable; using native resolution.\n");
        f->upscaling = 0;
    }
}

/* The file dialogs belong to the program's window where the host's
 * dialogs take an owner. */
static void app_own_dialogs(void)
{
#ifdef _WIN32
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window *window = video_get_window();
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS)
        app_set_dialog_owner(info.info.win.window);
#endif
}

/* The studio front-end checks the disc launcher.ini names and
 * runs the setup wizard when it is not usable. */
static int app_check_studio_disc(AppRun *run)
{
    LauncherConfig *l = &run->launcher;
    run->disc_ready = 0;
    snprintf(run->disc_message, sizeof run->disc_message, "%s", "");
    if (l->disc[0] && l->api[0])
        run->disc_ready = app_check_disc(l->disc, run->disc_message, sizeof run->disc_message);
    if (run->studio.setup_shot || !run->disc_ready) {
        if (app_wizard_run(l) != 1)
            return app_fail(run, APP_EXIT_OK);
        run->disc_ready = app_check_disc(l->disc, run->disc_message, sizeof run->disc_message);
    } else {
        printf("setup loaded from launcher.ini\n");
        fflush(stdout);
    }
    run->argv[1] = l->disc;
    run->image_path = l->disc;
    return 1;
}

/* The game volume, when the image is known before the window: a disc
 * image that does not open is said before any window shows. */
static int app_open_game_volume(AppRun *run)
{
    char why[APP_PATH_BYTES + 128];
    run->volume = disc_open_volume_report(run->image_path, why, sizeof why);
    if (run->volume)
        return 1;
    fprintf(stderr, "cannot open the game volume: %s\n", why);
    return app_fail(run, APP_EXIT_FAILURE);
}

int app_start_window(AppRun *run)
{
    /* the studio front-end's launcher may still name another disc */
    if (run->launch_mode != 2 && !app_open_game_volume(run))
        return 0;
    app_fill_video_config(run);
    if (video_init(&run->video) != 0) {
        fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return app_fail(run, APP_EXIT_FAILURE);
    }
    app_apply_settings(run);
    app_own_dialogs();
    if (!run->options.shot) {
        AudioFormat format = {48000, 2};
        run->audio_opened = audio_open(&format, nullptr, nullptr) == 0;
    }
    if (run->launch_mode == 2 && !app_check_studio_disc(run))
        return 0;
    return 1;
}

/* The profile the save folder records, loaded through the boot
 * project's load screen. */
static void app_load_profile(AppRun *run)
{
    int32_t slot = app_save_active_slot();
    if (!run->volume || slot == 0)
        return;
    if (app_menu_open_profile_load_screen(run->volume, slot))
        return;
    const char *status = app_save_status_text();
    app_menu_show_dialog(nullptr, "Load Game", status[0] ? status : "The profile could not be loaded.", 0, nullptr,
                         nullptr);
    if (run->first.intro) {
        run->first.intro = 0;
        run->first.project = APP_PROJECT_SAVE;
        run->first.welcome = 1;
    }
}

/* With the Vulkan back end its pipelines are built behind one
 * loading frame, so that the first menu frames do not stall. */
static void app_prepare_vulkan(void)
{
    if (!video_vulkan_active() || getenv("KIVO_VK_SKIP_PREPARE"))
        return;
    app_loading_fade_begin();
    video_begin_frame();
    int main_ready = video_render_prepare_main();
    int helpers_ready = video_render_prepare_helpers();
    video_vulkan_flush();
    fprintf(stderr, "Vulkan startup preparation: ready=%d pipelines=%llu\n", main_ready && helpers_ready,
            (unsigned long long)video_vulkan_pipeline_count());
    app_loading_frame(nullptr);
    app_loading_fade_end();
    video_set_virtual_screen(640.0f, 480.0f);
}

int app_start_disc(AppRun *run)
{
    run->rating = app_race_rating_create(run->image_path);
    app_pump_window();
    run->evaluator = app_race_eval_create(run->image_path);
    app_race_eval_install(run->evaluator);
    app_pump_window();

    char why[APP_PATH_BYTES + 128] = "";
    if (!run->volume)
        run->volume = disc_open_volume_report(run->image_path, why, sizeof why);
    if (run->volume && !core_load_start_tables(run->image_path))
        fprintf(stderr, "career: original calendar, price or oil constants unavailable for this disc\n");
    app_load_profile(run);

    char hd[APP_PATH_BYTES];
    app_choose_ui_hd_folder(hd, sizeof hd);
    ui_set_image_override_folder(hd[0] ? hd : nullptr);

    if (!run->volume) {
        fprintf(stderr, "cannot open the game volume: %s\n", why);
        return app_fail(run, APP_EXIT_FAILURE);
    }
    app_loading_fade_load_pictures(run->volume, run->image_path);
    app_prepare_vulkan();
    return 1;
}
