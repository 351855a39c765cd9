/*
 * race_screens.cpp: the race session's side of the race's screens: which
 * keys, pad buttons and pointer moves reach the pause, result and licence
 * result screens, when they open and close, what their answers do, and
 * the standings handed to the result screen every frame. The screens
 * themselves are the race presentation's.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_runtime.h"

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

/* A pause screen for this race: the retry in a split battle or a licence
 * test; the settings outside a split battle; the exit confirmed in a
 * career event, whose result leaving would give up. */
PauseScreen *create_pause_screen(RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    if (!h->raceui_pause_create)
        return NULL;
    int retry = c->split_battle || licence_test(c);
    int career = !c->split_battle && c->prepared && c->prepared_request.exam_kind == 0 && c->prepared_request.race_row;
    return h->raceui_pause_create(h->user, c->disc, retry, !c->split_battle, career, screen_sound, c);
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
    if (!screen)
        screen = create_pause_screen(c);
    if (!screen)
        return;
    c->pause_screen = screen;
    race_sound_pause(c, 1);
    race_stop_rumble();
    printf("race: paused\n");
    fflush(stdout);
}

int race_prepare_pause_screen(RaceContext *c)
{
    if (c->replay_playing)
        return 1;
    if (!c->pause_screen_ready && !c->pause_screen)
        c->pause_screen_ready = create_pause_screen(c);
    const RacePresentHooks *h = hooks();
    PauseScreen *screen = (PauseScreen *)c->pause_screen_ready;
    return !screen || !h->raceui_pause_prepare || h->raceui_pause_prepare(h->user, screen);
}

/* The licence result takes Esc and the arrows before the pause does. */
static int licence_result_up(const RaceContext *c) { return c->result_screen && licence_test(c); }

void race_screen_key(RaceContext *c, int32_t key, int32_t release)
{
    if (!c || !c->scene_ready || release)
        return;
    const RacePresentHooks *h = hooks();
    int32_t code = screen_code(key);
    if (licence_result_up(c)) {
        if (key == SDLK_ESCAPE)
            code = 27;
        else if (code == 13)
            code = 0;
        if (code && h->raceui_result_key)
            h->raceui_result_key(h->user, (ResultScreen *)c->result_screen, code);
        return;
    }
    if (c->replay_playing) {
        race_replay_key(c, key);
        return;
    }
    if (key == SDLK_ESCAPE) {
        race_toggle_pause(c);
        return;
    }
    if (code && c->pause_screen && h->raceui_pause_key)
        h->raceui_pause_key(h->user, (PauseScreen *)c->pause_screen, code);
}

