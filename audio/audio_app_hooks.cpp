/*
 * audio_app_hooks.cpp: the audio subsystem's members of the start-up's
 * table: the one stream player of the run, the custom music library and
 * its Music folder, the jukebox's detach at shutdown and its screen
 * automation, and what the main loop and the screenshot wait ask of the
 * menu movie on screen, answered from the menu host's movie record and
 * the movie's player.
 */
#include "audio/audio_local.h"

#include "audio/custom/custom.h"
#include "audio/jukebox/jukebox.h"
#include "audio/movie/movie.h"
#include "audio/music/music.h"
#include "menu/menu.h"
#include "platform/app/config/app_config.h"

#include <stdio.h>

/* The request whose end was reported last, so that it is reported once. */
static MenuMovieState *g_finished_record;
static uint32_t g_finished_generation;

static int movie_take_finished(void *, char *name, size_t size, uint64_t *frames)
{
    MenuMovieState *record = menu_movie_state();
    MenuMovieCurrent current;
    menu_movies_current(record, &current);
    if (!current.player || !movie_is_finished(current.player) ||
        (record == g_finished_record && current.generation == g_finished_generation))
        return 0;
    g_finished_record = record;
    g_finished_generation = current.generation;
    snprintf(name, size, "%s", current.name);
    *frames = movie_get_frames_shown(current.player);
    return 1;
}

static const char *movie_name(void *)
{
    static MenuMovieCurrent current;
    menu_movies_current(menu_movie_state(), &current);
    return current.name;
}

/* A movie was asked for that can still come and shows no picture yet. */
static int movie_waiting(void *)
{
    MenuMovieState *record = menu_movie_state();
    MenuMovieCurrent current;
    menu_movies_current(record, &current);
    MenuMovieStatus status;
    menu_movies_status(record, &status);
    int answered_failed = status.loaded_generation == status.request_generation && status.load_failed;
    return current.name[0] && status.shown_generation != status.request_generation && !status.poster_only &&
           !answered_failed;
}

static int movie_frames(void *, uint64_t *frames)
{
    MenuMovieCurrent current;
    menu_movies_current(menu_movie_state(), &current);
    if (!current.player)
        return 0;
    *frames = movie_get_frames_shown(current.player);
    return 1;
}

void audio_register_app_hooks(void)
{
    AppAudioHooks hooks = {};
    hooks.music_player_create = [](void *, const char *image_path) { return music_player_create(image_path); };
    hooks.music_player_destroy = [](void *, MusicPlayer *player) { music_player_destroy(player); };
    hooks.music_create_folder = [](void *, const char *settings_path, char *folder, size_t size) {
        return music_create_folder(settings_path, folder, size);
    };
    hooks.music_library_open = [](void *) { music_library_open(0); };
    hooks.music_library_poll = [](void *) { music_library_poll(); };
    hooks.music_library_close = [](void *) { music_library_close_global(); };
    hooks.jukebox_detach = [](void *) { jukebox_detach(); };
    hooks.jukebox_fixture_running = [](void *) { return jukebox_run_view_fixture(jukebox_host()); };
    hooks.movie_take_finished = movie_take_finished;
    hooks.movie_name = movie_name;
    hooks.movie_waiting = movie_waiting;
    hooks.movie_frames = movie_frames;
    app_set_audio_hooks(&hooks);
}
