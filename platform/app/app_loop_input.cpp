/*
 * app_loop_input.cpp: what each key and pad event does in each state of
 * the main loop. Pointer events and the keys that hold in every state
 * come first; the rest is one table of rules over (scene, source, key),
 * tried in order: a rule's action either takes the event or lets the
 * next matching rule see it.
 */
#include "platform/app/app_loop_local.h"

#include "ui/ui.h"

#include <stdio.h>
#include <string.h>

/* A graphics swap's banner stays this long. */
static const uint64_t app_swap_banner_ns = 2000000000ull;

// One of these is worked out afresh for each event by app_input_scene, so the loop's own fields
// stay the only state. The scenes exclude one another, and the menus are what remains when no
// other test holds.
typedef enum AppInputScene {
    APP_SCENE_RACING,
    APP_SCENE_ATTRACT_LOADING, /* state 1 under an attract replay */
    APP_SCENE_LOADING_FADE,    /* state 1 while the loading fade covers it */
    APP_SCENE_PREVIEW_LOADING,
    APP_SCENE_PREVIEW_SHOWN,
    APP_SCENE_PHOTO_RACE,      /* state 5; what it leaves goes to the menus' rules */
    APP_SCENE_MENUS
} AppInputScene;

typedef enum AppInputSource { APP_FROM_ANY, APP_FROM_KEYBOARD, APP_FROM_PAD } AppInputSource;

enum { APP_KEY_ANY = 0 };

/* 1 the event is taken; 0 the next matching rule sees it; -1 it ends
 * the loop. */
typedef int (*AppKeyAction)(MainLoopState *loop, const InputEvent *event);

// One row of the table. The first three fields select events and the action decides: its return
// value, not the match, says whether later rows are tried.
typedef struct AppKeyRule {
    AppInputScene scene;
    AppInputSource source;
    int32_t key;
    AppKeyAction action;
} AppKeyRule;

// The live options, or an all-zero set when there are no settings yet, so callers can read a field
// without a null check and find every option off.
static const AppOptionFields *app_live(void)
{
    static const AppOptionFields none = {};
    const AppSettings *s = app_settings();
    return s ? &s->live : &none;
}

// The tests overlap, so their order decides. A state 1 loop with neither an attract replay nor a
// fade falls through to the preview tests and, failing those, to the menus.
static AppInputScene app_input_scene(const MainLoopState *loop)
{
    if (loop->state == APP_LOOP_RACING)
        return APP_SCENE_RACING;
    // Tested before the fade: under an attract replay any key ends the loading, while the fade's
    // rules would drop everything but Esc.
    if (loop->state == APP_LOOP_LOADING && loop->replay_kind == APP_REPLAY_ATTRACT)
        return APP_SCENE_ATTRACT_LOADING;
    if (loop->state == APP_LOOP_LOADING && app_loading_fade_state() != 0)
        return APP_SCENE_LOADING_FADE;
    // Any nonzero value counts, including the -1 that app_key_preview_drop stores, so a dropped
    // preview keeps swallowing keys until the field is cleared.
    if (loop->preview_pending)
        return APP_SCENE_PREVIEW_LOADING;
    if (loop->preview_shown)
        return APP_SCENE_PREVIEW_SHOWN;
    if (loop->state == APP_LOOP_PHOTO_RACE)
        return APP_SCENE_PHOTO_RACE;
    return APP_SCENE_MENUS;
}

/* --- racing --- */

static int app_key_cinema_toggle(MainLoopState *, const InputEvent *)
{
    app_race_toggle_cinema_camera();
    return 1;
}

/* With the custom modes' fail screen open, only the keyboard answers
 * it, with the game's own keys. */
static int app_key_fail_screen(MainLoopState *, const InputEvent *event)
{
    if (!app_race_fail_screen_open())
        return 0;
    // Pad events and other keys skip the switch but are still taken below, so nothing reaches the
    // race behind the open screen.
    if (!event->from_controller && event->game_key)
        switch (event->key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_ESCAPE:
        case SDLK_UP:
        case SDLK_DOWN:
        case SDLK_LEFT:
        case SDLK_RIGHT: app_race_fail_screen_key(event->game_key); break;
        default: break;
        }
    return 1;
}

/* The elimination's test keys. */
static int app_key_test_strike(MainLoopState *, const InputEvent *)
{
    // The race's own answer is passed on: on 0 the key goes on to the cinema and race screen rules
    // like any other.
    return app_race_test_strike();
}

static int app_key_fail_test(MainLoopState *, const InputEvent *)
{
    app_race_log_fail_test();
    return 1;
}

