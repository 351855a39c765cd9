/*
 * race_replay.h: native replays: the replay stream ("VX8R") of a
 * ReplayRecord (menu/menu.h), the replay files of the save folder's
 * "replays" folder with their names and playlist, and a recorded car
 * state put back into a running race (bare, or in a session's build).
 *
 * The stream is never written bare: a replay file is a save container
 * (game/game.h) whose payload is the stream. Every answer is 1/0 or a
 * count; nothing is printed (the callers word their own messages).
 * Main thread only.
 */
#ifndef KIVO_RACE_LIFTED_RACE_REPLAY_H
#define KIVO_RACE_LIFTED_RACE_REPLAY_H

#include <stddef.h>
#include <stdint.h>

#include "menu/menu.h"

typedef struct RaceSession RaceSession; /* race/lifted/race_session.h */

enum {
    REPLAY_STREAM_VERSION = 2,
    REPLAY_LEGACY_VERSION = 1, /* recorded on the native-float build */
    REPLAY_COMMANDS_MAX = 5400000, /* 25 hours at 60 steps a second */
    REPLAY_POSES_MAX = 1048575,
    REPLAY_STREAM_MAX = 4194304,   /* the container's payload limit */
    REPLAY_NAME_BYTES = 64,
};

/* ------------------------------------------------------------------ */
/* The stream                                                           */

/* The stream of a record in a new heap buffer the caller frees: 1, or 0
 * with both outputs null/0. Refuses what replay_parse would refuse. */
int replay_serialize(const ReplayRecord *record, uint8_t **bytes, size_t *size);
/* Zero-fills the record and reads a stream into it: 1, or 0 with no
 * buffer left attached (header fields already read may remain). */
int replay_parse(const uint8_t *bytes, size_t size, ReplayRecord *out);
/* The reader's answer with its reason: 1, or 0 with what was refused and
 * where in `why` (for inspection and tests; nothing is kept). */
int replay_check_stream(const uint8_t *bytes, size_t size, char *why, size_t why_size);
/* Frees the buffers a parsed record owns and the console import's
 * attachments; null is accepted. Not for a record that borrows its
 * buffers. */
void replay_record_free(ReplayRecord *record);

/* The reader's cursor: once `error` is set every read yields zero. */
typedef struct ReplayReader {
    const uint8_t *bytes;
    size_t size, position;
    int error;
} ReplayReader;

uint32_t replay_reader_u32(ReplayReader *reader);
/* A u32 length L then L bytes into a text field of `capacity` bytes: L
 * must be below the capacity and present whole. */
void replay_reader_string(ReplayReader *reader, char *out, size_t capacity);

/* ------------------------------------------------------------------ */
/* The replays folder                                                   */

/* 6 to 63 bytes of lower-case letters, digits, '.' and '_', ending in
 * ".ovx8", and no device name of Windows. */
int replay_check_name(const char *name);
/* Names of the folder's replays (64-byte slots), the greatest first. */
int replay_list_files(char (*names)[REPLAY_NAME_BYTES], int32_t maximum);
/* Reads one file (or its ".bak" copy); sets the record's file_time. */
int replay_load_file(const char *name, ReplayRecord *out);
/* Writes under the first free "replay_..." or "bestlap_..." name of the
 * current second, reported in `name` (cut to `size`). */
int replay_save_file(const ReplayRecord *record, char *name, size_t size);
/* Writes under a given name, replacing a file of that name. */
int replay_save_file_as(const ReplayRecord *record, const char *name);
/* Renames a replay to "<name>.deleted" (its ".bak" copy stays). */
int replay_delete_file(const char *name);
/* The playlist's valid names in file order; writing it. */
int replay_read_playlist(char (*names)[REPLAY_NAME_BYTES], int32_t maximum);
int replay_write_playlist(const char (*names)[REPLAY_NAME_BYTES], int32_t count);
/* The playlist payload's valid names (the reader of the file above). */
int replay_parse_playlist(const uint8_t *bytes, size_t size, char (*names)[REPLAY_NAME_BYTES], int32_t maximum);

/* ------------------------------------------------------------------ */
/* Keyframes                                                            */

/* Puts a REPLAY_KEYFRAME_BYTES keyframe's car state into car `car` of the
 * race at guest address `race` (its links, control bytes and record
 * addresses kept), between two steps, in the lifted code's round toward
 * zero. */
void replay_restore_car_state(uint32_t race, int32_t car, const uint8_t *keyframe);
/* The same for a session's race in its build's float mode, between two of
 * its steps, with what a playback does around it: the first keyframe of
 * a playback starts the race clock at 100 with the count-down over, and
 * the car's sub-step fraction starts at 0. 1, or 0 without a race or for
 * a car outside it. */
int race_session_restore_keyframe(RaceSession *session, int32_t car, const uint8_t *keyframe, int first);

#endif
