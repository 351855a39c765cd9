/*
 * input_events.cpp: SDL's event queue turned into InputEvent records, one
 * per call: keys with the game's own key codes, text, mouse, touch, the
 * first pad's buttons and stick as keys, and the window-level events
 * handled here (quit, Alt+Enter, focus loss, resizes, audio devices).
 */
#include "platform/platform_local.h"

#include <string.h>

// Drains SDL's queue through input_poll_event until translate fills one record or the queue is
// empty; events dealt with here, such as quit or a resize, give no record and the loop goes on.
// The Alt+Enter latch and the stick and trigger states stay in statics between calls, so what an
// event yields can depend on earlier ones. Controller events count only from the slot 0 owner, and
// a change of owner puts its axis states back to neutral. Nothing here locks the statics.
enum { STICK_PRESS = 16384, STICK_HOLD = 9830, TRIGGER_PRESS = 16384 };

static int quit_requested;
// Only the wish; apply_mouse_capture decides whether the window is grabbed.
static int mouse_capture_wish;
static SDL_Keycode key_latch; /* Alt+Enter key whose repeats and release are swallowed */
/* slot 0 controller's stick and trigger states */
static SDL_JoystickID axis_owner = -1;
// Index 0 is horizontal, 1 vertical; each holds -1, 0 or 1.
static int stick_state[2];
// Index 0 is the left trigger, 1 the right; 1 while pressed.
static int trigger_state[2];

int input_quit_requested(void)
{
    return quit_requested;
}

// Clears the wish but leaves the window's grab alone; the next apply_mouse_capture releases it.
void input_reset_events(void)
{
    quit_requested = 0;
    mouse_capture_wish = 0;
    key_latch = 0;
    axis_owner = -1;
    stick_state[0] = stick_state[1] = 0;
    trigger_state[0] = trigger_state[1] = 0;
}

// Run on every poll as well as when the wish changes, because focus, fullscreen and minimizing
// change without a call to input_set_mouse_capture.
static void apply_mouse_capture(void)
{
    SDL_Window *window = video_get_window();
    if (!window)
        return;
    Uint32 flags = SDL_GetWindowFlags(window);
    // The fullscreen bit is also part of SDL_WINDOW_FULLSCREEN_DESKTOP, the mode toggle_fullscreen
    // sets, so this test covers it.
    SDL_bool want = (mouse_capture_wish && (flags & SDL_WINDOW_FULLSCREEN) && (flags & SDL_WINDOW_INPUT_FOCUS) &&
                     !(flags & SDL_WINDOW_MINIMIZED))
                        ? SDL_TRUE
                        : SDL_FALSE;
    if (SDL_GetWindowGrab(window) != want)
        SDL_SetWindowGrab(window, want);
}

void input_set_mouse_capture(int flag)
{
    mouse_capture_wish = flag != 0;
    apply_mouse_capture();
}

/* Game key of a keyboard key: press-and-release keys report both edges,
 * the others only their release. */
static uint32_t keyboard_game_key(SDL_Keycode key, int released)
{
    switch (key) {
    case SDLK_e: return GAME_KEY_F21;
    case SDLK_q: return GAME_KEY_F11;
    case SDLK_DELETE: return GAME_KEY_DELETE;
    case SDLK_PAUSE: return GAME_KEY_PAUSE;
    case SDLK_INSERT: return GAME_KEY_INSERT;
    default: break;
    }
    // A press of the keys below gives no game key, but translate still delivers its SDL key.
    // Return thus makes two records: the press with key set, the release with game_key set.
    if (!released)
        return 0;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return GAME_KEY_RETURN;
    case SDLK_ESCAPE: return GAME_KEY_ESCAPE;
    case SDLK_F4: return GAME_KEY_KP_ENTER;
    case SDLK_RIGHT: return GAME_KEY_RIGHT;
    case SDLK_LEFT: return GAME_KEY_LEFT;
    case SDLK_DOWN: return GAME_KEY_DOWN;
    case SDLK_UP: return GAME_KEY_UP;
    default: return 0;
    }
}

uint32_t input_game_keysym(int32_t key)
{
    switch (key) {
    case SDLK_BACKSPACE: return GAME_KEY_BACKSPACE;
    case SDLK_TAB: return GAME_KEY_TAB;
    case SDLK_RETURN: return GAME_KEY_RETURN;
    case SDLK_KP_ENTER: return GAME_KEY_KP_ENTER;
    case SDLK_ESCAPE: return GAME_KEY_ESCAPE;
    case SDLK_DELETE: return GAME_KEY_DELETE;
    case SDLK_LEFT: return GAME_KEY_LEFT;
    case SDLK_UP: return GAME_KEY_UP;
    case SDLK_RIGHT: return GAME_KEY_RIGHT;
    case SDLK_DOWN: return GAME_KEY_DOWN;
    // Printable ASCII passes unchanged: 'a' (0x61) stays 0x61. SDL's codes for keys without a
    // character lie far above this range and give 0.
    default: return key >= 0x20 && key < 0x7F ? (uint32_t)key : 0;
    }
}

