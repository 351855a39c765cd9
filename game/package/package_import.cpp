/*
 * package_import.cpp: bringing a player package into the save folder.
 *
 * The package is a file from anywhere, so it is checked whole before
 * anything moves: every entry must be a plain file with an allowed name
 * (one folder level, no drive, no backslash, no "..", no name a Windows
 * host would turn into a device or another file), listed exactly once in
 * the manifest, not repeated (case-blind), not encrypted, and within the
 * bounds. Unpacking then counts what each entry really yields, never more
 * than its manifest size, and checks its CRC. Only then are conflicts
 * looked at, the media moved into place and the profile written.
 */
#include "game/package/package_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zip.h>

enum {
    /* file types in the high half of a Unix zip entry's attributes */
    UNIX_TYPE_MASK = 0170000,
    UNIX_REGULAR = 0100000,
    DOS_DIRECTORY = 0x10,
    DOS_REPARSE_POINT = 0x400,
};

typedef struct PackageImport {
    zip_t *zip;
    int count;              /* zip entries, the manifest included */
    PackageManifest manifest;
    int *listed;            /* manifest index of each zip entry */
    char folder[PACKAGE_FOLDER_PATH_BYTES]; /* the unpack folder */
    int unpacked;           /* the folder exists */
    uint8_t *skip;          /* per manifest entry: an equal file is there already */
    char (*moved)[PACKAGE_FOLDER_PATH_BYTES];
    int moved_count;
    char *status;
    PackageProgressFn progress;
    void *user;
} PackageImport;

static void package_step(PackageImport *p)
{
    if (p->progress)
        p->progress(p->user);
}

/* ------------------------------------------------------------------ */
/* Checking the package                                                 */

/* A directory, a link or any other entry that is no plain file. */
static int package_entry_is_file(zip_t *zip, zip_uint64_t index, const char *name)
{
    size_t length = strlen(name);
    if (length == 0 || name[length - 1] == '/')
        return 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return 0;
    uint32_t type = (attributes >> 16) & UNIX_TYPE_MASK;
    if (system == ZIP_OPSYS_UNIX && type != 0 && type != UNIX_REGULAR)
        return 0;
    /* the low byte holds the MS-DOS attributes on every system */
    return (attributes & (DOS_DIRECTORY | DOS_REPARSE_POINT)) == 0;
}

