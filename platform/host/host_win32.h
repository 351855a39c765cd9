/*
 * host_win32.h: what the files of the Win32 back end share: UTF-8 paths
 * turned into the wide strings of the Windows file functions.
 */
#ifndef KIVO_PLATFORM_HOST_WIN32_H
#define KIVO_PLATFORM_HOST_WIN32_H

#include "platform/host/host_local.h"

#include <windows.h>

static_assert(sizeof(wchar_t) == sizeof(uint16_t), "Windows wide characters are UTF-16 units");

/* A new wide copy of `path` (strictly converted, within the path bound)
 * with `suffix` (ASCII, may be null) appended; free() it. Null for an
 * invalid or too long path. */
wchar_t *plat_wide_path(const char *path, const char *suffix);

/* A file time as Unix seconds. */
int64_t plat_unix_time(const FILETIME *time);

#endif