// With the option off, F7 is left to the later racing rules. Otherwise each press flips the form,
// applies it at once and restarts the banner's clock; app_loop_graphics_swap_revert undoes it
// outside racing.
static int app_key_graphics_swap(MainLoopState *loop, const InputEvent *)
{
    if (!app_live()->graphics_swap_key)
        return 0;
    loop->classic_graphics = !loop->classic_graphics;
    app_apply_graphics_form(loop->classic_graphics);
    loop->swap_ns = plat_now_ns();
    printf("graphics swap: %s\n", loop->classic_graphics ? "classic" : "yours");
    fflush(stdout);
    return 1;
}

// While the cinema camera is on it takes every keyboard key that gets this far, F6 included. F3
// and F5 are let through because their own rules stand further down the table.
static int app_key_cinema_keys(MainLoopState *, const InputEvent *event)
{
    if (!app_race_cinema_camera_on() || event->key == SDLK_F3 || event->key == SDLK_F5)
        return 0;
    app_race_cinema_key(event->key);
    return 1;
}

// Any key or pad press during an attract replay raises the abort flag and sends the race screens
// an Esc in place of the key really pressed.
static int app_key_attract_abort(MainLoopState *loop, const InputEvent *)
{
    if (loop->replay_kind != APP_REPLAY_ATTRACT)
        return 0;
    loop->attract_abort = 1;
    app_race_screen_key(SDLK_ESCAPE, 0, 0);
    return 1;
}

/* F5, or the race's photo trigger: Photo Outing over the paused race. */
static int app_key_photo(MainLoopState *loop, const InputEvent *event)
{
    // The rule is listed for any key because the photo trigger need not be F5, so the filtering is
    // done here. If the photo cannot start, the 0 from app_loop_photo_from_race lets the event
    // continue.
    if (event->key != SDLK_F5 && !app_loop_is_photo_trigger(event))
        return 0;
    return app_loop_photo_from_race(loop);
}

/* F6 keeps a split-screen battle as a replay file. */
static int app_key_battle_replay(MainLoopState *, const InputEvent *)
{
    char name[APP_PATH_BYTES];
    // When no replay is saved, F6 is not used up and still reaches the race screens.
    if (!app_race_save_battle_replay(name, sizeof name))
        return 0;
    printf("2P replay saved: %s\n", name);
    fflush(stdout);
    return 1;
}

static int app_key_inspection(MainLoopState *, const InputEvent *)
{
    app_race_toggle_inspection_camera();
    // Returning 0 is deliberate in effect: the camera toggles and the same F3 then goes on to
    // app_key_race_screens.
    return 0;
}

// The last keyboard rule of racing. It takes whatever is left, passing both the SDL key and the
// game's key with its release flag.
static int app_key_race_screens(MainLoopState *, const InputEvent *event)
{
    app_race_screen_key(event->key, event->game_key, (int32_t)event->game_key_released);
    return 1;
}

static int app_key_drop(MainLoopState *, const InputEvent *)
{
    return 1;
}

/* --- loading and previews --- */

static int app_key_attract_end(MainLoopState *loop, const InputEvent *)
{
    app_menu_end_movie(loop->host, 1);
    app_race_end();
    loop->replay_kind = APP_REPLAY_NONE;
    loop->straight_on = 0;
    loop->state = APP_LOOP_MENU;
    app_return_to_menus(loop);
    return 1;
}

/* Esc under the loading fade: a licence demonstration goes back to its
 * examination menu, any other race ends. */
static int app_key_loading_escape(MainLoopState *loop, const InputEvent *)
{
    if (!app_race_demonstration_running()) {
        app_loop_end_race(loop);
        return 1;
    }
    char message[256];
    if (!app_race_demonstration_return(message, sizeof message)) {
        // A failed return cannot be recovered here: the loop's result becomes 1 and -1 makes
        // app_loop_handle_event end the loop.
        fprintf(stderr, "demonstration return: %s\n", message);
        loop->result = 1;
        return -1;
    }
    loop->straight_on = 0;
    // A negative page means there is no current one, so the menus start again from page 0.
    int32_t page = app_menu_current_page(loop->host);
    app_menu_start_page(loop->host, page >= 0 ? page : 0);
    app_menu_tick(loop->host);
    app_return_to_menus(loop);
    return 1;
}

static int app_key_preview_drop(MainLoopState *loop, const InputEvent *)
{
    // Not 0 but -1: the preview counts as pending still, so app_input_scene stays on the loading
    // scene and pointer events stay blocked while the load is wound up.
    loop->preview_pending = -1;
    return 1;
}

