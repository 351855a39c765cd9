/*
 * host_file_win32.cpp: files by UTF-8 path on Windows.
 *
 * Every path is converted strictly to UTF-16 and handed to the wide
 * functions; the narrow ones would go through the ANSI code page and
 * could not name most of the user's files. A write goes to a temporary
 * sibling that is flushed to the disk and then moved over the target in
 * one step. What a write that died left of its temporary sibling goes at
 * the next write of the same file.
 */
#include "platform/host/host_win32.h"

#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

struct HostFile {
    FILE *stream;
    uint64_t size;
    int64_t modified;
};

/* Seconds from 1601-01-01 (the file time epoch) to 1970-01-01. */
static const int64_t plat_filetime_epoch_seconds = 11644473600LL;

int64_t plat_unix_time(const FILETIME *time)
{
    uint64_t ticks = (uint64_t(time->dwHighDateTime) << 32) | time->dwLowDateTime;
    return int64_t(ticks / 10000000u) - plat_filetime_epoch_seconds;
}

/* Another program holding the file open (a virus scanner, a backup tool,
 * an indexer) makes a move fail for a moment with one of these. */
static int plat_move_retryable(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

/* MoveFileExW with replace and write-through, retried after 10, 20, ...,
 * 90 ms while the error is one of a passing lock. */
static int plat_move_replacing(const wchar_t *source, const wchar_t *target)
{
    for (DWORD wait = 10;; wait += 10) {
        if (MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 1;
        DWORD error = GetLastError();
        if (wait > 90 || !plat_move_retryable(error))
            return 0;
        Sleep(wait);
    }
}

wchar_t *plat_wide_path(const char *path, const char *suffix)
{
    if (!plat_path_ok(path))
        return nullptr;
    int units = plat_utf8_to_utf16(path, nullptr, PLAT_PATH_UNITS);
    size_t suffix_length = suffix ? strlen(suffix) : 0;
    wchar_t *wide = (wchar_t *)malloc((size_t(units) + suffix_length + 1) * sizeof(wchar_t));
    if (!wide)
        return nullptr;
    plat_utf8_to_utf16(path, (uint16_t *)wide, size_t(units) + 1);
    for (size_t i = 0; i < suffix_length; i++)
        wide[units + i] = wchar_t((unsigned char)suffix[i]);
    wide[size_t(units) + suffix_length] = 0;
    return wide;
}

FILE *plat_fopen(const char *path, const char *mode)
{
    wchar_t wide_mode[8];
    size_t n = strlen(mode);
    if (n >= 8)
        return nullptr;
    for (size_t i = 0; i <= n; i++)
        wide_mode[i] = wchar_t((unsigned char)mode[i]);
    wchar_t *wide = plat_wide_path(path, nullptr);
    if (!wide) {
        errno = EINVAL;
        return nullptr;
    }
    FILE *stream = _wfopen(wide, wide_mode);
    int reason = errno;
    /* the C runtime says only "access denied" for a folder; callers name
     * the reason as the POSIX back end does */
    if (!stream && reason == EACCES) {
        DWORD attributes = GetFileAttributesW(wide);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            reason = EISDIR;
    }
    free(wide);
    errno = reason;
    return stream;
}

HostFile *plat_file_open(const char *path)
{
    HostFile *file = (HostFile *)malloc(sizeof(HostFile));
    if (!file)
        return nullptr;
    file->stream = plat_fopen(path, "rb");
    if (!file->stream) {
        int reason = errno;
        free(file);
        errno = reason;
        return nullptr;
    }
    long long end = -1;
    if (_fseeki64(file->stream, 0, SEEK_END) == 0)
        end = _ftelli64(file->stream);
    if (end < 0) {
        int reason = errno;
        fclose(file->stream);
        free(file);
        errno = reason;
        return nullptr;
    }
    file->size = uint64_t(end);
    FILETIME written;
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file->stream));
    file->modified = handle != INVALID_HANDLE_VALUE && GetFileTime(handle, nullptr, nullptr, &written)
                         ? plat_unix_time(&written)
                         : 0;
    return file;
}

