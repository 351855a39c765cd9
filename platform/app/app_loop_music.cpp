/*
 * app_loop_music.cpp: the menus' music and movies, once a pass. Music
 * plays only where the menus show (not over a race, a preview, a strike,
 * the boot notices or the movie page, and not in a screenshot run unless
 * asked); the movie loader's request lives under its mutex, shared with
 * its thread.
 */
#include "platform/app/app_loop_local.h"

#include <stdio.h>

static void app_movie_lock(AppMovieLoader *m)
{
    if (m->mutex)
        SDL_LockMutex(m->mutex);
}

static void app_movie_unlock(AppMovieLoader *m)
{
    if (m->mutex)
        SDL_UnlockMutex(m->mutex);
}

void app_loop_music(AppRun *run, MainLoopState *loop)
{
    int racing = loop->state == APP_LOOP_RACING;
    int menus = app_loop_boot_done(loop) && !loop->preview_shown && !racing && app_race_strike_seconds() < 0.0f;
    int movie_root = app_loop_on_page(loop, "MovieRoot");
    if (movie_root && !loop->movie_root_last) {
        app_movie_lock(&run->movie);
        app_movie_clear_request(&run->movie);
        app_movie_unlock(&run->movie);
    }
    loop->movie_root_last = movie_root;

    AppMusicRequest request;
    app_menu_music_request(loop->host, &request);
    if (loop->page_music_project != loop->project) {
        loop->page_music[0] = 0;
        loop->page_music_project = loop->project;
    }
    if (request.page_music[0])
        snprintf(loop->page_music, sizeof loop->page_music, "%s", request.page_music);
    if (loop->project == APP_PROJECT_ARCADE && app_loop_on_page(loop, "TopRoot"))
        loop->page_music[0] = 0;
    app_menu_music_allow(&run->menu_music, menus && !app_is_quick_project(loop->project), loop->page_music,
                         loop->host);

    int playing = 0;
    int may_play = (!loop->shot_path || run->options.with_music) && menus && !movie_root;
    if (app_jukebox_update(loop->host)) {
        app_music_stop(run->music);
    } else if (may_play && request.stream[0]) {
        int may_output = app_loading_fade_state() == 0 && !request.fading;
        playing = app_music_update(run->music, request.stream, request.volume, request.paused, may_output,
                                   plat_now_ns());
    } else {
        app_music_stop(run->music);
    }
    app_menu_music_step(loop->host, playing);
}

void app_loop_movies(AppRun *run, MainLoopState *loop)
{
    AppMovieLoader *m = &run->movie;
    if (!app_movie_frame_drawn(m)) {
        app_movie_lock(m);
        app_movie_music_off(m);
        app_movie_clear_request(m);
        app_movie_unlock(m);
    }
    char name[APP_REQUEST_NAME_BYTES];
    uint64_t frames = 0;
    if (!app_movie_take_finished(m, name, sizeof name, &frames))
        return;
    printf("movie: %s finished after %llu frames\n", name, (unsigned long long)frames);
    fflush(stdout);
    app_movie_lock(m);
    app_movie_music_off(m);
    app_movie_unlock(m);
    app_menu_activate_focused(loop->host);
    app_menu_tick(loop->host);
    app_loop_take_route(run, loop);
}
