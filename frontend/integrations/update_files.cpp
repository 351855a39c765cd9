/*
 * update_files.cpp: the staged files of an update and kivo-update.list,
 * which names them. The list is read back from disk at every start, so a
 * damaged one must never move or delete anything outside the program
 * folder: every line is checked as a relative path below it, and a line
 * that is not is skipped.
 *
 * Installing replaces the program's own files, so it runs in two passes
 * that can be undone as a whole: first every replaced file is kept as
 * ".kivo-old", then every ".kivo-new" is moved in. A failure puts every
 * file back as it was. An install that was cut off (the program killed,
 * the power gone) is finished by the clean-up at the next start from its
 * staged files, before that deletes anything.
 */
#include "frontend/integrations/integrations_testing.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char update_list_name[] = "kivo-update.list";

int (*update_after_move)(void);

static int update_same_text_nocase(const char *a, size_t a_length, const char *b)
{
    size_t b_length = strlen(b);
    if (a_length != b_length)
        return 0;
    for (size_t i = 0; i < a_length; i++) {
        char x = a[i], y = b[i];
        x = x >= 'A' && x <= 'Z' ? (char)(x - 'A' + 'a') : x;
        y = y >= 'A' && y <= 'Z' ? (char)(y - 'A' + 'a') : y;
        if (x != y)
            return 0;
    }
    return 1;
}

int update_list_path_valid(const char *path, size_t length)
{
    if (!path || length == 0 || length > UPDATE_PATH_MAX || path[0] == '/' || path[length - 1] == '/')
        return 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)path[i];
        if (c < 32 || c == ':' || c == '\\' || (c == '.' && i + 1 < length && path[i + 1] == '.'))
            return 0;
    }
    return !update_same_text_nocase(path, length, update_list_name);
}

int update_list_paths(const char *text, size_t length, UpdateListFn fn, void *user)
{
    int count = 0;
    char line[UPDATE_PATH_MAX + 1];
    for (size_t at = 0; text && at < length;) {
        const char *end = (const char *)memchr(text + at, '\n', length - at);
        size_t n = end ? (size_t)(end - (text + at)) : length - at;
        if (update_list_path_valid(text + at, n)) {
            memcpy(line, text + at, n);
            line[n] = 0;
            if (plat_utf16_units(line) >= 0) {
                count++;
                if (fn)
                    fn(user, line);
            }
        }
        at += n + 1;
    }
    return count;
}

/* ------------------------------------------------------------------ */
/* The files of one line                                                */

enum { UPDATE_FULL_PATH = UPDATE_FOLDER_BYTES + UPDATE_PATH_MAX + 16 };

/* The target, staged and kept paths of a list line. */
typedef struct UpdatePaths {
    char target[UPDATE_FULL_PATH], staged[UPDATE_FULL_PATH + 16], old[UPDATE_FULL_PATH + 16];
} UpdatePaths;

static int update_paths(const char *line, UpdatePaths *p)
{
    int n = snprintf(p->target, sizeof p->target, "%s%s", update_program_folder(), line);
    if (n <= 0 || (size_t)n + 10 >= sizeof p->target)
        return 0;
    for (char *c = p->target + strlen(update_program_folder()); *c; c++)
        if (*c == '/')
            *c = update_separator;
    snprintf(p->staged, sizeof p->staged, "%s.kivo-new", p->target);
    snprintf(p->old, sizeof p->old, "%s.kivo-old", p->target);
    return 1;
}

static int update_exists(const char *path)
{
    HostDirInfo info;
    return plat_path_info(path, 0, &info) == 1;
}

/* The list's valid lines, in list order, NUL-terminated one after the
 * other in `lines_text`. */
typedef struct UpdateList {
    char *lines_text, *end;
    char **lines;
    int count;
} UpdateList;

static void update_list_take(void *user, const char *path)
{
    UpdateList *list = (UpdateList *)user;
    size_t n = strlen(path) + 1;
    memcpy(list->end, path, n);
    list->lines[list->count++] = list->end;
    list->end += n;
}

