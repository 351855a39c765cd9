/*
 * integrations_local.h: what the files of chat presence and the
 * self-update share: the pipe and network back ends (POSIX and Win32 side
 * by side), the frame and text builders of presence, and the readers and
 * file steps of the update.
 */
#ifndef KIVO_FRONTEND_INTEGRATIONS_LOCAL_H
#define KIVO_FRONTEND_INTEGRATIONS_LOCAL_H

#include "frontend/integrations/integrations.h"

#include <stdarg.h>

#if defined(__GNUC__)
#define INTEGRATIONS_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define INTEGRATIONS_PRINTF(f, a)
#endif

/* ================================================================== */
/* Chat presence                                                        */

enum {
    PRESENCE_OP_HANDSHAKE = 0,
    PRESENCE_OP_FRAME = 1,
    PRESENCE_OP_CLOSE = 2,
    PRESENCE_OP_PING = 3,
    PRESENCE_OP_PONG = 4,
    PRESENCE_HEADER = 8,            /* opcode and payload length, u32 little-endian each */
    PRESENCE_WRITE_MAX = 2048,      /* payload bytes we send at most */
    PRESENCE_FRAME_MAX = 6144,      /* a received frame announcing more drops the link */
    PRESENCE_RECEIVE = 8192,        /* unparsed bytes kept */
    PRESENCE_READ = 1024,           /* bytes asked for by one read */
    PRESENCE_ACTIVITY_MAX = 1700,   /* the activity object, written whole or not at all */
    PRESENCE_ID_BYTES = 128,
    PRESENCE_LOG_BYTES = 1600,
    PRESENCE_NONCE_BYTES = 37,      /* 36 characters and the NUL */
    PRESENCE_SLUG_MAX = 191,
    PRESENCE_RETRY_MS = 60000,
    PRESENCE_CHANGE_MS = 5000,      /* a changed activity waits this long after the last send */
    PRESENCE_REPEAT_MS = 60000      /* an unchanged one is sent again after this */
};

/* --- the pipe (presence_pipe_posix.cpp, presence_pipe_win32.cpp) --- */

typedef struct PresencePipe PresencePipe;
/* The first of the client's ten pipes that opens, its name in `name`;
 * null when none does. */
PresencePipe *presence_pipe_open(char *name, size_t size);
/* One read of up to `capacity` bytes that never waits: the count read,
 * 0 when nothing came this time (or an error that leaves the pipe up),
 * -1 when the client closed it or it broke. */
int presence_pipe_read(PresencePipe *pipe, uint8_t *buffer, size_t capacity);
/* 1 when every byte went out within a millisecond. */
int presence_pipe_write(PresencePipe *pipe, const void *bytes, size_t length);
void presence_pipe_close(PresencePipe *pipe);
uint32_t presence_process_id(void);
/* The system's monotonic milliseconds (the tick count). */
uint64_t presence_system_ms(void);

/* The millisecond clock presence times itself by: the tick count, or a
 * test's clock. */
extern uint64_t (*presence_clock_ms)(void);

/* The name part of the client's pipes: "discord-ipc-" and the number. */
extern const char *presence_pipe_prefix;

/* The car's name in the spec tables of a disc image (loaded on first use
 * and kept for the run); null when they do not name it. */
const char *presence_disc_car_name(const char *image, const char *code);

/* --- texts (presence_activity.cpp) --- */

/* JSON string contents of `text` into `out` (with its NUL); the length,
 * -1 when it does not fit. */
int presence_json_escape(const char *text, char *out, size_t size);
/* "tsukuba-circuit-wet" for "Tsukuba Circuit (Wet)"; the length, -1 when
 * longer than 191 characters or it does not fit. */
int presence_course_slug(const char *course, char *out, size_t size);
uint64_t presence_nonce_seed(int64_t unix_time, uint32_t process_id, uint64_t ticks);
/* One xorshift64 step per byte, formatted as a version-4 UUID. */
void presence_make_nonce(uint64_t *state, char out[PRESENCE_NONCE_BYTES]);
/* The activity object of a status; its length, -1 when a text cannot be
 * escaped or the whole does not fit PRESENCE_ACTIVITY_MAX. */
int presence_build_activity(const PresenceStatus *status, uint64_t start_time, char *out, size_t size);

/* --- frames --- */

/* Called with each complete frame; 0 when it dropped the link. */
typedef int (*PresenceFrameFn)(void *user, uint32_t opcode, const uint8_t *payload, uint32_t length);
/* Hands every complete frame at the front of `bytes` to `fn` and sets
 * `*consumed` to their bytes; 0 when a frame announced more than
 * PRESENCE_FRAME_MAX bytes or `fn` dropped the link. */
int presence_parse_frames(const uint8_t *bytes, size_t count, size_t *consumed, PresenceFrameFn fn, void *user);

/* Presence's own status lines (formatted into 1,600 bytes) to the hook. */
void presence_log(const char *format, ...) INTEGRATIONS_PRINTF(1, 2);
/* A line of what presence shows: on standard error and to the hook. */
void presence_log_status(const char *text);

/* ================================================================== */
/* Self-update                                                          */

