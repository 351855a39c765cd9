/*
 * input_pads.cpp: the two pad slots (an SDL game controller, or a raw
 * joystick for wheels), their state in the console pad's layout, rumble
 * through a constant-force effect, and the menu button and direction
 * masks.
 */
#include "platform/platform_local.h"

#include <math.h>
#include <string.h>

// Opens attached devices into two slots and turns their state into one layout for the game and the
// menus. Most entry points rescan the devices first, so plugging in and unplugging take effect on
// the next call without any event handling. A slot holds either a game controller or a raw
// joystick, and the reader translates each kind its own way. The menu functions build on that
// reader and look at slot 0 only. Force effects exist only for raw joysticks and are set up by the
// first rumble call.
enum { PAD_SLOTS = 2 };

// At most one of controller and joystick is non-null; both null means the slot is free.
struct PadSlot {
    SDL_GameController *controller;
    SDL_Joystick *joystick; /* raw joystick (wheel) */
    SDL_Haptic *haptic;
    int effect; /* -1 none */
    // Set once opening the haptic device was attempted, so a wheel without usable force feedback
    // is not probed on every rumble call.
    int haptic_tried;
};

// The effect starts at -1 because 0 is a valid SDL effect id.
static PadSlot pad_slots[PAD_SLOTS] = {{NULL, NULL, NULL, -1, 0}, {NULL, NULL, NULL, -1, 0}};

// Clearing haptic_tried gives the next device in this slot its own attempt. The effect id goes
// too, since it belongs to the closed haptic device.
static void close_haptic(PadSlot *slot)
{
    if (slot->haptic) {
        SDL_HapticStopAll(slot->haptic);
        SDL_HapticClose(slot->haptic);
    }
    slot->haptic = NULL;
    slot->effect = -1;
    slot->haptic_tried = 0;
}

static void close_slot(PadSlot *slot)
{
    // SDL wants a haptic device opened from a joystick closed before that joystick.
    close_haptic(slot);
    if (slot->controller)
        SDL_GameControllerClose(slot->controller);
    if (slot->joystick)
        SDL_JoystickClose(slot->joystick);
    slot->controller = NULL;
    slot->joystick = NULL;
}

// Instance ids stay with a device while it is connected, whereas device indices shift as others
// come and go, so only the former can identify a held device.
static SDL_JoystickID slot_instance(const PadSlot *slot)
{
    if (slot->controller)
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot->controller));
    if (slot->joystick)
        return SDL_JoystickInstanceID(slot->joystick);
    return -1;
}

static int scan_pads(void)
{
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && platform_sdl_init(SDL_INIT_GAMECONTROLLER) != 0)
        return 0;
    // Detached devices leave first, so a replacement can take the slot in the same scan.
    for (PadSlot &slot : pad_slots) {
        if ((slot.controller && !SDL_GameControllerGetAttached(slot.controller)) ||
            (slot.joystick && !SDL_JoystickGetAttached(slot.joystick)))
            close_slot(&slot);
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++) {
        // Wheels are opened raw even when SDL also has a controller mapping for them.
        int wheel = SDL_JoystickGetDeviceType(i) == SDL_JOYSTICK_TYPE_WHEEL;
        if (!wheel && !SDL_IsGameController(i))
            continue;
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        int taken = 0;
        PadSlot *free_slot = NULL;
        // Both slots are checked before opening: the device may already sit in the second one
        // while the first is free.
        for (PadSlot &slot : pad_slots) {
            if (slot.controller || slot.joystick) {
                if (slot_instance(&slot) == instance)
                    taken = 1;
            } else if (!free_slot) {
                free_slot = &slot;
            }
        }
        if (taken || !free_slot)
            continue;
        // A failed open leaves the pointer null, so the slot stays free and the next scan tries
        // again.
        if (wheel)
            free_slot->joystick = SDL_JoystickOpen(i);
        else
            free_slot->controller = SDL_GameControllerOpen(i);
    }
    return 1;
}

SDL_GameController *input_get_pad(int pad)
{
    if (!scan_pads() || pad < 0 || pad >= PAD_SLOTS)
        return NULL;
    return pad_slots[pad].controller;
}

// The call is made for its rescan alone; its result is null for a joystick slot too.
int input_pad_is_joystick(int pad)
{
    input_get_pad(pad);
    return pad >= 0 && pad < PAD_SLOTS && pad_slots[pad].joystick != NULL;
}

// Does not rescan: it reports the slot as the last scan left it, and -1 for a wheel.
SDL_JoystickID input_slot0_controller_instance(void)
{
    return pad_slots[0].controller ? slot_instance(&pad_slots[0]) : -1;
}

