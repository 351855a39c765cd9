/*
 * race_input.cpp: the players' keyboard and pads read once a frame into
 * the pending controls that the driver-input hook hands to the lifted
 * race, with the view, best-line and ghost toggles on their rising
 * edges, reverse by a double brake press, and the spectator race's game
 * buttons.
 */
#include <SDL.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "game/game.h"
#include "menu/menu.h"
#include "platform/host/host.h"
#include "race/context/race_context_local.h"

namespace {

/* Race input channels of game_pad_to_race_input. */
enum {
    CH_SHIFTDOWN = 2,
    CH_SHIFTUP = 3,
    CH_ACCEL = 4,
    CH_BRAKE = 5,
    CH_SIDEBRAKE = 6,
    CH_REVERSE = 7,
    CH_SPECIAL = 8,
    CH_PLAYVIEW = 9,
    CH_BACKVIEW = 10,
    CH_BEST_LINE = 15,
    CH_GHOST = 16,
    CH_STEER = 18,
    CH_MASK = 19
};

// The second brake press must come at most 350 ms after the first, with the car at 5 km/h or less,
// to ask for reverse.
#define RACE_REVERSE_WINDOW_MS 350u
#define RACE_REVERSE_KMH 5.0f

struct Keys {
    const uint8_t *state;
    int count;
    // A key reads as 1 or 0 in float, so opposing keys can be subtracted to give -1, 0 or 1. A
    // null state or a scancode beyond the array counts as not pressed.
    float operator()(SDL_Scancode k) const { return state && (int)k < count && state[k] ? 1.0f : 0.0f; }
};

uint64_t now_ms(void) { return plat_now_ns() / 1000000u; }

// Analogue values go out in 4096ths, digital ones as whole numbers: 0.5 becomes 2048 when analogue
// but truncates to 0 when digital, so the flag given here must be the one sent with the value.
int16_t scaled(float value, int analogue) { return (int16_t)(analogue ? value * 4096.0f : value); }

/* The view code's cycle 0, 1, 6; a code outside it steps to 1. */
int32_t next_view(int32_t view) { return view == 0 ? 1 : view == 1 ? 6 : view == 6 ? 0 : 1; }

/* A pad's race channels (0 without the pad), a plain joystick read as a
 * wheel: steering from axis 0, pedals from axes 4 and 5. */
int read_pad_channels(int pad, float ch[RACE_INPUT_VALUES], uint32_t *mask)
{
    // Channels and mask are cleared before the pad is tried, so callers can use them as neutral
    // input even when this returns 0.
    memset(ch, 0, sizeof(float) * RACE_INPUT_VALUES);
    *mask = 0;
    PadState state;
    if (!input_read_pad(pad, &state))
        return 0;
    PadMapping map;
    menu_get_pad_map(NULL, pad, &map);
    game_pad_to_race_input(&map, state.axes, state.buttons, ch);
    *mask = (uint32_t)ch[CH_MASK];
    if (input_pad_is_joystick(pad)) {
        *mask |= 0x31u;
        ch[CH_STEER] = -state.axes[PAD_AXIS_LX];
        ch[CH_ACCEL] = state.axes[PAD_AXIS_LT];
        ch[CH_BRAKE] = state.axes[PAD_AXIS_RT];
    }
    return 1;
}

uint8_t analogue_flags(int analogue_steer, uint32_t mask)
{
    // The mask keeps a pedal's analogue bit at its channel number, while the race wants them
    // packed: accelerator to bit 1, brake to 2, reverse to 3, side brake to 4. A joystick's mask
    // 0x31 with analogue steering gives 0x07.
    return (uint8_t)(analogue_steer | (mask >> 4 & 1u) << 1 | (mask >> 5 & 1u) << 2 | (mask >> 7 & 1u) << 3 |
                     (mask >> 6 & 1u) << 4);
}

/* The licence test's scripted pedals: full throttle from the wait step,
 * full brake from the brake step. */
void licence_test_pedals(const RaceContext *c, float *accel, float *brake)
{
    const char *brake_at = getenv("KIVO_LICENSE_TEST_BRAKE_AT");
    if (!brake_at || !c->prepared || (c->prepared_request.exam_kind != 1 && c->prepared_request.exam_kind != 2))
        return;
    uint32_t wait = (uint32_t)race_env_number("KIVO_LICENSE_TEST_WAIT", 0);
    // The brake step is tested first, so it wins if it is not later than the wait step. With wait
    // 60 and brake 300, steps 0 to 59 keep the pedals as read, 60 to 299 force the throttle and
    // 300 onwards brake.
    if (c->step_count >= (uint32_t)atol(brake_at)) {
        *brake = 1;
        *accel = 0;
    } else if (c->step_count >= wait) {
        *accel = 1;
    }
}

/* Player two of a split battle: pad 1 and the left of the keyboard. */
void read_player_two(RaceContext *c, const Keys &down)
{
    float ch[RACE_INPUT_VALUES];
    uint32_t mask;
    int has_pad = read_pad_channels(1, ch, &mask);
    float steer = down(SDL_SCANCODE_A) - down(SDL_SCANCODE_D);
    int analogue_steer = 0;
    // The keys take precedence; the pad steers when they give 0, which includes A and D held
    // together. Only then can the steering be flagged analogue.
    if (steer == 0) {
        steer = ch[CH_STEER];
        analogue_steer = (int)(mask & 1u);
    }
    PendingControls *p = &race_pending[1];
    p->flags = analogue_flags(analogue_steer, mask);
    p->device = has_pad && input_pad_is_joystick(1) ? 4 : has_pad ? 2 : 1;
    p->steering = (int16_t)(steer * 4096.0f);
    p->accelerator = scaled(fmaxf(down(SDL_SCANCODE_W), ch[CH_ACCEL]), p->flags & 0x02);
    p->brake = scaled(fmaxf(down(SDL_SCANCODE_S), ch[CH_BRAKE]), p->flags & 0x04);
    p->side_brake = scaled(fmaxf(down(SDL_SCANCODE_LCTRL), ch[CH_SIDEBRAKE]), p->flags & 0x10);
    p->reverse = scaled(ch[CH_REVERSE], p->flags & 0x08);
    // Pad and keys add up, so the result runs from -2 to 2.
    p->gear = (int8_t)((ch[CH_SHIFTUP] > 0) + (int)down(SDL_SCANCODE_Q) - (ch[CH_SHIFTDOWN] > 0) -
                       (int)down(SDL_SCANCODE_E));
    p->special = ch[CH_SPECIAL] > 0;
    int view_level = down(SDL_SCANCODE_C) || ch[CH_PLAYVIEW] > 0;
    // The view steps once per press. Key and pad button share one level, so pressing one while the
    // other is held does not step again.
    if (view_level && !c->view_key_2p)
        c->view_2p = next_view(c->view_2p);
    c->view_key_2p = view_level;
    c->look_back_2p = ch[CH_BACKVIEW] > 0;
}

/* A spectator race's game buttons from the pad's mask and the keys; the
 * computer drives the player's car meanwhile. */
void read_spectator_buttons(RaceContext *c, const Keys &down, uint32_t pad_buttons)
{
    uint32_t m = pad_buttons;
    const struct {
        SDL_Scancode key;
        uint32_t bit;
    } keys[] = {{SDL_SCANCODE_LEFT, 0x80},    {SDL_SCANCODE_RIGHT, 0x20}, {SDL_SCANCODE_UP, 0x10},
                {SDL_SCANCODE_DOWN, 0x40},    {SDL_SCANCODE_TAB, 0x800},  {SDL_SCANCODE_O, 0x1000},
                {SDL_SCANCODE_P, 0x2000},     {SDL_SCANCODE_V, 0x4000},   {SDL_SCANCODE_M, 0x4000},
                {SDL_SCANCODE_LSHIFT, 0x400}};
    for (const auto &k : keys)
        if (down(k.key))
            m |= k.bit;
    // Left Shift or the pad's 0x400 bit switches left and right to a second pair of buttons: left
    // alone gives 0x0004, with the modifier 0x0180, which includes the modifier's own bit.
    int modifier = (m & 0x400) != 0;
    uint32_t bits = 0;
    if (m & 0x800)
        bits |= 0x0001;
    if (m & 0x200)
        bits |= 0x8000;
    if (modifier)
        bits |= 0x0080;
    if (m & 0x80)
        bits |= modifier ? 0x0100 : 0x0004;
    if (m & 0x20)
        bits |= modifier ? 0x0200 : 0x0008;
    if (m & 0x10)
        bits |= 0x0020;
    if (m & 0x40)
        bits |= 0x0040;
    if (m & 0x1000)
        bits |= 0x10000;
    if (m & 0x2000)
        bits |= 0x20000;
    if (m & 0x4000)
        bits |= 0x2400;
    if (m & 0x8000)
        bits |= 0x1000;
    // New presses are added to those already waiting, so one is not lost if several frames pass
    // before they are consumed. This must run before buttons_held is replaced, as the difference
    // between the two is the rising edge.
    c->buttons_pressed |= bits & ~c->buttons_held;
    c->buttons_held = bits;
    memset(&race_pending[0], 0, sizeof race_pending[0]);
    race_pending[0].device = 1;
}

} // namespace

