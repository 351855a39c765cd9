/*
 * race_screens.cpp: the race session's side of the race's screens: which
 * keys reach the pause and result screens, when they open and close,
 * what their answers do, and the standings handed to the result screen
 * every frame. The screens themselves are the race presentation's.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const RacePresentHooks *hooks() { return race_present_hooks(); }

void screen_sound(void *owner, const char *name)
{
    RaceContext *c = (RaceContext *)owner;
    if (c && c->race_sound && name)
        race_sound_menu_se(c, name);
}

/* The window system's code of a key the screens take, 0 for others. */
int32_t screen_code(int32_t key)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_RIGHT:
        return 39;
    case SDLK_LEFT:
        return 37;
    case SDLK_DOWN:
        return 40;
    case SDLK_UP:
        return 38;
    default:
        return 0;
    }
}

int licence_test(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

void close_pause_screen(RaceContext *c)
{
    if (!c->pause_screen)
        return;
    if (hooks()->raceui_pause_destroy)
        hooks()->raceui_pause_destroy(hooks()->user, (PauseScreen *)c->pause_screen);
    c->pause_screen = NULL;
    race_sound_pause(c, 0);
}
} // namespace

void race_toggle_pause(RaceContext *c)
{
    if (!c || !c->scene_ready)
        return;
    if (c->replay_playing) {
        c->race_held = !c->race_held;
        return;
    }
    if (c->pause_screen) {
        c->pause_screen_ready = c->pause_screen;
        c->pause_screen = NULL;
        race_sound_pause(c, 0);
        return;
    }
    if (c->result_screen || (!c->split_battle && c->finish_time >= 0.0))
        return;
    const RacePresentHooks *h = hooks();
    PauseScreen *screen = (PauseScreen *)c->pause_screen_ready;
    c->pause_screen_ready = NULL;
    if (screen && (!h->raceui_pause_reopen || !h->raceui_pause_reopen(h->user, screen, screen_sound, c))) {
        if (h->raceui_pause_destroy)
            h->raceui_pause_destroy(h->user, screen);
        screen = NULL;
    }
    if (!screen && h->raceui_pause_create) {
        /* retry in a split battle or a licence test; the settings and the
         * confirmed exit outside a split battle */
        int retry = c->split_battle || licence_test(c);
        screen = h->raceui_pause_create(h->user, c->disc, retry, !c->split_battle, !c->split_battle, screen_sound, c);
    }
    if (!screen)
        return;
    c->pause_screen = screen;
    race_sound_pause(c, 1);
    race_stop_rumble();
    printf("race: paused\n");
    fflush(stdout);
}

void race_screen_key(RaceContext *c, int32_t key, int32_t release)
{
    if (!c || !c->scene_ready || release)
        return;
    const RacePresentHooks *h = hooks();
    int32_t code = screen_code(key);
    if (c->replay_playing) {
        if (key == SDLK_BACKSPACE || key == SDLK_p)
            c->race_held = !c->race_held;
        else if (key == SDLK_ESCAPE)
            c->quit_requested = 1;
        return;
    }
    if (key == SDLK_ESCAPE) {
        race_toggle_pause(c);
        return;
    }
    if (code && c->pause_screen && h->raceui_pause_key)
        h->raceui_pause_key(h->user, (PauseScreen *)c->pause_screen, code);
}

void race_update_pause_screen(RaceContext *c, float dt)
{
    const RacePresentHooks *h = hooks();
    if (!c || !c->pause_screen)
        return;
    PauseScreen *screen = (PauseScreen *)c->pause_screen;
    if (h->raceui_pause_advance)
        h->raceui_pause_advance(h->user, screen, dt);
    if (h->raceui_pause_draw)
        h->raceui_pause_draw(h->user, screen);
    int32_t answer = h->raceui_pause_result ? h->raceui_pause_result(h->user, screen) : 0;
    if (!answer)
        return;
    printf("race: pause screen answered %d\n", answer);
    fflush(stdout);
    if (answer == 4)
        c->quit_requested = 1;
    if (answer == 5)
        c->retry_requested = 1;
    close_pause_screen(c);
}

/* The result screen opens on the first frame after the player finished
 * and stays until the race ends; its confirm is Return or Start, pressed
 * anew. A licence test, a mission and a split battle keep their own
 * endings. */