/* Leaving a shown preview: the fade covers the race view's unload. */
static int app_key_preview_leave(MainLoopState *loop, const InputEvent *)
{
    app_loading_fade_begin();
    float delay = app_menu_random_page_delay(loop->host);
    // The delay is in seconds and SDL_Delay takes milliseconds, so 0.25 becomes 250. The call
    // blocks this thread, and the unload waits until it is over.
    if (delay > 0.0f)
        SDL_Delay((uint32_t)(delay * 1000.0f));
    app_race_preview_unload();
    loop->titled_page = loop->titled_project = -1;
    loop->preview_shown = 0;
    app_return_to_menus(loop);
    return 1;
}

/* --- menus --- */

static int app_key_shutter(MainLoopState *loop, const InputEvent *)
{
    // Outside this project the 0 hands F5 to the next row, app_key_course_preview, which has the
    // same scene and key.
    if (loop->project != app_project_index("photo_shoot"))
        return 0;
    app_photo_shutter(app_run()->photo);
    return 1;
}

/* F5 on "CarRoot": the host's car on its course in the race view. */
static int app_key_course_preview(MainLoopState *loop, const InputEvent *)
{
    if (!app_loop_on_page(loop, "CarRoot"))
        return 0;
    char car[APP_REQUEST_NAME_BYTES], course[APP_REQUEST_NAME_BYTES];
    int32_t colour = 0;
    if (!app_menu_current_car(loop->host, car, sizeof car, &colour) ||
        !app_menu_current_course(loop->host, course, sizeof course)) {
        app_loop_dialog(loop, "Info", "Escolha uma pista e um carro primeiro.");
        return 1;
    }
    // The fade and the pending flag are set only after a successful start, so a failed one leaves
    // the menus answering keys as before.
    if (!app_race_preview_start(car, course, colour)) {
        fprintf(stderr, "course preview: cannot load %s with %s\n", course, car);
        return 1;
    }
    app_loading_fade_begin();
    loop->preview_pending = 1;
    return 1;
}

// Turns a key into the menus' input code and then always returns 0, so app_key_game_key sees the
// same event. Left, for example, sends code 2 and afterwards its game key, if it has one.
static int app_key_menu_input(MainLoopState *loop, const InputEvent *event)
{
    int32_t code;
    switch (event->key) {
    case SDLK_UP: code = 0; break;
    case SDLK_DOWN: code = 1; break;
    case SDLK_LEFT: code = 2; break;
    case SDLK_RIGHT: code = 3; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: code = 4; break;
    // Esc is the one key whose code depends on the device: 7 from a pad, 5 from the keyboard.
    case SDLK_ESCAPE: code = event->from_controller ? 7 : 5; break;
    case SDLK_INSERT:
        if (!event->from_controller)
            return 0;
        code = 8;
        break;
    case SDLK_F4: code = 6; break;
    default: return 0;
    }
    app_menu_input(loop->host, code);
    return 0;
}

/* The name entry speaks the game's key codes. */
static int app_key_profile_name(MainLoopState *loop, const InputEvent *event)
{
    // This is the first menu rule, so a key the name entry accepts never acts as F5, Esc or a
    // direction. In other projects the && stops before the call and the event moves on.
    return loop->project == APP_PROJECT_SAVE &&
           app_profile_name_key(loop->host, (int32_t)input_game_keysym(event->key), event->text);
}

// Stands before app_key_menu_input, so an Esc taken here never reaches the page as a menu code. On
// other pages or in other projects it returns 0 and Esc works as usual.
static int app_key_top_root_escape(MainLoopState *loop, const InputEvent *)
{
    if (!app_loop_on_page(loop, "TopRoot"))
        return 0;
    if (loop->project == APP_PROJECT_ARCADE) {
        app_menu_activate_widget(loop->host, "QuitGame");
        return 1;
    }
    if (loop->project != APP_PROJECT_VXMODE)
        return 0;
    const char *text = "Exit Velar Xenith Mode?";
    int yes = app_menu_show_dialog(loop->host, text, text, 1, "Yes", "No");
    printf("vxmode: exit confirm result=%d\n", yes);
    fflush(stdout);
    // Only 1 leaves the mode; any other result stays. Esc is used up either way, since the dialog
    // has already answered it.
    if (yes == 1)
        app_loop_route(app_run(), loop, "boot");
    return 1;
}

