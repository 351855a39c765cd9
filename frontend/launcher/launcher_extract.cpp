/*
 * launcher_extract.cpp: unpacking a mod archive into its folder. The
 * archive comes from anywhere, so its names are held to plain relative
 * paths (no root, no drive, no "..", no device names), link entries are
 * never made, nothing is written through a link that is already in the
 * folder (each folder on the way and the file itself are looked at
 * without following links), and the number of entries and the bytes they
 * claim are bounded before anything is written. libzip reads no entry
 * past the size its header claims, so the claims bound what is written.
 *
 * The front door skips what it refuses; the studio's mods page fails the
 * whole archive instead (the strict run).
 */
#include "frontend/launcher/launcher_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zip.h>

enum {
    /* a target path reaching this is refused */
    EXTRACT_PATH_BYTES = 1700,
    EXTRACT_CHUNK = 256 * 1024,
    UNIX_TYPE_MASK = 0170000,
    UNIX_LINK = 0120000,
    UNIX_REGULAR = 0100000,
    UNIX_FOLDER = 0040000,
    DOS_REPARSE_POINT = 0x400
};

/* A file name Windows turns into a device, whatever follows its dot. */
static int extract_device_name(const char *name, size_t length)
{
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL"};
    size_t stem = 0;
    while (stem < length && name[stem] != '.')
        stem++;
    char upper[5] = {0};
    if (stem < 3 || stem > 4)
        return 0;
    for (size_t i = 0; i < stem; i++)
        upper[i] = (char)(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 'a' + 'A' : name[i]);
    if (stem == 3) {
        for (const char *d : devices)
            if (memcmp(upper, d, 3) == 0)
                return 1;
        return 0;
    }
    return (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) && upper[3] >= '1' && upper[3] <= '9';
}

int launcher_zip_name_allowed(const char *name)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\' || strchr(name, ':'))
        return 0;
    size_t length = strlen(name);
    if (length >= EXTRACT_PATH_BYTES)
        return 0;
    const char *p = name;
    while (*p) {
        size_t n = strcspn(p, "/\\");
        /* an empty component is allowed only as a folder entry's last '/' */
        if (n == 0 && p[0] && p[1])
            return 0;
        if ((n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.'))
            return 0;
        if (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '.' || extract_device_name(p, n)))
            return 0;
        for (size_t i = 0; i < n; i++)
            if ((unsigned char)p[i] < 32 || strchr("<>\"|?*", p[i]))
                return 0;
        p += n;
        if (*p)
            p++;
    }
    return 1;
}

typedef struct ExtractRun {
    zip_t *zip;
    const char *folder;
    LauncherExtract *extract;
    char *message;
    size_t size;
    uint8_t *chunk;
    char checked[EXTRACT_PATH_BYTES]; /* the folders last made sure of */
    size_t checked_length;
} ExtractRun;

static int extract_fail(ExtractRun *run, const char *format, const char *what)
{
    if (run->message && run->size > 0)
        snprintf(run->message, run->size, format, what);
    return 0;
}

/* A link, or an entry of any other kind that is not a file or folder. */
static int extract_entry_is_link(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return 1;
    uint32_t type = (attributes >> 16) & UNIX_TYPE_MASK;
    if (system == ZIP_OPSYS_UNIX && type != 0 && type != UNIX_REGULAR && type != UNIX_FOLDER)
        return 1;
    return (attributes & DOS_REPARSE_POINT) != 0;
}

/* Each folder of `relative` below the mod folder (all of it with
 * `whole`, else all but its last name) made, refusing any that is a link
 * or a file; then the last name is checked the same way (a file or
 * nothing). 1 when the path can be written. The folders of the entry
 * before are known to be fine (`checked`, that many bytes of `path`), so
 * an archive whose entries come folder by folder looks at each folder
 * once. */
static int extract_prepare_path(const char *folder, const char *relative, int whole, char *path, size_t size,
                                 char *checked, size_t *checked_length)
{
    int n = snprintf(path, size, "%s/%s", folder, relative);
    if (n < 0 || (size_t)n >= size)
        return 0;
    for (char *c = path; *c; c++)
        if (*c == '\\')
            *c = '/';
    size_t used = strlen(folder), end = (size_t)n;
    while (end > used && path[end - 1] == '/')
        path[--end] = 0;
    char *last_slash = strrchr(path + used, '/');
    size_t parent = whole ? end : (size_t)(last_slash - path);
    if (*checked_length > 0 && *checked_length <= parent && memcmp(path, checked, *checked_length) == 0 &&
        (path[*checked_length] == '/' || *checked_length == parent))
        used = *checked_length;
    if (used < parent)
        *checked_length = 0;
    while (used < end) {
        size_t next = used + 1;
        while (next < end && path[next] != '/')
            next++;
        char keep = path[next];
        path[next] = 0;
        HostDirInfo info;
        int there = plat_path_info(path, 0, &info);
        int is_last = next == end;
        int ok = there >= 0;
        if (ok && is_last && !whole) {
            ok = there == 0 || info.kind == PLAT_ENTRY_FILE;
            path[next] = keep;
            return ok;
        }
        if (ok && there == 1 && info.kind != PLAT_ENTRY_FOLDER)
            ok = 0;
        if (ok && there == 0)
            ok = plat_make_folder(path);
        path[next] = keep;
        if (!ok)
            return 0;
        used = next;
        if (used == parent) {
            memcpy(checked, path, parent);
            *checked_length = parent;
        }
    }
    return 1;
}