// Same split as keyboard_game_key: the first four buttons report both edges, the rest only their
// release. Each button gives the game key of a keyboard counterpart, for example the left shoulder
// that of Q.
static uint32_t controller_game_key(Uint8 button, int released)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_BACK: return GAME_KEY_DELETE;
    case SDL_CONTROLLER_BUTTON_START: return GAME_KEY_PAUSE;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GAME_KEY_F11;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GAME_KEY_F21;
    default: break;
    }
    if (!released)
        return 0;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_X: return GAME_KEY_INSERT;
    case SDL_CONTROLLER_BUTTON_A: return GAME_KEY_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return GAME_KEY_ESCAPE;
    case SDL_CONTROLLER_BUTTON_Y: return GAME_KEY_KP_ENTER;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GAME_KEY_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GAME_KEY_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GAME_KEY_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GAME_KEY_RIGHT;
    default: return 0;
    }
}

// The SDL key a button press stands for. Back, Start and the shoulders give 0 here and reach the
// caller only through their game key.
static SDL_Keycode controller_key(Uint8 button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return SDLK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_X: return SDLK_INSERT;
    case SDL_CONTROLLER_BUTTON_Y: return SDLK_F4;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    default: return 0;
    }
}

/* The stick's direction state with hysteresis: it latches at half travel
 * and lets go only below about 30 % (value x state at or below 9,830). */
static int stick_step(int *state, Sint16 value)
{
    int next;
    // From state 1, a value of 12000 holds (12000 > 9830) and 9000 lets go. From state 0 the
    // product is 0, so 12000 does not press. On the negative side -12000 x -1 is again 12000 and
    // holds.
    if (value <= -STICK_PRESS)
        next = -1;
    else if (value >= STICK_PRESS)
        next = 1;
    else if ((int)value * *state > STICK_HOLD)
        next = *state;
    else
        next = 0;
    // Only arrival at a new direction is reported. Return to centre gives 0 and no record, while a
    // jump from -1 straight to 1 reports 1.
    int changed_to = next != *state ? next : 0;
    *state = next;
    return changed_to;
}

// Without the reset, a direction latched by the previous pad would hide the new pad's first push
// the same way.
static void track_axis_owner(void)
{
    SDL_JoystickID owner = input_slot0_controller_instance();
    if (owner != axis_owner) {
        axis_owner = owner;
        stick_state[0] = stick_state[1] = 0;
        trigger_state[0] = trigger_state[1] = 0;
    }
}

// The left stick sets only the SDL key, and has no release record; the triggers set only the game
// key. The right stick matches neither branch, so it returns 0.
static int translate_axis(const SDL_ControllerAxisEvent *e, InputEvent *out)
{
    if (e->axis == SDL_CONTROLLER_AXIS_LEFTX || e->axis == SDL_CONTROLLER_AXIS_LEFTY) {
        int horizontal = e->axis == SDL_CONTROLLER_AXIS_LEFTX;
        int dir = stick_step(&stick_state[horizontal ? 0 : 1], e->value);
        if (dir)
            out->key = horizontal ? (dir < 0 ? SDLK_LEFT : SDLK_RIGHT) : (dir < 0 ? SDLK_UP : SDLK_DOWN);
    } else if (e->axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e->axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        int right = e->axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // One threshold serves both ways: 16384 is pressed, 16383 released. Only a change of state
        // makes a record.
        int pressed = e->value >= TRIGGER_PRESS;
        if (pressed != trigger_state[right]) {
            trigger_state[right] = pressed;
            out->game_key = right ? GAME_KEY_F22 : GAME_KEY_F12;
            out->game_key_released = pressed ? 0 : 1;
        }
    }
    return out->key != 0 || out->game_key != 0;
}

