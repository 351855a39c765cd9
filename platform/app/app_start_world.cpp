/*
 * app_start_world.cpp: the last steps of start-up: the showroom, race view
 * and Photo Outing, the studio's picture and studio runs, the race
 * context, the second-layer volume, the boot notices, the music player
 * with the menus' music and movies, the dialog project and the first
 * menu project.
 */
#include "platform/app/app_local.h"
#include "platform/app/app_automation_local.h"

#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int app_finish(AppRun *run, int result)
{
    run->result = result;
    return 0;
}

/* The showroom, the race view and Photo Outing, with the window kept
 * alive between the slow creations. */
static void app_create_renderers(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    int plain = o->studio_car || o->preview_car || run->launch_mode == 2;
    run->showroom = app_showroom_create(run->image_path, plain);
    app_pump_window();
    run->view = video_render_view_create(run->image_path);
    app_pump_window();
    run->photo = app_photo_create(run->image_path);
    app_pump_window();
}

/* The studio's picture set and studio runs end the program with
 * their result. 1 when neither was asked for. */
static int app_studio_runs(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    int32_t colour = o->color >= 0 ? o->color : 0;
    if (o->preview_car)
        return app_finish(run, app_studio_picture_mode(run->showroom, o->preview_car, o->shot, colour));
    if (o->studio_car)
        return app_finish(run, app_studio_run(run->showroom, run->volume, o->studio_car, o->shot, colour, 0));
    return 1;
}

/* The second-layer volume the menus' movies read; may be absent. */
static void app_open_second_layer(AppRun *run)
{
    run->layer1 = disc_open_volume_layer1(run->image_path, nullptr);
}

/* The two pictures shown before the menus, when the intro
 * plays. */
static void app_load_boot_notices(AppRun *run)
{
    if (!run->first.intro) {
        run->boot_stage = 2;
        return;
    }
    boot_notice_load(&run->notices, run->image_path, run->volume);
    for (int notice = 0; notice < 2; notice++) {
        const AssetTexture *picture = boot_notice_picture(&run->notices, notice);
        if (picture)
            run->notice_textures[notice] =
                video_create_texture((int)picture->used_width, (int)picture->used_height, picture->pixels);
        if (!run->notice_textures[notice])
            fprintf(stderr, "boot notice %d unavailable\n", notice);
    }
    run->boot_stage = 0;
}

/* The disc-track player, then the menus' music (slot 0 "map" prepared
 * at once) and movies (the loader on the second layer), which drive it. */
static void app_start_menu_audio(AppRun *run)
{
    run->music = app_music_player_create(run->image_path);
    run->front.movie_state = app_menu_start_menu_audio(run->image_path, run->options.music_tempo, run->music,
                                                       run->layer1);
}

/* The dialog project with its popup and dialog pages. */
static void app_open_dialog_project(AppRun *run)
{
    char error[256] = "";
    run->dialog = ui_load_project(run->volume, "cursor", error, sizeof error);
    if (!run->dialog) {
        fprintf(stderr, "dialog: %s\n", error);
        return;
    }
    ui_preload_dialogs(run->dialog, app_loading_frame, nullptr);
}

static const char *app_page_name_of(void *project, int32_t page)
{
    return ui_page_name((const UiProject *)project, page);
}

/* The first menu project, started at its first page after the test
 * fixtures were applied; 0 when a fixture cannot be set up. */
static int app_open_first_project(AppRun *run)
{
    memset(run->hosts, 0, sizeof run->hosts);
    run->project = run->first.project;
    run->host = app_menu_open_project(run->volume, run->project);
    run->hosts[run->project] = run->host;
    if (!run->host)
        return 1;
    const CommandLineOptions *o = &run->options;
    UiProject *ui = app_menu_ui_project(run->host);
    AppFirstPageInput in = {};
    in.first = &run->first;
    in.page_count = ui ? ui_page_count(ui) : 0;
    in.page_name = app_page_name_of;
    in.user = ui;
    in.page_argument = o->positional > 3 ? run->argv[3] : nullptr;
    in.profile_page = run->first.project == APP_PROJECT_SAVE ? app_profile_start_page(run->host) : -1;
    int32_t page = app_choose_first_page(&in);
    if (!app_automation_fixtures_before_page(run))
        return 0;
    if (page >= 0)
        app_menu_start_page(run->host, page);
    else if (app_automation_enters_start_page(run))
        app_menu_enter_start_page(run->host);
    app_automation_fixtures_after_page(run);
    if (run->first.project == APP_PROJECT_SAVE && run->first.welcome)
        app_profile_show_welcome(run->host);
    app_menu_tick(run->host);
    return 1;
}

/* What the menus read of the main loop's state. */
static void app_publish_front_state(AppRun *run)
{
    const CommandLineOptions *o = &run->options;
    MainMenuFrontState *f = &run->front;
    f->automation_inputs = o->input;
    f->automation_step_seconds = o->input_interval;
    f->dialog_shot_path = o->dialog_shot;
    f->dialog_shot_scripted = o->dialog_shot_scripted;
    f->loading_shot_path = o->loading_shot;
    f->race_context = run->race;
    f->car_evaluator = run->rating;
    f->showroom = run->showroom;
    f->disc_image_path = run->image_path;
    f->dialog_project = run->dialog;
    f->music_tempo = (float)o->music_tempo;
    f->music_output_allowed = !o->shot || o->with_music;
    f->save_screenshot = app_save_screenshot;
}

int app_start_world(AppRun *run)
{
    app_create_renderers(run);
    if (!app_studio_runs(run))
        return 0;
    if (run->launch_mode == 2 && !app_start_studio_front(run))
        return 0;
    if (run->settings.live.skip_intro && run->first.intro && run->first.project == APP_PROJECT_BOOT) {
        run->first.intro = 0;
        run->first.project = APP_PROJECT_ARCADE;
        app_log_startup("startup: launcher path forced arcade / TopRoot (skip_intro=1)");
    }
    run->race = app_race_context_create(run->image_path);
    run->loop_state = 0;
    app_open_second_layer(run);
    app_load_boot_notices(run);
    app_start_menu_audio(run);
    app_open_dialog_project(run);
    app_publish_front_state(run);
    return app_open_first_project(run);
}
