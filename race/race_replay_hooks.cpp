/*
 * race_replay_hooks.cpp: the main loop's replay and ghost members of the
 * race's registration. A record handed to the menus (the race just run,
 * or the kept ghost) is a copy that owns its buffers, so the pointer the
 * menus keep stays good whatever races follow; it is replaced by the
 * next hand-over and released with the context.
 */
#include "race/race_hooks_local.h"

#include "race/lifted/race_replay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

ReplayRecord g_handed;

void *copy_bytes(const void *bytes, size_t size)
{
    void *copy = malloc(size ? size : 1);
    if (copy && size)
        memcpy(copy, bytes, size);
    return copy;
}

/* The borrowing record made to own copies of its buffers, as the one
 * handed record: 0 (nothing handed) when a copy cannot be had. */
int hand(const ReplayRecord *borrowed, AppReplayCapture *capture)
{
    replay_record_free(&g_handed);
    ReplayRecord r = *borrowed;
    r.commands = (uint8_t *)copy_bytes(borrowed->commands, (size_t)borrowed->command_count * REPLAY_COMMAND_BYTES);
    r.split_commands = borrowed->split_commands ? (uint8_t *)copy_bytes(borrowed->split_commands,
                                                                         (size_t)borrowed->split_command_count *
                                                                             REPLAY_COMMAND_BYTES)
                                                : nullptr;
    r.thumbnail = borrowed->thumbnail ? (uint8_t *)copy_bytes(borrowed->thumbnail, REPLAY_THUMBNAIL_BYTES) : nullptr;
    r.ghost_state = borrowed->ghost_state ? (uint8_t *)copy_bytes(borrowed->ghost_state, REPLAY_GHOST_STATE_BYTES)
                                          : nullptr;
    r.poses = nullptr;
    r.pose_count = 0;
    if (!r.commands || (borrowed->split_commands && !r.split_commands) || (borrowed->thumbnail && !r.thumbnail) ||
        (borrowed->ghost_state && !r.ghost_state)) {
        replay_record_free(&r);
        return 0;
    }
    g_handed = r;
    memset(capture, 0, sizeof *capture);
    capture->record = &g_handed;
    snprintf(capture->course, sizeof capture->course, "%s", g_handed.course);
    snprintf(capture->car_name, sizeof capture->car_name, "%s", g_handed.car_display_name);
    return 1;
}

} // namespace

int race_hook_capture_replay(RaceContext *context, AppReplayCapture *capture, char *message, size_t size)
{
    ReplayRecord r;
    if (!capture || !race_capture_replay_reason(context, &r, message, size))
        return 0;
    if (!hand(&r, capture)) {
        snprintf(message, size, "%s", "no memory for the replay");
        return 0;
    }
    return 1;
}

int race_hook_export_ghost(RaceContext *context, AppReplayCapture *capture)
{
    ReplayRecord r;
    return capture && race_export_ghost(context, &r) && hand(&r, capture);
}

int race_hook_load_ghost(RaceContext *context, const char *name, int32_t *lap_ms, size_t *steps)
{
    ReplayRecord r;
    if (!name || !replay_load_file(name, &r))
        return 0;
    int ok = race_import_ghost(context, &r);
    if (ok) {
        if (lap_ms)
            *lap_ms = (int32_t)r.time_ms;
        if (steps)
            *steps = (size_t)r.command_count;
    }
    replay_record_free(&r);
    return ok;
}

int race_hook_open_replay(RaceContext *context, const char *name, char *course, char *car, size_t size)
{
    ReplayRecord r;
    char message[192];
    if (!race_open_replay_file(context, name, &r, message, sizeof message)) {
        /* the console replay reader's reasons say "replay: " already */
        const char *reason = strncmp(message, "replay: ", 8) == 0 ? message + 8 : message;
        if (reason[0])
            fprintf(stderr, "replay: %s\n", reason);
        return 0;
    }
    int ok = race_load_replay(context, &r);
    if (ok && course && car && size) {
        snprintf(course, size, "%s", r.course);
        snprintf(car, size, "%s", r.car);
    }
    replay_record_free(&r);
    return ok;
}

int race_hook_save_battle_replay(RaceContext *context, char *name, size_t size)
{
    if (!race_is_split_battle(context) || !race_has_replay_commands(context))
        return 0;
    char message[256];
    if (race_save_replay_file(context, name, size, nullptr, message, sizeof message))
        return 1;
    fprintf(stderr, "replay: %s\n", message);
    return 0;
}

void race_hook_release_handed(void) { replay_record_free(&g_handed); }
