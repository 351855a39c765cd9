/*
 * update_system_posix.cpp: what the self-update needs of a POSIX host:
 * the program's own file, a thread nobody waits for, SHA-256 through
 * libcrypto, and the file steps of an install. A replaced file first gets
 * its ".kivo-old" name as a second link, so that the program's files are
 * never missing: the new file then replaces the old in one rename, with
 * the old one's mode.
 */
#include "frontend/integrations/integrations_local.h"

#include "platform/host/host.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char update_separator = '/';

int update_program_path(char *path, size_t size)
{
    ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n <= 0 || (size_t)n >= size - 1)
        return 0;
    path[n] = 0;
    return 1;
}

static void *update_thread_main(void *fn)
{
    void (*run)(void);
    memcpy(&run, &fn, sizeof run);
    run();
    return nullptr;
}

int update_start_thread(void (*fn)(void))
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 0;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    void *argument;
    memcpy(&argument, &fn, sizeof argument);
    pthread_t thread;
    int ok = pthread_create(&thread, &attributes, update_thread_main, argument) == 0;
    pthread_attr_destroy(&attributes);
    return ok;
}

int update_sha256(const uint8_t *bytes, size_t length, uint8_t out[32])
{
    unsigned int size = 0;
    return EVP_Digest(bytes, length, out, &size, EVP_sha256(), nullptr) == 1 && size == 32;
}

int update_keep_old(const char *target, const char *old)
{
    if (unlink(old) != 0 && errno != ENOENT)
        return 0;
    if (link(target, old) == 0)
        return 2;
    return plat_rename_file(target, old) ? 1 : 0;
}

int update_move_in(const char *staged, const char *target, const char *old)
{
    struct stat st;
    if (lstat(target, &st) == 0 || lstat(old, &st) == 0) {
        if (S_ISREG(st.st_mode) && chmod(staged, st.st_mode & 0777) != 0)
            return 0;
    }
    return plat_rename_file(staged, target);
}

int update_sync_file(const char *path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

int update_set_new_mode(const char *path, uint32_t unix_mode)
{
    return chmod(path, (unix_mode & 0111) ? 0755 : 0644) == 0;
}
