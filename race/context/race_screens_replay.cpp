/*
 * race_screens_replay.cpp: the replay's controls from the keyboard and
 * the pad (camera mode, music, on-board view, fast play, the followed car,
 * the speed spring) and the caption a change shows for a few seconds.
 */
#include "race/context/race_context_local.h"

#include <SDL2/SDL.h>
#include <stdlib.h>

/* A caption shows this long, fading in and out over its first and last
 * quarter second. */
#define REPLAY_CAPTION_SECONDS 2.75
#define REPLAY_CAPTION_FADE 0.25

// Keeps the pointer, not a copy, so the key must outlive the caption; the callers here pass string
// literals. A new caption replaces the current one and restarts the fade from nothing.
static void show_caption(RaceContext *c, const char *key)
{
    c->replay_caption = key;
    c->replay_caption_timer = REPLAY_CAPTION_SECONDS;
    c->replay_caption_strength = 0.0f;
}

// Commands 2, 4 and 5 call this after changing the view or the car; without a dive bank or the
// hook it does nothing.
static void reset_dive(RaceContext *c)
{
    const RacePresentHooks *h = race_present_hooks();
    if (c->dive_bank && h->cam_dive_reset)
        h->cam_dive_reset(h->user, c->dive_bank);
}

// The key handler and the scripted buttons share these command numbers, so renumbering a case
// changes both. Commands 2, 4, 5 and 6 set no caption and leave one already showing to run out;
// unknown numbers are ignored.
void race_replay_command(RaceContext *c, int32_t command)
{
    static const char *const kModes[3] = {"ReplayModeNormal", "ReplayModeDive", "ReplayModeNormalDisplay"};
    if (!c)
        return;
    int32_t count = c->session ? race_session_official_count(c->session) : 0;
    switch (command) {
    case 0:
        // Steps to the next of three modes and stays in 0 to 2 even from a negative start: 2 gives
        // 6 % 3 = 0, and -1 gives 3 % 3 = 0.
        c->replay_view = ((c->replay_view % 3) + 4) % 3;
        show_caption(c, kModes[c->replay_view]);
        break;
    case 1:
        c->replay_bgm_toggle = !c->replay_bgm_toggle;
        show_caption(c, c->replay_bgm_toggle ? "ReplayModeBGMOff" : "ReplayModeBGMOn");
        break;
    case 2:
        c->replay_onboard = !c->replay_onboard;
        reset_dive(c);
        break;
    case 3:
        c->replay_fast = !c->replay_fast;
        show_caption(c, c->replay_fast ? "ReplayModeAccelerate" : "ReplayModeNormalSpeed");
        break;
    case 4:
    case 5:
        // The test keeps the modulo from dividing by zero. Stepping back adds count - 1 so the sum
        // doesn't go negative: with 6 cars, car 0 goes to 5, and stepping on from 5 wraps to 0.
        if (count > 0)
            c->replay_car = (c->replay_car + (command == 4 ? count - 1 : 1)) % count;
        reset_dive(c);
        break;
    case 6:
        c->replay_speed_on = !c->replay_speed_on;
        break;
    default:
        break;
    }
}

void race_replay_key(RaceContext *c, int32_t key)
{
    switch (key) {
    case SDLK_BACKSPACE:
    case SDLK_p:
        // While this is set race_step runs no session steps, but it still ages the caption.
        c->race_held = !c->race_held;
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        race_replay_command(c, 2);
        break;
    case SDLK_ESCAPE:
        c->quit_requested = 1;
        break;
    case SDLK_d:
        race_replay_command(c, 0);
        break;
    case SDLK_f:
        race_replay_command(c, 3);
        break;
    case SDLK_m:
        race_replay_command(c, 1);
        break;
    case SDLK_DOWN:
        race_replay_command(c, 5);
        break;
    case SDLK_UP:
        race_replay_command(c, 4);
        break;
    case SDLK_z:
        race_replay_command(c, 6);
        break;
    default:
        break;
    }
}

/* KIVO_REPLAY_BUTTONS "s1:b1,s2:b2,...": replay button bi pressed once
 * the replay has fed trunc(si x 60) commands, for automated runs. */
void race_step_replay_buttons(RaceContext *c)
{
    const char *script = getenv("KIVO_REPLAY_BUTTONS");
    if (!c->replay_playing || !script)
        return;
    // The whole list is walked on each call, so entries need not be in time order. A malformed
    // entry ends the walk, though those before it have already been acted on.
    for (const char *p = script; *p;) {
        char *end = NULL;
        double seconds = strtod(p, &end);
        if (end == p || *end != ':')
            return;
        p = end + 1;
        long button = strtol(p, &end, 10);
        if (end == p)
            return;
        // An entry "2.5:3" runs command 3 when the cursor stands at 150.
        if ((int64_t)(seconds * 60.0) == (int64_t)c->commands.cursor)
            race_replay_command(c, (int32_t)button);
        if (*end != ',')
            return;
        p = end + 1;
    }
}

void race_step_replay_caption(RaceContext *c, double dt)
{
    if (!c || !c->replay_caption)
        return;
    c->replay_caption_timer -= dt;
    if (c->replay_caption_timer <= 0.0) {
        c->replay_caption = NULL;
        c->replay_caption_timer = 0.0;
        c->replay_caption_strength = 0.0f;
        return;
    }
    // The smaller ramp wins, capped at 1: with 2.65 s left the strength is 0.1 / 0.25 = 0.4, and
    // with 0.125 s left it is 0.5.
    double in = (REPLAY_CAPTION_SECONDS - c->replay_caption_timer) / REPLAY_CAPTION_FADE;
    double out = c->replay_caption_timer / REPLAY_CAPTION_FADE;
    double strength = in < out ? in : out;
    c->replay_caption_strength = (float)(strength < 1.0 ? strength : 1.0);
}

void race_draw_replay_caption(RaceContext *c, RaceHud *hud)
{
    const RacePresentHooks *h = race_present_hooks();
    // A fresh caption has strength 0, so it is first drawn after race_step_replay_caption has run.
    if (c && hud && c->replay_caption && c->replay_caption_strength > 0.0f && h->hud_draw_replay_plate)
        h->hud_draw_replay_plate(h->user, hud, c->replay_caption, c->replay_caption_strength, 0);
}

int32_t race_followed_car(const RaceContext *c)
{
    if (!c || !c->session)
        return 0;
    int32_t count = race_session_official_count(c->session), car = c->replay_car;
    if (!c->replay_playing) {
        /* the race monitor chooses the car a live race follows */
        const RacePresentHooks *h = race_present_hooks();
        if (!c->race_monitor || !h->raceui_monitor_selected_car)
            return 0;
        car = h->raceui_monitor_selected_car(h->user, c->race_monitor);
    }
    // Both sources pass this check, so a stale or negative choice falls back to car 0.
    return car >= 0 && car < count ? car : 0;
}