static char *update_list_path(void)
{
    size_t n = strlen(update_program_folder()) + sizeof update_list_name;
    char *path = (char *)malloc(n);
    if (path)
        snprintf(path, n, "%s%s", update_program_folder(), update_list_name);
    return path;
}

/* 0 when there is no list (or it cannot be read). */
static int update_list_read(UpdateList *list)
{
    memset(list, 0, sizeof *list);
    char *path = update_list_path();
    HostFile *file = path ? plat_file_open(path) : nullptr;
    free(path);
    if (!file)
        return 0;
    uint64_t size = plat_file_size(file);
    size_t length = (size_t)(size < (uint64_t)UPDATE_LIST_READ ? size : (uint64_t)UPDATE_LIST_READ);
    char *text = (char *)malloc(length + 1);
    int ok = text && plat_file_read_at(file, 0, text, length) == length;
    plat_file_close(file);
    int lines = ok ? update_list_paths(text, length, nullptr, nullptr) : 0;
    /* the valid lines are no longer than the text */
    list->lines_text = ok ? (char *)malloc(length + 1) : nullptr;
    list->lines = ok ? (char **)malloc(sizeof(char *) * (size_t)(lines + 1)) : nullptr;
    if (!list->lines_text || !list->lines) {
        free(text);
        free(list->lines_text);
        free(list->lines);
        memset(list, 0, sizeof *list);
        return 0;
    }
    list->end = list->lines_text;
    update_list_paths(text, length, update_list_take, list);
    free(text);
    return 1;
}

static void update_list_free(UpdateList *list)
{
    free(list->lines_text);
    free(list->lines);
    memset(list, 0, sizeof *list);
}

static void update_list_remove(void)
{
    char *path = update_list_path();
    if (path)
        plat_remove_file(path);
    free(path);
}

/* ------------------------------------------------------------------ */
/* Install                                                              */

enum {
    ENTRY_STAGED = 1,   /* its ".kivo-new" was there */
    ENTRY_KEPT = 2,     /* the replaced file is kept as ".kivo-old" */
    ENTRY_LINKED = 4,   /* ... as a second name, the target still in place */
    ENTRY_MOVED_IN = 8  /* the new file is in place */
};

/* The program's own file is kept last and moved in first, so that where
 * the host must move it away before the new one comes in, it is missing
 * for the shortest time. */
static int update_program_line(const UpdateList *list)
{
    for (int i = 0; i < list->count; i++)
        if (update_same_text_nocase(list->lines[i], strlen(list->lines[i]), update_program_name()))
            return i;
    return -1;
}

static int update_keep_order(int step, int count, int program)
{
    if (program < 0)
        return step;
    if (step == count - 1)
        return program;
    return step < program ? step : step + 1;
}

static int update_move_order(int step, int program)
{
    if (program < 0)
        return step;
    if (step == 0)
        return program;
    return step <= program ? step - 1 : step;
}

/* Every file back as it was before the install began. */
static void update_roll_back(const UpdateList *list, const uint8_t *flags)
{
    for (int i = list->count - 1; i >= 0; i--) {
        UpdatePaths p;
        if (!flags[i] || !update_paths(list->lines[i], &p))
            continue;
        if (flags[i] & ENTRY_MOVED_IN)
            plat_rename_file(p.target, p.staged);
        if (flags[i] & ENTRY_KEPT) {
            if ((flags[i] & ENTRY_LINKED) && !(flags[i] & ENTRY_MOVED_IN))
                plat_remove_file(p.old);
            else
                plat_rename_file(p.old, p.target);
        }
    }
}

/* 0 once a test asked the install to stop here as if the program had
 * been killed. */
static int update_moved(void)
{
    return !update_after_move || !update_after_move();
}

