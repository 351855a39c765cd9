/*
 * host_local.h: what the files of the host layer share.
 *
 * The portable files (listing, folder copy, user root, pictures) are
 * written against the few primitives below; host_file_posix.cpp and
 * host_file_win32.cpp provide them, one back end per build.
 */
#ifndef KIVO_PLATFORM_HOST_LOCAL_H
#define KIVO_PLATFORM_HOST_LOCAL_H

#include "platform/host/host.h"

#include <stdio.h>

/* Longest path, in UTF-16 units with its terminator, that any function
 * takes; the same bound holds on both back ends. */
enum { PLAT_PATH_UNITS = 32768 };

/* Path buffers of the folder copy and the migration. */
enum { PLAT_COPY_PATH_BYTES = 1200 };

/* --- path text (host_path.cpp) --- */

/* 1 when `text` is well-formed UTF-8: no stray continuation bytes, no
 * overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
 * sequence. */
int plat_utf8_valid(const char *text);
/* Converts strictly into `out` (capacity in units, terminator included);
 * with `out` null only counts. Returns the units without the terminator,
 * -1 for invalid UTF-8 or when the result does not fit. */
int plat_utf8_to_utf16(const char *text, uint16_t *out, size_t capacity);
/* The reverse; an unpaired surrogate fails. Returns the bytes without the
 * terminator, -1 on failure. */
int plat_utf16_to_utf8(const uint16_t *text, char *out, size_t capacity);
/* 1 when a path may be handed to the host: valid UTF-8 that fits the
 * UTF-16 path bound. */
int plat_path_ok(const char *path);

/* Writes "<folder><sep><name>" (no separator added when `folder` already
 * ends in one), plus a trailing separator when asked. 0 when it does not
 * fit. */
int plat_path_join(char *out, size_t size, const char *folder, const char *name, int trailing_separator);

/* A write of a file named `target_name` goes through a sibling named
 * "<target_name>.tmp-<process id>-<counter>". 1 when `name` is exactly
 * such a name, with the process id in *out_pid. */
int plat_temp_sibling_pid(const char *name, const char *target_name, unsigned long long *out_pid);

/* --- back-end primitives (host_file_<os>.cpp, host_dir_<os>.cpp) --- */

/* The native folder separator, and the line end of a text-mode write. */
extern const char plat_separator;
extern const char plat_line_end[];

/* fopen by UTF-8 path; null for a path that is not plat_path_ok. */
FILE *plat_fopen(const char *path, const char *mode);


/* --- pictures (host_jpeg_scan.cpp) --- */

/* 0 for a JPEG (starting with its start-of-image marker) that stb_image
 * would mishandle: a Huffman table of more than 256 codes, a scan using a
 * table never defined, a component no scan decoded. */
int plat_jpeg_stb_safe(const uint8_t *data, size_t length);

/* --- user root (host_user_root.cpp) --- */

/* The one-time copy of the former product folder into a fresh `root`. */
void plat_user_root_migrate(const char *root);

#endif
