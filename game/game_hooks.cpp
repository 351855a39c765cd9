/*
 * game_hooks.cpp: what the game state asks of the race session, which
 * lies above it: the five car hooks served by the car evaluator and the
 * licence test functions and the replay name rule. One table, registered by the race session when
 * it starts; each wrapper gives the nothing-answer while a member is null.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <string.h>

static GameRaceHooks g_race_hooks;

void game_set_race_hooks(const GameRaceHooks *hooks)
{
    if (hooks)
        g_race_hooks = *hooks;
    else
        memset(&g_race_hooks, 0, sizeof g_race_hooks);
}

void game_set_make_car_hook(GameMakeCarHook hook, void *context)
{
    g_race_hooks.make_car = hook;
    g_race_hooks.make_car_context = context;
}

void game_set_part_defaults_hook(GamePartDefaultsHook hook, void *context)
{
    g_race_hooks.part_defaults = hook;
    g_race_hooks.part_defaults_context = context;
}

void game_set_car_eval_hook(GameCarEvalHook hook, void *context)
{
    g_race_hooks.car_eval = hook;
    g_race_hooks.car_eval_context = context;
}

void game_set_car_model_hook(GameCarModelHook hook, void *context)
{
    g_race_hooks.car_model = hook;
    g_race_hooks.car_model_context = context;
}

void game_set_engine_curve_hook(GameEngineCurveHook hook, void *context)
{
    g_race_hooks.engine_curve = hook;
    g_race_hooks.engine_curve_context = context;
}

int game_make_car_available(void)
{
    return g_race_hooks.make_car != nullptr;
}

int game_hook_replay_check_name(const char *name)
{
    return g_race_hooks.replay_check_name && name ? g_race_hooks.replay_check_name(g_race_hooks.user, name) != 0 : 0;
}

int game_check_replay_name(const char *name)
{
    return game_hook_replay_check_name(name);
}

int game_hook_licence_index(const char *id)
{
    return g_race_hooks.licence_index && id ? g_race_hooks.licence_index(g_race_hooks.user, id) : -1;
}

uint32_t game_hook_licence_note_result(LicenceResult *result, int32_t kind, uint32_t time_ms)
{
    return g_race_hooks.licence_note_result ? g_race_hooks.licence_note_result(g_race_hooks.user, result, kind, time_ms)
                                            : (uint32_t)GAME_LICENCE_NOTHING;
}

int game_hook_make_car(const char *label, int32_t paint, int64_t distance, uint32_t seed, uint8_t unit[32],
                       FullCarRecord *out)
{
    return g_race_hooks.make_car &&
           g_race_hooks.make_car(g_race_hooks.make_car_context, label, paint, distance, seed, unit, out);
}

int game_hook_part_defaults(FullCarRecord *record)
{
    return g_race_hooks.part_defaults && g_race_hooks.part_defaults(g_race_hooks.part_defaults_context, record);
}

int game_hook_car_eval(const FullCarRecord *record, int32_t out[3])
{
    return g_race_hooks.car_eval && g_race_hooks.car_eval(g_race_hooks.car_eval_context, record, out);
}

int game_hook_car_model(const FullCarRecord *record, float out[12])
{
    return g_race_hooks.car_model && g_race_hooks.car_model(g_race_hooks.car_model_context, record, out);
}

int game_hook_engine_curve(FullCarRecord *record, int32_t kind, int32_t value, EngineCurveData *out)
{
    return g_race_hooks.engine_curve &&
           g_race_hooks.engine_curve(g_race_hooks.engine_curve_context, record, kind, value, out);
}

uint32_t game_next_car_seed(void)
{
    /* xorshift32, seeded once from the clock; a zero state would stay zero */
    static uint32_t state;
    if (!state) {
        uint64_t now = plat_now_ns();
        state = (uint32_t)(now ^ (now >> 32));
        if (!state)
            state = 0x9E3779B9u;
    }
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