// Closes the menu rules: the event is taken even when it has no game key and nothing is sent.
static int app_key_game_key(MainLoopState *loop, const InputEvent *event)
{
    if (event->game_key)
        app_menu_key_event(loop->host, (int32_t)event->game_key, (int32_t)event->game_key_released);
    return 1;
}

// Row order is behaviour. F5 in a race with the cinema camera on passes the closed fail screen, is
// let through by app_key_cinema_keys, skips app_key_attract_abort unless a replay runs, and
// reaches app_key_photo. Moving an any-key row that takes events upwards would hide the rows below
// it for that scene.
static const AppKeyRule app_key_rules[] = {
    {APP_SCENE_RACING, APP_FROM_ANY, APP_KEY_ANY, app_key_fail_screen},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, SDLK_F9, app_key_cinema_toggle},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, SDLK_l, app_key_test_strike},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, SDLK_k, app_key_fail_test},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, SDLK_F7, app_key_graphics_swap},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, APP_KEY_ANY, app_key_cinema_keys},
    {APP_SCENE_RACING, APP_FROM_ANY, APP_KEY_ANY, app_key_attract_abort},
    {APP_SCENE_RACING, APP_FROM_ANY, APP_KEY_ANY, app_key_photo},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, SDLK_F6, app_key_battle_replay},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, SDLK_F3, app_key_inspection},
    {APP_SCENE_RACING, APP_FROM_KEYBOARD, APP_KEY_ANY, app_key_race_screens},
    {APP_SCENE_RACING, APP_FROM_PAD, APP_KEY_ANY, app_key_drop},

    {APP_SCENE_ATTRACT_LOADING, APP_FROM_ANY, APP_KEY_ANY, app_key_attract_end},
    {APP_SCENE_LOADING_FADE, APP_FROM_ANY, SDLK_ESCAPE, app_key_loading_escape},
    {APP_SCENE_LOADING_FADE, APP_FROM_ANY, APP_KEY_ANY, app_key_drop},
    {APP_SCENE_PREVIEW_LOADING, APP_FROM_ANY, SDLK_ESCAPE, app_key_preview_drop},
    {APP_SCENE_PREVIEW_LOADING, APP_FROM_ANY, APP_KEY_ANY, app_key_drop},
    {APP_SCENE_PREVIEW_SHOWN, APP_FROM_ANY, SDLK_ESCAPE, app_key_preview_leave},
    {APP_SCENE_PREVIEW_SHOWN, APP_FROM_ANY, APP_KEY_ANY, app_key_drop},

    {APP_SCENE_PHOTO_RACE, APP_FROM_ANY, APP_KEY_ANY, app_loop_photo_key},

    {APP_SCENE_MENUS, APP_FROM_ANY, APP_KEY_ANY, app_key_profile_name},
    {APP_SCENE_MENUS, APP_FROM_ANY, SDLK_F5, app_key_shutter},
    {APP_SCENE_MENUS, APP_FROM_ANY, SDLK_F5, app_key_course_preview},
    {APP_SCENE_MENUS, APP_FROM_ANY, SDLK_ESCAPE, app_key_top_root_escape},
    {APP_SCENE_MENUS, APP_FROM_ANY, APP_KEY_ANY, app_key_menu_input},
    {APP_SCENE_MENUS, APP_FROM_ANY, APP_KEY_ANY, app_key_game_key},
};

// All three columns must agree. APP_KEY_ANY in the rule matches whatever key the event carries.
static int app_rule_matches(const AppKeyRule *rule, AppInputScene scene, const InputEvent *event)
{
    if (rule->scene != scene)
        return 0;
    if (rule->source == APP_FROM_KEYBOARD && event->from_controller)
        return 0;
    if (rule->source == APP_FROM_PAD && !event->from_controller)
        return 0;
    return rule->key == APP_KEY_ANY || rule->key == event->key;
}

/* The options layer sees the event first: which device is in use, and
 * the desktop mouse turned into pointer moves for the menus. */
static void app_input_to_options(MainLoopState *loop, const InputEvent *event)
{
    const AppOptionFields *f = app_live();
    AppOptionsInput in = {};
    in.from_controller = (int32_t)event->from_controller;
    in.controller_style = (int32_t)event->controller_style;
    in.is_mouse = event->is_mouse;
    in.absolute = (int32_t)event->absolute;
    in.x = event->x;
    in.y = event->y;
    in.wheel = event->wheel;
    in.mouse_action = event->mouse_action;
    app_options_menu_input(loop->host, &in, f->input_hints, f->desktop_menu);
}

