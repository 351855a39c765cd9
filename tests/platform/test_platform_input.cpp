/* Input translation: SDL events to InputEvent records, and pads built
 * from SDL virtual joysticks (a controller and a wheel). */
#include "platform/platform.h"
#include "platform/platform_testing.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

class InputTest : public ::testing::Test {
  protected:
    // SDL_SetMainReady is needed because the test program does not enter through SDL's own main.
    // Starting the game controller part also starts SDL's joysticks.
    void SetUp() override
    {
        platform_reset_for_tests();
        SDL_SetMainReady();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0);
    }
    // Pads are closed before their virtual devices go away, and SDL is shut down last.
    void TearDown() override
    {
        input_close_pads();
        // Counts down because detaching a device moves the later indices; counting up would skip
        // some.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; i--)
            SDL_JoystickDetachVirtual(i);
        SDL_Quit();
    }
    // Polls until the queue is empty and keeps the order. Tests also call it just to throw away
    // events that are already waiting.
    std::vector<InputEvent> drain()
    {
        std::vector<InputEvent> out;
        InputEvent e;
        while (input_poll_event(&e))
            out.push_back(e);
        return out;
    }
};

// Builds a key event with no scancode, so the translation has to work from the key symbol.
SDL_Event key_event(Uint32 type, SDL_Keycode key, Uint16 mod = 0, Uint8 repeat = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

/* what a record says, in one line */
std::string describe(const InputEvent &e)
{
    // The finger id and position are not part of this text, so the finger case compares them
    // separately.
    char b[160];
    snprintf(b, sizeof b, "kind=%u key=%d game=%X rel=%u mouse=%d abs=%u act=%u x=%d y=%d wheel=%d ctl=%u style=%u text=%s",
             e.kind, e.key, e.game_key, e.game_key_released, e.is_mouse, e.absolute, e.mouse_action, e.x, e.y, e.wheel,
             e.from_controller, e.controller_style, e.text);
    return b;
}

// A record can carry an SDL key, a game key or both. Pressing e gives both, pressing Return only
// the SDL key, and releasing Return only the game key with the released flag.
std::string expect_key(SDL_Keycode key, unsigned game, unsigned released)
{
    InputEvent e = {};
    e.key = key;
    e.game_key = game;
    e.game_key_released = released;
    return describe(e);
}

} // namespace

