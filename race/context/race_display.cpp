/*
 * race_display.cpp: the race display as the race flow drives it, through
 * the race presentation's table (without it nothing is made or drawn):
 * made and its fonts preloaded while the scene loads, fed a HudFrame of
 * the shown car and drawn over the race each frame with the followed
 * car's name, the music's title, a replay's plate and the elimination
 * panel, one display per half in a split battle; freed with the race.
 */
#include "race/context/race_context_local.h"

#include "menu/menu.h"
#include "platform/input.h"
#include "platform/video.h"

#include <initializer_list>
#include <stdlib.h>
#include <string.h>

namespace {

int env_set(const char *name)
{
    const char *v = getenv(name);
    return v && v[0];
}

void draw_pause_message(RaceContext *c, RaceHud *hud)
{
    const RacePresentHooks *h = race_present_hooks();
    if (c->race_held && h->hud_draw_pause_message)
        h->hud_draw_pause_message(h->user, hud);
}

/* The music's title for the display, traced when asked as it changes. */
void race_display_music_title(RaceContext *c, RaceHud *hud)
{
    static char traced[2][96];
    char title[96], second[96];
    race_sound_music_title(c, title, sizeof title, second, sizeof second);
    const RacePresentHooks *h = race_present_hooks();
    if (h->hud_set_music_title)
        h->hud_set_music_title(h->user, hud, title, second);
    if (!env_set("KIVO_SOUND_TRACE") || (!strcmp(traced[0], title) && !strcmp(traced[1], second)))
        return;
    snprintf(traced[0], sizeof traced[0], "%s", title);
    snprintf(traced[1], sizeof traced[1], "%s", second);
    printf("race music title: %s / %s\n", title, second);
    fflush(stdout);
}

/* A split battle: each player's display with their own car in their half
 * of the screen. */
void draw_split_overlay(RaceContext *c)
{
    const RacePresentHooks *h = race_present_hooks();
    for (int p = 0; p < 2; p++) {
        RaceHud *hud = race_display_ready(c, p);
        HudFrame frame;
        if (!hud || !h->hud_draw || !race_fill_hud_frame(c, p, 1, &frame))
            continue;
        int banded = video_get_window() != NULL;
        if (banded)
            video_set_ui_band((float)(p * 224), 224.0f);
        h->hud_draw(h->user, hud, &frame, c->pause_screen || c->paused ? 0.0f : c->overlay_dt);
        if (banded)
            video_set_ui_band(0.0f, 0.0f);
    }
}

/* The player finished a live licence test and its award (decided) is
 * below a pass: the frame is left ungraded and frozen behind the result. */
int licence_failed(const RaceContext *c)
{
    int32_t award = 0;
    return !c->replay_playing && race_session_player_finished(c->session) && race_licence_result(c, &award, NULL) &&
           award != -2 && award < 1;
}

/* The saved colour correction (the replay's during a replay) over the
 * race frame; all-zero words leave the frame as drawn. */
void grade_race_frame(RaceContext *c)
{
    const RacePresentHooks *h = race_present_hooks();
    if (!h->raceui_load_race_color_correction || licence_failed(c))
        return;
    int32_t words[4] = {0, 0, 0, 0};
    /* an unreadable option still hands over the remembered words */
    h->raceui_load_race_color_correction(h->user, c->replay_playing ? 1 : 0, words);
    if (!video_get_window())
        return;
    if (!c->screen_grade && !(c->screen_grade = (ScreenGrade *)calloc(1, sizeof(ScreenGrade))))
        return;
    uint8_t key[16];
    memcpy(key, words, sizeof key);
    video_draw_screen_grade(c->screen_grade, key);
}

void black_screen(void)
{
    static const uint8_t black[4] = {0, 0, 0, 255};
    if (video_get_window())
        video_draw_quad(NULL, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, black);
}

/* The race monitor shown full screen hides the race behind it. */
int monitor_full_screen(const RaceContext *c)
{
    const RacePresentHooks *h = race_present_hooks();
    return c->race_monitor && h->raceui_monitor_state && h->raceui_monitor_state(h->user, c->race_monitor) == 1;
}

} // namespace

/* A display (the first player's, or the second's in a split battle) made
 * when missing; the pending course map goes into every display the race
 * needs once they all exist. */
