/*
 * update_unpack.cpp: a verified release archive unpacked next to the
 * program as ".kivo-new" files with kivo-update.list.
 *
 * Everything is checked before the first byte is inflated: each file
 * entry lies below a top folder and its path below that is one the list
 * accepts, no path comes twice (also by case, as Windows folders compare
 * names), nothing is a link, and the sizes the entries declare stay
 * within the entry and total limits, so a damaged or hostile archive can
 * neither write outside the program folder nor fill the disk or the
 * memory. Entries are then inflated in pieces straight to their files.
 */
#include "frontend/integrations/integrations_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zip.h>

enum {
    UNPACK_PIECE = 1 << 20,
    /* file types in the high half of a Unix entry's attributes */
    UNPACK_UNIX_TYPE = 0170000,
    UNPACK_UNIX_REGULAR = 0100000,
    UNPACK_DOS_FOLDER = 0x10,
    UNPACK_DOS_REPARSE = 0x400
};

typedef struct UnpackEntry {
    zip_uint64_t index;
    const char *path;    /* below the top folder, inside `Unpack.paths` */
    uint64_t size;
    uint32_t unix_mode;  /* 0 when not made on a Unix host */
} UnpackEntry;

typedef struct Unpack {
    zip_t *zip;
    UnpackEntry *entries;
    int count, capacity;
    char *paths;         /* the list text: one path a line */
    size_t paths_length;
    int has_program;
} Unpack;

static int unpack_lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

static int unpack_compare_paths(const void *a, const void *b)
{
    const char *x = ((const UnpackEntry *)a)->path, *y = ((const UnpackEntry *)b)->path;
    for (;; x++, y++) {
        int d = unpack_lower((unsigned char)*x) - unpack_lower((unsigned char)*y);
        if (d || !*x)
            return d;
    }
}

/* A plain file: not a link, a device or a folder without its '/'. */
static int unpack_plain_file(zip_t *zip, zip_uint64_t index, uint32_t *unix_mode)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return 0;
    *unix_mode = 0;
    if (system == ZIP_OPSYS_UNIX) {
        uint32_t type = (attributes >> 16) & UNPACK_UNIX_TYPE;
        if (type != 0 && type != UNPACK_UNIX_REGULAR)
            return 0;
        *unix_mode = (attributes >> 16) & 07777;
    }
    return (attributes & (UNPACK_DOS_FOLDER | UNPACK_DOS_REPARSE)) == 0;
}