TEST_F(InputTest, KeyboardMouseTouchAndWindowEvents)
{
    struct Case {
        std::vector<SDL_Event> events;
        std::vector<std::string> records;
        const char *what;
    };
    SDL_Event wheel_flipped, wheel_normal, touch_click, left_down, right_down, left_up, right_up, drag, finger,
        text, focus, quit, audio_added;
    SDL_zero(wheel_flipped);
    wheel_flipped.type = SDL_MOUSEWHEEL;
    // A flipped wheel reports its direction reversed. So 1 flipped and -1 normal are the same
    // movement, and both must come out as -1.
    wheel_flipped.wheel.y = 1;
    wheel_flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel_normal = wheel_flipped;
    wheel_normal.wheel.y = -1;
    wheel_normal.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_zero(left_down);
    left_down.type = SDL_MOUSEBUTTONDOWN;
    left_down.button.button = SDL_BUTTON_LEFT;
    left_down.button.x = 10;
    left_down.button.y = 20;
    touch_click = left_down;
    // SDL marks mouse events it makes up from touches with this id. The click must give no record,
    // which is why six events yield five in the buttons case.
    touch_click.button.which = SDL_TOUCH_MOUSEID;
    right_down = left_down;
    right_down.button.button = SDL_BUTTON_RIGHT;
    left_up = left_down;
    left_up.type = SDL_MOUSEBUTTONUP;
    right_up = right_down;
    right_up.type = SDL_MOUSEBUTTONUP;
    SDL_zero(drag);
    drag.type = SDL_MOUSEMOTION;
    drag.motion.x = 33;
    drag.motion.y = 44;
    // Motion with the left button held is a drag, and the record reports it as action 4.
    drag.motion.state = SDL_BUTTON_LMASK;
    SDL_zero(finger);
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    // Two-byte UTF-8 characters around a plain t; the text must arrive byte for byte.
    strcpy(text.text.text, "\xC3\xA9t\xC3\xA9");
    SDL_zero(focus);
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_zero(audio_added);
    audio_added.type = SDL_AUDIODEVICEADDED;

    InputEvent rec = {};
    // Actions are 3 for left down, 0 for right down, 1 for left up, 2 for right up and 4 for a
    // drag. A wheel record has action 0 as well and is told apart by its wheel value.
    auto mouse = [&](unsigned action, int x, int y, int wheel, unsigned absolute) {
        InputEvent m = {};
        m.is_mouse = 1;
        m.absolute = absolute;
        m.mouse_action = action;
        m.x = x;
        m.y = y;
        m.wheel = wheel;
        return describe(m);
    };
    InputEvent finger_rec = {};
    finger_rec.kind = INPUT_KIND_FINGER_DOWN;
    InputEvent text_rec = {};
    strcpy(text_rec.text, "\xC3\xA9t\xC3\xA9");
    InputEvent focus_rec = {};
    focus_rec.kind = INPUT_KIND_FOCUS_LOST;
    (void)rec;

    // The cases share one SDL session and run in order, so state left by one carries into the
    // next. The Alt+Enter case relies on such state within itself: the release with Alt is
    // swallowed, and the plain release after it must get through.
    const Case cases[] = {
        {{key_event(SDL_KEYDOWN, SDLK_RETURN)}, {expect_key(SDLK_RETURN, 0, 0)}, "Return pressed"},
        {{key_event(SDL_KEYUP, SDLK_RETURN)}, {expect_key(0, GAME_KEY_RETURN, 1)}, "Return released"},
        {{key_event(SDL_KEYUP, SDLK_KP_ENTER)}, {expect_key(0, GAME_KEY_RETURN, 1)}, "keypad Enter released"},
        {{key_event(SDL_KEYDOWN, SDLK_e), key_event(SDL_KEYUP, SDLK_e)},
         {expect_key(SDLK_e, GAME_KEY_F21, 0), expect_key(0, GAME_KEY_F21, 1)},
         "e both edges"},
        {{key_event(SDL_KEYDOWN, SDLK_q), key_event(SDL_KEYUP, SDLK_DELETE), key_event(SDL_KEYDOWN, SDLK_PAUSE),
          key_event(SDL_KEYDOWN, SDLK_INSERT)},
         {expect_key(SDLK_q, GAME_KEY_F11, 0), expect_key(0, GAME_KEY_DELETE, 1), expect_key(SDLK_PAUSE, GAME_KEY_PAUSE, 0),
          expect_key(SDLK_INSERT, GAME_KEY_INSERT, 0)},
         "press-and-release keys"},
        {{key_event(SDL_KEYUP, SDLK_ESCAPE), key_event(SDL_KEYUP, SDLK_F4), key_event(SDL_KEYUP, SDLK_LEFT),
          key_event(SDL_KEYUP, SDLK_UP), key_event(SDL_KEYUP, SDLK_RIGHT), key_event(SDL_KEYUP, SDLK_DOWN)},
         {expect_key(0, GAME_KEY_ESCAPE, 1), expect_key(0, GAME_KEY_KP_ENTER, 1), expect_key(0, GAME_KEY_LEFT, 1),
          expect_key(0, GAME_KEY_UP, 1), expect_key(0, GAME_KEY_RIGHT, 1), expect_key(0, GAME_KEY_DOWN, 1)},
         "release-only keys"},
        {{key_event(SDL_KEYDOWN, SDLK_a, 0, 1), key_event(SDL_KEYUP, SDLK_a), key_event(SDL_KEYDOWN, SDLK_F4)},
         {expect_key(SDLK_F4, 0, 0)},
         "repeats and unmapped releases give nothing"},
        {{key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1),
          key_event(SDL_KEYUP, SDLK_RETURN, KMOD_LALT), key_event(SDL_KEYUP, SDLK_RETURN)},
         {expect_key(0, GAME_KEY_RETURN, 1)},
         "Alt+Enter, its repeat and its release are swallowed; the next release is not"},
        {{wheel_flipped, wheel_normal}, {mouse(0, 0, 0, -1, 1), mouse(0, 0, 0, -1, 1)}, "flipped wheel"},
        {{touch_click, left_down, right_down, left_up, right_up, drag},
         {mouse(3, 10, 20, 0, 1), mouse(0, 10, 20, 0, 1), mouse(1, 10, 20, 0, 1), mouse(2, 10, 20, 0, 1),
          mouse(4, 33, 44, 0, 1)},
         "buttons and drag, touch clicks ignored"},
        {{finger}, {describe(finger_rec)}, "finger"},
        {{text}, {describe(text_rec)}, "text"},
        {{quit, audio_added, focus}, {describe(focus_rec)}, "quit and audio devices are handled inside"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because SDL_PushEvent takes a pointer to a non-const event. It returns 1 when
        // the event was queued and 0 when a filter dropped it.
        for (SDL_Event e : c.events)
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        std::vector<InputEvent> got = drain();
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.records.size());
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_EQ(describe(got[i]), c.records[i]) << i;
        if (strcmp(c.what, "finger") == 0) {
            EXPECT_EQ(got[0].finger_id, 7);
            EXPECT_FLOAT_EQ(got[0].finger_x, 0.25f);
            EXPECT_FLOAT_EQ(got[0].finger_y, 0.75f);
        }
    }
    // The quit event of the last case made no record; this flag is the trace it leaves.
    EXPECT_EQ(input_quit_requested(), 1);
}

