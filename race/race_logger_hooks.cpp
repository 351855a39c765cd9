/*
 * race_logger_hooks.cpp: the data logger's members of the race's
 * registration: the menus' incremental analysis and their summary of the
 * two traces, and the main loop's analysis, summary and slot rebuild, on
 * the program's one race context. The menus' summary has car powers
 * where the race keeps colour indices: the powers stay 0 (no figure).
 */
#include "race/race_hooks_local.h"

#include "platform/app/app.h"
#include "race/lifted/race_replay.h"

#include <stdio.h>
#include <string.h>

void race_logger_menu_sources(const RaceLoggerSources *in, MenuLoggerSources *out)
{
    *out = MenuLoggerSources{};
    out->trace_a = in->trace_a;
    out->trace_b = in->trace_b;
    out->lap_time_a = (int32_t)in->time_a;
    out->lap_time_b = (int32_t)in->time_b;
    memcpy(out->car_a, in->name_a, sizeof out->car_a);
    memcpy(out->car_b, in->name_b, sizeof out->car_b);
    memcpy(out->course, in->course, sizeof out->course);
    memcpy(out->race_mode, in->mode, sizeof out->race_mode);
    out->race_mode_number = in->licence_number;
}

int race_hook_describe_logger(RaceContext *context, MenuLoggerSources *out)
{
    RaceLoggerSources sources;
    int ok = race_describe_logger_sources(context, &sources);
    race_logger_menu_sources(&sources, out);
    return ok;
}

/* The summary for the menus, a licence without a time of its own taking
 * its best, and the menus' analysis pointed at this context. */
void race_hook_logger_prepare(RaceContext *context, int32_t licence_best_ms)
{
    MenuLoggerSources sources;
    int ok = race_hook_describe_logger(context, &sources);
    if (ok && licence_best_ms > 0 && (sources.lap_time_a == 0 || sources.lap_time_a == RACE_NO_TIME))
        sources.lap_time_a = licence_best_ms;
    menu_set_logger_data(ok ? &sources : NULL);
    MainMenuFrontState *front = app_front_state();
    front->logger_race_context = context;
    front->licence_run_ms = licence_best_ms;
    front->licence_run_flags[0] = licence_best_ms > 0;
    front->licence_run_flags[1] = 1;
}

int race_hook_logger_load_slot(RaceContext *context, int32_t slot, const char *name, char *message, size_t size)
{
    ReplayRecord record;
    memset(&record, 0, sizeof record);
    if (!race_open_replay_file(context, name, &record, message, size))
        return 0;
    int ok = race_replace_logger_recording(context, &record, slot, message, size);
    replay_record_free(&record);
    return ok;
}
