/*
 * host.h: the host layer under everything (files, folders, the user root,
 * pictures, the clock, scripted confirmations, the float unit's rounding
 * mode) and the byte readers every reader of outside data uses.
 *
 * This is the SDL-free layer of the platform: it builds for Linux
 * (POSIX back end) and for Windows (Win32 back end) and is what the disc
 * readers and every other portable library stand on.
 *
 * All paths are UTF-8. Results: 1 success / 0 failure, null for a failed
 * allocation-returning call. Nothing here prints, except the one line of
 * the user-root migration.
 */
#ifndef KIVO_PLATFORM_HOST_HOST_H
#define KIVO_PLATFORM_HOST_HOST_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* An open host file, read-only, with its size taken once at opening. */
typedef struct HostFile HostFile;

/* One file of a folder listing. */
typedef struct FileListEntry {
    char name[128];   /* without folder; names of 128 bytes or more are not listed */
    uint64_t size;
    int64_t modified; /* last write time, Unix seconds */
} FileListEntry;

/* --- files --- */
/* Paths are checked strictly: malformed UTF-8 fails every call. A failed
 * open leaves the reason in errno (EINVAL for a path that is not valid
 * UTF-8 or too long, EISDIR for a folder). */
HostFile *plat_file_open(const char *path);
/* Bytes read (0 .. length) at an absolute offset; reads stop at the size
 * taken at opening, and an offset at or past it reads nothing. */
uint64_t plat_file_read_at(HostFile *file, uint64_t offset, void *buffer, uint64_t length);
uint64_t plat_file_size(const HostFile *file);
void plat_file_close(HostFile *file); /* null is accepted */
/* A C stream by UTF-8 path, for the few files read or appended a line at
 * a time (settings, logs); null for a path that is not valid. */
FILE *plat_fopen(const char *path, const char *mode);

/* UTF-16 units (without a terminator) that the host's wide file
 * functions take for a UTF-8 path; -1 when it is not valid UTF-8. */
int plat_utf16_units(const char *path);

/* Writes through a temporary sibling, flushed, then atomically replaces
 * the target. A failed write leaves the reason in errno. */
int plat_write_file(const char *path, const void *data, uint64_t length);
/* 1 when both paths name one existing file (also through links or other
 * spellings). */
int plat_same_file(const char *a, const char *b);
/* `path` made absolute against the current folder, with "." and ".."
 * names resolved and repeated separators joined, without looking at what
 * is on disk. 0 when it is not valid or the result does not fit. */
int plat_full_path(const char *path, char *out, size_t size);
int plat_remove_file(const char *path);
int plat_copy_file(const char *source, const char *target);
/* Both folders end in a separator. 1 when every file below the source was
 * copied (a missing source has none); symbolic links are not followed,
 * and an entry whose path does not fit fails instead of being shortened. */
int plat_copy_folder(const char *source, const char *target);
int plat_free_disk_space(const char *folder, uint64_t *out_bytes);
/* Last write time (Unix seconds) of an open file, taken at opening. */
int64_t plat_file_time(const HostFile *file);
/* Moves `source` over `target` in one step, replacing a file of that
 * name. On Windows sharing and lock errors (another program reading the
 * target) are retried for a moment before the move fails. */
int plat_rename_file(const char *source, const char *target);
/* Moves `source` onto `target` in one step only when no file of that name
 * exists: 0 with errno EEXIST when one does (it is left as it was), 0 with
 * another errno for any other failure. */
int plat_rename_file_noreplace(const char *source, const char *target);
/* Removes an empty folder. */
int plat_remove_folder(const char *path);
/* Files of `folder` whose names end in `suffix`, sorted by name, highest
 * first. Returns the count written. */
int plat_list_files(const char *folder, const char *suffix, FileListEntry *entries, int capacity);

/* --- folders --- */
/* 1 when `path` names an existing folder. */
int plat_folder_exists(const char *path);
/* 1 when the folder was created or already exists as a folder. */
int plat_make_folder(const char *path);

/* Folder walk. Entries "." and ".." never appear. */
typedef struct HostDir HostDir;

enum { PLAT_ENTRY_FILE = 1, PLAT_ENTRY_FOLDER = 2, PLAT_ENTRY_OTHER = 3 };

typedef struct HostDirInfo {
    int kind;         /* PLAT_ENTRY_*; links count as OTHER unless followed */
    uint64_t size;
    int64_t modified; /* Unix seconds */
} HostDirInfo;

/* Null when the folder cannot be read; `missing` (may be null) is then
 * set to 1 when it does not exist or is not a folder at all. */
HostDir *plat_dir_open(const char *folder, int *missing);
/* 1 with the next name (valid only until the next call; empty or not
 * valid UTF-8 when the host's name has no UTF-8 form), 0 at the end, -1
 * when reading the folder failed. */