namespace {

// Attaches a pad with all of SDL's standard axes and buttons, so an SDL controller constant can be
// used directly as a joystick index. Returns the device index, or -1 on failure.
int attach_controller(Uint16 vendor, Uint16 product)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = "Virtual Controller";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// A wheel with three axes, 16 buttons and a hat. Unlike the controller, SDL does not treat it as a
// game controller, so the input code has to read it as a bare joystick.
int attach_wheel()
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_WHEEL;
    desc.naxes = 3;
    desc.nbuttons = 16;
    desc.nhats = 1;
    desc.name = "Virtual Wheel";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The virtual setters take a joystick, not a controller. The result still belongs to the
// controller and must not be closed separately.
SDL_Joystick *virtual_of(SDL_GameController *c)
{
    return SDL_GameControllerGetJoystick(c);
}

} // namespace

// The test never calls SDL_JoystickUpdate. Values set on a virtual joystick are staged until an
// update, so input_read_pad has to bring them in itself.
TEST_F(InputTest, ControllerStateButtonsAndDeadZones)
{
    ASSERT_GE(attach_controller(0x045e, 0x028e), 0);
    SDL_GameController *pad = input_get_pad(0);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(input_pad_is_joystick(0), 0);
    EXPECT_EQ(input_get_pad(1), nullptr);
    SDL_Joystick *js = virtual_of(pad);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    // 2588 / 32767 is just under 0.08 and reads as 0. The next value is just over it and keeps its
    // full -0.081, so what passes the dead zone is not rescaled.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 2588);  /* 0.079 */
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, -2654); /* -0.081 */
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    // -32768 / 32767 would be slightly below -1; the result expected is exactly -1.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    /* SDL maps a virtual trigger's full joystick range onto 0..32767 */
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 2 * 1310 - 32768);   /* 0.04 */
    // The value set is 6552, which SDL turns into about 19660, or 0.6. That is enough for PAD_R2
    // to be set as well, while the left trigger at 0.04 gives neither a button nor an axis value.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 2 * 19660 - 32768); /* 0.6 */
    PadState st;
    ASSERT_EQ(input_read_pad(0, &st), 1);
    EXPECT_EQ(st.buttons, (uint32_t)(PAD_CROSS | PAD_SELECT | PAD_UP | PAD_R1 | PAD_R2));
    EXPECT_EQ(st.axes[PAD_AXIS_LX], 0.0f);
    EXPECT_NEAR(st.axes[PAD_AXIS_LY], -0.081f, 0.0001f);
    EXPECT_EQ(st.axes[PAD_AXIS_RX], 1.0f);
    EXPECT_EQ(st.axes[PAD_AXIS_RY], -1.0f);
    EXPECT_EQ(st.axes[PAD_AXIS_LT], 0.0f);
    EXPECT_NEAR(st.axes[PAD_AXIS_RT], 0.6f, 0.0001f);
    EXPECT_EQ(input_menu_buttons(), (uint32_t)(MENU_BTN_A | MENU_BTN_BACK | MENU_BTN_UP | MENU_BTN_R1 | MENU_BTN_R2));
    // Half deflection already counts as a menu direction.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    EXPECT_EQ(input_menu_directions(0), (uint32_t)MENU_DIR_RIGHT);
    // An empty slot returns 0 and still clears the buttons, so what the earlier read left in st
    // does not survive.
    EXPECT_EQ(input_read_pad(1, &st), 0);
    EXPECT_EQ(st.buttons, 0u);
    input_set_rumble(0, 1.0f); /* a controller slot: rumble is for wheels only */
}

