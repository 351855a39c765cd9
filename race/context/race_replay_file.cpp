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

/* A replay file by path (a name with a folder in it), or by name. */
int load_named(RaceContext *c, const char *name_or_path, ReplayRecord *out, char *msg, size_t size)
{
    if (!strchr(name_or_path, '/') && !strchr(name_or_path, '\\'))
        return race_open_replay_file(c, name_or_path, out, msg, size);
    uint8_t *bytes = NULL;
    uint64_t length = 0;
    memset(out, 0, sizeof *out);
    if (save_read_container_or_backup(name_or_path, &bytes, &length, NULL) <= 0)
        return 0;
    int ok = replay_parse(bytes, (size_t)length, out);
    free(bytes);
    return ok;
}

} // namespace

int race_save_replay_file(RaceContext *c, char *name, size_t name_size, uint64_t *steps_read, char *msg, size_t size)
{
    ReplayRecord record;
    if (!race_capture_replay_reason(c, &record, msg, size))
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

int race_install_replay_file(RaceContext *c, const char *name, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !name || !name[0])
        return 0;
    ReplayRecord r;
    char why[192] = "";
    if (!load_named(c, name, &r, why, sizeof why)) {
        if (why[0])
            race_message(msg, size, "%s is not a readable replay (%s)", name, why);
        else
            race_message(msg, size, "%s is not a readable replay", name);
        return 0;
    }
    int loaded = race_load_replay(c, &r);
    replay_record_free(&r);
    if (!loaded)
        race_message(msg, size, "%s cannot be played", name);
    return loaded;
}

int race_play_replay_file(RaceContext *c, const char *name, char *msg, size_t size)
{
    return race_install_replay_file(c, name, msg, size) && race_start_replay(c, msg, size);
}
