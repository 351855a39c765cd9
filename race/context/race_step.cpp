/*
 * race_step.cpp: the race frame. It reads player one's keyboard and pad
 * into the pending controls that the driver-input hook hands to the
 * lifted race, adds the frame's time and runs as many fixed 1/60 s steps
 * of the session as the time allows. Controls enter the race only through
 * the hook, at the race's own read, so the same commands from the same
 * start give the same race.
 */
#include <SDL.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "game/game.h"
#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/video.h"
#include "race/context/race_context_local.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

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

/* The game context's race event list: {int16 id, int16 frames left,
 * int32 value} entries. */
#define RACE_EVENTS_AT 252u
#define RACE_EVENTS_COUNT_AT 2328u
#define RACE_EVENTS_MAX 256
#define RACE_EVENT_BOARD 5
#define RACE_EVENT_RETURN 10

#define RACE_STEP_SLACK 1e-9
#define RACE_REVERSE_WINDOW_MS 350u
#define RACE_REVERSE_KMH 5.0f

double env_number(const char *name, double fallback)
{
    const char *text = getenv(name);
    return text && text[0] ? atof(text) : fallback;
}

uint64_t now_ms(void) { return plat_now_ns() / 1000000u; }

int16_t scaled(float value, int analogue) { return (int16_t)(analogue ? value * 4096.0f : value); }

/* The mission presentation from the race's events: "board" at the
 * board event, "return" at the return event, once each. */
void follow_mission(RaceContext *c)
{
    if (c->mission_state >= 2)
        return;
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    int32_t count = guest_read_i32(context + RACE_EVENTS_COUNT_AT);
    if (count > RACE_EVENTS_MAX)
        count = RACE_EVENTS_MAX;
    int32_t state = c->mission_state;
    for (int32_t i = 0; i < count && state < 2; i++) {
        uint32_t e = context + RACE_EVENTS_AT + 8u * (uint32_t)i;
        int16_t id = (int16_t)guest_read_u16(e), frames = (int16_t)guest_read_u16(e + 2);
        if (frames == 0)
            continue;
        if (id == RACE_EVENT_RETURN)
            state = 2;
        else if (id == RACE_EVENT_BOARD && guest_read_i32(e + 4) == 0)
            state = 1;
    }
    if (state != 0 && c->finish_time < 0)
        c->finish_time = 0;
    if (state != c->mission_state) {
        c->mission_state = state;
        fprintf(stderr, "mission presentation: %s frame %u\n", state == 2 ? "return" : "board", c->step_count);
    }
}

/* The licence test's scripted pedals: full throttle from the wait step,
 * full brake from the brake step. */
void licence_test_pedals(const RaceContext *c, float *accel, float *brake)
{
    const char *brake_at = getenv("KIVO_LICENSE_TEST_BRAKE_AT");
    if (!brake_at || !c->prepared || (c->prepared_request.exam_kind != 1 && c->prepared_request.exam_kind != 2))
        return;
    uint32_t wait = (uint32_t)env_number("KIVO_LICENSE_TEST_WAIT", 0);
    if (c->step_count >= (uint32_t)atol(brake_at)) {
        *brake = 1;
        *accel = 0;
    } else if (c->step_count >= wait) {
        *accel = 1;
    }
}

} // namespace

void race_read_input(RaceContext *c)
{
    if (!c)
        return;
    int key_count = 0;
    const uint8_t *keys = SDL_GetKeyboardState(&key_count);
    auto down = [&](SDL_Scancode k) -> float { return keys && (int)k < key_count && keys[k] ? 1.0f : 0.0f; };
    float steer = down(SDL_SCANCODE_LEFT) - down(SDL_SCANCODE_RIGHT);
    float accel = down(SDL_SCANCODE_UP), brake = down(SDL_SCANCODE_DOWN);
    if (getenv("KIVO_RACE_TEST_DRIVE")) {
        steer = 0.5f * (float)sin(1.7 * (double)now_ms() / 1000.0);
        accel = 1;
    }
    licence_test_pedals(c, &accel, &brake);
    float side = down(SDL_SCANCODE_SPACE);
    int gear = (int)down(SDL_SCANCODE_A) - (int)down(SDL_SCANCODE_Z);

    float ch[RACE_INPUT_VALUES] = {};
    uint32_t mask = 0;
    PadState pad;
    int has_pad = input_read_pad(0, &pad);
    if (has_pad) {
        c->pad_1p = input_get_pad(0);
        PadMapping map;
        menu_get_pad_map(NULL, 0, &map);
        game_pad_to_race_input(&map, pad.axes, pad.buttons, ch);
        mask = (uint32_t)ch[CH_MASK];
        int level = ch[CH_BEST_LINE] > 0.5f;
        if (level && !c->best_line_key)
            c->best_line_shown = !c->best_line_shown;
        c->best_line_key = level;
        if (input_pad_is_joystick(0)) {
            mask |= 0x31u;
            ch[CH_STEER] = -pad.axes[PAD_AXIS_LX];
            ch[CH_ACCEL] = pad.axes[PAD_AXIS_LT];
            ch[CH_BRAKE] = pad.axes[PAD_AXIS_RT];
        }
    } else {
        c->pad_1p = NULL;
        c->best_line_key = 0;
    }
    if (down(SDL_SCANCODE_R))
        ch[CH_REVERSE] = 1;

    int view_level = down(SDL_SCANCODE_V) || ch[CH_PLAYVIEW] > 0;
    c->look_back = ch[CH_BACKVIEW] > 0;
    if (view_level && !c->view_key)
        c->view_1p = c->view_1p == 0 ? 1 : c->view_1p == 1 ? 6 : c->view_1p == 6 ? 0 : 1;
    c->view_key = view_level;

    int analogue_steer = 0;
    if (has_pad) {
        if (ch[CH_STEER] != 0 && steer == 0) {
            steer = ch[CH_STEER];
            analogue_steer = (int)(mask & 1u);
        }
        accel = fmaxf(accel, ch[CH_ACCEL]);
        brake = fmaxf(brake, ch[CH_BRAKE]);
        side = fmaxf(side, ch[CH_SIDEBRAKE]);
        gear += (ch[CH_SHIFTUP] > 0) - (ch[CH_SHIFTDOWN] > 0);
    }

    /* reverse by pressing the brake twice at a standstill */
    if (brake <= 0.5f) {
        c->reverse_held = 0;
    } else if (!c->brake_held) {
        uint64_t now = now_ms();
        RaceCarStatus st;
        float kmh = race_session_car_status(c->session, 0, &st) ? st.speed * 3.6f : 0.0f;
        if (c->brake_press_ms && now - c->brake_press_ms <= RACE_REVERSE_WINDOW_MS && kmh <= RACE_REVERSE_KMH)
            c->reverse_held = 1;
        c->brake_press_ms = now;
    }
    c->brake_held = brake > 0.5f;
    int reverse_request = c->reverse_held && brake > 0.5f;

    PendingControls *p = &race_pending[0];
    uint8_t flags = (uint8_t)(analogue_steer | (mask >> 4 & 1u) << 1 | (mask >> 5 & 1u) << 2 | (mask >> 7 & 1u) << 3 |
                              (mask >> 6 & 1u) << 4);
    p->flags = flags;
    p->device = has_pad && input_pad_is_joystick(0) ? 4 : has_pad ? 2 : 1;
    p->steering = (int16_t)(steer * 4096.0f);
    p->accelerator = scaled(accel, flags & 0x02);
    p->brake = scaled(brake, flags & 0x04);
    p->reverse = scaled(ch[CH_REVERSE], flags & 0x08);
    p->side_brake = scaled(side, flags & 0x10);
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
        memset(p, 0, sizeof *p);
        p->device = 1;
    }
}

