/*
 * presence_pipe_posix.cpp: the Discord client's local pipe on a POSIX
 * host: an AF_UNIX stream socket "discord-ipc-N" in $XDG_RUNTIME_DIR, or
 * else in TMPDIR, TMP, TEMP or /tmp. The socket is non-blocking: reads
 * take what is there, writes get at most a millisecond, and a client
 * that went away never raises SIGPIPE. Outside the runtime folder, which
 * only its user can enter, a socket of that name may belong to another
 * user, so it is used only when its listener runs as this user.
 */
#include "frontend/integrations/integrations_local.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

enum { PRESENCE_PIPES = 10, PRESENCE_WRITE_NS = 1000000 };

struct PresencePipe {
    int fd;
};

uint64_t presence_system_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

uint32_t presence_process_id(void)
{
    return (uint32_t)getpid();
}

/* The folder of the sockets; `*shared` when another user may write there. */
static const char *presence_socket_folder(int *shared)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    *shared = 0;
    if (runtime && runtime[0])
        return runtime;
    *shared = 1;
    static const char *const names[] = {"TMPDIR", "TMP", "TEMP"};
    for (const char *name : names) {
        const char *folder = getenv(name);
        if (folder && folder[0])
            return folder;
    }
    return "/tmp";
}

static int presence_peer_is_us(int fd)
{
    struct ucred peer;
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == getuid();
}

PresencePipe *presence_pipe_open(char *name, size_t size)
{
    int shared;
    const char *folder = presence_socket_folder(&shared);
    size_t folder_length = strlen(folder);
    while (folder_length > 1 && folder[folder_length - 1] == '/')
        folder_length--;
    for (int i = 0; i < PRESENCE_PIPES; i++) {
        struct sockaddr_un address;
        memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        int n = snprintf(address.sun_path, sizeof address.sun_path, "%.*s/%s%d", (int)folder_length, folder,
                         presence_pipe_prefix, i);
        if (n <= 0 || (size_t)n >= sizeof address.sun_path)
            return nullptr;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        if (connect(fd, (const struct sockaddr *)&address, sizeof address) != 0 ||
            (shared && !presence_peer_is_us(fd))) {
            close(fd);
            continue;
        }
        PresencePipe *pipe = (PresencePipe *)malloc(sizeof *pipe);
        if (!pipe) {
            close(fd);
            return nullptr;
        }
        pipe->fd = fd;
        snprintf(name, size, "%s", address.sun_path);
        return pipe;
    }
    return nullptr;
}

int presence_pipe_read(PresencePipe *pipe, uint8_t *buffer, size_t capacity)
{
    if (!pipe || capacity == 0)
        return 0;
    ssize_t got = recv(pipe->fd, buffer, capacity, MSG_DONTWAIT);
    if (got > 0)
        return (int)got;
    if (got == 0)
        return -1;
    return errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN ? -1 : 0;
}

int presence_pipe_write(PresencePipe *pipe, const void *bytes, size_t length)
{
    if (!pipe)
        return 0;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const uint8_t *p = (const uint8_t *)bytes;
    size_t sent = 0;
    while (sent < length) {
        ssize_t n = send(pipe->fd, p + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += (size_t)n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return 0;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t left = PRESENCE_WRITE_NS - ((int64_t)(now.tv_sec - start.tv_sec) * 1000000000 +
                                            (now.tv_nsec - start.tv_nsec));
        if (left <= 0)
            return 0;
        struct pollfd wait = {pipe->fd, POLLOUT, 0};
        struct timespec timeout = {0, (long)left};
        ppoll(&wait, 1, &timeout, nullptr);
    }
    return 1;
}

void presence_pipe_close(PresencePipe *pipe)
{
    if (!pipe)
        return;
    close(pipe->fd);
    free(pipe);
}