TEST_F(InputTest, ControllerEventsBecomeKeysWithStickHysteresis)
{
    ASSERT_GE(attach_controller(0x045e, 0x028e), 0);
    SDL_GameController *pad = input_get_pad(0);
    ASSERT_NE(pad, nullptr);
    // Controller events name their pad by instance id, not by slot or device index.
    SDL_JoystickID id = SDL_JoystickInstanceID(virtual_of(pad));
    // Throws away what attaching the pad put in the queue, so the count below covers just the
    // events pushed here.
    drain();
    auto axis = [&](Uint8 which_axis, Sint16 v) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = which_axis;
        e.caxis.value = v;
        SDL_PushEvent(&e);
    };
    auto button = [&](Uint32 type, Uint8 b, SDL_JoystickID who) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.cbutton.which = who;
        e.cbutton.button = b;
        SDL_PushEvent(&e);
    };
    // Builds the expected record. Events from a pad carry the controller flag and, for this pad,
    // style 2.
    auto ctl = [](SDL_Keycode key, unsigned game, unsigned released) {
        InputEvent e = {};
        e.key = key;
        e.game_key = game;
        e.game_key_released = released;
        e.from_controller = 1;
        e.controller_style = 2;
        return describe(e);
    };
    // A direction begins at 16384 and stays held at 10000, but is let go by 9000. The second 20000
    // therefore gives a new key, where without the letting go it would give none.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 10000); /* held */
    axis(SDL_CONTROLLER_AXIS_LEFTX, 9000);  /* let go, no key */
    axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    // Straight from right to left without passing the centre: this gives the left key and no
    // record for the right one.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 16384);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000); /* no key of its own */
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
    // The trigger is held already, so pulling it further adds nothing. The 100 after it gives the
    // release, which the stick directions do not have.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 100);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, id);
    button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A, id);
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START, id);
    // A release with no press before it still gives its record, so button edges are translated one
    // by one.
    button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_BACK, id);
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y, id);
    button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT, id);
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSTICK, id); /* nothing mapped */
    // The id belongs to no open pad, so the event is ignored although the button has a mapping.
    button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A, id + 100);   /* not slot 0's pad */
    const std::string expected[] = {
        ctl(SDLK_RIGHT, 0, 0),       ctl(SDLK_RIGHT, 0, 0),          ctl(SDLK_LEFT, 0, 0),
        ctl(SDLK_UP, 0, 0),          ctl(SDLK_DOWN, 0, 0),           ctl(0, GAME_KEY_F12, 0),
        ctl(0, GAME_KEY_F12, 1),     ctl(0, GAME_KEY_F22, 0),        ctl(SDLK_RETURN, 0, 0),
        ctl(0, GAME_KEY_RETURN, 1),  ctl(0, GAME_KEY_PAUSE, 0),      ctl(0, GAME_KEY_DELETE, 1),
        ctl(SDLK_F4, 0, 0),          ctl(0, GAME_KEY_LEFT, 1),
    };
    std::vector<InputEvent> got = drain();
    // Thirteen axis and button events would be easy to miscount, so the size comes from the list
    // itself; the loop below relies on both being equal.
    ASSERT_EQ(got.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(describe(got[i]), expected[i]) << i;
}