void race_update_result_screen(RaceContext *c, float dt)
{
    const RacePresentHooks *h = hooks();
    if (!c || !c->session || c->finish_time < 0.0 || c->replay_playing || c->split_battle || licence_test(c) ||
        (c->prepared && c->prepared_request.exam_kind == 3))
        return;
    if (!c->result_screen && !c->result_screen_tried) {
        c->result_screen_tried = 1;
        ResultScreen *screen = h->raceui_result_open ? h->raceui_result_open(h->user, c->disc, NULL, c) : NULL;
        if (screen && h->raceui_result_set_sound_callback)
            h->raceui_result_set_sound_callback(h->user, screen, screen_sound);
        c->result_screen = screen;
        c->result_confirm_held = 0;
        printf("race: result screen %s\n", screen ? "open" : "missing");
        fflush(stdout);
    }
    ResultScreen *screen = (ResultScreen *)c->result_screen;
    if (!screen)
        return;
    const Uint8 *keys = SDL_GetKeyboardState(NULL);
    int confirm = keys && keys[SDL_SCANCODE_RETURN];
    if (c->pad_1p && SDL_GameControllerGetButton(c->pad_1p, SDL_CONTROLLER_BUTTON_START))
        confirm = 1;
    if (getenv("KIVO_RACE_RESULT_CONFIRM") && c->finish_time > 8.0)
        confirm = (++c->result_confirm_pulse / 20) & 1;
    ResultScreenInfo info;
    memset(&info, 0, sizeof(info));
    int32_t cars = race_session_official_count(c->session);
    info.count = cars < 6 ? cars : 6;
    for (int32_t i = 0; i < info.count; i++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, i, &st))
            continue;
        info.order_key[i] = st.place;
        info.finished[i] = st.finished != 0;
        info.time_ms[i] = st.lap_start;
        info.laps[i] = st.lap;
        info.name[i] = c->entry_names[i];
        info.speed[i] = st.speed;
    }
    if (confirm && !c->result_confirm_held && h->raceui_result_confirm)
        h->raceui_result_confirm(h->user, screen);
    c->result_confirm_held = confirm;
    if (h->raceui_result_update)
        h->raceui_result_update(h->user, screen, &info, dt);
    if (h->raceui_result_draw)
        h->raceui_result_draw(h->user, screen);
}

void race_draw_screens(RaceContext *c)
{
    if (!c || !c->scene_ready)
        return;
    race_update_result_screen(c, c->overlay_dt);
    race_update_pause_screen(c, c->overlay_dt);
    video_flush_quads();
}

void race_free_screens(RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    if (!c)
        return;
    if (h->raceui_pause_destroy) {
        if (c->pause_screen)
            h->raceui_pause_destroy(h->user, (PauseScreen *)c->pause_screen);
        if (c->pause_screen_ready)
            h->raceui_pause_destroy(h->user, (PauseScreen *)c->pause_screen_ready);
    }
    if (c->result_screen && h->raceui_result_destroy)
        h->raceui_result_destroy(h->user, (ResultScreen *)c->result_screen);
    c->pause_screen = c->pause_screen_ready = c->result_screen = NULL;
    c->result_confirm_held = 0;
    c->result_confirm_pulse = 0;
}

/* Each button is taken on its press; a pad plugged in, pulled out or
 * changed starts with nothing held. */
void race_poll_pads(RaceContext *c)
{
    static const SDL_GameControllerButton kButtons[7] = {
        SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B};
    static const int kCodes[7] = {0, 38, 40, 37, 39, 13, 13};
    if (!c || !c->scene_ready)
        return;
    c->pad_1p = input_get_pad(0);
    SDL_Joystick *stick = c->pad_1p ? SDL_GameControllerGetJoystick(c->pad_1p) : NULL;
    int32_t id = stick ? (int32_t)SDL_JoystickInstanceID(stick) : -1;
    if (!c->pad_1p || id != c->pad_1p_id) {
        memset(c->pad_buttons, 0, sizeof c->pad_buttons);
        c->pad_1p_id = id;
    }
    if (!c->pad_1p)
        return;
    const RacePresentHooks *h = hooks();
    for (int i = 0; i < 7; i++) {
        int held = SDL_GameControllerGetButton(c->pad_1p, kButtons[i]) != 0;
        int pressed = held && !c->pad_buttons[i];
        c->pad_buttons[i] = held;
        if (!pressed)
            continue;
        if (c->replay_playing) {
            if (i == 0)
                c->quit_requested = 1;
        } else if (i == 0) {
            race_toggle_pause(c);
        } else if (c->pause_screen && h->raceui_pause_key) {
            h->raceui_pause_key(h->user, (PauseScreen *)c->pause_screen, kCodes[i]);
        }
    }
}
