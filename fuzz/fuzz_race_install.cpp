/*
 * Replay records from the input installed into a race context for
 * playback, and taken as its ghost: what the reader accepts installs,
 * the race installed is
 * captured again and writes, with the same steps; a ghost record taken
 * is handed out again with its lap.
 */
#include "race/lifted/race_replay.h"
#include "race/race.h"

#include <stdlib.h>
#include <string.h>

namespace {

/* Records of more steps cost their copies, not new paths. */
constexpr uint64_t kStepsMax = 20000;

RaceContext *context()
{
    static RaceContext *c = race_context_create("/no/such/disc.iso");
    return c;
}

int same_steps(const uint8_t *a, const uint8_t *b, uint64_t count)
{
    return memcmp(a, b, (size_t)count * REPLAY_COMMAND_BYTES) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RaceContext *c = context();
    if (!c)
        abort();
    ReplayRecord record;
    if (!replay_parse(data, size, &record))
        return 0;
    if (record.command_count > kStepsMax || record.split_command_count > kStepsMax) {
        replay_record_free(&record);
        return 0;
    }
    /* the reader refuses every record the installation refuses */
    if (!race_load_replay(c, &record))
        abort();
    ReplayRecord captured;
    uint8_t *bytes = nullptr;
    size_t length = 0;
    if (!race_capture_replay(c, &captured, 0) || captured.command_count != record.command_count ||
        !same_steps(captured.commands, record.commands, record.command_count) ||
        captured.split_command_count != record.split_command_count ||
        (record.split_battle &&
         !same_steps(captured.split_commands, record.split_commands, record.split_command_count)) ||
        strcmp(captured.course, record.course) != 0 || !replay_serialize(&captured, &bytes, &length))
        abort();
    free(bytes);
    ReplayRecord ghost;
    if (race_import_ghost(c, &record)) {
        if (!race_export_ghost(c, &ghost) || ghost.command_count != record.command_count ||
            !same_steps(ghost.commands, record.commands, record.command_count) ||
            memcmp(ghost.ghost_state, record.ghost_state, REPLAY_GHOST_STATE_BYTES) != 0)
            abort();
    } else if (record.kind == 1 && record.ghost_state && !(record.poses && record.pose_count > 1)) {
        abort(); /* a ghost of the race just installed is its own course and car */
    }
    replay_record_free(&record);
    return 0;
}
