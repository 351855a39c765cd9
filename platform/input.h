/*
 * input.h: keyboard, mouse, touch and game-pad input as the program's own
 * events, pad states and menu buttons.
 *
 * Results: 1 success / 0 failure unless an operation says otherwise.
 */
#ifndef KIVO_PLATFORM_INPUT_H
#define KIVO_PLATFORM_INPUT_H

#include <stdint.h>

#include <SDL2/SDL.h>

/* ------------------------------------------------------------------ */
/* Input events and game pads                                          */
/* ------------------------------------------------------------------ */

enum {
    INPUT_KIND_OTHER = 0, /* key, text, mouse or pad */
    INPUT_KIND_FINGER_DOWN = 1,
    INPUT_KIND_FINGER_MOTION = 2,
    INPUT_KIND_FINGER_UP = 3,
    INPUT_KIND_FOCUS_LOST = 4
};

/* The game's own key codes (X keysym values). */
enum {
    GAME_KEY_BACKSPACE = 0xFF08,
    GAME_KEY_TAB = 0xFF09,
    GAME_KEY_RETURN = 0xFF0D,
    GAME_KEY_ESCAPE = 0xFF1B,
    GAME_KEY_KP_ENTER = 0xFF8D,
    GAME_KEY_LEFT = 0xFF51,
    GAME_KEY_UP = 0xFF52,
    GAME_KEY_RIGHT = 0xFF53,
    GAME_KEY_DOWN = 0xFF54,
    GAME_KEY_INSERT = 0xFF63,
    GAME_KEY_DELETE = 0xFFFF,
    GAME_KEY_PAUSE = 0xFF13,
    GAME_KEY_F11 = 0xFFC8,
    GAME_KEY_F12 = 0xFFC9,
    GAME_KEY_F21 = 0xFFD2,
    GAME_KEY_F22 = 0xFFD3
};

/* Mouse actions of InputEvent. */
enum {
    INPUT_MOUSE_LEFT_UP = 1,
    INPUT_MOUSE_RIGHT_UP = 2,
    INPUT_MOUSE_LEFT_DOWN = 3,
    INPUT_MOUSE_LEFT_DRAG = 4
};

typedef struct InputEvent {
    uint32_t kind;
    int64_t finger_id;
    float finger_x, finger_y; /* 0..1 across the window */
    int32_t key;              /* SDL key code, 0 when none */
    char text[32];
    uint32_t controller_style; /* 2 for Xbox 360 / One type controllers */
    uint32_t from_controller;
    uint32_t game_key;
    uint32_t game_key_released;
    uint32_t absolute; /* x, y are window coordinates (else relative motion) */
    uint32_t mouse_action;
    int32_t is_mouse;
    int32_t x, y;
    int32_t wheel; /* positive away from the user */
} InputEvent;

/* Pad button bits in the console pad's order. */
enum {
    PAD_SELECT = 0x0001,
    PAD_L3 = 0x0002,
    PAD_R3 = 0x0004,
    PAD_START = 0x0008,
    PAD_UP = 0x0010,
    PAD_RIGHT = 0x0020,
    PAD_DOWN = 0x0040,
    PAD_LEFT = 0x0080,
    PAD_L2 = 0x0100,
    PAD_R2 = 0x0200,
    PAD_L1 = 0x0400,
    PAD_R1 = 0x0800,
    PAD_TRIANGLE = 0x1000, /* Y, top face */
    PAD_CIRCLE = 0x2000,   /* B, right face */
    PAD_CROSS = 0x4000,    /* A, bottom face */
    PAD_SQUARE = 0x8000    /* X, left face */
};

enum { PAD_AXIS_LX, PAD_AXIS_LY, PAD_AXIS_RX, PAD_AXIS_RY, PAD_AXIS_LT, PAD_AXIS_RT, PAD_AXIS_COUNT };

typedef struct PadState {
    float axes[PAD_AXIS_COUNT]; /* sticks -1..1, triggers 0..1 */
    uint32_t buttons;
} PadState;

/* input_menu_buttons layout */
enum {
    MENU_BTN_UP = 1u << 0,
    MENU_BTN_DOWN = 1u << 1,
    MENU_BTN_LEFT = 1u << 2,
    MENU_BTN_RIGHT = 1u << 3,
    MENU_BTN_L1 = 1u << 8,
    MENU_BTN_L2 = 1u << 9,
    MENU_BTN_L3 = 1u << 10,
    MENU_BTN_R1 = 1u << 11,
    MENU_BTN_R2 = 1u << 12,
    MENU_BTN_R3 = 1u << 13,
    MENU_BTN_Y = 1u << 14,
    MENU_BTN_X = 1u << 15,
    MENU_BTN_A = 1u << 16,
    MENU_BTN_B = 1u << 17,
    MENU_BTN_BACK = 1u << 18,
    MENU_BTN_START = 1u << 19
};

/* input_menu_directions bits */
enum { MENU_DIR_UP = 1, MENU_DIR_DOWN = 2, MENU_DIR_LEFT = 4, MENU_DIR_RIGHT = 8 };

int input_poll_event(InputEvent *out);
/* The game's key code of an SDL key code, for what takes the keyboard in
 * the game's own terms (the name entry): printable keys keep their
 * character's code, as both vocabularies share it; the editing, arrow
 * and Escape keys get their keysyms; any other key 0. */
uint32_t input_game_keysym(int32_t key);
int input_quit_requested(void);
void input_set_mouse_capture(int flag);
SDL_GameController *input_get_pad(int pad);
int input_pad_is_joystick(int pad);
int input_read_pad(int pad, PadState *out);
void input_set_rumble(int pad, float strength);
void input_close_pads(void);
uint32_t input_menu_buttons(void);
uint32_t input_menu_directions(int with_wasd);

#endif
