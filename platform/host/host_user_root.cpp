/*
 * host_user_root.cpp: the user root ("KivoEngine" inside "KivoEngine"
 * under the per-user data folder) and the one-time copy of the former
 * product folder into it.
 *
 * The path is built here rather than asked of SDL so that the host layer
 * stays SDL-free; it is the folder SDL's pref path names for organisation
 * and application "KivoEngine", created the same way.
 */
#include "platform/host/host_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

enum { PLAT_ROOT_BYTES = 4096 };

static const char plat_root_name[] = "KivoEngine";
static const char plat_former_name[] = "OpenVX8";
static const char plat_marker_name[] = "migrated_from_openvx8.txt";

int plat_user_root_env(char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    if (!plat_user_data_base(buffer, size)) {
        buffer[0] = 0;
        return 0;
    }
    size_t length = strlen(buffer);
    int n = snprintf(buffer + length, size - length, "%c%s%c%s%c", plat_separator, plat_root_name, plat_separator,
                     plat_root_name, plat_separator);
    /* A cut-off root would name some other folder. */
    if (n < 0 || size_t(n) >= size - length) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

int plat_make_folders(const char *folders)
{
    if (!plat_path_ok(folders))
        return 0;
    size_t length = strlen(folders);
    char *path = (char *)malloc(length + 1);
    if (!path)
        return 0;
    memcpy(path, folders, length + 1);
    for (size_t i = 1; i <= length; i++) {
        if (i < length && path[i] != '/' && path[i] != plat_separator)
            continue;
        char kept = path[i];
        path[i] = 0;
        plat_make_folder(path); /* "C:" and folders that exist fail harmlessly */
        path[i] = kept;
    }
    int made = plat_folder_exists(path);
    free(path);
    return made;
}

/* `text` with every occurrence of `from` replaced by `to`; 0 when the
 * result does not fit. */
static int plat_replace_all(char *out, size_t size, const char *text, const char *from, const char *to)
{
    size_t from_length = strlen(from), to_length = strlen(to), used = 0;
    while (*text) {
        const char *piece = text;
        size_t piece_length = 1;
        if (strncmp(text, from, from_length) == 0) {
            piece = to;
            piece_length = to_length;
            text += from_length;
        } else {
            text++;
        }
        if (used + piece_length >= size)
            return 0;
        memcpy(out + used, piece, piece_length);
        used += piece_length;
    }
    out[used] = 0;
    return 1;
}

/* 1 when the folder can be read and holds nothing. */
static int plat_folder_is_empty(const char *folder)
{
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return 0;
    const char *name;
    int rc = plat_dir_next(dir, &name);
    plat_dir_close(dir);
    return rc == 0;
}

void plat_user_root_migrate(const char *root)
{
    char former[PLAT_COPY_PATH_BYTES];
    if (!plat_replace_all(former, sizeof former, root, plat_root_name, plat_former_name))
        return;
    /* Only ever fills an empty, fresh root. */
    if (strcmp(former, root) == 0 || !plat_folder_exists(former) || !plat_folder_is_empty(root))
        return;
    int complete = plat_copy_folder(former, root);

    /* Written even after a failed copy: the root is no longer empty, so the
     * copy is never tried again, and the marker says what happened. */
    char marker[PLAT_COPY_PATH_BYTES];
    if (plat_path_join(marker, sizeof marker, root, plat_marker_name, 0)) {
        const char *note = complete ? "" : " (some files could not be copied)";
        size_t size = strlen(former) + strlen(note) + 32;
        char *text = (char *)malloc(size);
        if (text) {
            int n = snprintf(text, size, "Copied from %s%s%s", former, note, plat_line_end);
            plat_write_file(marker, text, uint64_t(n));
            free(text);
        }
    }
    fprintf(stderr, "player data: copied %s to %s%s\n", former, root, complete ? "" : " (incomplete)");
}

char *plat_user_root(void)
{
    static std::atomic<int> migration_tried{0};
    char *root = (char *)malloc(PLAT_ROOT_BYTES);
    if (!root)
        return nullptr;
    if (!plat_user_root_env(root, PLAT_ROOT_BYTES) || !plat_make_folders(root)) {
        free(root);
        return nullptr;
    }
    if (!migration_tried.exchange(1))
        plat_user_root_migrate(root);
    char *fitted = (char *)realloc(root, strlen(root) + 1);
    return fitted ? fitted : root;
}
