/*
 * kivo-replay: inspection aid for native replays. Exit status 0, 1 when
 * the file cannot be read or is refused (the reason on standard error),
 * 2 for a bad command line.
 *
 *   kivo-replay FILE              a replay file (or a bare "VX8R" stream): its fields
 *   kivo-replay playlist FILE     a playlist file: its valid names
 */
#include "game/game.h"
#include "platform/host/host.h"
#include "race/lifted/race_replay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* The payload of a container file (or of its ".bak" copy), else the
 * file's bytes as they are. */
uint8_t *read_payload(const char *path, uint64_t *size)
{
    uint8_t *bytes = nullptr;
    // Any result other than above 0 falls through to a plain read, which is how a bare stream
    // reaches the caller.
    if (save_read_container_or_backup(path, &bytes, size, nullptr) > 0)
        return bytes;
    HostFile *file = plat_file_open(path);
    if (!file)
        return nullptr;
    *size = plat_file_size(file);
    // An empty file still gets a 1-byte buffer, so a null result keeps meaning that the file could
    // not be read or held in memory.
    bytes = (uint8_t *)malloc(*size ? *size : 1);
    // A short read counts as a failure; the buffer is dropped, but control still reaches the close
    // below.
    if (bytes && plat_file_read_at(file, 0, bytes, *size) != *size) {
        free(bytes);
        bytes = nullptr;
    }
    plat_file_close(file);
    return bytes;
}

void print_record(const ReplayRecord *r)
{
    printf("version %u%s, kind %u (%s)\n", r->legacy_build ? 1u : 2u, r->legacy_build ? " (native-float build)" : "",
           r->kind, r->kind == 1 ? "ghost" : "race");
    printf("course %s, car %s (colour %u), laps %u, mode %u%s\n", r->course, r->car, r->car_colour, r->laps,
           r->mode_code, r->time_trial ? ", time trial" : "");
    // The count comes from the record, so the second bound keeps the index below REPLAY_OPPONENTS
    // whatever the count says.
    for (uint32_t i = 0; i < r->opponent_count && i < REPLAY_OPPONENTS; i++)
        printf("opponent %u: %s (colour %u)\n", i + 1, r->opponent_car[i], r->opponent_colour[i]);
    printf("tyres %u, manual %u, ASM %u, TCS %u\n", r->tyre_choice, r->manual, r->assist_asm, r->assist_tcs);
    // From here on, sections that not every replay has are printed only when their flag or pointer
    // is set.
    if (r->prepared)
        printf("prepared: %s, %u official cars, random state 0x%08x\n", r->championship ? "championship" : "event",
               r->official_count, r->rng_state);
    printf("player \"%s\", car name \"%s\", note \"%s\", title \"%s\"\n", r->player_name, r->car_display_name, r->note,
           r->title);
    printf("%llu steps, %u ms recorded, time %u ms\n", (unsigned long long)r->command_count, r->duration_ms, r->time_ms);
    if (r->thumbnail)
        printf("thumbnail 128 x 96\n");
    if (r->ghost_state)
        printf("ghost: tick offset %u, fraction 0x%08x\n", r->ghost_tick_offset, r->ghost_fraction);
    if (r->poses)
        printf("licence poses: %llu of %s\n", (unsigned long long)r->pose_count, r->pose_label);
    if (r->split_battle)
        printf("second player: %llu steps\n", (unsigned long long)r->split_command_count);
}

} // namespace

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    // The word counts only with a file after it: `kivo-replay playlist` alone has argc 2 and reads
    // a replay file called "playlist".
    bool playlist = argc == 3 && strcmp(argv[1], "playlist") == 0;
    if (argc != 2 && !playlist) {
        fprintf(stderr, "usage: kivo-replay FILE | kivo-replay playlist FILE\n");
        return 2;
    }
    // The file is the last argument in both forms, argv[1] or argv[2].
    const char *path = argv[argc - 1];
    uint64_t size = 0;
    uint8_t *bytes = read_payload(path, &size);
    if (!bytes) {
        fprintf(stderr, "kivo-replay: %s: cannot be read\n", path);
        return 1;
    }
    int rc = 0;
    if (playlist) {
        // Static because 4096 names of REPLAY_NAME_BYTES each are a large block for the stack.
        static char names[4096][REPLAY_NAME_BYTES];
        int n = replay_parse_playlist(bytes, (size_t)size, names, 4096);
        for (int i = 0; i < n; i++)
            printf("%s\n", names[i]);
        printf("%d name%s\n", n, n == 1 ? "" : "s");
    } else {
        char why[128];
        ReplayRecord record;
        // The order matters: the short circuit lets the parser see only a stream that passed the
        // check.
        if (!replay_check_stream(bytes, (size_t)size, why, sizeof why) ||
            !replay_parse(bytes, (size_t)size, &record)) {
            fprintf(stderr, "kivo-replay: %s: refused: %s\n", path, why);
            rc = 1;
        } else {
            print_record(&record);
            // The record is released before the bytes it was parsed from, which stay valid for all
            // of the printing.
            replay_record_free(&record);
        }
    }
    free(bytes);
    return rc;
}
