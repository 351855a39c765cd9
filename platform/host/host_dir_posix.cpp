/*
 * host_dir_posix.cpp: folders on POSIX hosts: the walk under listings and
 * copies, creating and moving folders, and the per-user data folder.
 *
 * The XDG data folder ($XDG_DATA_HOME, else ~/.local/share) stands where
 * Windows has APPDATA, so the user root lands where SDL's pref path puts
 * it on the same machine.
 */
#include "platform/host/host_local.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Queries, creates, removes and moves folders, and walks their entries one at a time. A walk
// starts with plat_dir_open, advances with plat_dir_next and ends with plat_dir_close;
// plat_dir_info describes the entry returned last by joining its name to the stored folder path.
// Both the single-path query and the walk pass the result of stat, or of lstat when links are not
// followed, through plat_fill_info. A HostDir holds the state of one walk, so separate walks do
// not disturb each other.
const char plat_separator = '/';
const char plat_line_end[] = "\n";

struct HostDir {
    DIR *dir;
    char *folder;      /* with a trailing '/' */
    size_t folder_length;
    char *path;        /* folder + the current name, for stat */
    size_t path_size;
    // Points into the entry readdir returned, so it lasts only until the next step or the close;
    // null before the first entry and after the last.
    const char *name;
};

int plat_folder_exists(const char *path)
{
    struct stat st;
    return plat_path_ok(path) && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int plat_make_folder(const char *path)
{
    if (!plat_path_ok(path))
        return 0;
    if (mkdir(path, 0777) == 0)
        return 1;
    // EEXIST also comes back for a plain file of that name, so only an existing folder counts as
    // success.
    return errno == EEXIST && plat_folder_exists(path);
}

int plat_remove_folder(const char *path)
{
    return plat_path_ok(path) && rmdir(path) == 0;
}

static void plat_fill_info(const struct stat *st, HostDirInfo *info)
{
    info->kind = S_ISREG(st->st_mode) ? PLAT_ENTRY_FILE : S_ISDIR(st->st_mode) ? PLAT_ENTRY_FOLDER : PLAT_ENTRY_OTHER;
    info->size = uint64_t(st->st_size);
    info->modified = int64_t(st->st_mtime);
}

int plat_path_info(const char *path, int follow_links, HostDirInfo *info)
{
    if (!info || !plat_path_ok(path))
        return -1;
    struct stat st;
    // 0 means nothing is at the path, -1 that it could not be examined.
    if ((follow_links ? stat(path, &st) : lstat(path, &st)) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    plat_fill_info(&st, info);
    return 1;
}

int plat_move_folder(const char *from, const char *to)
{
    if (!plat_path_ok(from) || !plat_path_ok(to))
        return 0;
    /* A plain rename replaces an empty folder at the target. */
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 1;
    if (errno != EINVAL && errno != ENOSYS)
        return 0;
    /* A file system without the no-replace rename: look first. */
    struct stat st;
    // lstat sees a dangling link too, so the target counts as free only on ENOENT.
    if (lstat(to, &st) == 0 || errno != ENOENT)
        return 0;
    return rename(from, to) == 0;
}

int plat_user_data_base(char *buffer, size_t size)
{
    const char *base = getenv("XDG_DATA_HOME");
    const char *append = "";
    if (!base || !base[0]) {
        base = getenv("HOME");
        append = "/.local/share";
        if (!base || !base[0])
            return 0;
    }
    size_t length = strlen(base);
    // A HOME of /home/u/ gives /home/u/.local/share, without a doubled slash.
    while (length > 0 && base[length - 1] == '/')
        length--;
    size_t append_length = strlen(append);
    if (length + append_length >= size)
        return 0;
    memcpy(buffer, base, length);
    memcpy(buffer + length, append, append_length + 1);
    return 1;
}

HostDir *plat_dir_open(const char *folder, int *missing)
{
    if (missing)
        *missing = 0;
    if (!plat_path_ok(folder))
        return nullptr;
    HostDir *dir = (HostDir *)calloc(1, sizeof(HostDir));
    if (!dir)
        return nullptr;
    dir->dir = opendir(folder);
    if (!dir->dir) {
        if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        free(dir);
        return nullptr;
    }
    size_t length = strlen(folder);
    int add_slash = folder[length - 1] != '/';
    // Room for an added slash and the terminator.
    dir->folder = (char *)malloc(length + 2);
    if (!dir->folder) {
        plat_dir_close(dir);
        return nullptr;
    }
    memcpy(dir->folder, folder, length);
    if (add_slash)
        dir->folder[length++] = '/';
    dir->folder[length] = 0;
    dir->folder_length = length;
    return dir;
}

int plat_dir_next(HostDir *dir, const char **name)
{
    for (;;) {
        // readdir returns null both at the end and on an error; clearing errno first is what tells
        // them apart.
        errno = 0;
        struct dirent *entry = readdir(dir->dir);
        if (!entry) {
            dir->name = nullptr;
            return errno ? -1 : 0;
        }
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        dir->name = entry->d_name;
        *name = entry->d_name;
        return 1;
    }
}

int plat_dir_info(HostDir *dir, int follow_links, HostDirInfo *info)
{
    if (!dir->name)
        return 0;
    size_t need = dir->folder_length + strlen(dir->name) + 1;
    // The buffer only grows and is reused for the whole walk; need counts the terminator, so
    // folder a/ with name bc takes 5 bytes.
    if (need > dir->path_size) {
        char *grown = (char *)realloc(dir->path, need);
        if (!grown)
            return 0;
        dir->path = grown;
        dir->path_size = need;
    }
    memcpy(dir->path, dir->folder, dir->folder_length);
    strcpy(dir->path + dir->folder_length, dir->name);
    struct stat st;
    if ((follow_links ? stat(dir->path, &st) : lstat(dir->path, &st)) != 0)
        return 0;
    plat_fill_info(&st, info);
    return 1;
}

void plat_dir_close(HostDir *dir)
{
    if (!dir)
        return;
    // plat_dir_open also comes here with a half-built walk, whose null pointers free accepts.
    if (dir->dir)
        closedir(dir->dir);
    free(dir->folder);
    free(dir->path);
    free(dir);
}
