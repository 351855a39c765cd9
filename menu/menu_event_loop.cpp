/*
 * menu_event_loop.cpp: the modal event loops that scripts run while
 * they wait for memory-card work (`context.enterEventLoop` and
 * `leaveEventLoop`), and the front end's step of such a loop: one wait,
 * the navigation input of the frame, the automation words of the command
 * line, one tick. Loops nest up to 32 deep per host; every frame of one
 * runs the scripts on a fresh budget so that a runaway loop body is
 * stopped by the script machine instead of hanging the frame.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/video.h"

#include <stdio.h>
#include <string.h>

/* Instructions a script may run in one frame of a modal loop. */
#define MENU_EVENT_LOOP_BUDGET 1000000u
#define MENU_WORD_MAX 32

enum { MENU_INPUT_NORTH = 6, MENU_INPUT_EAST = 7, MENU_INPUT_WEST = 8 };

/* The controller's shoulder buttons, also held through E and Q. */
#define MENU_HELD_RB 2048u
#define MENU_HELD_LB 256u

static void menu_take_dialog_shot(MenuHost *host)
{
    MainMenuFrontState *front = menu_front_state();
    const char *path = front->dialog_shot_path;
    if (!path)
        return;
    video_set_menu_pacing(1);
    video_set_ui_stretch(1);
    video_begin_frame();
    menu_draw(host, nullptr, nullptr);
    menu_save_screenshot(path);
    video_end_frame();
    front->dialog_shot_path = nullptr;
}

/* The MenuInput of a key, or -1 for keys a modal loop skips. */
static int32_t menu_key_input(const InputEvent *e)
{
    switch (e->key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return MENU_INPUT_ACTIVATE;
    case SDLK_ESCAPE:
        return e->from_controller ? (int32_t)MENU_INPUT_EAST : (int32_t)MENU_INPUT_CANCEL;
    case SDLK_F4:
        return MENU_INPUT_NORTH;
    case SDLK_INSERT:
        return e->from_controller ? MENU_INPUT_WEST : -1;
    case SDLK_UP:
        return MENU_INPUT_UP;
    case SDLK_DOWN:
        return MENU_INPUT_DOWN;
    case SDLK_LEFT:
        return MENU_INPUT_LEFT;
    case SDLK_RIGHT:
        return MENU_INPUT_RIGHT;
    default:
        return -1;
    }
}

static void menu_event_loop_input(MenuHost *host)
{
    const AppSettings *settings = app_settings();
    int hints = settings ? settings->live.input_hints : 0, desktop = settings ? settings->live.desktop_menu : 0;
    InputEvent e;
    while (input_poll_event(&e)) {
        if (e.kind != INPUT_KIND_OTHER)
            continue;
        menu_frontend_input_device(host, hints, &e);
        if (menu_frontend_desktop_input(host, desktop, &e))
            continue;
        const Uint8 *keys = SDL_GetKeyboardState(nullptr);
        uint32_t held = input_menu_buttons();
        if (keys && keys[SDL_SCANCODE_E])
            held |= MENU_HELD_RB;
        if (keys && keys[SDL_SCANCODE_Q])
            held |= MENU_HELD_LB;
        menu_set_held_directions(host, held);
        int32_t input = menu_key_input(&e);
        if (input >= 0) {
            menu_input(host, input);
            break;
        }
    }
}

/* The automation list's next word; 0 when the list is used up. The list
 * is read once through; a new list starts from its beginning. */
int menu_next_automation_word(const char *list, char *word, size_t size)
{
    static const char *g_list, *g_next;
    if (list != g_list) {
        g_list = list;
        g_next = list;
    }
    if (!g_next || !*g_next)
        return 0;
    const char *end = strchr(g_next, ',');
    size_t n = end ? (size_t)(end - g_next) : strlen(g_next);
    snprintf(word, size, "%.*s", (int)n, g_next);
    g_next = end ? end + 1 : g_next + n;
    return 1;
}

static void menu_event_loop_automation(MenuHost *host)
{
    static const char *const words[] = {"up", "down", "left", "right", "accept", "back", "north", "east", "west"};
    const MainMenuFrontState *front = menu_front_state();
    char word[MENU_WORD_MAX];
    if (!menu_next_automation_word(front->automation_inputs, word, sizeof word)) {
        int answer = plat_dialog_answer();
        if (answer >= 0)
            menu_input(host, answer ? MENU_INPUT_ACTIVATE : MENU_INPUT_CANCEL);
        return;
    }
    if (strcmp(word, "shot") == 0) {
        menu_take_dialog_shot(host);
        return;
    }
    for (int32_t code = 0; code < (int32_t)(sizeof words / sizeof words[0]); code++)
        if (strcmp(word, words[code]) == 0) {
            menu_input(host, code);
            printf("modal input %s -> %s focus=%s\n", word, menu_current_root_name(host),
                   menu_get_current_page_name(host));
            return;
        }
}

int menu_event_loop_step(MenuHost *host)
{
    if (!host)
        return 0;
    const MainMenuFrontState *front = menu_front_state();
    double step = front->automation_step_seconds;
    menu_wait(host, step > 0 ? (float)step : 1.0f / 60.0f, nullptr);
    if (front->dialog_shot_path && !front->dialog_shot_scripted)
        menu_take_dialog_shot(host);
    menu_event_loop_input(host);
    if (input_quit_requested())
        return 0;
    menu_event_loop_automation(host);
    menu_tick(host);
    return !input_quit_requested();
}

/* user data 0: enterEventLoop, 1: leaveEventLoop */
int32_t menu_native_event_loop(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (data) {
        if (host->event_loop_depth > 0)
            host->event_loop_running[host->event_loop_depth - 1] = 0;
        return 0;
    }
    if (!host->event_loop_hook)
        return adhoc_error(ctx, "modal event loop requires a platform presenter");
    if (host->event_loop_depth >= MENU_EVENT_LOOP_MAX)
        return adhoc_error(ctx, "modal event loop nesting limit");
    int32_t level = host->event_loop_depth++;
    host->event_loop_running[level] = 1;
    menu_apply_pending(host);
    while (host->event_loop_running[level]) {
        uint32_t budget = adhoc_set_budget(ctx, MENU_EVENT_LOOP_BUDGET);
        int going = host->event_loop_hook(host);
        adhoc_set_budget(ctx, budget);
        if (!going) {
            host->event_loop_running[level] = 0;
            host->event_loop_depth--;
            return adhoc_error(ctx, "modal event loop interrupted by application shutdown");
        }
    }
    host->event_loop_depth--;
    return 0;
}