/* The desktop pointer over the pause screen: button 1 clicks, 2 cancels. */
void race_screen_pointer(RaceContext *c, int shown, float x, float y, int button)
{
    const RacePresentHooks *h = hooks();
    if (c && c->pause_screen && h->raceui_pause_pointer)
        h->raceui_pause_pointer(h->user, (PauseScreen *)c->pause_screen, shown, x, y, button);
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

/* The screen a finished race opens: the licence result once the test
 * decided its award, the mission's result for a mission, else the race's.
 * 0 while a licence test is still undecided. */
static int open_result_screen(RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    ResultScreen *screen = NULL;
    if (licence_test(c)) {
        int32_t award = 0, time = 0;
        if (!race_licence_result(c, &award, &time) || award == -2)
            return 0;
        if (h->raceui_licence_result_create)
            screen = h->raceui_licence_result_create(h->user, c->disc, award, (uint32_t)time,
                                                     c->prepared_request.exam_label,
                                                     (uint32_t)race_target_time(c->prepared_race_row, 2), c);
    } else if (c->prepared && c->prepared_request.exam_kind == 3) {
        if (h->raceui_result_open_mission)
            screen = h->raceui_result_open_mission(h->user, c->disc, race_draw_car_icon, c);
    } else if (h->raceui_result_open) {
        screen = h->raceui_result_open(h->user, c->disc, race_draw_car_icon, c);
    }
    if (screen && h->raceui_result_set_sound_callback)
        h->raceui_result_set_sound_callback(h->user, screen, screen_sound);
    c->result_screen = screen;
    c->result_confirm_held = 0;
    c->licence_keys_clock = 0.0;
    c->licence_keys_played = 0;
    race_reset_native_result();
    printf("race: %s screen %s\n", licence_test(c) ? "licence result" : "result", screen ? "open" : "missing");
    fflush(stdout);
    return 1;
}

/* Race mode 15, the machine test: its first two kinds score a record
 * value, the others the top speed. */
#define RACE_MODE_MACHINE_TEST 15

static void fill_result_info(RaceContext *c, ResultScreenInfo *info)
{
    memset(info, 0, sizeof *info);
    int32_t cars = race_session_official_count(c->session);
    info->count = cars < 6 ? cars : 6;
    if (c->race_mode == RACE_MODE_MACHINE_TEST) {
        info->mode = c->laps == 1 || c->laps == 2 ? 5 : 4;
        info->mph = c->speed_mph == 1;
    }
    for (int32_t i = 0; i < info->count; i++) {
        RaceCarStatus st;
        if (!race_session_car_status(c->session, i, &st))
            continue;
        info->order_key[i] = st.place;
        info->finished[i] = st.finished != 0;
        info->time_ms[i] = st.lap_start;
        info->laps[i] = st.lap;
        info->name[i] = c->entry_names[i];
        info->speed[i] = st.speed;
        uint32_t car = race_session_car_address(c->session, i);
        if (info->mode == 4 && car)
            info->speed[i] = guest_get(car, CAR_TOP_SPEED);
    }
}

/* KIVO_LICENSE_RESULT_KEYS: "seconds:key" pairs joined by commas, keys
 * given to the licence result as their time comes; a malformed list is
 * ignored whole. The pair after the played ones, or 0 without one. */
static int licence_script_pair(int32_t index, double *seconds, int32_t *key)
{
    const char *p = getenv("KIVO_LICENSE_RESULT_KEYS");
    if (!p || !*p)
        return 0;
    int found = 0;
    for (int32_t i = 0;; i++) {
        char *end = NULL;
        double at = strtod(p, &end);
        if (end == p || *end != ':' || !(at >= 0.0))
            return 0;
        p = end + 1;
        long code = strtol(p, &end, 10);
        if (end == p || code <= 0 || code > 255 || (*end != ',' && *end))
            return 0;
        if (i == index) {
            *seconds = at;
            *key = (int32_t)code;
            found = 1;
        }
        if (!*end)
            return found;
        p = end + 1;
    }
}

static void play_licence_script(RaceContext *c, ResultScreen *screen, float dt)
{
    const RacePresentHooks *h = hooks();
    double at = 0.0;
    int32_t key = 0;
    c->licence_keys_clock += dt;
    if (!licence_script_pair(c->licence_keys_played, &at, &key) || c->licence_keys_clock < at)
        return;
    c->licence_keys_played++;
    printf("race: licence result key %d at %.2f s\n", key, c->licence_keys_clock);
    fflush(stdout);
    if (h->raceui_result_key)
        h->raceui_result_key(h->user, screen, key);
}

/* The result screen opens on the first frame after the player finished
 * and stays until the race ends; its confirm is Return or Start (or in a
 * split battle player 2's Start), pressed anew. A split battle keeps its
 * own ending. */
void race_update_result_screen(RaceContext *c, float dt)
{
    const RacePresentHooks *h = hooks();
    if (!c || !c->session || c->finish_time < 0.0 || c->replay_playing || c->split_battle)
        return;
    if (!c->result_screen && !c->result_screen_tried)
        c->result_screen_tried = open_result_screen(c);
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
    fill_result_info(c, &info);
    if (confirm && !c->result_confirm_held && h->raceui_result_confirm)
        h->raceui_result_confirm(h->user, screen);
    c->result_confirm_held = confirm;
    if (h->raceui_result_update)
        h->raceui_result_update(h->user, screen, &info, dt);
    if (licence_test(c))
        play_licence_script(c, screen, dt);
    if (!race_update_native_result(c) && h->raceui_result_draw)
        h->raceui_result_draw(h->user, screen);
}

int race_result_screen_shown(const RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    return c && c->result_screen && h->result_screen_ready &&
           h->result_screen_ready(h->user, (ResultScreen *)c->result_screen);
}

/* The main loop restarts a licence test whose result shows once the race
 * is over: only when its answer was RETRY, as EXIT goes back to the menus. */
int race_licence_result_showing(const RaceContext *c)
{
    const RacePresentHooks *h = hooks();
    if (!c || !licence_test(c) || !race_result_screen_shown(c))
        return 0;
    ResultScreen *screen = (ResultScreen *)c->result_screen;
    int done = h->raceui_result_done && h->raceui_result_done(h->user, screen);
    return !done || (h->raceui_result_retry_chosen && h->raceui_result_retry_chosen(h->user, screen));
}

void race_draw_screens(RaceContext *c)
{
    if (!c || !c->scene_ready)
        return;
    if (c->mission_state < 2)
        race_update_result_screen(c, c->overlay_dt);
    race_draw_vuvid_screens(c);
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
    race_free_vuvid_screens(c);
    c->pause_screen = c->pause_screen_ready = c->result_screen = NULL;
    c->result_confirm_held = 0;
    c->result_confirm_pulse = 0;
    c->replay_caption = NULL;
    c->replay_caption_timer = 0.0;
    c->replay_caption_strength = 0.0f;
}

/* Split battle: player 2's pad bits, each taken on its press, pause and
 * give the pause screen its keys. */
static void poll_second_pad(RaceContext *c)
{
    static const uint32_t kBits[7] = {PAD_START, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_CROSS, PAD_CIRCLE};
    static const int kCodes[7] = {0, 38, 40, 37, 39, 13, 13};
    const RacePresentHooks *h = hooks();
    PadState pad;
    if (!input_read_pad(1, &pad))
        pad.buttons = 0;
    for (int i = 0; i < 7; i++) {
        int held = (pad.buttons & kBits[i]) != 0;
        int pressed = held && !c->pad_2p_buttons[i];
        c->pad_2p_buttons[i] = held;
        if (!pressed)
            continue;
        if (i == 0)
            race_toggle_pause(c);
        else if (c->pause_screen && h->raceui_pause_key)
            h->raceui_pause_key(h->user, (PauseScreen *)c->pause_screen, kCodes[i]);
    }
}

/* The replay's controller: X, B, A, the left stick, D-pad up and down and
 * Y give replay commands 0 to 6. */
static void poll_replay_buttons(RaceContext *c)
{
    static const SDL_GameControllerButton kButtons[7] = {
        SDL_CONTROLLER_BUTTON_X,       SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_Y};
    for (int i = 0; i < 7; i++) {
        int held = SDL_GameControllerGetButton(c->pad_1p, kButtons[i]) != 0;
        int pressed = held && !c->replay_buttons[i];
        c->replay_buttons[i] = held;
        if (pressed)
            race_replay_command(c, i);
    }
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
    if (c->split_battle)
        poll_second_pad(c);
    c->pad_1p = input_get_pad(0);
    SDL_Joystick *stick = c->pad_1p ? SDL_GameControllerGetJoystick(c->pad_1p) : NULL;
    int32_t id = stick ? (int32_t)SDL_JoystickInstanceID(stick) : -1;
    if (!c->pad_1p || id != c->pad_1p_id) {
        memset(c->pad_buttons, 0, sizeof c->pad_buttons);
        memset(c->replay_buttons, 0, sizeof c->replay_buttons);
        c->pad_1p_id = id;
    }
    if (!c->pad_1p)
        return;
    const RacePresentHooks *h = hooks();
    if (c->replay_playing)
        poll_replay_buttons(c);
    for (int i = 0; i < 7; i++) {
        int held = SDL_GameControllerGetButton(c->pad_1p, kButtons[i]) != 0;
        int pressed = held && !c->pad_buttons[i];
        c->pad_buttons[i] = held;
        if (!pressed)
            continue;
        if (c->replay_playing) {
            if (i == 0)
                c->quit_requested = 1;
        } else if (licence_result_up(c)) {
            /* the D-pad and A; neither Start nor B */
            if (i >= 1 && i <= 5 && h->raceui_result_key)
                h->raceui_result_key(h->user, (ResultScreen *)c->result_screen, kCodes[i]);
        } else if (i == 0) {
            race_toggle_pause(c);
        } else if (c->pause_screen && h->raceui_pause_key) {
            h->raceui_pause_key(h->user, (PauseScreen *)c->pause_screen, kCodes[i]);
        }
    }
}