RaceHud *race_display_ready(RaceContext *c, int second)
{
    const RacePresentHooks *h = race_present_hooks();
    void **slot = second ? &c->hud_2p : &c->hud;
    if (!*slot && h->hud_create) {
        *slot = h->hud_create(h->user, c->disc);
        if (*slot && h->hud_set_car_icon_callback)
            h->hud_set_car_icon_callback(h->user, (RaceHud *)*slot, race_hud_car_icon, c);
    }
    if (c->course_map_name[0] && c->hud && (!c->split_battle || c->hud_2p)) {
        for (void *hud : {c->hud, c->split_battle ? c->hud_2p : NULL})
            if (hud && h->hud_load_course_map)
                h->hud_load_course_map(h->user, (RaceHud *)hud, c->course_map_name);
        c->course_map_name[0] = 0;
    }
    return (RaceHud *)*slot;
}

int race_display_prepare(RaceContext *c)
{
    if (!c || c->split_battle || !video_get_window())
        return 1;
    RaceHud *hud = race_display_ready(c, 0);
    if (!hud || !race_present_hooks()->hud_preload_font)
        return 1;
    return race_present_hooks()->hud_preload_font(race_present_hooks()->user, hud);
}

void race_draw_overlay(RaceContext *c)
{
    if (!c || !c->scene_ready || !c->session || !c->disc)
        return;
    grade_race_frame(c);
    if (c->cinema_on && c->cinema_hud_hidden)
        return;
    if (c->split_battle) {
        draw_split_overlay(c);
        return;
    }
    c->pad_1p = input_get_pad(0);
    /* the test film and the snapshot show the 3D view alone */
    if (env_set("KIVO_RACE_SNAPSHOT") || env_set("KIVO_RACE_FILM"))
        return;
    RaceHud *hud = race_display_ready(c, 0);
    const RacePresentHooks *h = race_present_hooks();
    if (!hud)
        return;
    race_display_music_title(c, hud);
    float held_dt = c->race_held ? 0.0f : c->overlay_dt;
    if (h->hud_draw_followed_car_name) {
        /* a replay's view modes 0, 1 and 2 name the car as 4, 3 and 2 */
        int32_t mode = !c->replay_playing ? 0 : c->replay_view >= 0 && c->replay_view <= 2 ? 4 - c->replay_view : 0;
        int32_t followed = race_followed_car(c);
        h->hud_draw_followed_car_name(h->user, hud, followed < 6 ? c->entry_names[followed] : "", followed, mode,
                                      (uint32_t)menu_get_race_display_flags(c->host_project), 0, held_dt);
    }
    if (c->replay_playing && (c->replay_view == 0 || c->replay_view == 1)) {
        if (h->hud_draw_replay_plate)
            h->hud_draw_replay_plate(h->user, hud, NULL, 0.0f, 1);
        if (h->hud_draw_music_title)
            h->hud_draw_music_title(h->user, hud, held_dt);
        race_draw_replay_caption(c, hud);
        draw_pause_message(c, hud);
        return;
    }
    HudFrame frame;
    if (!race_fill_hud_frame(c, 0, 0, &frame))
        return;
    if (race_session_frame(c->session) % 60 == 0) {
        int32_t dots = 0;
        for (int32_t i = 0; i < frame.map_cars && i < HUD_MAP_CARS; i++)
            dots += frame.car_state[i] == 2 || frame.car_state[i] == 3;
        printf("hud map: field=%d dots=%d\n", race_session_field_size(c->session), dots);
        fflush(stdout);
    }
    /* a failed licence test's result stands over the frozen race frame;
     * the full-screen monitor (race_draw_screens) over black */
    if (frame.finished && licence_failed(c)) {
        if (video_get_window())
            c->result_backdrop = video_grab_region(c->result_backdrop, 0.0f, 0.0f, 640.0f, 448.0f);
        black_screen();
    } else if (monitor_full_screen(c)) {
        black_screen();
    } else {
        if (h->hud_draw)
            h->hud_draw(h->user, hud, &frame, c->pause_screen || c->paused ? 0.0f : c->overlay_dt);
        race_draw_elimination_panel(c, hud);
    }
    if (c->replay_playing) {
        race_draw_replay_caption(c, hud);
        draw_pause_message(c, hud);
    }
}

void race_display_free(RaceContext *c)
{
    if (!c)
        return;
    const RacePresentHooks *h = race_present_hooks();
    for (void **slot : {&c->hud, &c->hud_2p}) {
        if (*slot && h->hud_destroy)
            h->hud_destroy(h->user, (RaceHud *)*slot);
        *slot = NULL;
    }
    if (c->result_backdrop)
        video_free_texture(c->result_backdrop);
    c->result_backdrop = NULL;
    if (c->screen_grade)
        video_free_screen_grade(c->screen_grade);
    free(c->screen_grade);
    c->screen_grade = NULL;
}
