/*
 * host_file_posix.cpp: files by UTF-8 path on POSIX hosts.
 *
 * Paths are checked strictly and then used as they are: the file system
 * takes UTF-8 bytes directly. A write goes to a temporary sibling that is
 * flushed to the disk, renamed over the target and made durable with a
 * flush of the folder, so a crash leaves the old file or the new one,
 * never a mixture. What a write that died left of its temporary sibling
 * goes at the next write of the same file.
 */
#include "platform/host/host_local.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>

struct HostFile {
    int fd;
    uint64_t size;
    int64_t modified;
};

FILE *plat_fopen(const char *path, const char *mode)
{
    if (!plat_path_ok(path)) {
        errno = EINVAL;
        return nullptr;
    }
    return fopen(path, mode);
}

HostFile *plat_file_open(const char *path)
{
    if (!plat_path_ok(path)) {
        errno = EINVAL;
        return nullptr;
    }
    /* Without O_NONBLOCK a pipe in the file's place would stall the open
     * until some writer came; it opens at once this way and is refused
     * below because it has no size. */
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int reason = EISDIR;
    off_t end = -1;
    /* A folder opens read-only here but not on Windows; refuse it the same
     * way. */
    if (fstat(fd, &st) != 0)
        reason = errno;
    else if (!S_ISDIR(st.st_mode) && (end = lseek(fd, 0, SEEK_END)) < 0)
        reason = errno;
    int flags = end >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (end >= 0)
            reason = errno;
        close(fd);
        errno = reason;
        return nullptr;
    }
    HostFile *file = (HostFile *)malloc(sizeof(HostFile));
    if (!file) {
        close(fd);
        errno = ENOMEM;
        return nullptr;
    }
    file->fd = fd;
    file->size = uint64_t(end);
    file->modified = int64_t(st.st_mtime);
    return file;
}