static void update_install(const UpdateList *list)
{
    uint8_t *flags = (uint8_t *)calloc((size_t)list->count + 1, 1);
    if (!flags)
        return;
    /* every staged file durable before the first move, so that an install
     * cut off even by a power failure can be finished from them */
    int ok = 1;
    for (int i = 0; ok && i < list->count; i++) {
        UpdatePaths p;
        if (update_paths(list->lines[i], &p) && update_exists(p.staged)) {
            flags[i] = ENTRY_STAGED;
            ok = update_sync_file(p.staged);
        }
    }
    int program = update_program_line(list);
    for (int step = 0; ok && step < list->count; step++) {
        int i = update_keep_order(step, list->count, program);
        UpdatePaths p;
        if (!(flags[i] & ENTRY_STAGED) || !update_paths(list->lines[i], &p) || !update_exists(p.target))
            continue;
        int kept = update_keep_old(p.target, p.old);
        if (!kept) {
            ok = 0;
            break;
        }
        flags[i] |= ENTRY_KEPT | (kept == 2 ? ENTRY_LINKED : 0);
        if (!update_moved()) {
            free(flags);
            return;
        }
    }
    for (int step = 0; ok && step < list->count; step++) {
        int i = update_move_order(step, program);
        UpdatePaths p;
        if (!(flags[i] & ENTRY_STAGED) || !update_paths(list->lines[i], &p))
            continue;
        if (!update_move_in(p.staged, p.target, p.old)) {
            ok = 0;
            break;
        }
        flags[i] |= ENTRY_MOVED_IN;
        if (!update_moved()) {
            free(flags);
            return;
        }
    }
    if (!ok)
        update_roll_back(list, flags);
    free(flags);
}

/* ------------------------------------------------------------------ */
/* Clean-up and discarding                                              */

/* An install that was cut off leaves ".kivo-old" files beside staged
 * files that never moved in, or in place of a file that is missing (a
 * finished install leaves no staged file, a staging that was never
 * installed no ".kivo-old"). The staged files were complete and durable
 * before the first move, so the install is finished from them: the
 * program becomes the new one whole rather than a mix, and a running
 * program's own file, which Windows will not let anyone replace, is only
 * ever moved aside. Where that fails, a kept file whose file is missing
 * goes back. 0 when one is still missing; nothing is deleted then. */
static int update_finish_cut_off(const UpdateList *list)
{
    int kept = 0, staged = 0, missing = 0;
    for (int i = 0; i < list->count; i++) {
        UpdatePaths p;
        if (!update_paths(list->lines[i], &p))
            continue;
        int old = update_exists(p.old);
        kept |= old;
        staged |= update_exists(p.staged);
        missing |= old && !update_exists(p.target);
    }
    if (!kept || !(staged || missing))
        return 1;
    int forward = 1;
    for (int i = 0; forward && i < list->count; i++) {
        UpdatePaths p;
        if (!update_paths(list->lines[i], &p) || !update_exists(p.staged))
            continue;
        if (update_exists(p.target) && !update_exists(p.old))
            forward = update_keep_old(p.target, p.old) != 0;
        forward = forward && update_move_in(p.staged, p.target, p.old);
    }
    int ok = 1;
    for (int i = 0; i < list->count; i++) {
        UpdatePaths p;
        if (update_paths(list->lines[i], &p) && update_exists(p.old) && !update_exists(p.target) &&
            !plat_rename_file(p.old, p.target))
            ok = 0;
    }
    return ok;
}

void update_apply(int mode)
{
    if (!update_program_folder()[0])
        return;
    UpdateList list;
    if (!update_list_read(&list))
        return;
    if (mode == UPDATE_INSTALL) {
        update_install(&list);
        update_list_free(&list);
        return;
    }
    if (mode == UPDATE_CLEAN_UP && !update_finish_cut_off(&list)) {
        update_list_free(&list);
        return;
    }
    for (int i = 0; i < list.count; i++) {
        UpdatePaths p;
        if (!update_paths(list.lines[i], &p))
            continue;
        plat_remove_file(p.staged);
        if (mode == UPDATE_CLEAN_UP)
            plat_remove_file(p.old);
    }
    update_list_remove();
    update_list_free(&list);
}
