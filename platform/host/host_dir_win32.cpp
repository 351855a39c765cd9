/*
 * host_dir_win32.cpp: folders on Windows: the walk under listings and
 * copies (FindFirstFileW/FindNextFileW), creating and moving folders, and
 * APPDATA.
 */
#include "platform/host/host_win32.h"

#include <stdlib.h>
#include <string.h>

// Queries, creates, removes and moves folders through the wide-character calls, converting each
// UTF-8 path with plat_wide_path and freeing the result after use. A walk runs from plat_dir_open
// through repeated plat_dir_next to plat_dir_close. Opening already fetches the first entry, so
// the unread flag hands that one over before FindNextFileW is asked for more. plat_dir_info reads
// the record that plat_dir_next left in the HostDir, so it must be called before the next step
// overwrites it.
const char plat_separator = '\\';
const char plat_line_end[] = "\r\n";

struct HostDir {
    HANDLE find; /* INVALID_HANDLE_VALUE for an empty folder */
    WIN32_FIND_DATAW data;
    int unread; /* `data` holds an entry not yet returned */
    int current; /* `data` is the entry last returned */
    // cFileName holds at most MAX_PATH units and a unit needs at most three bytes of UTF-8, so a
    // converted name fits.
    char name[4 * MAX_PATH + 1];
};

static DWORD plat_attributes(const char *path)
{
    wchar_t *wide = plat_wide_path(path, nullptr);
    if (!wide)
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = GetFileAttributesW(wide);
    free(wide);
    return attributes;
}

int plat_folder_exists(const char *path)
{
    DWORD attributes = plat_attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int plat_make_folder(const char *path)
{
    wchar_t *wide = plat_wide_path(path, nullptr);
    if (!wide)
        return 0;
    int ok = CreateDirectoryW(wide, nullptr) != 0;
    // Taken before free, which may change the thread's last error; it means something only when ok
    // is 0.
    DWORD error = GetLastError();
    free(wide);
    // A plain file of that name gives the same error, so the folder check decides whether this is
    // success.
    return ok || (error == ERROR_ALREADY_EXISTS && plat_folder_exists(path));
}

int plat_remove_folder(const char *path)
{
    wchar_t *wide = plat_wide_path(path, nullptr);
    // wide may be null here; the && then skips the removal and free accepts null.
    int ok = wide && RemoveDirectoryW(wide) != 0;
    free(wide);
    return ok;
}

int plat_path_info(const char *path, int follow_links, HostDirInfo *info)
{
    wchar_t *wide = info ? plat_wide_path(path, nullptr) : nullptr;
    if (!wide)
        return -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    int rc = 1;
    if (!GetFileAttributesExW(wide, GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        // A missing name and a missing parent folder both count as absent (0); other errors give
        // -1.
        rc = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && follow_links) {
        /* the attributes above are the link's own; the target's come
         * through a handle opened on it */
        HANDLE handle = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION target;
        if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &target)) {
            rc = -1;
        } else {
            // The flag is dropped so that the test below reports the target as a file or folder
            // instead of PLAT_ENTRY_OTHER.
            data.dwFileAttributes = target.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_REPARSE_POINT);
            data.nFileSizeHigh = target.nFileSizeHigh;
            data.nFileSizeLow = target.nFileSizeLow;
            data.ftLastWriteTime = target.ftLastWriteTime;
        }
        // The handle can be open even when the query on it failed, so closing does not depend on
        // rc.
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    free(wide);
    if (rc != 1)
        return rc;
    DWORD attributes = data.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info->kind = PLAT_ENTRY_OTHER;
    else
        info->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PLAT_ENTRY_FOLDER : PLAT_ENTRY_FILE;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    info->size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info->modified = plat_unix_time(&data.ftLastWriteTime);
    return 1;
}

int plat_move_folder(const char *from, const char *to)
{
    wchar_t *wide_from = plat_wide_path(from, nullptr);
    wchar_t *wide_to = plat_wide_path(to, nullptr);
    /* without MOVEFILE_REPLACE_EXISTING an existing target fails the move */
    int ok = wide_from && wide_to && MoveFileExW(wide_from, wide_to, 0) != 0;
    // One conversion may have failed while the other succeeded, so both are freed whatever
    // happened.
    free(wide_from);
    free(wide_to);
    return ok;
}