uint64_t plat_file_read_at(HostFile *file, uint64_t offset, void *buffer, uint64_t length)
{
    if (!file || !buffer || offset >= file->size)
        return 0;
    /* The size taken at opening is the file's length for its readers. */
    if (length > file->size - offset)
        length = file->size - offset;
    /* One positioned read per piece: no seek, and no buffer in between,
     * which a reader that jumps about would never reuse. */
    int fd = file->fd;
    uint8_t *to = (uint8_t *)buffer;
    uint64_t done = 0;
    while (done < length) {
        size_t want = length - done > (uint64_t)SSIZE_MAX ? (size_t)SSIZE_MAX : size_t(length - done);
        ssize_t got = pread(fd, to + done, want, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    return done;
}

uint64_t plat_file_size(const HostFile *file) { return file ? file->size : 0; }

int64_t plat_file_time(const HostFile *file) { return file ? file->modified : 0; }

void plat_file_close(HostFile *file)
{
    if (!file)
        return;
    close(file->fd);
    free(file);
}

static int plat_write_all(int fd, const uint8_t *data, uint64_t length)
{
    while (length > 0) {
        size_t chunk = length > (1u << 30) ? (1u << 30) : size_t(length);
        ssize_t n = write(fd, data, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        data += n;
        length -= uint64_t(n);
    }
    return 1;
}

/* The folder holding `path`, as a new string; null without memory. */
static char *plat_parent_folder(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (!slash)
        return strdup(".");
    if (slash == path)
        return strdup("/");
    return strndup(path, size_t(slash - path));
}

/* Flushes the folder holding `path` so that a rename in it survives a
 * crash. Some file systems cannot flush a folder; the rename has happened
 * by then, so that is no failure of the write. */
static void plat_sync_parent(const char *path)
{
    char *folder = plat_parent_folder(path);
    if (!folder)
        return;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    free(folder);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

/* A writer holds a lock on its temporary file from just after making it
 * until the rename, so a file of the temporary pattern that can be locked
 * was left by a write that died (a crash, a kill, a full disk). Process
 * ids do not tell: in a container's process namespace the next run gets
 * the same one. */
static void plat_remove_stale_temps(const char *path)
{
    char *folder = plat_parent_folder(path);
    DIR *dir = folder ? opendir(folder) : nullptr;
    free(folder);
    if (!dir)
        return;
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    unsigned long long pid;
    while (struct dirent *entry = readdir(dir)) {
        if (!plat_temp_sibling_pid(entry->d_name, name, &pid))
            continue;
        int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

/* Takes the writer's lock on the temporary file just made at `temp`. 0
 * when a cleaner of stale files took it first and removes the name (the
 * caller tries the next name). Where the file system has no locks the
 * write goes on without, and its leftovers stay. */
static int plat_hold_temp(int fd, const char *temp)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(temp, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

int plat_write_file(const char *path, const void *data, uint64_t length)
{
    if (!plat_path_ok(path) || (!data && length > 0)) {
        errno = EINVAL;
        return 0;
    }
    static std::atomic<unsigned> counter{0};
    size_t temp_size = strlen(path) + 48;
    char *temp = (char *)malloc(temp_size);
    if (!temp) {
        errno = ENOMEM;
        return 0;
    }
    plat_remove_stale_temps(path);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        snprintf(temp, temp_size, "%s.tmp-%ld-%u", path, long(getpid()), counter++);
        fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd >= 0 && !plat_hold_temp(fd, temp)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        free(temp);
        return 0;
    }
    /* the lock is held until the rename: the file is closed after it */
    int ok = plat_write_all(fd, (const uint8_t *)data, length);
    ok = ok && fsync(fd) == 0;
    ok = ok && rename(temp, path) == 0;
    int reason = errno;
    if (ok)
        plat_sync_parent(path);
    else
        unlink(temp);
    close(fd);
    free(temp);
    errno = reason;
    return ok;
}

int plat_same_file(const char *a, const char *b)
{
    struct stat sa, sb;
    return plat_path_ok(a) && plat_path_ok(b) && stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int plat_remove_file(const char *path)
{
    return plat_path_ok(path) && unlink(path) == 0;
}

int plat_rename_file(const char *source, const char *target)
{
    if (!plat_path_ok(source) || !plat_path_ok(target) || rename(source, target) != 0)
        return 0;
    plat_sync_parent(target);
    return 1;
}

int plat_rename_file_noreplace(const char *source, const char *target)
{
    if (!plat_path_ok(source) || !plat_path_ok(target)) {
        errno = EINVAL;
        return 0;
    }
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return 0;
        /* a file system without the flag: a new link refuses a taken name */
        if (link(source, target) != 0)
            return 0;
        unlink(source);
    }
    plat_sync_parent(target);
    return 1;
}

int plat_free_disk_space(const char *folder, uint64_t *out_bytes)
{
    if (!out_bytes || !plat_path_ok(folder))
        return 0;
    struct statvfs vfs;
    if (statvfs(folder, &vfs) != 0)
        return 0;
    *out_bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    return 1;
}

int plat_full_path(const char *path, char *out, size_t size)
{
    if (!plat_path_ok(path) || !path[0] || !out || size == 0)
        return 0;
    char joined[4096 * 2];
    if (path[0] == '/') {
        if (snprintf(joined, sizeof joined, "%s", path) >= (int)sizeof joined)
            return 0;
    } else {
        char here[4096];
        if (!getcwd(here, sizeof here) || snprintf(joined, sizeof joined, "%s/%s", here, path) >= (int)sizeof joined)
            return 0;
    }
    /* names are copied one by one; ".." takes back the last one */
    size_t length = 0;
    const char *s = joined;
    while (*s) {
        while (*s == '/')
            s++;
        const char *end = s;
        while (*end && *end != '/')
            end++;
        size_t n = size_t(end - s);
        if (n == 0)
            break;
        if (n == 1 && s[0] == '.') {
            s = end;
            continue;
        }
        if (n == 2 && s[0] == '.' && s[1] == '.') {
            while (length > 0 && out[length - 1] != '/')
                length--;
            if (length > 0)
                length--;
        } else {
            if (length + 1 + n + 1 > size)
                return 0;
            out[length++] = '/';
            memcpy(out + length, s, n);
            length += n;
        }
        s = end;
    }
    if (length == 0) {
        if (size < 2)
            return 0;
        out[length++] = '/';
    }
    out[length] = 0;
    return 1;
}