// Slots are given out in device order without regard to kind, so game code must ask which kind a
// slot holds.
TEST_F(InputTest, WheelBeforeControllerTakesSlotZero)
{
    int wheel = attach_wheel();
    ASSERT_GE(wheel, 0);
    ASSERT_GE(attach_controller(0x1234, 0x5678), 0);
    // Null does not mean the slot is empty. The wheel occupies it but has no SDL controller
    // handle, and input_pad_is_joystick tells the two cases apart.
    EXPECT_EQ(input_get_pad(0), nullptr);
    EXPECT_EQ(input_pad_is_joystick(0), 1);
    SDL_GameController *pad = input_get_pad(1);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(input_pad_is_joystick(1), 0);
    EXPECT_EQ(SDL_GameControllerGetType(pad) == SDL_CONTROLLER_TYPE_XBOX360, 0);

    // SDL returns a joystick here only if it is open, so the slot scan above must have opened the
    // wheel. The device index has to be turned into an instance id first.
    SDL_Joystick *js = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(wheel));
    ASSERT_NE(js, nullptr);
    SDL_JoystickSetVirtualAxis(js, 0, -32768);
    // Pedal axes run backwards: -32768 is fully pressed and reads 1.0, while 32767 is at rest and
    // reads 0.0.
    SDL_JoystickSetVirtualAxis(js, 1, -32768);
    SDL_JoystickSetVirtualAxis(js, 2, 32767);
    SDL_JoystickSetVirtualButton(js, 3, 1);
    SDL_JoystickSetVirtualButton(js, 15, 1);
    // One diagonal hat position has to come out as two buttons, up and right.
    SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_RIGHTUP);
    PadState st;
    ASSERT_EQ(input_read_pad(0, &st), 1);
    EXPECT_EQ(st.axes[PAD_AXIS_LX], -1.0f);
    EXPECT_EQ(st.axes[PAD_AXIS_LT], 1.0f);
    EXPECT_EQ(st.axes[PAD_AXIS_RT], 0.0f);
    EXPECT_EQ(st.buttons, (uint32_t)(PAD_START | PAD_SQUARE | PAD_UP | PAD_RIGHT));
    SDL_JoystickSetVirtualAxis(js, 0, 1000); /* wheels have no dead zone */
    ASSERT_EQ(input_read_pad(0, &st), 1);
    // About 0.03, well inside the range that a controller stick would read as 0.
    EXPECT_NEAR(st.axes[PAD_AXIS_LX], 1000.0f / 32767.0f, 1e-6);
    /* no force-feedback device behind a virtual wheel: nothing happens */
    input_set_rumble(0, 0.5f);
    input_set_rumble(0, NAN);
    input_set_rumble(0, 0.0f);
    EXPECT_EQ(input_menu_buttons(), (uint32_t)(MENU_BTN_START | MENU_BTN_X | MENU_BTN_UP | MENU_BTN_RIGHT));

    /* a pad that goes away frees its slot; the next scan refills it */
    ASSERT_EQ(SDL_JoystickDetachVirtual(wheel), 0);
    EXPECT_EQ(input_pad_is_joystick(0), 0);
    // The freed slot reads as absent. The controller keeps slot 1 and does not move down, so a
    // player's number stays the same when another pad goes away.
    EXPECT_EQ(input_read_pad(0, &st), 0);
    EXPECT_NE(input_get_pad(1), nullptr);
}