static int extract_file(ExtractRun *run, zip_uint64_t index, const char *path, uint64_t claimed)
{
    zip_file_t *entry = zip_fopen_index(run->zip, index, 0);
    if (!entry)
        return 0;
    /* A file already there is replaced, never written into: a second
     * (hard) link to it elsewhere keeps its bytes, and the file system
     * does not flush a truncated file on close. */
    plat_remove_file(path);
    FILE *out = plat_fopen(path, "wb");
    int ok = out != nullptr;
    uint64_t written = 0;
    while (ok) {
        zip_int64_t got = zip_fread(entry, run->chunk, EXTRACT_CHUNK);
        if (got < 0 || (uint64_t)got > claimed - written) {
            ok = 0;
            break;
        }
        if (got == 0)
            break;
        ok = fwrite(run->chunk, 1, (size_t)got, out) == (size_t)got;
        written += (uint64_t)got;
    }
    if (out && fclose(out) != 0)
        ok = 0;
    zip_fclose(entry);
    if (ok) {
        run->extract->files++;
        run->extract->bytes += written;
    }
    return ok;
}

/* The entry count and the sum of what the entries claim, against the
 * bounds. */
static int extract_check_bounds(ExtractRun *run, zip_int64_t count)
{
    LauncherExtract *e = run->extract;
    uint64_t max_entries = e->max_entries ? e->max_entries : (uint64_t)LAUNCHER_ZIP_ENTRIES_MAX;
    uint64_t max_bytes = e->max_bytes ? e->max_bytes : LAUNCHER_ZIP_BYTES_MAX;
    if (count < 0 || (uint64_t)count > max_entries)
        return extract_fail(run, "%s: too many entries", "the archive");
    uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < count; i++) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(run->zip, (zip_uint64_t)i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return extract_fail(run, "%s: an entry cannot be read", "the archive");
        if (st.size > max_bytes - claimed)
            return extract_fail(run, "%s: too large to unpack", "the archive");
        claimed += st.size;
    }
    return 1;
}

static int extract_entry(ExtractRun *run, zip_uint64_t index)
{
    LauncherExtract *e = run->extract;
    const char *name = zip_get_name(run->zip, index, 0);
    if (!name)
        return extract_fail(run, "%s: an entry has no name", "the archive");
    size_t length = strlen(name);
    int is_folder = length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
    char path[EXTRACT_PATH_BYTES];
    int joined = strlen(run->folder) + 1 + length < sizeof path;
    if (!joined || !launcher_zip_name_allowed(name) || extract_entry_is_link(run->zip, index)) {
        if (e->strict)
            return extract_fail(run, "refused entry \"%.200s\"", name);
        e->skipped++;
        return 1;
    }
    if (!extract_prepare_path(run->folder, name, is_folder, path, sizeof path, run->checked, &run->checked_length)) {
        if (e->strict)
            return extract_fail(run, "\"%.200s\" would be written through a link or over a folder", name);
        e->skipped++;
        return 1;
    }
    if (is_folder)
        return 1;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(run->zip, index, 0, &st) != 0 || !extract_file(run, index, path, st.size))
        return extract_fail(run, "\"%.200s\" could not be unpacked", name);
    return 1;
}

int launcher_extract_zip(const char *archive, const char *folder, LauncherExtract *extract, char *message,
                         size_t size)
{
    if (message && size > 0)
        message[0] = 0;
    if (!extract)
        return 0;
    extract->files = extract->skipped = 0;
    extract->bytes = 0;
    ExtractRun run = {nullptr, folder, extract, message, size, nullptr, {0}, 0};
    if (!archive || !folder || !folder[0])
        return extract_fail(&run, "%s: no archive", "the archive");
    int error = 0;
    run.zip = plat_utf16_units(archive) >= 0 ? zip_open(archive, ZIP_RDONLY, &error) : nullptr;
    if (!run.zip)
        return extract_fail(&run, "%s: not a zip archive, or it cannot be read", "the archive");
    HostDirInfo info;
    int ok = extract_check_bounds(&run, zip_get_num_entries(run.zip, 0));
    if (ok && plat_path_info(folder, 0, &info) == 1 && info.kind != PLAT_ENTRY_FOLDER)
        ok = extract_fail(&run, "%s is not a folder (a link or a file is in its place)", folder);
    if (ok && !plat_make_folders(folder))
        ok = extract_fail(&run, "%s cannot be made", folder);
    run.chunk = ok ? (uint8_t *)malloc(EXTRACT_CHUNK) : nullptr;
    if (ok && !run.chunk)
        ok = extract_fail(&run, "%s: out of memory", "the archive");
    zip_int64_t count = zip_get_num_entries(run.zip, 0);
    for (zip_int64_t i = 0; ok && i < count; i++)
        ok = extract_entry(&run, (zip_uint64_t)i);
    free(run.chunk);
    zip_discard(run.zip);
    return ok;
}