/* Reads the manifest (entry 0) into a text of at most 1 MiB. */
static char *package_read_manifest(zip_t *zip, size_t *out_length)
{
    zip_stat_t st;
    if (zip_stat_index(zip, 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > PACKAGE_MANIFEST_MAX)
        return nullptr;
    zip_file_t *file = zip_fopen_index(zip, 0, 0);
    char *text = file ? (char *)malloc(PACKAGE_MANIFEST_MAX + 1) : nullptr;
    zip_int64_t n = text ? zip_fread(file, text, PACKAGE_MANIFEST_MAX + 1) : -1;
    if (file)
        zip_fclose(file);
    if (n < 0 || (uint64_t)n != st.size) {
        free(text);
        return nullptr;
    }
    *out_length = (size_t)n;
    return text;
}

static int package_check_entries(PackageImport *p)
{
    const char *first = zip_get_name(p->zip, 0, ZIP_FL_ENC_RAW);
    size_t manifest_length = 0;
    char *manifest = first && strcmp(first, "manifest.ini") == 0 && package_entry_is_file(p->zip, 0, first)
                         ? package_read_manifest(p->zip, &manifest_length)
                         : nullptr;
    int parsed = manifest && package_parse_manifest(manifest, manifest_length, &p->manifest);
    free(manifest);
    if (!parsed) {
        package_fail(p->status, "The file is not a player package.");
        return 0;
    }
    /* the manifest itself is never listed */
    p->listed = (int *)malloc((size_t)p->count * sizeof(int));
    if (!p->listed) {
        package_fail(p->status, "out of memory");
        return 0;
    }
    int profiles = 0;
    uint64_t total = 0;
    for (int i = 1; i < p->count; i++) {
        const char *name = zip_get_name(p->zip, (zip_uint64_t)i, ZIP_FL_ENC_RAW);
        if (!name || !package_entry_is_file(p->zip, (zip_uint64_t)i, name) || !package_path_allowed(name)) {
            package_fail(p->status, "The player package holds an entry that is not allowed: %s", name ? name : "?");
            return 0;
        }
        for (int j = 0; j < i; j++) {
            if (import_names_equal(zip_get_name(p->zip, (zip_uint64_t)j, ZIP_FL_ENC_RAW), name)) {
                package_fail(p->status, "The player package holds %s twice.", name);
                return 0;
            }
        }
        zip_stat_t st;
        if (zip_stat_index(p->zip, (zip_uint64_t)i, 0, &st) != 0 ||
            ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) ||
            !(st.valid & ZIP_STAT_COMP_METHOD) || !zip_compression_method_supported(st.comp_method, 0)) {
            package_fail(p->status, "The player package holds an entry that cannot be read: %s", name);
            return 0;
        }
        int found = -1, times = 0;
        for (int k = 0; k < p->manifest.count; k++) {
            if (strcmp(p->manifest.entries[k].path, name) == 0) {
                found = k;
                times++;
            }
        }
        if (times != 1) {
            package_fail(p->status, "The player package does not list %s exactly once.", name);
            return 0;
        }
        const PackageEntry *entry = &p->manifest.entries[found];
        total += entry->size;
        if (entry->size > PACKAGE_MAX_ENTRY_BYTES || total > PACKAGE_MAX_TOTAL_BYTES) {
            package_fail(p->status, "The player package holds too large entries.");
            return 0;
        }
        p->listed[i] = found;
        profiles += strcmp(name, "profile.ovx8") == 0;
    }
    /* every listed entry is in the zip, which holds no others */
    if (p->manifest.count != p->count - 1 || profiles != 1) {
        package_fail(p->status, "The player package's manifest does not match its entries.");
        return 0;
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* Unpacking                                                            */

static int package_make_unpack_folder(PackageImport *p)
{
    static unsigned counter;
    for (int attempt = 0; attempt < 100; attempt++) {
        char relative[64];
        snprintf(relative, sizeof relative, ".kivo-import-%llu-%u", (unsigned long long)time(nullptr), counter++);
        HostDirInfo info;
        /* always a new folder, never one that was there already */
        if (!save_folder_path(p->folder, sizeof p->folder, relative) || plat_path_info(p->folder, 0, &info) != 0)
            continue;
        if (plat_make_folder(p->folder)) {
            p->unpacked = 1;
            for (const char *media : package_media_folders) {
                char path[PACKAGE_FOLDER_PATH_BYTES];
                if (!package_join(path, sizeof path, p->folder, media) || !plat_make_folder(path))
                    return 0;
            }
            return 1;
        }
    }
    return 0;
}

/* One entry into the unpack folder: at most its manifest size is read,
 * and what it yields must be that size with that CRC. */
static int package_unpack_entry(PackageImport *p, int index, uint8_t **out_bytes)
{
    const PackageEntry *entry = &p->manifest.entries[p->listed[index]];
    uint8_t *bytes = (uint8_t *)malloc(entry->size + 1);
    zip_file_t *file = bytes ? zip_fopen_index(p->zip, (zip_uint64_t)index, 0) : nullptr;
    uint64_t got = 0;
    int ok = file != nullptr;
    while (ok && got <= entry->size) {
        zip_int64_t n = zip_fread(file, bytes + got, entry->size + 1 - got);
        if (n < 0)
            ok = 0; /* a damaged stream or a CRC that does not match */
        else if (n == 0)
            break;
        else
            got += (uint64_t)n;
    }
    if (file)
        zip_fclose(file);
    if (ok && (got != entry->size || package_crc32(0, bytes, got) != entry->crc))
        ok = 0;
    char path[PACKAGE_FOLDER_PATH_BYTES];
    if (ok && (!package_join(path, sizeof path, p->folder, entry->path) || !plat_write_file(path, bytes, got)))
        ok = 0;
    if (!ok) {
        free(bytes);
        package_fail(p->status, "The player package is damaged: %s", entry->path);
        return 0;
    }
    *out_bytes = bytes;
    return 1;
}

/* 1 when the existing file has exactly these bytes. */
static int package_same_file(const char *path, const uint8_t *bytes, uint64_t size)
{
    HostFile *file = plat_file_open(path);
    int same = file && plat_file_size(file) == size;
    uint8_t *existing = same ? (uint8_t *)malloc(size ? (size_t)size : 1) : nullptr;
    same = existing && plat_file_read_at(file, 0, existing, size) == size && memcmp(existing, bytes, size) == 0;
    free(existing);
    plat_file_close(file);
    return same;
}

static int package_unpack(PackageImport *p)
{
    if (!package_make_unpack_folder(p)) {
        package_fail(p->status, "Cannot make a folder to unpack the player package into.");
        return 0;
    }
    for (int i = 1; i < p->count; i++) {
        uint8_t *bytes = nullptr;
        if (!package_unpack_entry(p, i, &bytes))
            return 0;
        const PackageEntry *entry = &p->manifest.entries[p->listed[i]];
        int ok = 1;
        if (strcmp(entry->path, "profile.ovx8") == 0) {
            /* a whole container holding a profile with a player name */
            char path[PACKAGE_FOLDER_PATH_BYTES], name[SAVE_PLAYER_NAME_BYTES];
            uint8_t *image = nullptr;
            uint64_t size = 0;
            ok = package_join(path, sizeof path, p->folder, "profile.ovx8") &&
                 save_read_container_image(path, &image, &size, nullptr) == SAVE_FILE_VALID &&
                 save_profile_name(image + SAVE_CONTAINER_HEADER, (size_t)(size - SAVE_CONTAINER_HEADER), name);
            free(image);
            if (!ok)
                package_fail(p->status, "The player package's profile has no valid player name.");
        } else {
            /* an equal file stays, and so does a playlist of this folder;
             * anything else in the way stops the import before it moves */
            char target[PACKAGE_FOLDER_PATH_BYTES];
            HostDirInfo info;
            if (!save_folder_path(target, sizeof target, entry->path)) {
                package_fail(p->status, "The save folder's path is too long.");
                ok = 0;
            } else if (plat_path_info(target, 0, &info) != 0) {
                if (strcmp(entry->path, "replays/playlist.ovx8l") == 0 ||
                    (info.kind == PLAT_ENTRY_FILE && package_same_file(target, bytes, entry->size)))
                    p->skip[p->listed[i]] = 1;
                else {
                    package_fail(p->status, "player package: %s already exists with other contents", entry->path);
                    ok = 0;
                }
            }
        }
        free(bytes);
        if (!ok)
            return 0;
        package_step(p);
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* Moving into place                                                    */

static void package_undo_moves(PackageImport *p)
{
    for (int i = 0; i < p->moved_count; i++)
        plat_remove_file(p->moved[i]);
    p->moved_count = 0;
}

static int package_move_media(PackageImport *p)
{
    for (const char *media : package_media_folders) {
        char path[PACKAGE_FOLDER_PATH_BYTES];
        if (!save_folder_path(path, sizeof path, media) || !save_make_folders(path)) {
            package_fail(p->status, "Cannot make the %s folder.", media);
            return 0;
        }
    }
    for (int k = 0; k < p->manifest.count; k++) {
        const PackageEntry *entry = &p->manifest.entries[k];
        if (p->skip[k] || strcmp(entry->path, "profile.ovx8") == 0)
            continue;
        char from[PACKAGE_FOLDER_PATH_BYTES];
        char *to = p->moved[p->moved_count];
        HostDirInfo info;
        /* checked a moment ago; a file that appeared since is not replaced */
        if (!package_join(from, sizeof from, p->folder, entry->path) || !save_folder_path(to, PACKAGE_FOLDER_PATH_BYTES, entry->path) || plat_path_info(to, 0, &info) != 0 ||
            !plat_rename_file(from, to)) {
            package_fail(p->status, "Cannot move %s into the save folder.", entry->path);
            return 0;
        }
        p->moved_count++;
        package_step(p);
    }
    return 1;
}

int package_import_player(int slot, const char *file, SaveWriteFn writer, PackageProgressFn progress, void *user,
                          char status[PACKAGE_STATUS_SIZE])
{
    if (status)
        status[0] = 0;
    if (!save_folder()[0]) {
        package_fail(status, "Saving is off: no save folder.");
        return 0;
    }
    if (save_busy()) {
        package_fail(status, "The save system is busy.");
        return 0;
    }
    if (!save_slot_empty(slot)) {
        package_fail(status, "Choose an empty save slot.");
        return 0;
    }
    HostDirInfo info;
    if (!file || plat_path_info(file, 1, &info) != 1 || info.kind != PLAT_ENTRY_FILE) {
        package_fail(status, "The file is not a player package.");
        return 0;
    }
    PackageImport p;
    memset(&p, 0, sizeof p);
    p.status = status;
    p.progress = progress;
    p.user = user;
    int error = 0;
    p.zip = zip_open(file, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    int ok = 0;
    zip_int64_t entries = p.zip ? zip_get_num_entries(p.zip, 0) : -1;
    if (entries < 2) {
        package_fail(status, "The file is not a player package.");
    } else if (entries > PACKAGE_MAX_ENTRIES) {
        package_fail(status, "The player package holds too many entries.");
    } else {
        p.count = (int)entries;
        p.skip = (uint8_t *)calloc((size_t)p.count, 1);
        p.moved = (char (*)[PACKAGE_FOLDER_PATH_BYTES])malloc((size_t)p.count * PACKAGE_FOLDER_PATH_BYTES);
        ok = p.skip && p.moved && package_check_entries(&p) && package_unpack(&p) && package_move_media(&p);
    }
    if (ok) {
        char profile[PACKAGE_FOLDER_PATH_BYTES];
        ok = package_join(profile, sizeof profile, p.folder, "profile.ovx8") &&
             save_import_to_slot(slot, profile, writer, user);
        if (!ok)
            package_fail(status, "%s", save_status_text());
    }
    if (!ok)
        package_undo_moves(&p);
    if (p.unpacked)
        package_remove_tree(p.folder);
    if (p.zip)
        zip_discard(p.zip);
    package_manifest_free(&p.manifest);
    free(p.listed);
    free(p.skip);
    free(p.moved);
    if (ok)
        save_set_status_text("");
    return ok;
}
