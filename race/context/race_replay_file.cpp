/*
 * race_replay_file.cpp: the race just run written as a native replay
 * file, and a replay file played: its race prepared again from the
 * file's header with the file's commands fed back, on the build of the
 * lifted race it was recorded on.
 */
#include <stdlib.h>
#include <string.h>

#include "game/game.h"
#include "race/context/race_context_local.h"
#include "race/lifted/race_replay.h"

namespace {

/* The context's race as a record that borrows its buffers. */
int fill_record(const RaceContext *c, ReplayRecord *r, char *msg, size_t size)
{
    memset(r, 0, sizeof *r);
    if (!c->course_code[0] || c->commands.count <= 0 || c->commands.incomplete) {
        race_message(msg, size, "no replay");
        return 0;
    }
    if (c->prepared || c->split_battle || c->opponent_count > REPLAY_OPPONENTS) {
        race_message(msg, size, "only quick races of the official cars are written as replay files in this build");
        return 0;
    }
    snprintf(r->course, sizeof r->course, "%s", c->course_code);
    snprintf(r->car, sizeof r->car, "%s", c->car_code);
    snprintf(r->car_display_name, sizeof r->car_display_name, "%s", c->car_names[0]);
    r->car_colour = (uint32_t)c->car_colour;
    r->opponent_count = (uint32_t)c->opponent_count;
    r->colours_given = c->has_opponent_colours != 0;
    for (int32_t i = 0; i < c->opponent_count; i++) {
        snprintf(r->opponent_car[i], sizeof r->opponent_car[i], "%s", c->opponent_names[i]);
        r->opponent_colour[i] = (uint32_t)c->opponent_colours[i];
    }
    r->laps = (uint32_t)c->laps;
    r->tyre_choice = (uint32_t)c->tyre;
    r->manual = (uint32_t)c->manual;
    r->assist_asm = (uint32_t)c->asm_aid;
    r->assist_tcs = (uint32_t)c->tcs;
    r->time_trial = (uint32_t)c->time_trial;
    r->mode_code = (uint32_t)c->race_mode;
    r->legacy_build = c->native_float != 0;
    r->commands = c->commands.data;
    r->command_count = (uint64_t)c->commands.count;
    r->duration_ms = (uint32_t)((uint64_t)c->commands.count * 1000u / 60u);
    int32_t lap = race_player_lap_time(c);
    r->time_ms = lap > 0 ? (uint32_t)lap : REPLAY_TIME_NONE;
    if (c->thumbnail_kind)
        r->thumbnail = (uint8_t *)c->thumbnail;
    return 1;
}

/* A name of the replays folder, or a path to a replay file. */
int load_named(const char *name_or_path, ReplayRecord *out)
{
    if (!strchr(name_or_path, '/') && !strchr(name_or_path, '\\'))
        return replay_load_file(name_or_path, out);
    uint8_t *bytes = NULL;
    uint64_t size = 0;
    memset(out, 0, sizeof *out);
    if (save_read_container_or_backup(name_or_path, &bytes, &size, NULL) <= 0)
        return 0;
    int ok = replay_parse(bytes, (size_t)size, out);
    free(bytes);
    return ok;
}

} // namespace

int race_save_replay_file(RaceContext *c, char *name, size_t name_size, uint64_t *steps_read, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    ReplayRecord record;
    if (!c || !fill_record(c, &record, msg, size))
        return 0;
    if (!replay_save_file(&record, name, name_size)) {
        race_message(msg, size, "the replay could not be written");
        return 0;
    }
    ReplayRecord back;
    if (!replay_load_file(name, &back)) {
        race_message(msg, size, "the replay %s does not read back", name);
        return 0;
    }
    if (steps_read)
        *steps_read = back.command_count;
    replay_record_free(&back);
    return 1;
}

int race_play_replay_file(RaceContext *c, const char *name, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !name || !name[0])
        return 0;
    ReplayRecord r;
    if (!load_named(name, &r)) {
        race_message(msg, size, "%s is not a readable replay", name);
        return 0;
    }
    int ok = 0;
    if (r.prepared || r.split_battle || r.command_count > INT32_MAX) {
        race_message(msg, size, "%s: only quick races of the official cars are played from files in this build", name);
    } else {
        race_commands_clear(&c->commands);
        uint8_t *steps = (uint8_t *)malloc((size_t)r.command_count * REPLAY_COMMAND_BYTES);
        if (!steps) {
            race_message(msg, size, "no memory for the replay's steps");
        } else {
            memcpy(steps, r.commands, (size_t)r.command_count * REPLAY_COMMAND_BYTES);
            free(c->commands.data);
            c->commands.data = steps;
            c->commands.count = c->commands.capacity = (int32_t)r.command_count;
            c->commands.cursor = 0;
            c->commands.incomplete = 0;
            snprintf(c->course_code, sizeof c->course_code, "%s", r.course);
            snprintf(c->car_code, sizeof c->car_code, "%s", r.car);
            c->car_colour = (int32_t)r.car_colour;
            c->opponent_count = (int32_t)r.opponent_count;
            c->has_opponent_colours = r.colours_given != 0;
            for (uint32_t i = 0; i < r.opponent_count; i++) {
                snprintf(c->opponent_names[i], sizeof c->opponent_names[i], "%s", r.opponent_car[i]);
                c->opponent_colours[i] = (int32_t)r.opponent_colour[i];
            }
            c->laps = (int32_t)r.laps;
            c->tyre = (int32_t)r.tyre_choice;
            c->manual = (int32_t)r.manual;
            c->asm_aid = (int32_t)r.assist_asm;
            c->tcs = (int32_t)r.assist_tcs;
            c->time_trial = (int32_t)r.time_trial;
            c->race_mode = (int32_t)r.mode_code;
            c->prepared = 0;
            c->split_battle = 0;
            c->replay_native_float = r.legacy_build != 0;
            c->replay_requested = 1;
            ok = race_restart(c, msg, size);
            if (!ok)
                c->replay_requested = 0;
        }
    }
    replay_record_free(&r);
    return ok;
}