int plat_dir_next(HostDir *dir, const char **name);
/* Kind, size and time of the entry last returned; symbolic links (and
 * other reparse points) are followed only when asked. 0 when unknown. */
int plat_dir_info(HostDir *dir, int follow_links, HostDirInfo *info);
void plat_dir_close(HostDir *dir);
/* Kind, size and time of what `path` names: 1 with `info`, 0 when nothing
 * is there, -1 when that cannot be told (no access to a folder on the
 * way, a path that is not valid UTF-8). */
int plat_path_info(const char *path, int follow_links, HostDirInfo *info);
/* Creates every missing folder along `path` ('/' or the native separator
 * between the names); 1 when the last one exists afterwards. */
int plat_make_folders(const char *path);
/* Moves a folder to a path where nothing exists yet; an existing target
 * is never replaced, not even an empty folder. 0 when either path is bad,
 * the source is missing or the target exists. */
int plat_move_folder(const char *from, const char *to);

/* --- user root --- */
/* The per-user application-data folder ("APPDATA", or its XDG stand-in),
 * without trailing separators (so "/" gives ""); 0 when unset, empty or
 * too long. */
int plat_user_data_base(char *buffer, size_t size);
/* "<per-user data folder>/KivoEngine/KivoEngine/" from the environment
 * (APPDATA on Windows, $XDG_DATA_HOME or ~/.local/share elsewhere); 0 when
 * that is unset or empty or the result does not fit. */
int plat_user_root_env(char *buffer, size_t size);
/* The user root (created if needed) after the one-time migration of the
 * former product folder; caller frees with free(). Null on failure. */
char *plat_user_root(void);

/* --- graphics back-end names --- */
const char *video_backend_name(int backend);
int video_backend_from_name(const char *name);
const char *video_backend_error(int backend);

/* --- pictures --- */
/* RGBA8, rows top-down, caller frees with free(); null on any failure. */
uint8_t *plat_load_png(const char *path, int *out_width, int *out_height);
/* A new PNG file image of a JPEG picture of 1 to 4,096 pixels a side;
 * caller frees with free(). 0 with both outputs cleared on failure. */
int plat_jpeg_to_png(const uint8_t *jpeg, size_t length, uint8_t **out_png, size_t *out_length);
/* RGBA pixels, rows top-down, as an 8-bit RGBA PNG image from malloc;
 * null when it cannot be made. */
uint8_t *plat_png_encode_rgba(const uint8_t *pixels, int width, int height, int *out_length);

/* --- checksums --- */
/* zlib's CRC-32 (crc32(crc, bytes, size) for any size): 0 starts a new
 * one, the result continues it; null bytes leave crc as it is. */
uint32_t plat_crc32(uint32_t crc, const void *bytes, size_t size);

/* --- clock --- */
uint64_t plat_now_ns(void);
void plat_sleep_ms(uint32_t milliseconds);
/* The local calendar date of a time in seconds since 1970: year, month
 * 1..12, day 1..31. 0 with all three set to 0 when the time cannot be
 * converted. */
int plat_local_date(int64_t seconds, int32_t *year, int32_t *month, int32_t *day);
/* The local clock time of the same: hour 0..23 and minute 0..59; 0 with
 * both set to 0 when the time cannot be converted. */
int plat_local_clock(int64_t seconds, int32_t *hour, int32_t *minute);

/* --- system load --- */
/* The processor time of the whole system since it started, summed over
 * its processors, in one unit of the host's (100 ns on Windows, the
 * kernel's clock ticks elsewhere): idle, kernel (idle included, as
 * Windows counts it) and user. 0 with all three 0 when it cannot be read. */
int plat_system_times(uint64_t *idle, uint64_t *kernel, uint64_t *user);
/* Physical memory in bytes: installed and available to programs now. 0
 * with both 0 when unknown. */
int plat_memory_status(uint64_t *total, uint64_t *available);

/* --- scripted confirmations --- */
void plat_set_dialog_answer(int answer);
int plat_dialog_answer(void);
int plat_confirm(const char *title, const char *text, int is_question);

/* --- numbers --- */
/* A float truncated toward zero to an int32 the same way on every host:
 * values past the range saturate and NaN gives 0 (a plain cast of such
 * a value is undefined). Used wherever outside data or a script's number
 * becomes an integer. */
static inline int32_t plat_trunc_i32(float v)
{
    if (__builtin_expect(v < 2147483648.0f && v >= -2147483648.0f, 1))
        return (int32_t)v;
    return v != v ? 0 : v > 0.0f ? INT32_MAX : INT32_MIN;
}

