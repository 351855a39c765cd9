/*
 * app_dialog_posix.cpp: file dialogs on POSIX hosts. Without a toolkit of
 * our own the desktop's chooser program shows them: zenity, else kdialog,
 * started with an argument vector (no shell sees the title, the folder or
 * the name) and read on its standard output. A host with neither has no
 * dialog.
 */
#include "platform/app/config/app_config.h"

#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

/* The longest answer read from a chooser; a longer one is no path we
 * can use. */
enum { APP_DIALOG_ANSWER_BYTES = 8192 };
/* Arguments of one chooser run, the program's name and the null too. */
enum { APP_DIALOG_ARGS = 12 };

void app_set_dialog_owner(void *native_window)
{
    (void)native_window;
}

/* Runs the chooser; 1 with its first output line in `answer` when it
 * ended with status 0, 0 for any other end, -1 when it cannot start. */
static int app_run_chooser(char *const argv[], char *answer, size_t size)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid;
    int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (started != 0) {
        close(fds[0]);
        return -1;
    }
    size_t used = 0;
    for (;;) {
        ssize_t n = read(fds[0], answer + used, size - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += (size_t)n;
        if (used == size - 1)
            break;
    }
    close(fds[0]);
    answer[used] = 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    answer[strcspn(answer, "\n")] = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && used < size - 1 && answer[0] ? 1 : 0;
}

/* Where the chooser starts: the folder, with the name field's text. */
static void app_dialog_start(const AppFileDialog *d, char *out, size_t size)
{
    const char *folder = d->folder && d->folder[0] ? d->folder : ".";
    size_t n = strlen(folder);
    const char *sep = n > 0 && folder[n - 1] == '/' ? "" : "/";
    snprintf(out, size, "%s%s%s", folder, sep, d->file_name ? d->file_name : "");
}

/* A typed name without an extension gets the default one, as the Windows
 * dialog adds it. */
static void app_add_extension(const AppFileDialog *d, char *path, size_t size)
{
    if (!d->save || !d->default_extension || !d->default_extension[0])
        return;
    const char *name = strrchr(path, '/');
    name = name ? name + 1 : path;
    size_t n = strlen(path);
    if (name[0] && !strchr(name, '.') && n + strlen(d->default_extension) + 2 <= size)
        snprintf(path + n, size - n, ".%s", d->default_extension);
}

int app_choose_file(const AppFileDialog *d, char *out, size_t size)
{
    if (!d || !out || size == 0)
        return 0;
    char start[APP_DIALOG_ANSWER_BYTES], title[512], filter[512], filename[APP_DIALOG_ANSWER_BYTES + 16];
    char kde_filter[512], answer[APP_DIALOG_ANSWER_BYTES];
    app_dialog_start(d, start, sizeof start);
    snprintf(title, sizeof title, "--title=%s", d->title ? d->title : "");
    snprintf(filter, sizeof filter, "--file-filter=%s | %s", d->filter_name ? d->filter_name : "",
             d->pattern ? d->pattern : "*");
    snprintf(filename, sizeof filename, "--filename=%s", start);
    snprintf(kde_filter, sizeof kde_filter, "%s|%s", d->pattern ? d->pattern : "*",
             d->filter_name ? d->filter_name : "");
    char *zenity[APP_DIALOG_ARGS] = {(char *)"zenity", (char *)"--file-selection", title, filter, filename};
    if (d->save) {
        zenity[5] = (char *)"--save";
        zenity[6] = (char *)"--confirm-overwrite";
    }
    char *kdialog[APP_DIALOG_ARGS] = {(char *)"kdialog",
                                      (char *)"--title",
                                      (char *)(d->title ? d->title : ""),
                                      (char *)(d->save ? "--getsavefilename" : "--getopenfilename"),
                                      start,
                                      kde_filter};
    int result = app_run_chooser(zenity, answer, sizeof answer);
    if (result < 0)
        result = app_run_chooser(kdialog, answer, sizeof answer);
    if (result <= 0)
        return result;
    app_add_extension(d, answer, sizeof answer);
    if (strlen(answer) >= size)
        return 0;
    memcpy(out, answer, strlen(answer) + 1);
    return 1;
}
