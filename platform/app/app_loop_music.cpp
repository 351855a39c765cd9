/*
 * app_loop_music.cpp: the menus' music and movies, once a pass. Music
 * plays only where the menus show (not over a race, a preview, a strike,
 * the boot notices or the movie page, and not in a screenshot run unless
 * asked); the menus follow the page music of the current host and drive
 * the stream player themselves, once a pass, under the gating set here.
 */
#include "platform/app/app_loop_local.h"

#include <stdio.h>

void app_loop_music(AppRun *run, MainLoopState *loop)
{
    int racing = loop->state == APP_LOOP_RACING;
    int menus = app_loop_boot_done(loop) && !loop->preview_shown && !racing && app_race_strike_seconds() < 0.0f;
    int movie_root = app_loop_on_page(loop, "MovieRoot");
    if (movie_root && !loop->movie_root_last) {
        app_menu_movies_clear_request();
        loop->movie_skipped = 0;
    }
    loop->movie_root_last = movie_root;

    AppMusicPass pass = {};
    if (loop->page_music_project != loop->project) {
        pass.forget_music = 1;
        loop->page_music_project = loop->project;
    }
    if (loop->project == APP_PROJECT_ARCADE && app_loop_on_page(loop, "TopRoot"))
        pass.forget_music = 1;
    pass.enabled = menus && !app_is_quick_project(loop->project);
    pass.stream_allowed = (!loop->shot_path || run->options.with_music) && menus && !movie_root;
    app_menu_music_pass(loop->host, &pass);
}

/* The movie page moves on when its movie ended, or once when the movie
 * its face asked for cannot play (its poster would stay for good). */
static int app_movie_ended(MainLoopState *loop)
{
    char name[APP_REQUEST_NAME_BYTES];
    uint64_t frames = 0;
    if (app_movie_take_finished(name, sizeof name, &frames)) {
        printf("movie: %s finished after %llu frames\n", name, (unsigned long long)frames);
        fflush(stdout);
        return 1;
    }
    if (!app_loop_on_page(loop, "MovieRoot"))
        return 0;
    AppMovieStatus status;
    app_menu_movies_status(&status);
    if (!status.drawn || !status.poster_only || !status.request_generation ||
        status.request_generation == loop->movie_skipped)
        return 0;
    loop->movie_skipped = status.request_generation;
    return 1;
}

void app_loop_movies(AppRun *run, MainLoopState *loop)
{
    app_menu_movies_end_frame();
    if (!app_movie_ended(loop))
        return;
    app_menu_movies_music_off();
    app_menu_activate_focused(loop->host);
    app_menu_tick(loop->host);
    app_loop_take_route(run, loop);
}