enum {
    UPDATE_FEED_LIMIT = 1048576,
    UPDATE_ARCHIVE_LIMIT = 536870912,
    UPDATE_LIST_LIMIT = 65536,      /* kivo-update.list as written */
    UPDATE_LIST_READ = 65535,       /* and as read */
    UPDATE_PATH_MAX = 400,          /* a path of the list */
    UPDATE_VERSION_BYTES = 32,
    UPDATE_URL_BYTES = 1024,
    UPDATE_DIGEST_HEX = 64,
    UPDATE_VERSION_MAX = 1000000,
    UPDATE_FOLDER_BYTES = 4096,
    UPDATE_HOST_BYTES = 256,
    UPDATE_OWNER_BYTES = 128,
    UPDATE_STATUS_BYTES = 160,
    UPDATE_ERROR_BYTES = 256
};

/* Archive entries are refused before anything is inflated when one
 * declares more than this, or all together more than the total: the
 * release's own files stay far below both, and no archive may make the
 * update fill the disk or the memory. */
#define UPDATE_ENTRY_LIMIT ((uint64_t)1 << 30)
#define UPDATE_TOTAL_LIMIT ((uint64_t)2 << 30)

/* What the feed names for this program (written by the update thread
 * before the state becomes 2). */
typedef struct UpdateRelease {
    char version[UPDATE_VERSION_BYTES];
    char url[UPDATE_URL_BYTES];
    char digest[UPDATE_DIGEST_HEX + 1]; /* lower case */
    uint64_t size;
} UpdateRelease;

/* Where the releases are: the service's API and web hosts, the owner
 * account, and this platform's archive suffix. */
typedef struct UpdateFeed {
    char api_host[UPDATE_HOST_BYTES];
    char web_host[UPDATE_HOST_BYTES];
    char owner[UPDATE_OWNER_BYTES];
    const char *archive_suffix;
} UpdateFeed;

/* --- the feed (update_release.cpp) --- */

/* Three numbers joined by '.', no leading zeros, each at most 1,000,000. */
int update_parse_version(const char *text, uint32_t out[3]);
/* 1 when a is newer than b. */
int update_version_newer(const uint32_t a[3], const uint32_t b[3]);
/* The release of a latest-release document for this feed: 1 with
 * `out` filled, 0 when the document is unusable, a draft or a prerelease,
 * or names no fitting archive. */
int update_parse_release(const char *json, size_t length, const UpdateFeed *feed, UpdateRelease *out);
/* The program's own version. */
extern const char update_program_version[];

/* --- staged files (update_files.cpp, update_unpack.cpp) --- */

/* A path of kivo-update.list: 1..400 bytes, no "..", ':', '\\' or byte
 * below 32, not beginning or ending with '/', not the list itself. */
int update_list_path_valid(const char *path, size_t length);
/* Each valid line of a list text (the last may lack its line feed),
 * NUL-terminated for `fn`; the count of valid lines. */
typedef void (*UpdateListFn)(void *user, const char *path);
int update_list_paths(const char *text, size_t length, UpdateListFn fn, void *user);
/* Every file of the archive next to the program as ".kivo-new" with the
 * list; 1 when the archive is the program's release and all was written. */
int update_unpack(const uint8_t *archive, size_t size);

/* The program folder with its trailing separator, and the program file's
 * own name; "" until found. */
const char *update_program_folder(void);
const char *update_program_name(void);
/* The separator of the host's paths. */
extern const char update_separator;

/* --- the host (update_system_posix.cpp, update_system_win32.cpp) --- */

/* The running program's own file (UTF-8, the host's separators); 0 when
 * it cannot be had. */
int update_program_path(char *path, size_t size);
/* Starts `fn` on a thread nobody waits for; 0 when it cannot start. */
int update_start_thread(void (*fn)(void));
int update_sha256(const uint8_t *bytes, size_t length, uint8_t out[32]);
/* The replaced file kept as `old` (replacing an earlier one): 2 when it
 * got a second name and the target stays in place (where the host can
 * link files), 1 when it was moved there, 0 on failure. */
int update_keep_old(const char *target, const char *old);
/* The staged file moved over the target in one step (replacing it); it
 * takes the mode of the file it replaces (the target, else the kept
 * `old`) where the host keeps modes. */
int update_move_in(const char *staged, const char *target, const char *old);
/* A new file's contents made durable before it is moved in. */
int update_sync_file(const char *path);
/* Mode bits of a new file unpacked from an archive entry made on a Unix
 * host (0 when none), applied where the host keeps modes. */
int update_set_new_mode(const char *path, uint32_t unix_mode);

/* --- the network (update_net_posix.cpp, update_net_win32.cpp) --- */

/* What the downloads trust beyond the system: one extra certificate
 * (PEM, from KIVO_UPDATE_CA) and whether the hosts are a test's loopback
 * stand-in (no proxy then). */
typedef struct UpdateNet {
    char *extra_ca;
    size_t extra_ca_length;
    int loopback;
} UpdateNet;
extern UpdateNet update_net;
/* Done once on the main thread before the first download. */
int update_net_init(void);
/* The body of an HTTPS GET (status 200, at most `limit` bytes,
 * NUL-terminated), its length in `*out_length`; null with a reason in
 * `error` on any failure. */
uint8_t *update_download(const char *url, uint64_t limit, uint64_t *out_length, char *error, size_t error_size);

/* 1 once the program is ending: transfers stop, nothing more is written. */
int update_exiting(void);

#endif
