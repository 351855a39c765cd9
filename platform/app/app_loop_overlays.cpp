/*
 * app_loop_overlays.cpp: what a pass draws besides the pages: the
 * showroom's car behind "CarRoot", the course preview's orbit, what
 * follows a racing frame, the performance overlay, the black-out of an
 * elimination strike, and the banner that names the graphics a swap
 * chose. Also the places
 * automation fills in a pass.
 */
#include "platform/app/app_loop_local.h"

#include "ui/ui.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* A swap's banner: fully shown for 1.5 s, gone at 2 s. */
static const double app_banner_full_s = 1.5;
static const double app_banner_gone_s = 2.0;

/* The strike's black-out: it covers the screen from 2 s of the strike
 * and fades out over 1.4 s from 2.7 s. */
static const float app_strike_cover_s = 2.0f;
static const float app_strike_fade_s = 2.7f;
static const float app_strike_fade_length_s = 1.4f;

void app_loop_showroom(AppRun *run, MainLoopState *loop)
{
    char car[APP_REQUEST_NAME_BYTES];
    int32_t colour = 0;
    int has_car = app_menu_current_car(loop->host, car, sizeof car, &colour);
    app_showroom_clear_previews(run->showroom);
    if (run->options.color < 0)
        app_showroom_set_colour(run->showroom, colour);
    if (!has_car)
        return;
    app_showroom_draw(run->showroom, car, loop->dt);
    /* "--color" moves the request on once; that frame shows the old one */
    if (run->options.color >= 0 && !loop->colour_sent) {
        loop->colour_sent = 1;
        app_showroom_advance_colour(run->showroom, run->options.color);
        return;
    }
    loop->scene_drawn = 1;
}

/* The preview's orbit camera follows the held arrows. */
void app_loop_preview_frame(MainLoopState *loop)
{
    const uint8_t *keys = SDL_GetKeyboardState(nullptr);
    float dt = fminf(loop->dt, 0.05f);
    float turn = (float)(keys[SDL_SCANCODE_RIGHT] - keys[SDL_SCANCODE_LEFT]) * dt;
    float zoom = (float)(keys[SDL_SCANCODE_DOWN] - keys[SDL_SCANCODE_UP]) * dt * 3.0f;
    app_race_preview_orbit(turn, zoom);
    app_race_preview_draw();
}

/* After the race drew: its retry request; an answered fail screen
 * restarts the failed race or goes back to the custom modes; the frame
 * as the replay thumbnail when the race may move on; then the fail
 * screen or the race's overlay. */
void app_loop_race_follow_up(MainLoopState *loop)
{
    app_race_take_retry();
    int retry = 0;
    if (app_race_fail_screen_take_answer(&retry)) {
        printf("custom modes: fail screen close retry=%d\n", retry);
        char message[256];
        if (retry) {
            if (app_race_restart_failed(message, sizeof message))
                app_loop_start_race(loop, 1);
            else
                printf("custom modes: fail retry: %s\n", message);
        } else {
            app_loop_end_race(loop);
            if (UiProject *ui = app_menu_ui_project(loop->host))
                ui_start_fade(ui, 1.0f, 0.0f, 0.25f);
            printf("custom modes: fail exit to custom modes\n");
        }
        fflush(stdout);
        return;
    }
    if (app_race_wants_thumbnail()) {
        int w = 0, h = 0;
        uint8_t *picture = video_read_picture(&w, &h);
        app_race_set_thumbnail(picture, w, h);
        free(picture);
    }
    if (app_race_fail_screen_open())
        app_race_fail_screen_draw();
    else
        app_race_draw_overlay();
}

void app_loop_strike_step(MainLoopState *loop)
{
    app_race_strike_step(loop->dt);
}

/* The black quad's alpha at a strike time, 0 before the cover. */
static float app_strike_alpha(float seconds)
{
    if (seconds < app_strike_cover_s)
        return 0.0f;
    if (seconds < app_strike_fade_s)
        return 1.0f;
    float t = fminf(fmaxf((seconds - app_strike_fade_s) / app_strike_fade_length_s, 0.0f), 1.0f);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

void app_loop_performance_overlay(MainLoopState *loop)
{
    if (loop->state != APP_LOOP_RACING)
        video_render_set_overlay_race(-1.0f, 0, 0);
    video_render_draw_overlay();
}

void app_loop_strike_overlay(MainLoopState *)
{
    float seconds = app_race_strike_seconds();
    if (seconds < 0.0f)
        return;
    float alpha = app_strike_alpha(seconds);
    if (alpha <= 0.0f)
        return;
    uint8_t black[4] = {0, 0, 0, (uint8_t)lroundf(alpha * 255.0f)};
    video_draw_quad(nullptr, 0.0f, 0.0f, 640.0f, video_get_virtual_height(), 0.0f, 0.0f, 1.0f, 1.0f, black);
}

void app_loop_swap_banner(MainLoopState *loop)
{
    if (loop->state != APP_LOOP_RACING || !loop->swap_ns)
        return;
    double t = (double)(plat_now_ns() - loop->swap_ns) / 1e9;
    if (t >= app_banner_gone_s)
        return;
    const char *label = loop->classic_graphics ? "CLASSIC GRAPHICS" : "YOUR GRAPHICS";
    const char *suffix = "   F7";
    float label_w = app_font_text_width(label, 0.36f);
    float suffix_w = app_font_text_width(suffix, 0.3f);
    if (label_w < 0.0f || suffix_w < 0.0f)
        return;
    float a = t < app_banner_full_s ? 1.0f : (float)((app_banner_gone_s - t) * 2.0);
    float w = label_w + suffix_w;
    float x = 320.0f - w * 0.5f;
    float height = video_get_virtual_height();
    video_set_virtual_screen(640.0f, 480.0f);
    uint8_t back[4] = {0, 0, 0, (uint8_t)lroundf(170.0f * a)};
    video_draw_quad(nullptr, x - 14.0f, 28.0f, w + 28.0f, 34.0f, 0.0f, 0.0f, 1.0f, 1.0f, back);
    uint8_t white[4] = {255, 255, 255, (uint8_t)lroundf(255.0f * a)};
    app_font_draw_text(label, x, 51.0f, 0.36f, white);
    uint8_t grey[4] = {190, 193, 199, (uint8_t)lroundf(230.0f * a)};
    app_font_draw_text(suffix, x + label_w, 51.0f, 0.3f, grey);
    video_set_virtual_screen(640.0f, height);
}