// Returns 0 to end the loop and 1 to go on. The checks run from general to specific: absolute
// pointer events, the options layer, F10, relative mouse movement, the boot notices, then the rule
// table.
int app_loop_handle_event(MainLoopState *loop, const InputEvent *event)
{
    if (event->kind != 0)
        return 1;
    int racing = loop->state == APP_LOOP_RACING;
    if (event->is_mouse && event->absolute) {
        if (racing && app_live()->desktop_menu) {
            float x = 0.0f, y = 0.0f;
            int inside = video_window_to_virtual(event->x, event->y, &x, &y);
            float height = video_get_virtual_height();
            // The race screens expect a 480-high space, so y is rescaled: with a virtual height of
            // 360, y 180 becomes 240. A height of 0 leaves y as it is and avoids the division.
            app_race_screen_pointer(x, height > 0.0f ? y * 480.0f / height : y, inside, event->mouse_action);
        }
        // A race has had its pointer event above; the menus get none during the boot notices, a
        // race, a pending preview or a loading fade.
        if (!app_loop_boot_done(loop) || racing || loop->preview_pending || app_loading_fade_state() != 0)
            return 1;
        app_input_to_options(loop, event);
        return 1;
    }
    if (!racing && loop->project != APP_PROJECT_SAVE)
        app_input_to_options(loop, event);
    // Checked before the boot notices and the scene rules, so F10 quits in every state.
    if (event->key == SDLK_F10) {
        loop->quit = 1;
        return 0;
    }
    if (event->is_mouse) {
        /* window positions (buttons, a free cursor) are no look */
        if (racing)
            app_race_cinema_look(event->absolute ? 0 : event->x, event->absolute ? 0 : event->y, event->wheel);
        return 1;
    }
    // Until the boot notices are done, keys are dropped here.
    if (!app_loop_boot_done(loop))
        return 1;
    AppInputScene scene = app_input_scene(loop);
    // The second pass exists for the photo scene alone: what app_loop_photo_key leaves is tried
    // against the menu rules. Every other scene stops after one.
    for (int pass = 0; pass < 2; pass++) {
        // The menu actions hand loop->host on, so without a host the event is dropped before any
        // of them runs.
        if (scene == APP_SCENE_MENUS && !loop->host)
            return 1;
        // The scene was fixed before this walk, so an action that changes the loop's state and
        // returns 0 is still followed by rows of the old scene.
        for (const AppKeyRule &rule : app_key_rules) {
            if (!app_rule_matches(&rule, scene, event))
                continue;
            int taken = rule.action(loop, event);
            if (taken < 0)
                return 0;
            // An action may take the event and set loop->quit as well; the loop then ends here.
            if (taken)
                return !loop->quit;
        }
        if (scene != APP_SCENE_PHOTO_RACE)
            break;
        scene = APP_SCENE_MENUS;
    }
    return !loop->quit;
}

// Empties the queue in one call, but stops at the first event that ends the loop and leaves the
// rest unread.
int app_loop_dispatch_input(AppRun *, MainLoopState *loop)
{
    InputEvent event;
    while (input_poll_event(&event))
        if (!app_loop_handle_event(loop, &event))
            return 0;
    return 1;
}

// Reads what is held down now instead of waiting for events, so the whole set of bits is rebuilt
// and replaced on each call. Q and E are read by scancode, that is by position on the keyboard,
// whatever the layout.
void app_loop_held_keys(AppRun *run, MainLoopState *loop)
{
    if (!loop->host)
        return;
    uint32_t bits = input_menu_directions(run->settings.live.desktop_menu) | input_menu_buttons();
    const uint8_t *keys = SDL_GetKeyboardState(nullptr);
    if (keys[SDL_SCANCODE_Q])
        bits |= 256;
    if (keys[SDL_SCANCODE_E])
        bits |= 2048;
    app_menu_set_held_directions(loop->host, bits);
}

// Any state but racing counts as outside, the photo over a paused race included. Clearing
// classic_graphics makes later calls return early, so the normal form is applied once and not on
// every pass.
void app_loop_graphics_swap_revert(MainLoopState *loop)
{
    if (loop->state == APP_LOOP_RACING) {
        // A time of 0 means no banner. A swap made at 5.0 s is cleared on the first call at or
        // after 7.0 s, while the chosen graphics stay.
        if (loop->swap_ns && plat_now_ns() - loop->swap_ns >= app_swap_banner_ns)
            loop->swap_ns = 0;
        return;
    }
    if (!loop->classic_graphics)
        return;
    loop->classic_graphics = 0;
    loop->swap_ns = 0;
    app_apply_graphics_form(0);
}