static void toggle_fullscreen(Uint32 window_id)
{
    SDL_Window *window = SDL_GetWindowFromID(window_id);
    if (!window)
        window = video_get_window();
    if (!window)
        return;
    int fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

/* 1 when the event produced a record. */
static int translate(const SDL_Event *e, InputEvent *out)
{
    // Must come before the switch: once Alt is let go, the Enter release would otherwise be
    // delivered as GAME_KEY_RETURN.
    if (key_latch && (e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) && e->key.keysym.sym == key_latch) {
        if (e->type == SDL_KEYUP)
            key_latch = 0;
        return 0;
    }
    switch (e->type) {
    case SDL_QUIT:
        // Stays set until input_reset_events; the caller learns of it from input_quit_requested,
        // not from a record.
        quit_requested = 1;
        return 0;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_DISPLAYEVENT:
        out->kind = INPUT_KIND_FOCUS_LOST;
        return 1;
    case SDL_WINDOWEVENT:
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // The release may never arrive after focus is lost, and a latch left set would swallow
            // the next press of that key.
            key_latch = 0;
            out->kind = INPUT_KIND_FOCUS_LOST;
            return 1;
        }
        if (e->window.event == SDL_WINDOWEVENT_RESIZED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            vk_request_swapchain_rebuild();
        return 0;
    case SDL_AUDIODEVICEADDED:
        if (!e->adevice.iscapture)
            audio_note_device_added(e->adevice.timestamp);
        return 0;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        out->kind = e->type == SDL_FINGERDOWN     ? INPUT_KIND_FINGER_DOWN
                    : e->type == SDL_FINGERMOTION ? INPUT_KIND_FINGER_MOTION
                                                  : INPUT_KIND_FINGER_UP;
        out->finger_id = e->tfinger.fingerId;
        out->finger_x = e->tfinger.x;
        out->finger_y = e->tfinger.y;
        return 1;
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; the finger events already report those.
        if (e->motion.which == SDL_TOUCH_MOUSEID)
            return 0;
        out->is_mouse = 1;
        // In relative mode x and y are movement, absolute stays 0 and no drag is reported.
        if (SDL_GetRelativeMouseMode()) {
            out->x = e->motion.xrel;
            out->y = e->motion.yrel;
        } else {
            out->x = e->motion.x;
            out->y = e->motion.y;
            out->absolute = 1;
            if (e->motion.state & SDL_BUTTON_LMASK)
                out->mouse_action = INPUT_MOUSE_LEFT_DRAG;
        }
        return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e->button.which == SDL_TOUCH_MOUSEID)
            return 0;
        out->is_mouse = 1;
        out->absolute = 1;
        out->x = e->button.x;
        out->y = e->button.y;
        // A right button press and the other buttons still make a record, with mouse_action 0.
        if (e->type == SDL_MOUSEBUTTONUP)
            out->mouse_action = e->button.button == SDL_BUTTON_LEFT    ? INPUT_MOUSE_LEFT_UP
                                : e->button.button == SDL_BUTTON_RIGHT ? INPUT_MOUSE_RIGHT_UP
                                                                       : 0;
        else
            out->mouse_action = e->button.button == SDL_BUTTON_LEFT ? INPUT_MOUSE_LEFT_DOWN : 0;
        return 1;
    case SDL_MOUSEWHEEL:
        if (e->wheel.which == SDL_TOUCH_MOUSEID)
            return 0;
        out->is_mouse = 1;
        if (!SDL_GetRelativeMouseMode()) {
            out->absolute = 1;
            SDL_GetMouseState(&out->x, &out->y);
        }
        // SDL reverses the sign for a flipped wheel; negating it keeps positive as away from the
        // user.
        out->wheel = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
        return 1;
    case SDL_TEXTINPUT:
        out->key = 0;
        SDL_strlcpy(out->text, e->text.text, sizeof out->text);
        return 1;
    case SDL_KEYDOWN: {
        SDL_Keycode key = e->key.keysym.sym;
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e->key.keysym.mod & KMOD_ALT)) {
            // Latched even for a repeat, as when Alt goes down while Enter is already held; only a
            // first press toggles, so holding the keys does not flip the window back and forth.
            key_latch = key;
            if (!e->key.repeat)
                toggle_fullscreen(e->key.windowID);
            return 0;
        }
        if (e->key.repeat)
            return 0;
        out->key = key;
        out->game_key = keyboard_game_key(key, 0);
        return 1;
    }
    case SDL_KEYUP:
        out->key = 0;
        out->game_key = keyboard_game_key(e->key.keysym.sym, 1);
        out->game_key_released = 1;
        // Keys without a game key, such as 'a', give no record on release.
        return out->game_key != 0;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        SDL_JoystickID which = e->type == SDL_CONTROLLERAXISMOTION ? e->caxis.which : e->cbutton.which;
        track_axis_owner();
        // Input from any pad other than the slot 0 owner is dropped.
        if (which != axis_owner)
            return 0;
        int delivered;
        if (e->type == SDL_CONTROLLERAXISMOTION) {
            delivered = translate_axis(&e->caxis, out);
        } else if (e->type == SDL_CONTROLLERBUTTONDOWN) {
            out->key = controller_key(e->cbutton.button);
            out->game_key = controller_game_key(e->cbutton.button, 0);
            delivered = out->key != 0 || out->game_key != 0;
        } else {
            out->key = 0;
            out->game_key = controller_game_key(e->cbutton.button, 1);
            out->game_key_released = 1;
            delivered = out->game_key != 0;
        }
        if (delivered) {
            out->from_controller = 1;
            out->controller_style = input_controller_is_xbox(which) ? 2 : 0;
        }
        return delivered;
    }
    default:
        return 0;
    }
}

int input_poll_event(InputEvent *out)
{
    apply_mouse_capture();
    memset(out, 0, sizeof *out);
    input_get_pad(0);
    // Checked here and again for each controller event, so the owner is compared afresh while the
    // queue drains.
    track_axis_owner();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (translate(&e, out))
            return 1;
        // translate may have written fields before returning 0, for example game_key_released for
        // an unmapped key; the next event must not inherit them.
        memset(out, 0, sizeof *out);
    }
    return 0;
}
