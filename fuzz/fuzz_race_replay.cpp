/*
 * The replay stream's reader and the playlist reader. What the stream
 * reader accepts must write again, and what is written must read back
 * and write the same bytes once more.
 */
#include "race/lifted/race_replay.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        char names[16][REPLAY_NAME_BYTES];
        int n = replay_parse_playlist(data + 1, size - 1, names, 16);
        for (int i = 0; i < n; i++)
            if (!replay_check_name(names[i]))
                abort();
        return 0;
    }
    ReplayRecord record;
    if (!replay_parse(data + 1, size - 1, &record)) {
        if (record.commands || record.thumbnail || record.ghost_state || record.poses || record.split_commands)
            abort();
        return 0;
    }
    uint8_t *first = nullptr, *second = nullptr;
    size_t first_size = 0, second_size = 0;
    if (!replay_serialize(&record, &first, &first_size))
        abort();
    ReplayRecord again;
    if (!replay_parse(first, first_size, &again) || !replay_serialize(&again, &second, &second_size) ||
        first_size != second_size || memcmp(first, second, first_size) != 0)
        abort();
    free(first);
    free(second);
    replay_record_free(&again);
    replay_record_free(&record);
    return 0;
}