uint64_t plat_file_read_at(HostFile *file, uint64_t offset, void *buffer, uint64_t length)
{
    if (!file || !buffer || offset >= file->size)
        return 0;
    /* The size taken at opening is the file's length for its readers. */
    if (length > file->size - offset)
        length = file->size - offset;
    if (_fseeki64(file->stream, (long long)offset, SEEK_SET) != 0)
        return 0;
    return fread(buffer, 1, size_t(length), file->stream);
}

uint64_t plat_file_size(const HostFile *file) { return file ? file->size : 0; }

int64_t plat_file_time(const HostFile *file) { return file ? file->modified : 0; }

void plat_file_close(HostFile *file)
{
    if (!file)
        return;
    fclose(file->stream);
    free(file);
}

static int plat_write_all(HANDLE handle, const uint8_t *data, uint64_t length)
{
    while (length > 0) {
        DWORD chunk = length > (1u << 30) ? DWORD(1u << 30) : DWORD(length);
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            return 0;
        data += written;
        length -= written;
    }
    return 1;
}

/* The reason of a failed write in errno, as the POSIX back end leaves it. */
static int plat_write_reason(DWORD error, const wchar_t *target)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_ACCESS_DENIED: {
        DWORD attributes = GetFileAttributesW(target);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EACCES;
    }
    default: return EIO;
    }
}

/* Writes of this process that have begun and not ended. */
static std::atomic<int> plat_writes_running{0};

/* 1 unless the process is known to have ended; a process that cannot be
 * asked counts as running. */
static int plat_process_running(DWORD id)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    int running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

/* Removes the temporary siblings that writes of `target` left when their
 * process died mid-write: regular files of that name pattern only. A
 * writer keeps its file open without sharing until it closes it for the
 * move, and between the two only its process could tell, so files of
 * running processes stay, and this process's own only while no other
 * write of it runs. Windows gives a finished process's id out again
 * soon, so the next run may well have the id of the one that died. */
static void plat_remove_stale_temps(const wchar_t *target)
{
    size_t length = wcslen(target), cut = length;
    while (cut > 0 && target[cut - 1] != L'\\' && target[cut - 1] != L'/' && target[cut - 1] != L':')
        cut--;
    char name[1024], found[1024];
    if (plat_utf16_to_utf8((const uint16_t *)target + cut, name, sizeof name) < 0)
        return;
    static const wchar_t pattern_tail[] = L".tmp-*";
    wchar_t *pattern = (wchar_t *)malloc((length + 7) * sizeof(wchar_t));
    wchar_t *stale = (wchar_t *)malloc((cut + MAX_PATH + 1) * sizeof(wchar_t));
    if (!pattern || !stale) {
        free(pattern);
        free(stale);
        return;
    }
    memcpy(pattern, target, length * sizeof(wchar_t));
    memcpy(pattern + length, pattern_tail, sizeof pattern_tail);
    memcpy(stale, target, cut * sizeof(wchar_t));
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(pattern, &entry);
    const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
    unsigned long long id;
    for (int more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &entry)) {
        if ((entry.dwFileAttributes & skipped) ||
            plat_utf16_to_utf8((const uint16_t *)entry.cFileName, found, sizeof found) < 0 ||
            !plat_temp_sibling_pid(found, name, &id) || id > 0xFFFFFFFFull)
            continue;
        if (DWORD(id) == GetCurrentProcessId() ? plat_writes_running.load() > 1 : plat_process_running(DWORD(id)))
            continue;
        wcscpy(stale + cut, entry.cFileName);
        DeleteFileW(stale);
    }
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    free(pattern);
    free(stale);
}

