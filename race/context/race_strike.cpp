/*
 * race_strike.cpp: the elimination strike that ends the player's race,
 * and the developer keys that force one (L) or a failure (K). The strike
 * runner is the program's, not a race's: a strike taken in one race runs
 * its 4.1 s to the end while the menus come back.
 */
#include "race/context/race_context_local.h"

#include "platform/app/app_loop.h"
#include "platform/app/config/app_hooks.h"
#include "ui/ui.h"

#include <stdio.h>

namespace {

/* the times allow for the rounding of the summed frames: forty capped
 * frames are 2 s on every build */
const double kStrikeFrameMax = 0.05, kStrikeBlackAt = 2.0 - 1e-9, kStrikeMenuAt = 4.1 - 1e-9;

struct StrikeRunner {
    int32_t active, blacked;
    uint32_t serial;
    double elapsed;
};

StrikeRunner g_strike;

/* Back to the menus the way the main loop leaves a race. */
void leave_race(RaceContext *c, MainLoopState *loop, int32_t *state, int32_t *a, int32_t *b)
{
    race_end(c);
    *state = APP_LOOP_MENU;
    if (loop) {
        app_return_to_menus(loop);
        if (UiProject *ui = app_menu_ui_project(loop->host))
            ui_start_fade(ui, 1.0f, 0.0f, 0.25f);
    }
    if (a)
        *a = 0;
    if (b)
        *b = -1;
}

/* The refusals both test keys share, without a word. */
int test_key_allowed(const RaceContext *c)
{
    return c && c->session && c->scene_ready && !c->replay_playing && !c->split_battle;
}

} // namespace

void race_set_strike_audio(RaceContext *c, int on)
{
    if (!c)
        return;
    c->strike_active = on != 0;
    race_sound_set_music_silent(c, on != 0);
}

void custom_run_strike(RaceContext *c, MainLoopState *loop, float dt, int32_t *state, int32_t *a, int32_t *b)
{
    int32_t local_state = loop ? loop->state : APP_LOOP_MENU;
    if (!state)
        state = &local_state;
    if (!g_strike.active) {
        if (*state != APP_LOOP_RACING)
            return;
        int32_t kind = 0;
        uint32_t serial = race_take_strike(c, &kind);
        if (!serial)
            return;
        g_strike.serial = serial;
        if (kind == 0) {
            leave_race(c, loop, state, a, b);
            race_set_strike_effect(c, -1.0f, 0);
            fprintf(stderr, "custom modes: strike serial=%u cut\n", serial);
            return;
        }
        g_strike.active = 1;
        g_strike.blacked = 0;
        g_strike.elapsed = 0.0;
        race_set_strike_audio(c, 1);
        fprintf(stderr, "custom modes: strike serial=%u start\n", serial);
    }
    race_set_strike_effect(c, (float)g_strike.elapsed, (int32_t)g_strike.serial);
    g_strike.elapsed += dt < kStrikeFrameMax ? (dt > 0.0f ? dt : 0.0) : kStrikeFrameMax;
    if (!g_strike.blacked && g_strike.elapsed >= kStrikeBlackAt) {
        if (*state == APP_LOOP_RACING) {
            leave_race(c, loop, state, a, b);
            fprintf(stderr, "custom modes: strike serial=%u black\n", g_strike.serial);
        }
        g_strike.blacked = 1;
    }
    if (g_strike.elapsed >= kStrikeMenuAt) {
        g_strike.active = 0;
        race_set_strike_effect(c, -1.0f, 0);
        fprintf(stderr, "custom modes: strike serial=%u menu\n", g_strike.serial);
    }
}

float race_strike_seconds(void) { return g_strike.active ? (float)g_strike.elapsed : -1.0f; }

void race_strike_reset(void) { g_strike = StrikeRunner{}; }

int race_test_strike_key(RaceContext *c)
{
    if (!test_key_allowed(c))
        return 0;
    if (!race_session_elimination_on(c->session)) {
        fprintf(stderr, "custom modes: strike test (L) refused, elimination off\n");
        return 0;
    }
    int32_t serial = race_session_request_strike(c->session);
    if (serial == 0) {
        fprintf(stderr, "custom modes: strike test (L) refused, countdown=%d\n",
                race_session_start_countdown(c->session, 0));
        return 0;
    }
    if (race_session_player_eliminated(c->session)) {
        c->strike_pending = 1;
        c->strike_kind = race_session_thunder_on(c->session);
        c->strike_serial = (uint32_t)serial;
        if (c->strike_kind)
            c->strike_active = 1;
    }
    fprintf(stderr, "custom modes: strike test (L) serial=%d\n", serial);
    return 1;
}

int race_test_fail_key(RaceContext *c)
{
    if (!test_key_allowed(c))
        return 0;
    if (!race_session_elimination_on(c->session)) {
        fprintf(stderr, "custom modes: fail test (K) refused, elimination off\n");
        return 0;
    }
    int32_t running = race_session_request_fail(c->session);
    if (running) {
        fprintf(stderr, "custom modes: fail test (K) running=%d\n", running);
        return 1;
    }
    fprintf(stderr, "custom modes: fail test (K) refused, countdown=%d\n", race_session_start_countdown(c->session, 0));
    return 0;
}