void race_read_input(RaceContext *c)
{
    if (!c)
        return;
    Keys down;
    down.state = SDL_GetKeyboardState(&down.count);
    float steer = down(SDL_SCANCODE_LEFT) - down(SDL_SCANCODE_RIGHT);
    float accel = down(SDL_SCANCODE_UP), brake = down(SDL_SCANCODE_DOWN);
    if (getenv("KIVO_RACE_TEST_DRIVE")) {
        steer = 0.5f * (float)sin(1.7 * (double)now_ms() / 1000.0);
        accel = 1;
    }
    // Runs after the test drive so that its pedals override that full throttle; a pad's pedals are
    // merged later and can still raise them.
    licence_test_pedals(c, &accel, &brake);
    float side = down(SDL_SCANCODE_SPACE);
    // A steers player two in a split battle, so player one's gears move to Page Up and Page Down.
    int gear = c->split_battle ? (int)down(SDL_SCANCODE_PAGEUP) - (int)down(SDL_SCANCODE_PAGEDOWN)
                               : (int)down(SDL_SCANCODE_A) - (int)down(SDL_SCANCODE_Z);
    if (c->split_battle)
        read_player_two(c, down);

    float ch[RACE_INPUT_VALUES];
    uint32_t mask;
    int has_pad = read_pad_channels(0, ch, &mask);
    if (has_pad) {
        c->pad_1p = input_get_pad(0);
        int level = ch[CH_BEST_LINE] > 0.5f;
        if (level && !c->best_line_key)
            c->best_line_shown = !c->best_line_shown;
        c->best_line_key = level;
    } else {
        c->pad_1p = NULL;
        // Without a pad the level is dropped, so a button already down when the pad returns counts
        // as a fresh press.
        c->best_line_key = 0;
    }
    // Must follow the pad read, which clears the channels.
    if (down(SDL_SCANCODE_R))
        ch[CH_REVERSE] = 1;

    int view_level = down(SDL_SCANCODE_V) || ch[CH_PLAYVIEW] > 0;
    c->look_back = ch[CH_BACKVIEW] > 0;
    if (view_level && !c->view_key)
        c->view_1p = next_view(c->view_1p);
    c->view_key = view_level;

    int analogue_steer = 0;
    if (has_pad) {
        if (ch[CH_STEER] != 0 && steer == 0) {
            steer = ch[CH_STEER];
            analogue_steer = (int)(mask & 1u);
        }
        // The stronger of key and pad wins, so a resting pad does not weaken a pressed key.
        accel = fmaxf(accel, ch[CH_ACCEL]);
        brake = fmaxf(brake, ch[CH_BRAKE]);
        side = fmaxf(side, ch[CH_SIDEBRAKE]);
        gear += (ch[CH_SHIFTUP] > 0) - (ch[CH_SHIFTDOWN] > 0);
    }

    /* reverse by pressing the brake twice at a standstill */
    if (brake <= 0.5f) {
        // Releasing the brake ends reverse, but the time of the last press is kept for the next
        // one.
        c->reverse_held = 0;
    } else if (!c->brake_held) {
        uint64_t now = now_ms();
        RaceCarStatus st;
        // With no car status the speed counts as 0, so the timing alone decides.
        float kmh = race_session_car_status(c->session, 0, &st) ? st.speed * 3.6f : 0.0f;
        // Presses at 1000 and 1300 ms at 3 km/h engage reverse; at 1000 and 1400 ms they do not,
        // but the later press starts a new window. A stored time of 0 means no press yet.
        if (c->brake_press_ms && now - c->brake_press_ms <= RACE_REVERSE_WINDOW_MS && kmh <= RACE_REVERSE_KMH)
            c->reverse_held = 1;
        c->brake_press_ms = now;
    }
    // Updated after the test above, which needs the previous frame's level to see a new press.
    c->brake_held = brake > 0.5f;
    int reverse_request = c->reverse_held && brake > 0.5f;

    PendingControls *p = &race_pending[0];
    p->flags = analogue_flags(analogue_steer, mask);
    p->device = has_pad && input_pad_is_joystick(0) ? 4 : has_pad ? 2 : 1;
    p->steering = (int16_t)(steer * 4096.0f);
    p->accelerator = scaled(accel, p->flags & 0x02);
    p->brake = scaled(brake, p->flags & 0x04);
    p->reverse = scaled(ch[CH_REVERSE], p->flags & 0x08);
    p->side_brake = scaled(side, p->flags & 0x10);
    if (reverse_request) {
        p->brake = 0;
        p->reverse = 1;
        p->flags &= (uint8_t)~0x04u;
    }
    p->gear = (int8_t)gear;
    p->special = ch[CH_SPECIAL] > 0;
    int ghost_level = ch[CH_GHOST] > 0;
    if (ghost_level && !c->ghost_key)
        c->ghost_hidden = !c->ghost_hidden;
    c->ghost_key = ghost_level;
    if (c->inspection_camera) {
        // Clearing comes after the toggles, so view, best line and ghost still respond while the
        // car gets neutral controls.
        memset(p, 0, sizeof *p);
        p->device = 1;
    }
    // Comes last because it replaces player one's pending controls with neutral ones.
    if (c->spectator_race && c->session && race_human_car[0] && !c->replay_playing) {
        PadState pad;
        read_spectator_buttons(c, down, input_read_pad(0, &pad) ? pad.buttons : 0);
    }
}