int plat_write_file(const char *path, const void *data, uint64_t length)
{
    if (!data && length > 0) {
        errno = EINVAL;
        return 0;
    }
    wchar_t *target = plat_wide_path(path, nullptr);
    if (!target) {
        errno = EINVAL;
        return 0;
    }
    static std::atomic<unsigned> counter{0};
    plat_writes_running++;
    plat_remove_stale_temps(target);
    wchar_t *temp = nullptr;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; attempt++) {
        char suffix[48];
        snprintf(suffix, sizeof suffix, ".tmp-%lu-%u", (unsigned long)GetCurrentProcessId(), counter++);
        free(temp);
        temp = plat_wide_path(path, suffix);
        if (!temp)
            break;
        handle = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    int ok = 0;
    DWORD error = GetLastError();
    if (handle != INVALID_HANDLE_VALUE) {
        ok = plat_write_all(handle, (const uint8_t *)data, length);
        ok = ok && FlushFileBuffers(handle);
        ok = CloseHandle(handle) && ok;
        ok = ok && plat_move_replacing(temp, target);
        error = GetLastError();
        if (!ok)
            DeleteFileW(temp);
    }
    int reason = ok ? 0 : plat_write_reason(error, target);
    plat_writes_running--;
    free(temp);
    free(target);
    if (!ok)
        errno = reason;
    return ok;
}

/* The volume and the file index name a file whatever path reaches it. */
static int plat_file_identity(const char *path, BY_HANDLE_FILE_INFORMATION *out)
{
    wchar_t *wide = plat_wide_path(path, nullptr);
    if (!wide)
        return 0;
    HANDLE handle = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    free(wide);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    int ok = GetFileInformationByHandle(handle, out) != 0;
    CloseHandle(handle);
    return ok;
}

int plat_same_file(const char *a, const char *b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return plat_file_identity(a, &ia) && plat_file_identity(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

int plat_remove_file(const char *path)
{
    wchar_t *wide = plat_wide_path(path, nullptr);
    if (!wide)
        return 0;
    int ok = DeleteFileW(wide) != 0;
    free(wide);
    return ok;
}

int plat_rename_file(const char *source, const char *target)
{
    wchar_t *from = plat_wide_path(source, nullptr);
    wchar_t *to = plat_wide_path(target, nullptr);
    int ok = from && to && plat_move_replacing(from, to);
    free(from);
    free(to);
    return ok;
}

int plat_rename_file_noreplace(const char *source, const char *target)
{
    wchar_t *from = plat_wide_path(source, nullptr);
    wchar_t *to = plat_wide_path(target, nullptr);
    int ok = 0, reason = EINVAL;
    for (DWORD wait = 10; from && to; wait += 10) {
        if (MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH)) {
            ok = 1;
            break;
        }
        DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            reason = EEXIST;
            break;
        }
        reason = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT : EIO;
        if (wait > 90 || !plat_move_retryable(error))
            break;
        Sleep(wait);
    }
    free(from);
    free(to);
    if (!ok)
        errno = reason;
    return ok;
}

int plat_free_disk_space(const char *folder, uint64_t *out_bytes)
{
    if (!out_bytes)
        return 0;
    wchar_t *wide = plat_wide_path(folder, nullptr);
    if (!wide)
        return 0;
    ULARGE_INTEGER available;
    int ok = GetDiskFreeSpaceExW(wide, &available, nullptr, nullptr) != 0;
    free(wide);
    if (ok)
        *out_bytes = available.QuadPart;
    return ok;
}

int plat_full_path(const char *path, char *out, size_t size)
{
    if (!path || !path[0] || !out || size == 0)
        return 0;
    wchar_t *wide = plat_wide_path(path, nullptr);
    if (!wide)
        return 0;
    wchar_t full[4096];
    DWORD units = GetFullPathNameW(wide, 4096, full, nullptr);
    free(wide);
    if (units == 0 || units >= 4096)
        return 0;
    return plat_utf16_to_utf8((const uint16_t *)full, out, size) > 0;
}