// SDL finds only opened controllers by instance id, so a device in no slot gives 0.
int input_controller_is_xbox(SDL_JoystickID instance)
{
    SDL_GameController *controller = SDL_GameControllerFromInstanceID(instance);
    if (!controller)
        return 0;
    SDL_GameControllerType type = SDL_GameControllerGetType(controller);
    return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

// The two divisors make both ends exact: -32768 gives -1.0 and 32767 gives 1.0.
static float axis_value(Sint16 v)
{
    return v < 0 ? (float)v / 32768.0f : (float)v / 32767.0f;
}

// Returns 0 with a zeroed state when the slot is empty or out of range.
int input_read_pad(int pad, PadState *out)
{
    memset(out, 0, sizeof *out);
    input_get_pad(pad);
    if (pad < 0 || pad >= PAD_SLOTS)
        return 0;
    PadSlot *slot = &pad_slots[pad];
    if (slot->controller) {
        // The position in this table is the bit number in the button mask. Positions 8 and 9 have
        // no SDL button and are skipped.
        static const SDL_GameControllerButton bits[16] = {
            SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_LEFTSTICK,     SDL_CONTROLLER_BUTTON_RIGHTSTICK,
            SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_DPAD_UP,       SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
            SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,     SDL_CONTROLLER_BUTTON_INVALID,
            SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_A,
            SDL_CONTROLLER_BUTTON_X};
        SDL_GameControllerUpdate();
        for (int i = 0; i < 16; i++) {
            if (bits[i] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(slot->controller, bits[i]))
                out->buttons |= 1u << i;
        }
        for (int i = 0; i < PAD_AXIS_COUNT; i++) {
            float v = axis_value(SDL_GameControllerGetAxis(slot->controller, (SDL_GameControllerAxis)i));
            // The cast above needs the pad axes in SDL's order, sticks before triggers. The dead
            // zone cuts without rescaling: a raw 2621 becomes 0, while 2622 stays at about 0.08.
            if (i < PAD_AXIS_LT) {
                if (v > -0.08f && v < 0.08f)
                    v = 0.0f;
            } else if (v < 0.05f) {
                v = 0.0f;
            }
            out->axes[i] = v;
        }
        if (out->axes[PAD_AXIS_LT] >= 0.5f)
            out->buttons |= PAD_L2;
        if (out->axes[PAD_AXIS_RT] >= 0.5f)
            out->buttons |= PAD_R2;
        return 1;
    }
    if (slot->joystick) {
        SDL_Joystick *js = slot->joystick;
        SDL_JoystickUpdate();
        int axes = SDL_JoystickNumAxes(js);
        if (axes > 0)
            out->axes[PAD_AXIS_LX] = axis_value(SDL_JoystickGetAxis(js, 0));
        // Pedals rest at the positive end: 32767 reads as 0.0 and -32768 as 65535 / 65535 = 1.0. A
        // missing axis keeps its zero.
        if (axes > 1)
            out->axes[PAD_AXIS_LT] = (float)(32767 - SDL_JoystickGetAxis(js, 1)) / 65535.0f;
        if (axes > 2)
            out->axes[PAD_AXIS_RT] = (float)(32767 - SDL_JoystickGetAxis(js, 2)) / 65535.0f;
        int buttons = SDL_JoystickNumButtons(js);
        for (int i = 0; i < buttons && i < 16; i++) {
            if (SDL_JoystickGetButton(js, i))
                out->buttons |= 1u << i;
        }
        int hats = SDL_JoystickNumHats(js);
        // All hats are merged, and a diagonal sets two direction bits.
        for (int i = 0; i < hats; i++) {
            Uint8 hat = SDL_JoystickGetHat(js, i);
            if (hat & SDL_HAT_UP)
                out->buttons |= PAD_UP;
            if (hat & SDL_HAT_RIGHT)
                out->buttons |= PAD_RIGHT;
            if (hat & SDL_HAT_DOWN)
                out->buttons |= PAD_DOWN;
            if (hat & SDL_HAT_LEFT)
                out->buttons |= PAD_LEFT;
        }
        return 1;
    }
    return 0;
}

void input_set_rumble(int pad, float strength)
{
    input_get_pad(pad);
    if (pad < 0 || pad >= PAD_SLOTS || !pad_slots[pad].joystick)
        return;
    PadSlot *slot = &pad_slots[pad];
    // NaN would pass through the clamp below, as both comparisons are false, and reach the integer
    // conversion.
    if (isnan(strength))
        strength = 0.0f;
    if (!slot->haptic && !slot->haptic_tried) {
        slot->haptic_tried = 1;
        if (SDL_WasInit(SDL_INIT_HAPTIC) || platform_sdl_init(SDL_INIT_HAPTIC) == 0) {
            slot->haptic = SDL_HapticOpenFromJoystick(slot->joystick);
            if (slot->haptic && !(SDL_HapticQuery(slot->haptic) & SDL_HAPTIC_CONSTANT)) {
                SDL_HapticClose(slot->haptic);
                slot->haptic = NULL;
            }
        }
    }
    if (!slot->haptic)
        return;
    strength = strength < -1.0f ? -1.0f : (strength > 1.0f ? 1.0f : strength);
    if (strength == 0.0f) {
        if (slot->effect >= 0)
            SDL_HapticStopEffect(slot->haptic, slot->effect);
        return;
    }
    SDL_HapticEffect effect;
    SDL_zero(effect);
    effect.type = SDL_HAPTIC_CONSTANT;
    effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    effect.constant.direction.dir[0] = 1;
    // Milliseconds: the force ends by itself unless the caller keeps renewing it.
    effect.constant.length = 100;
    // The sign carries the direction: -1.0 gives -32767 and 0.5 gives 16383.
    effect.constant.level = (Sint16)(strength * 32767.0f);
    // One effect is created per device and then updated in place. If creation fails the id stays
    // negative, so the next call tries again.
    if (slot->effect < 0) {
        slot->effect = SDL_HapticNewEffect(slot->haptic, &effect);
        if (slot->effect < 0)
            return;
    } else if (SDL_HapticUpdateEffect(slot->haptic, slot->effect, &effect) != 0) {
        // Stops the force still playing at its old level.
        SDL_HapticStopAll(slot->haptic);
        return;
    }
    SDL_HapticRunEffect(slot->haptic, slot->effect, 1);
}

// Any later call that rescans opens the attached devices again.
void input_close_pads(void)
{
    for (PadSlot &slot : pad_slots)
        close_slot(&slot);
}

uint32_t input_menu_buttons(void)
{
    static const struct {
        uint32_t pad, menu;
    } map[] = {{PAD_UP, MENU_BTN_UP},     {PAD_DOWN, MENU_BTN_DOWN},     {PAD_LEFT, MENU_BTN_LEFT},
               {PAD_RIGHT, MENU_BTN_RIGHT}, {PAD_L1, MENU_BTN_L1},       {PAD_L2, MENU_BTN_L2},
               {PAD_L3, MENU_BTN_L3},     {PAD_R1, MENU_BTN_R1},         {PAD_R2, MENU_BTN_R2},
               {PAD_R3, MENU_BTN_R3},     {PAD_TRIANGLE, MENU_BTN_Y},    {PAD_SQUARE, MENU_BTN_X},
               {PAD_CROSS, MENU_BTN_A},   {PAD_CIRCLE, MENU_BTN_B},      {PAD_SELECT, MENU_BTN_BACK},
               {PAD_START, MENU_BTN_START}};
    PadState state;
    if (!input_read_pad(0, &state))
        return 0;
    uint32_t bits = 0;
    for (const auto &m : map) {
        if (state.buttons & m.pad)
            bits |= m.menu;
    }
    return bits;
}

uint32_t input_menu_directions(int with_wasd)
{
    const Uint8 *keys = SDL_GetKeyboardState(NULL);
    uint32_t bits = 0;
    if (keys) {
        // While text is being typed, W, A, S and D are letters, not directions.
        int wasd = with_wasd && !SDL_IsTextInputActive();
        if (keys[SDL_SCANCODE_UP] || (wasd && keys[SDL_SCANCODE_W]))
            bits |= MENU_DIR_UP;
        if (keys[SDL_SCANCODE_DOWN] || (wasd && keys[SDL_SCANCODE_S]))
            bits |= MENU_DIR_DOWN;
        if (keys[SDL_SCANCODE_LEFT] || (wasd && keys[SDL_SCANCODE_A]))
            bits |= MENU_DIR_LEFT;
        if (keys[SDL_SCANCODE_RIGHT] || (wasd && keys[SDL_SCANCODE_D]))
            bits |= MENU_DIR_RIGHT;
    }
    PadState state;
    if (input_read_pad(0, &state)) {
        // Negative Y is up. A wheel fills only the X axis, so steering gives left and right here.
        if (state.axes[PAD_AXIS_LY] <= -0.5f)
            bits |= MENU_DIR_UP;
        if (state.axes[PAD_AXIS_LY] >= 0.5f)
            bits |= MENU_DIR_DOWN;
        if (state.axes[PAD_AXIS_LX] <= -0.5f)
            bits |= MENU_DIR_LEFT;
        if (state.axes[PAD_AXIS_LX] >= 0.5f)
            bits |= MENU_DIR_RIGHT;
    }
    return bits;
}
