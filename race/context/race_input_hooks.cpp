/*
 * race_input_hooks.cpp: the hooks through which the lifted race reads the
 * human players' controls and drives their pads' rumble, and the
 * recording of those controls for replays. The race reads each car's
 * controls once per fixed step, so what the hook hands over (and
 * records) is exactly what the race ran on.
 */
#include <SDL.h>
#include <stdlib.h>
#include <string.h>

#include "menu/menu.h"
#include "platform/input.h"
#include "race/context/race_context_local.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

uint32_t race_human_car[2];
PendingControls race_pending[2];

namespace {

/* The player (0 or 1) a car belongs to, or -1 for the game's own. */
int human_of(const RaceContext *c, uint32_t car)
{
    if (!c || !car)
        return -1;
    if (car == race_human_car[0])
        return 0;
    if (c->split_battle && car == race_human_car[1])
        return 1;
    return -1;
}

void put16(uint8_t *p, int16_t v) { memcpy(p, &v, 2); }

/* The controls of a pending record, the message bytes copied from the
 * mailbox unchanged; byte +6 is left as it was. */
void controls_from_pending(const PendingControls *p, uint8_t *out, const uint8_t *mailbox)
{
    out[0] = p->flags;
    out[1] = p->device;
    out[2] = (uint8_t)p->gear;
    put16(out + 4, p->steering);
    out[7] = p->special;
    put16(out + 8, p->accelerator);
    put16(out + 10, p->brake);
    put16(out + 12, p->reverse);
    put16(out + 14, p->side_brake);
    if (mailbox) {
        uint8_t n = mailbox[3];
        out[3] = n;
        memcpy(out + 16, mailbox + 16, n < 16 ? n : 16);
    }
}

/* Neutral controls of a keyboard, the pad's message count kept. */
void neutral_controls(uint8_t *out, const uint8_t *mailbox)
{
    memset(out, 0, DRIVER_CONTROLS_SIZE);
    out[1] = 1;
    if (mailbox)
        out[3] = mailbox[3];
}

/* Appends a step's controls; a list that cannot grow stops recording and
 * is marked incomplete, since a replay missing one step would desync. */
void record_command(RaceCommands *list, const uint8_t *controls)
{
    if (list->incomplete)
        return;
    if (list->count == list->capacity) {
        int32_t capacity = list->capacity ? list->capacity * 2 : RACE_COMMANDS_FIRST;
        uint8_t *grown = (uint8_t *)realloc(list->data, (size_t)capacity * DRIVER_CONTROLS_SIZE);
        if (!grown) {
            list->incomplete = 1;
            fprintf(stderr, "race: the recording is incomplete (no memory for step %d)\n", list->count + 1);
            return;
        }
        list->data = grown;
        list->capacity = capacity;
    }
    memcpy(list->data + (size_t)list->count * DRIVER_CONTROLS_SIZE, controls, DRIVER_CONTROLS_SIZE);
    list->count++;
}

int driver_input_hook(void *user, uint32_t car, uint8_t *controls, const uint8_t *mailbox)
{
    RaceContext *c = (RaceContext *)user;
    int player = human_of(c, car);
    if (player < 0 || !controls)
        return 0;
    if (c->backdrop_running) {
        if (player == 0 && c->backdrop_step < c->backdrop_command_count) {
            memcpy(controls, c->backdrop_commands + (size_t)c->backdrop_step * DRIVER_CONTROLS_SIZE,
                   DRIVER_CONTROLS_SIZE);
            c->backdrop_step++;
        } else {
            neutral_controls(controls, mailbox);
        }
        return 1;
    }
    RaceCommands *list = player ? &c->commands_2p : &c->commands;
    if (c->replay_playing) {
        if (list->cursor < list->count) {
            memcpy(controls, list->data + (size_t)list->cursor * DRIVER_CONTROLS_SIZE, DRIVER_CONTROLS_SIZE);
            list->cursor++;
        } else {
            neutral_controls(controls, mailbox);
        }
        return 1;
    }
    if (player == 0 && c->pad_capture) {
        if (fread(controls, 1, DRIVER_CONTROLS_SIZE, c->pad_capture) != DRIVER_CONTROLS_SIZE)
            neutral_controls(controls, mailbox);
    } else {
        controls_from_pending(&race_pending[player], controls, mailbox);
    }
    int recording = c->finish_time < 0;
    if (c->split_battle && race_human_car[1] && !guest_get(race_human_car[1], CAR_FINISHED))
        recording = 1;
    if (recording)
        record_command(list, controls);
    return 1;
}

int native_input_check(void *user, uint32_t car, int16_t *, int32_t)
{
    return human_of((RaceContext *)user, car) >= 0;
}

int rumble_hook(void *user, uint32_t car, uint8_t *vibration, uint8_t *)
{
    RaceContext *c = (RaceContext *)user;
    int pad = human_of(c, car);
    if (pad < 0 || !vibration)
        return 0;
    int on;
    if (c->pause_screen || c->paused || c->replay_playing || c->demonstration || c->backdrop_running) {
        input_set_rumble(pad, 0.0f);
        on = 0;
    } else {
        input_set_rumble(pad, (float)(128 - (int)vibration[2]) / 127.0f);
        on = menu_get_option_number(NULL, pad ? "vibration_2p" : "vibration_1p", 1) != 0;
    }
    SDL_GameController *controller = input_get_pad(pad);
    if (!controller)
        return 1;
    uint16_t low, high;
    race_rumble_strengths(vibration, on, &low, &high);
    SDL_GameControllerRumble(controller, low, high, 100);
    return 1;
}

} // namespace

void race_rumble_strengths(const uint8_t vibration[16], int on, uint16_t *low, uint16_t *high)
{
    *low = !on ? 0 : vibration[1] >= 128 ? 0xFFFF : (uint16_t)(vibration[1] * 516);
    *high = on && vibration[0] ? 0x8000 : 0;
}

/* The three members are this context's; the rest of the runtime's table
 * is kept as it is. */
void race_install_input_hooks(RaceContext *c)
{
    SimHooks hooks = *sim_hooks();
    hooks.user = c;
    hooks.driver_input = driver_input_hook;
    hooks.native_input_check = native_input_check;
    hooks.rumble = rumble_hook;
    sim_set_hooks(&hooks);
    c->hooks_installed = 1;
}

void race_remove_input_hooks(RaceContext *c)
{
    if (!c->hooks_installed)
        return;
    SimHooks hooks = *sim_hooks();
    if (hooks.user == c) {
        hooks.user = NULL;
        hooks.driver_input = NULL;
        hooks.native_input_check = NULL;
        hooks.rumble = NULL;
        sim_set_hooks(&hooks);
    }
    c->hooks_installed = 0;
}

void race_stop_rumble(void)
{
    for (int pad = 0; pad < 2; pad++) {
        input_set_rumble(pad, 0.0f);
        if (SDL_GameController *controller = input_get_pad(pad))
            SDL_GameControllerRumble(controller, 0, 0, 0);
    }
}

void race_commands_clear(RaceCommands *list)
{
    list->count = 0;
    list->cursor = 0;
    list->incomplete = 0;
}

void race_commands_free(RaceCommands *list)
{
    free(list->data);
    memset(list, 0, sizeof *list);
}

int32_t race_recorded_commands(const RaceContext *c, const uint8_t **commands, int *incomplete)
{
    if (commands)
        *commands = c ? c->commands.data : NULL;
    if (incomplete)
        *incomplete = c ? c->commands.incomplete : 0;
    return c ? c->commands.count : 0;
}
