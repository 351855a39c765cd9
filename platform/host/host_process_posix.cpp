/*
 * host_process_posix.cpp: child processes on POSIX hosts. The child is
 * started with posix_spawn and an argument vector, so no shell ever reads
 * an argument; it starts with no signal blocked whatever the calling
 * thread blocks, and a lower priority is set on it right after the start.
 * A hidden child reads and writes /dev/null in place of this program's
 * terminal, as a Windows child without a console has none.
 */
#include "platform/host/host.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

/* How much lower than this program a below-normal child runs. */
enum { PROCESS_NICE_STEP = 5, PROCESS_POLL_MS = 5 };

struct HostProcess {
    pid_t pid;
    int ended, exit_code;
};

int plat_program_path(char *out, size_t size)
{
    if (!out || size < 2)
        return 0;
    ssize_t length = readlink("/proc/self/exe", out, size);
    if (length <= 0 || (size_t)length >= size) {
        out[0] = 0;
        return 0;
    }
    out[length] = 0;
    return 1;
}

char *plat_environment_block(void)
{
    size_t total = 1;
    for (char **e = environ; e && *e; e++)
        total += strlen(*e) + 1;
    char *block = (char *)malloc(total);
    if (!block)
        return nullptr;
    char *at = block;
    for (char **e = environ; e && *e; e++) {
        size_t length = strlen(*e) + 1;
        memcpy(at, *e, length);
        at += length;
    }
    *at = 0;
    return block;
}

/* The block's texts as the pointer list exec takes; free() the list only. */
static char **process_environment_list(const char *block)
{
    size_t count = 0;
    for (const char *at = block; *at; at += strlen(at) + 1)
        count++;
    char **list = (char **)calloc(count + 1, sizeof *list);
    if (!list)
        return nullptr;
    size_t i = 0;
    for (const char *at = block; *at; at += strlen(at) + 1)
        list[i++] = (char *)at;
    return list;
}

HostProcess *plat_process_start(const char *const *argv, const char *environment, int flags)
{
    if (!argv || !argv[0] || !argv[0][0])
        return nullptr;
    HostProcess *process = (HostProcess *)calloc(1, sizeof *process);
    char **list = environment ? process_environment_list(environment) : environ;
    if (!process || !list) {
        free(process);
        return nullptr;
    }
    /* a hidden child is not tied to this program's terminal */
    posix_spawn_file_actions_t actions;
    int have_actions = (flags & PLAT_PROCESS_HIDDEN) && posix_spawn_file_actions_init(&actions) == 0;
    if (have_actions) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    int started = -1;
    if (posix_spawnattr_init(&attributes) == 0) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        sigset_t none, defaults;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        /* a parent that ignores SIGPIPE must not pass that on */
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        started = posix_spawn(&process->pid, argv[0], have_actions ? &actions : nullptr, &attributes,
                              (char *const *)argv, list);
        posix_spawnattr_destroy(&attributes);
    }
    if (have_actions)
        posix_spawn_file_actions_destroy(&actions);
    if (list != environ)
        free(list);
    if (started != 0) {
        free(process);
        return nullptr;
    }
    if (flags & PLAT_PROCESS_BELOW_NORMAL) {
        errno = 0;
        int own = getpriority(PRIO_PROCESS, 0);
        if (errno == 0)
            setpriority(PRIO_PROCESS, (id_t)process->pid, own + PROCESS_NICE_STEP);
    }
    return process;
}

static int process_reap(HostProcess *process)
{
    int status = 0;
    pid_t done;
    do
        done = waitpid(process->pid, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done < 0)
        return -1;
    if (done == 0)
        return 0;
    process->ended = 1;
    if (WIFEXITED(status))
        process->exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        process->exit_code = 128 + WTERMSIG(status);
    else
        process->exit_code = -1;
    return 1;
}

int plat_process_wait(HostProcess *process, uint32_t milliseconds, int *exit_code)
{
    if (!process)
        return -1;
    uint64_t until = plat_now_ns() + (uint64_t)milliseconds * 1000000u;
    for (;;) {
        int state = process->ended ? 1 : process_reap(process);
        if (state == 1 && exit_code)
            *exit_code = process->exit_code;
        if (state != 0)
            return state;
        uint64_t now = plat_now_ns();
        if (now >= until)
            return 0;
        uint64_t left_ms = (until - now) / 1000000u;
        plat_sleep_ms(left_ms < (uint64_t)PROCESS_POLL_MS ? (uint32_t)left_ms + 1 : (uint32_t)PROCESS_POLL_MS);
    }
}

int plat_process_kill(HostProcess *process)
{
    if (!process)
        return 0;
    if (process->ended)
        return 1;
    return kill(process->pid, SIGKILL) == 0;
}

void plat_process_close(HostProcess *process)
{
    free(process);
}
