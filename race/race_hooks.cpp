/*
 * race_hooks.cpp: the race subsystem's one registration: what the menu
 * host asks of the race (its MenuRaceHooks, set whole) and what the main
 * loop asks of the race flow: the race context, the loop's four checks,
 * quick races with their restarts and replays, and the switches on the
 * running race. The program has one race context; the table's members
 * reach it through the one start-up made.
 */
#include "race/race.h"

#include "menu/menu.h"
#include "platform/app/app_loop.h"
#include "platform/app/config/app_hooks.h"
#include "race/lifted/race_session.h"
#include "sim/car/car_params_layout.h"

#include <stdio.h>

namespace {

/* The car's active setup and the paint it holds (-1 none). */
int copy_current_setup(void *user, const FullCarRecord *car, CarSetupSlot *out, int32_t *color_index)
{
    if (!race_copy_current_setup(car, out))
        return 0;
    if (color_index)
        *color_index = (int8_t)out->bytes[SLOT_COLOUR.offset];
    return 1;
}

int32_t read_field_size(void *) { return race_read_field_size(); }

RaceContext *g_context;

RaceContext *context_create(void *, const char *image_path)
{
    RaceContext *context = race_context_create(image_path);
    if (!g_context)
        g_context = context;
    return context;
}

void context_destroy(void *, RaceContext *context)
{
    if (context == g_context)
        g_context = nullptr;
    race_context_destroy(context);
}

int exit_check(void *, MainLoopState *loop) { return race_poll_exit(g_context, loop); }

int finish_poll(void *, MainLoopState *loop) { return race_poll_finish(g_context, loop); }

int load_poll(void *, MainLoopState *loop) { return race_poll_course_load(g_context, loop, &loop->dt); }

int race_frame(void *, MainLoopState *loop, float dt, int *drawn) { return race_run_frame(g_context, loop, dt, drawn); }

int start_quick_race(void *, const AppQuickRace *race, char *message, size_t size)
{
    if (race->battle) {
        snprintf(message, size, "split battles cannot be raced in this build");
        return 0;
    }
    const char *opponents[APP_OPPONENTS_MAX];
    for (int32_t i = 0; i < race->opponent_count && i < APP_OPPONENTS_MAX; i++)
        opponents[i] = race->opponents[i];
    /* the field the settings ask for; no phantoms while they are off */
    race_set_next_field_size(app_options_get_int("race.phantoms", 0, 0, 1) ? race_read_field_size() : 0);
    race_set_time_trial(g_context, race->time_trial);
    race_set_laps(g_context, race->laps);
    race_set_mode(g_context, race->mode);
    return race_start_arcade(g_context, race->course, race->car, race->colour, opponents, race->opponent_colours,
                             race->opponent_count, message, size);
}

int restart(void *, char *message, size_t size) { return race_restart(g_context, message, size); }

int set_spectator(void *, int flag) { return race_set_spectator(g_context, flag); }

/* A replay that ran has nothing new to replay: the quick menu follows it. */
int has_recorded_commands(void *)
{
    return race_has_replay_commands(g_context) && !race_is_replay(g_context);
}

int start_replay(void *, char *message, size_t size) { return race_start_replay(g_context, message, size); }

void end(void *) { race_end(g_context); }

void freeze_step(void *, int frozen) { race_set_held(g_context, frozen); }

void pause(void *, int paused) { race_set_paused(g_context, paused); }

void reread_units(void *) { race_read_units(g_context, nullptr); }

void reset_presentation(void *) { race_reset_presentation(g_context); }

int preview_start(void *, const char *car, const char *course, int32_t colour)
{
    return race_preview_start(g_context, car, course, colour);
}

void preview_unload(void *) { race_preview_unload(g_context); }

} // namespace

void race_register_hooks(void)
{
    MenuRaceHooks hooks = {};
    hooks.copy_current_setup = copy_current_setup;
    menu_set_race_hooks(&hooks);
    AppRaceHooks app = {};
    app.read_field_size = read_field_size;
    app.context_create = context_create;
    app.context_destroy = context_destroy;
    app.exit_check = exit_check;
    app.load_poll = load_poll;
    app.finish_poll = finish_poll;
    app.race_frame = race_frame;
    app.start_quick_race = start_quick_race;
    app.restart = restart;
    app.set_spectator = set_spectator;
    app.has_recorded_commands = has_recorded_commands;
    app.start_replay = start_replay;
    app.end = end;
    app.freeze_step = freeze_step;
    app.pause = pause;
    app.reread_units = reread_units;
    app.reset_presentation = reset_presentation;
    app.preview_start = preview_start;
    app.preview_unload = preview_unload;
    app_set_race_hooks(&app);
}
