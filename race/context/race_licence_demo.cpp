/*
 * race_licence_demo.cpp: a licence test's demonstration, the disc's
 * console replay of the test driven well, played as a replay of the
 * prepared examination. The player's recording, logger trace A and
 * thumbnail kind are set aside only once the demonstration has been
 * read, and come back after the examination is prepared again (whose
 * restart empties the recording).
 */
#include "race/context/race_context_local.h"

#include "race/lifted/race_replay.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

#define DEMO_FOLDER "/replay/license/"
/* the race context record's word the lifted finish reads: no result for
 * the player */
const uint32_t kContextDemonstration = 220;

int is_examination(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

/* The player's recording given back with everything set aside; the
 * examination prepared again, whose restart empties the recording, so
 * counts and trace come back after it. */
int give_back(RaceContext *c, char *msg, size_t size)
{
    free(c->commands.data);
    c->commands.data = c->saved_commands;
    c->commands.count = c->saved_command_count;
    c->commands.capacity = c->saved_command_capacity;
    c->saved_commands = NULL;
    c->demonstration = 0;
    c->replay_requested = 0;
    int ok = race_restart(c, msg, size);
    c->commands.count = c->saved_command_count;
    c->commands.capacity = c->saved_command_capacity;
    c->logger_trace[0] = c->saved_trace_a;
    c->thumbnail_kind = c->saved_thumbnail_kind;
    c->telemetry_on = 0;
    return ok;
}

} // namespace

int race_read_demonstration(RaceContext *c, const char *label, ReplayRecord *record, char *msg, size_t size)
{
    char path[64];
    snprintf(path, sizeof path, DEMO_FOLDER "%s%s", strncmp(label, "us", 2) == 0 ? "" : "us", label);
    if (!race_open_replay_file(c, path, record, msg, size))
        return 0;
    if (!record->commands || record->command_count == 0 || record->command_count > INT32_MAX ||
        !race_keyframes_valid(record)) {
        race_message(msg, size, "demonstration %s holds no commands to play", path);
        replay_record_free(record);
        return 0;
    }
    return 1;
}

int race_start_demonstration(RaceContext *c, const char *label, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || c->demonstration || !is_examination(c))
        return 0;
    if (!label)
        label = c->prepared_request.exam_label;
    if (!label[0]) {
        race_message(msg, size, "examination has no demonstration label");
        return 0;
    }
    ReplayRecord record;
    if (!race_read_demonstration(c, label, &record, msg, size))
        return 0;
    RaceRequest r = c->prepared_request;
    r.manual = (int32_t)record.manual;
    r.assist_asm = (int32_t)record.assist_asm;
    r.assist_tcs = (int32_t)record.assist_tcs;

    c->saved_commands = c->commands.data;
    c->saved_command_count = c->commands.count;
    c->saved_command_capacity = c->commands.capacity;
    c->saved_trace_a = c->logger_trace[0];
    c->saved_thumbnail_kind = c->thumbnail_kind;
    c->commands.data = record.commands;
    c->commands.count = c->commands.capacity = (int32_t)record.command_count;
    c->commands.cursor = 0;
    c->commands.incomplete = 0;
    record.commands = NULL;
    size_t count = (size_t)record.command_count;
    c->keyframes[0].count = c->keyframes[1].count = 0;
    c->demonstration = 1;
    c->replay_requested = 1;
    int ok = race_prepare(c, r.course, NULL, 0, NULL, NULL, r.official_count - 1, &r, msg, size);
    if (ok) {
        uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
        guest_write_u32(context + kContextDemonstration, 1);
        fprintf(stderr, "demonstration: %s, %zu original commands\n", label, count);
    } else {
        char restart[256];
        give_back(c, restart, sizeof restart);
    }
    replay_record_free(&record);
    return ok;
}

int race_end_demonstration(RaceContext *c, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !c->demonstration) {
        race_message(msg, size, "no demonstration is running");
        return 0;
    }
    return give_back(c, msg, size);
}
