/*
 * launcher_process_posix.cpp: the launcher's two child processes on POSIX
 * hosts: a new copy of the program (the running executable through
 * /proc/self/exe, with the arguments it was started with) and the
 * desktop's file manager on a folder (xdg-open). Both are started with an
 * argument vector, so no shell ever reads a path.
 */
#include "frontend/launcher/launcher_local.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>

extern char **environ;

static struct {
    int argc;
    char **argv; /* copies, kept for the life of the process */
} launcher_arguments;

void launcher_keep_arguments(int argc, char **argv)
{
    if (launcher_arguments.argv || argc < 1 || !argv)
        return;
    char **kept = (char **)calloc((size_t)argc + 1, sizeof *kept);
    if (!kept)
        return;
    for (int i = 0; i < argc; i++)
        if (!(kept[i] = strdup(argv[i] ? argv[i] : ""))) {
            for (int j = 0; j < i; j++)
                free(kept[j]);
            free(kept);
            return;
        }
    launcher_arguments.argc = argc;
    launcher_arguments.argv = kept;
}

/* Nobody waits for these children: the copy outlives the program, and
 * the file manager's starter ends at once. The child starts with no
 * signal blocked whatever this thread blocks. */
static int launcher_spawn(int search_path, const char *program, char *const argv[])
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return 0;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    pid_t pid;
    int started = search_path ? posix_spawnp(&pid, program, nullptr, &attributes, argv, environ)
                              : posix_spawn(&pid, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return started == 0;
}

int launcher_restart_self(void)
{
    if (!launcher_arguments.argv)
        return 0;
    return launcher_spawn(0, "/proc/self/exe", launcher_arguments.argv);
}

int launcher_open_folder(const char *path)
{
    if (!path || !path[0])
        return 0;
    char *argv[] = {(char *)"xdg-open", (char *)path, nullptr};
    return launcher_spawn(1, "xdg-open", argv);
}

int launcher_set_environment(const char *name, const char *value)
{
    return name && value && setenv(name, value, 1) == 0;
}
