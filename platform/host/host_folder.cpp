/*
 * host_folder.cpp: file copy, folder copy and the suffix-filtered folder
 * listing, on top of the back end's folder walk.
 */
#include "platform/host/host_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { PLAT_COPY_BLOCK = 65536, PLAT_LIST_FOLDER_MAX = 1023 };

int plat_copy_file(const char *source, const char *target)
{
    FILE *in = plat_fopen(source, "rb");
    if (!in)
        return 0;
    FILE *out = plat_fopen(target, "wb");
    uint8_t *block = (uint8_t *)malloc(PLAT_COPY_BLOCK);
    if (!out || !block) {
        if (out)
            fclose(out);
        fclose(in);
        free(block);
        return 0;
    }
    int ok = 1;
    for (;;) {
        size_t n = fread(block, 1, PLAT_COPY_BLOCK, in);
        if (n == 0)
            break;
        if (fwrite(block, 1, n, out) != n) {
            ok = 0;
            break;
        }
    }
    /* A read error ends the loop like the end of the file does; the copy
     * is then short and must not count as whole. */
    if (ferror(in))
        ok = 0;
    fclose(in);
    if (fclose(out) != 0)
        ok = 0;
    free(block);
    return ok;
}

static int plat_copy_entry(HostDir *dir, const char *name, const char *source, const char *target, char *from,
                           char *to)
{
    /* A name without a UTF-8 form cannot be opened by path: not copied. */
    if (!name[0] || !plat_utf8_valid(name))
        return 0;
    HostDirInfo info;
    if (!plat_dir_info(dir, 0, &info))
        return 0;
    /* Links are never followed: one pointing back up the tree would copy
     * forever, one pointing elsewhere would copy what is not the user's
     * data. Devices and pipes hold no data to copy. */
    if (info.kind == PLAT_ENTRY_OTHER)
        return 1;
    int is_folder = info.kind == PLAT_ENTRY_FOLDER;
    /* A path that does not fit fails; a shortened one would name some
     * other file. */
    if (!plat_path_join(from, PLAT_COPY_PATH_BYTES, source, name, is_folder) ||
        !plat_path_join(to, PLAT_COPY_PATH_BYTES, target, name, is_folder))
        return 0;
    if (!is_folder)
        return plat_copy_file(from, to);
    if (!plat_make_folder(to))
        return 0;
    return plat_copy_folder(from, to);
}

int plat_copy_folder(const char *source, const char *target)
{
    if (!plat_path_ok(source) || !plat_path_ok(target))
        return 0;
    int missing = 0;
    HostDir *dir = plat_dir_open(source, &missing);
    if (!dir)
        return missing; /* no such folder: nothing to copy; unreadable: failure */
    char *from = (char *)malloc(PLAT_COPY_PATH_BYTES);
    char *to = (char *)malloc(PLAT_COPY_PATH_BYTES);
    int ok = 0;
    if (from && to) {
        ok = 1;
        const char *name;
        int rc;
        while ((rc = plat_dir_next(dir, &name)) == 1)
            ok = plat_copy_entry(dir, name, source, target, from, to) && ok;
        if (rc < 0)
            ok = 0;
    }
    free(from);
    free(to);
    plat_dir_close(dir);
    return ok;
}

static int plat_entry_compare(const void *a, const void *b)
{
    /* Highest name first: dated names list the newest first. */
    return strcmp(((const FileListEntry *)b)->name, ((const FileListEntry *)a)->name);
}

int plat_list_files(const char *folder, const char *suffix, FileListEntry *entries, int capacity)
{
    if (!folder || !suffix || !entries || capacity <= 0 || strlen(folder) > PLAT_LIST_FOLDER_MAX)
        return 0;
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return 0;
    size_t suffix_length = strlen(suffix);
    int count = 0;
    const char *name;
    /* A full array ends nothing: the walk goes to the end regardless. */
    while (plat_dir_next(dir, &name) == 1) {
        size_t length = strlen(name);
        if (length <= suffix_length || length >= sizeof(entries->name) || count >= capacity)
            continue;
        if (memcmp(name + length - suffix_length, suffix, suffix_length) != 0 || !plat_utf8_valid(name))
            continue;
        HostDirInfo info;
        if (!plat_dir_info(dir, 1, &info) || info.kind != PLAT_ENTRY_FILE)
            continue;
        FileListEntry *entry = &entries[count++];
        memcpy(entry->name, name, length + 1);
        entry->size = info.size;
        entry->modified = info.modified;
    }
    plat_dir_close(dir);
    qsort(entries, size_t(count), sizeof(FileListEntry), plat_entry_compare);
    return count;
}
