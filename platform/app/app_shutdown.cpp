/*
 * app_shutdown.cpp: the end of every run that got past the settings:
 * what start-up made is released in a fixed order (users before what
 * they use, threads before what they read, the window and the game
 * volume last), and only what exists.
 */
#include "platform/app/app_local.h"

#include "platform/audio.h"
#include "ui/ui.h"

#include <stdio.h>

/* The profile saved on the way out when the player wants that. */
static void app_auto_save(AppRun *run)
{
    if (!run->host || run->keep_saved_profile)
        return;
    app_menu_sync_options(run->host);
    if (!app_save_has_unsaved_changes() || !app_save_auto_save_enabled() || app_save_current_slot() == 0)
        return;
    if (!app_menu_open_profile_load_screen(run->volume, 0))
        fprintf(stderr, "Auto Save: %s\n", app_save_status_text());
}

int app_shutdown(AppRun *run)
{
    if (run->integrations_started)
        app_presence_shutdown();
    app_photo_destroy(run->photo);
    run->photo = nullptr;
    app_race_context_destroy(run->race);
    run->race = nullptr;
    app_auto_save(run);

    app_save_reset();
    app_game_remove_eval_hooks();
    app_showroom_destroy(run->showroom);
    run->showroom = nullptr;
    video_render_view_destroy(run->view);
    run->view = nullptr;
    app_race_rating_destroy(run->rating);
    run->rating = nullptr;
    app_game_remove_make_car_hooks();
    app_race_eval_destroy(run->evaluator);
    run->evaluator = nullptr;

    for (VideoTexture *&texture : run->notice_textures) {
        video_free_texture(texture);
        texture = nullptr;
    }
    boot_notice_free(&run->notices);

    /* the movie loader and the music preparation read the second layer
     * and feed the player: both are joined before either goes */
    app_menu_stop_menu_audio();
    run->front.movie_state = nullptr;
    disc_close_volume(run->layer1);
    run->layer1 = nullptr;
    app_jukebox_detach();
    app_music_player_destroy(run->music);
    run->music = nullptr;
    audio_close();
    app_music_library_close();

    for (MenuHost *&host : run->hosts) {
        app_menu_close(host);
        host = nullptr;
    }
    run->host = nullptr;
    ui_destroy_project(run->dialog);
    run->dialog = nullptr;
    app_loading_fade_free();
    run->front = MainMenuFrontState{};

    video_shutdown();
    disc_close_volume(run->volume);
    run->volume = nullptr;
    app_publish_settings(nullptr);
    return run->result;
}