int plat_user_data_base(char *buffer, size_t size)
{
    wchar_t *value = (wchar_t *)malloc(PLAT_PATH_UNITS * sizeof(wchar_t));
    if (!value)
        return 0;
    DWORD units = GetEnvironmentVariableW(L"APPDATA", value, PLAT_PATH_UNITS);
    // The call returns 0 for an unset variable and the size it needs when the buffer is too small,
    // so both ends of the range are checked before value is read.
    int ok = units > 0 && units < PLAT_PATH_UNITS && plat_utf16_to_utf8((const uint16_t *)value, buffer, size) > 0;
    free(value);
    if (!ok)
        return 0;
    size_t length = strlen(buffer);
    while (length > 0 && (buffer[length - 1] == '\\' || buffer[length - 1] == '/'))
        buffer[--length] = 0;
    return 1;
}

HostDir *plat_dir_open(const char *folder, int *missing)
{
    if (missing)
        *missing = 0;
    if (!plat_path_ok(folder))
        return nullptr;
    size_t length = strlen(folder);
    int has_separator = folder[length - 1] == '\\' || folder[length - 1] == '/';
    wchar_t *pattern = plat_wide_path(folder, has_separator ? "*" : "\\*");
    if (!pattern)
        return nullptr;
    HostDir *dir = (HostDir *)calloc(1, sizeof(HostDir));
    if (!dir) {
        free(pattern);
        return nullptr;
    }
    dir->find = FindFirstFileW(pattern, &dir->data);
    // Kept now because free and the attribute query below can replace the last error, and the
    // empty-folder test still needs this one.
    DWORD error = GetLastError();
    free(pattern);
    if (dir->find != INVALID_HANDLE_VALUE) {
        // data already holds the first entry; without this mark plat_dir_next would step past it.
        dir->unread = 1;
        return dir;
    }
    DWORD attributes = plat_attributes(folder);
    DWORD attributes_error = GetLastError();
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        error == ERROR_FILE_NOT_FOUND)
        return dir; /* a folder without even "." (a drive root): empty */
    free(dir);
    if (missing) {
        // Something that exists but is no folder counts as missing; a folder that exists but could
        // not be listed does not.
        if (attributes != INVALID_FILE_ATTRIBUTES)
            *missing = !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        else
            *missing = attributes_error == ERROR_FILE_NOT_FOUND || attributes_error == ERROR_PATH_NOT_FOUND;
    }
    return nullptr;
}

int plat_dir_next(HostDir *dir, const char **name)
{
    // Cleared first, so that after the end or a failed step plat_dir_info returns 0 instead of
    // describing an old entry.
    dir->current = 0;
    for (;;) {
        if (dir->find == INVALID_HANDLE_VALUE)
            return 0;
        if (!dir->unread) {
            if (!FindNextFileW(dir->find, &dir->data))
                return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
        }
        // Cleared before the dot names are skipped; otherwise continue would meet the same entry
        // forever.
        dir->unread = 0;
        const wchar_t *wide = dir->data.cFileName;
        if (wcscmp(wide, L".") == 0 || wcscmp(wide, L"..") == 0)
            continue;
        /* A name with an unpaired surrogate has no UTF-8 form: empty. */
        if (plat_utf16_to_utf8((const uint16_t *)wide, dir->name, sizeof dir->name) < 0)
            dir->name[0] = 0;
        dir->current = 1;
        *name = dir->name;
        return 1;
    }
}

int plat_dir_info(HostDir *dir, int follow_links, HostDirInfo *info)
{
    if (!dir->current)
        return 0;
    DWORD attributes = dir->data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !follow_links)
        info->kind = PLAT_ENTRY_OTHER;
    else
        info->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PLAT_ENTRY_FOLDER : PLAT_ENTRY_FILE;
    info->size = (uint64_t(dir->data.nFileSizeHigh) << 32) | dir->data.nFileSizeLow;
    info->modified = plat_unix_time(&dir->data.ftLastWriteTime);
    return 1;
}

void plat_dir_close(HostDir *dir)
{
    if (!dir)
        return;
    // An empty folder was opened without a search handle, so there is none to close.
    if (dir->find != INVALID_HANDLE_VALUE)
        FindClose(dir->find);
    free(dir);
}