/* --- bytes --- */
/* Readers work on whole file images in memory: check a range with
 * plat_range_ok before reading it, then read fields with these helpers,
 * which never assume alignment or host byte order. */

/* 1 when [offset, offset + length) lies inside an image of `size` bytes. */
static inline int plat_range_ok(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

static inline uint32_t plat_read_u16le(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8);
}

static inline uint32_t plat_read_u32le(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

static inline uint64_t plat_read_u64le(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return (uint64_t)plat_read_u32le(b) | ((uint64_t)plat_read_u32le(b + 4) << 32);
}

static inline uint32_t plat_read_u16be(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return ((uint32_t)b[0] << 8) | (uint32_t)b[1];
}

static inline uint32_t plat_read_u32be(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | (uint32_t)b[3];
}

static inline float plat_read_f32le(const void *p)
{
    uint32_t bits = plat_read_u32le(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

static inline void plat_write_u32le(void *p, uint32_t v)
{
    uint8_t *b = (uint8_t *)p;
    b[0] = (uint8_t)v;
    b[1] = (uint8_t)(v >> 8);
    b[2] = (uint8_t)(v >> 16);
    b[3] = (uint8_t)(v >> 24);
}

/* --- memory --- */
/* Memory straight from the system for allocators of their own: `bytes` (a
 * multiple of PLAT_PAGES_ALIGN) of zeroed memory at an address that is a
 * multiple of PLAT_PAGES_ALIGN. With `large` set the system is asked to
 * back it with large pages where it offers them, which saves page faults
 * and address translations for memory that is used densely. Null when it
 * cannot be had. */
enum { PLAT_PAGES_ALIGN = 2 * 1024 * 1024 };
void *plat_pages_alloc(size_t bytes, int large);
/* gives back a block of plat_pages_alloc whole; null is accepted */
void plat_pages_free(void *pages, size_t bytes);

/* --- process arguments --- */
/* Every program's arguments as UTF-8: on Windows the C runtime hands main
 * them in the ANSI code page, so they are made again, once, from the wide
 * command line (kept for the life of the process); elsewhere they already
 * are UTF-8 and stay as they are. Called first thing in main. */
void plat_utf8_arguments(int *argc, char ***argv);

/* --- child processes --- */
/* A child process this program started and waits for. */
typedef struct HostProcess HostProcess;

enum {
    PLAT_PROCESS_HIDDEN = 1,      /* no window or console of its own */
    PLAT_PROCESS_BELOW_NORMAL = 2 /* scheduled below this program */
};

/* The running program's own file, UTF-8; 0 when it cannot be told or does
 * not fit. */
int plat_program_path(char *out, size_t size);
/* This process's environment as "NAME=value" texts, each ended by a zero
 * byte, with one more zero byte after the last; caller frees with free().
 * Null when it cannot be read. */
char *plat_environment_block(void);
/* Starts the program argv[0] with the arguments argv[0..] (null-ended),
 * each handed over as it is: no shell or command interpreter reads them.
 * `environment` is a block formed as above (null: this process's own).
 * PLAT_PROCESS_* flags. Null when it could not be started. */
HostProcess *plat_process_start(const char *const *argv, const char *environment, int flags);
/* Waits up to `milliseconds` for the child to end: 1 when it has ended
 * (its exit code in *exit_code, which may be null), 0 while it still
 * runs, -1 when it cannot be waited for. */
int plat_process_wait(HostProcess *process, uint32_t milliseconds, int *exit_code);
/* Ends the child at once (with exit code 1 where the host sets one); wait
 * for it afterwards. */
int plat_process_kill(HostProcess *process);
/* Forgets the child; one that still runs goes on by itself. Null is
 * accepted. */
void plat_process_close(HostProcess *process);

/* --- float unit --- */
/* Console-matching computations (motion curves, course vision lookups,
 * font abbreviation, the lifted helpers) run with round toward zero and
 * put the previous mode back afterwards. Files that compute under it are
 * built with the rounding flags (cmake/KivoCommon.cmake) so that the
 * compiler neither folds nor moves float arithmetic across the switch. */
/* Sets round toward zero; returns the mode to hand back to plat_fpu_restore. */
int plat_fpu_round_zero(void);
void plat_fpu_restore(int saved_mode);
/* The checked form, for code that must fail rather than compute under the
 * wrong mode: 1 when round toward zero is in force afterwards (set now or
 * already), with the mode to hand back in *saved_mode; 0 when the mode
 * could not be read or set, the unit then as it was. */
int plat_fpu_round_zero_checked(int *saved_mode);
/* Puts back a mode from plat_fpu_round_zero_checked, touching the unit only
 * when the mode differs; 1 when that mode is in force afterwards. */
int plat_fpu_restore_checked(int saved_mode);

#endif