void race_step(RaceContext *c, double dt)
{
    if (!c || !c->scene_ready || !c->session || c->paused)
        return;
    race_poll_pads(c);
    if (c->pause_screen || c->race_held)
        return;

    RaceCarStatus st;
    float kmh = race_session_car_status(c->session, 0, &st) ? st.speed * 3.6f : 0.0f;
    if (!c->shown_speed_valid) {
        c->shown_speed = kmh;
        c->shown_speed_valid = 1;
    } else {
        c->shown_speed += (float)(1.0 - exp(-4.0 * dt)) * (kmh - c->shown_speed);
    }
    app_options_update_speed_level(kmh, (float)dt);
    video_render_set_overlay_race(kmh, app_options_assist_line(), (int)lroundf(app_options_speed_level() * 100.0f));

    race_read_input(c);
    double t = dt * env_number("KIVO_RACE_SPEED", 1.0);
    c->step_time = fmin(c->step_time + t, t + 0.1);
    if (getenv("KIVO_RACE_SNAPSHOT"))
        c->step_time = 0;

    int stepped = 0;
    int mission = c->prepared && c->prepared_request.exam_kind == 3 && !c->replay_playing;
    const char *replay_log = getenv("KIVO_RACE_REPLAY_LOG");
    /* a frame of whole steps runs all of them: the sums of 1/60 drift
     * below a multiple by a few units in the last place */
    while (c->step_time >= RACE_STEP_SECONDS - RACE_STEP_SLACK) {
        if (c->mission_state == 2)
            c->mission_state = 3;
        if (c->mission_state == 3) {
            fprintf(stderr, "mission stop: frame %u\n", c->step_count);
            c->step_time -= RACE_STEP_SECONDS;
            break;
        }
        if (getenv("KIVO_LICENSE_TEST_BRAKE_AT"))
            race_read_input(c);
        if (!race_session_step(c->session)) {
            fprintf(stderr, "race: the step failed\n");
            race_end(c);
            return;
        }
        stepped = 1;
        c->step_count++;
        if (mission)
            follow_mission(c);
        race_update_cameras(c, RACE_STEP_SECONDS);
        race_update_view_poses(c);
        if (replay_log) {
            size_t n = (size_t)(c->replay_playing ? c->commands.cursor : c->commands.count);
            float pos[3] = {0, 0, 0};
            race_session_car_position(c->session, 0, pos, NULL);
            if (n && n % 300 == 0)
                fprintf(stderr, "replay-log %s %zu %.6f %.6f %.6f\n", c->replay_playing ? "play" : "live", n,
                        (double)pos[0], (double)pos[1], (double)pos[2]);
        }
        c->step_time -= RACE_STEP_SECONDS;
        if (c->replay_playing && c->commands.cursor >= c->commands.count &&
            (!c->split_battle || c->commands_2p.cursor >= c->commands_2p.count))
            c->replay_end_time = c->replay_end_time < 0 ? 0 : c->replay_end_time + RACE_STEP_SECONDS;
        if (c->finish_time >= 0)
            c->finish_time += RACE_STEP_SECONDS;
        else if (race_session_player_finished(c->session))
            c->finish_time = 0;
    }
    if (stepped)
        return;
    race_update_view_poses(c);
    if (!c->race_sound || getenv("KIVO_RACE_SNAPSHOT"))
        race_update_cameras(c, dt);
}

uint32_t race_step_count(const RaceContext *c) { return c ? c->step_count : 0; }