/* The first pass: every file entry checked and listed. */
static int unpack_check(Unpack *u)
{
    zip_int64_t total = zip_get_num_entries(u->zip, 0);
    if (total <= 0)
        return 0;
    u->paths = (char *)malloc(UPDATE_LIST_LIMIT + 1);
    if (!u->paths)
        return 0;
    uint64_t declared = 0;
    for (zip_uint64_t i = 0; i < (zip_uint64_t)total; i++) {
        zip_stat_t st;
        if (zip_stat_index(u->zip, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return 0;
        size_t name_length = strlen(st.name);
        if (name_length > 0 && st.name[name_length - 1] == '/')
            continue;
        const char *slash = strchr(st.name, '/');
        if (!slash)
            return 0;
        const char *path = slash + 1;
        size_t length = strlen(path);
        uint32_t mode;
        if (!update_list_path_valid(path, length) || plat_utf16_units(path) < 0 ||
            !unpack_plain_file(u->zip, i, &mode) || st.size > UPDATE_ENTRY_LIMIT)
            return 0;
        declared += st.size;
        if (declared > UPDATE_TOTAL_LIMIT || u->paths_length + length + 1 > UPDATE_LIST_LIMIT)
            return 0;
        /* the entry table grows with the list, which bounds it */
        if (u->count == u->capacity) {
            int capacity = u->capacity ? u->capacity * 2 : 64;
            UnpackEntry *grown = (UnpackEntry *)realloc(u->entries, (size_t)capacity * sizeof *grown);
            if (!grown)
                return 0;
            u->entries = grown;
            u->capacity = capacity;
        }
        memcpy(u->paths + u->paths_length, path, length + 1);
        u->entries[u->count++] = {i, nullptr, st.size, mode};
        u->paths_length += length + 1;
    }
    if (u->count == 0)
        return 0;
    /* the paths were copied with their NULs; they point in only now that
     * the buffer no longer moves */
    const char *at = u->paths;
    for (int i = 0; i < u->count; i++) {
        u->entries[i].path = at;
        at += strlen(at) + 1;
    }
    UnpackEntry *sorted = (UnpackEntry *)malloc((size_t)u->count * sizeof *sorted);
    if (!sorted)
        return 0;
    memcpy(sorted, u->entries, (size_t)u->count * sizeof *sorted);
    qsort(sorted, (size_t)u->count, sizeof *sorted, unpack_compare_paths);
    int unique = 1;
    for (int i = 1; i < u->count && unique; i++)
        unique = unpack_compare_paths(&sorted[i - 1], &sorted[i]) != 0;
    free(sorted);
    return unique;
}

static int unpack_write_list(Unpack *u)
{
    for (size_t i = 0; i < u->paths_length; i++)
        if (u->paths[i] == 0)
            u->paths[i] = '\n';
    size_t n = strlen(update_program_folder()) + sizeof "kivo-update.list";
    char *path = (char *)malloc(n);
    int ok = path != nullptr;
    if (ok) {
        snprintf(path, n, "%skivo-update.list", update_program_folder());
        ok = plat_write_file(path, u->paths, u->paths_length);
    }
    free(path);
    for (size_t i = 0; i < u->paths_length; i++)
        if (u->paths[i] == '\n')
            u->paths[i] = 0;
    return ok;
}

/* One entry inflated in pieces into its ".kivo-new" file. */
static int unpack_entry(Unpack *u, const UnpackEntry *e, uint8_t *piece)
{
    char target[UPDATE_FOLDER_BYTES + UPDATE_PATH_MAX + 16];
    size_t folder_length = strlen(update_program_folder());
    int n = snprintf(target, sizeof target, "%s%s.kivo-new", update_program_folder(), e->path);
    if (n <= 0 || (size_t)n >= sizeof target)
        return 0;
    char *last = nullptr;
    for (char *c = target + folder_length; *c; c++)
        if (*c == '/') {
            *c = update_separator;
            last = c;
        }
    if (last) {
        *last = 0;
        int made = plat_make_folders(target);
        *last = update_separator;
        if (!made)
            return 0;
    }
    zip_file_t *in = zip_fopen_index(u->zip, e->index, 0);
    FILE *out = in ? plat_fopen(target, "wb") : nullptr;
    uint64_t written = 0;
    int ok = out != nullptr;
    while (ok && written < e->size && !update_exiting()) {
        uint64_t want = e->size - written < (uint64_t)UNPACK_PIECE ? e->size - written : (uint64_t)UNPACK_PIECE;
        zip_int64_t got = zip_fread(in, piece, want);
        ok = got > 0 && fwrite(piece, 1, (size_t)got, out) == (size_t)got;
        written += ok ? (uint64_t)got : 0;
    }
    /* the end of the entry, where its CRC is checked */
    ok = ok && written == e->size && zip_fread(in, piece, 1) == 0;
    if (out)
        ok = fclose(out) == 0 && ok;
    if (in)
        zip_fclose(in);
    ok = ok && update_set_new_mode(target, e->unix_mode);
    UnpackEntry program = {0, update_program_name(), 0, 0};
    if (ok && program.path[0] && unpack_compare_paths(e, &program) == 0)
        u->has_program = 1;
    return ok;
}

int update_unpack(const uint8_t *archive, size_t size)
{
    if (!archive || !size || !update_program_folder()[0])
        return 0;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive, size, 0, &error);
    Unpack u;
    memset(&u, 0, sizeof u);
    u.zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!u.zip) {
        if (source)
            zip_source_free(source);
        return 0;
    }
    int ok = unpack_check(&u) && unpack_write_list(&u);
    uint8_t *piece = ok ? (uint8_t *)malloc(UNPACK_PIECE) : nullptr;
    ok = ok && piece;
    for (int i = 0; ok && i < u.count; i++)
        ok = unpack_entry(&u, &u.entries[i], piece);
    ok = ok && u.has_program && !update_exiting();
    free(piece);
    free(u.entries);
    free(u.paths);
    zip_discard(u.zip);
    return ok;
}
