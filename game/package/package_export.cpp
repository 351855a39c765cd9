/*
 * package_export.cpp: packing a profile slot with the media of the save
 * folder into a player package.
 *
 * libzip does its work in zip_close: the entries added before are only
 * sources, read and compressed there into a temporary file, so progress
 * comes from libzip's own callback. The finished zip "<target>.tmp" then
 * replaces the target in one step.
 */
#include "game/package/package_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zip.h>

// Read buffer of 1 MiB, taken from the heap.
enum { PACKAGE_READ_BLOCK = 1 << 20 };

// State of one export, shared by the collecting pass, the zip writer and the progress callback,
// which receives it as its user pointer.
typedef struct PackageExport {
    PackageEntry *entries; /* entries[0] is the profile */
    // Runs parallel to `entries`: the same index gives the file on disk. Index 0 stays blank
    // because the profile is packed from memory.
    char (*sources)[PACKAGE_FOLDER_PATH_BYTES];
    int count;
    uint64_t total;
    PackageProgressFn progress;
    void *user;
    // Progress calls made so far, so that each step is reported once.
    int reported;
} PackageExport;

// Byte order of the paths, which makes the entry order independent of how the directory lists its
// files.
static int package_entry_compare(const void *a, const void *b)
{
    return strcmp(((const PackageEntry *)a)->path, ((const PackageEntry *)b)->path);
}

/* CRC and size of a file read in blocks; 0 when it does not read whole. */
static int package_file_crc(const char *path, uint64_t size, uint32_t *out)
{
    HostFile *file = plat_file_open(path);
    uint8_t *block = file ? (uint8_t *)malloc(PACKAGE_READ_BLOCK) : nullptr;
    // The size must still match the one from the directory listing, as it goes into the manifest
    // and the zip source.
    int ok = file && block && plat_file_size(file) == size;
    uint32_t crc = 0;
    for (uint64_t at = 0; ok && at < size;) {
        // The last block is usually short, so the loop advances by what was read. Reading nothing
        // before `size` is reached counts as failure. An empty file skips the loop and succeeds
        // with CRC 0.
        uint64_t n = plat_file_read_at(file, at, block, PACKAGE_READ_BLOCK);
        if (n == 0) {
            ok = 0;
            break;
        }
        crc = package_crc32(crc, block, n);
        at += n;
    }
    free(block);
    plat_file_close(file);
    *out = crc;
    return ok;
}

/* The media folder's files that a package may hold, each with its size
 * and CRC; 0 with the status set when the package would break a bound. */
static int package_collect_folder(PackageExport *e, const char *folder, char *status)
{
    char path[PACKAGE_FOLDER_PATH_BYTES];
    if (!save_folder_path(path, sizeof path, folder))
        return 1;
    HostDir *dir = plat_dir_open(path, nullptr);
    if (!dir)
        return 1; /* no such folder: nothing to pack */
    // Marks where this folder's entries begin, so the sort and the CRC pass below leave the
    // profile at index 0 and earlier folders alone.
    int first = e->count;
    const char *name;
    int ok = 1;
    while (ok && plat_dir_next(dir, &name) == 1) {
        HostDirInfo info;
        if (!plat_dir_info(dir, 0, &info) || info.kind != PLAT_ENTRY_FILE)
            continue;
        if (!package_media_name_allowed(folder, name))
            continue;
        // One of the 2049 places is kept for the manifest, so `count` stops at 2048 with the
        // profile included. The single size is tested before the sum, which keeps the addition far
        // from overflow.
        if (e->count == PACKAGE_MAX_ENTRIES - 1 || info.size > PACKAGE_MAX_ENTRY_BYTES ||
            e->total + info.size > PACKAGE_MAX_TOTAL_BYTES) {
            package_fail(status, "The player package would hold too many or too large files (%s/%s).", folder, name);
            ok = 0;
            break;
        }
        PackageEntry *entry = &e->entries[e->count];
        snprintf(entry->path, sizeof entry->path, "%s/%s", folder, name);
        entry->size = info.size;
        e->total += info.size;
        e->count++;
    }
    plat_dir_close(dir);
    if (!ok)
        return 0;
    // Sorting has to come before `sources` is filled, because qsort moves only `entries` and would
    // break the pairing by index.
    qsort(e->entries + first, (size_t)(e->count - first), sizeof(PackageEntry), package_entry_compare);
    for (int i = first; i < e->count; i++) {
        if (!save_folder_path(e->sources[i], sizeof e->sources[i], e->entries[i].path) ||
            !package_file_crc(e->sources[i], e->entries[i].size, &e->entries[i].crc)) {
            package_fail(status, "Cannot read %s.", e->entries[i].path);
            return 0;
        }
    }
    return 1;
}

static void package_export_progress(zip_t *zip, double done, void *user)
{
    PackageExport *e = (PackageExport *)user;
    // Turns libzip's fraction into finished entries, the manifest included: with count 4 there are
    // 5 steps, and 0.4 gives 2. The small addend keeps a product such as 1.9999999999 from being
    // cut to 1. The loop then catches up when one callback covers several steps.
    int entries = (int)(done * (e->count + 1) + 1e-9);
    for (; e->reported < entries; e->reported++)
        if (e->progress)
            e->progress(e->user);
}

/* Adds one entry from a buffer (kept alive until the close) or a file. */
static int package_add(zip_t *zip, const char *name, const void *bytes, uint64_t size, const char *file)
{
    zip_source_t *source = file ? zip_source_file(zip, file, 0, (zip_int64_t)size)
                                : zip_source_buffer(zip, bytes, size, 0);
    if (!source)
        return 0;
    // On success the archive owns the source; only after a failed add does it remain ours to free.
    if (zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return 0;
    }
    return 1;
}

static int package_write_zip(PackageExport *e, const char *temp, const char *manifest, size_t manifest_length,
                             const uint8_t *profile, char *status)
{
    int error = 0;
    // Truncating discards whatever an interrupted export left under the temporary name.
    zip_t *zip = zip_open(temp, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        package_fail(status, "Cannot create %s.", temp);
        return 0;
    }
    // The order of these calls is the entry order, manifest first and profile second. Both buffers
    // are only referenced, so the caller must keep them until zip_close has returned.
    int ok = package_add(zip, "manifest.ini", manifest, manifest_length, nullptr) &&
             package_add(zip, e->entries[0].path, profile, e->entries[0].size, nullptr);
    for (int i = 1; ok && i < e->count; i++)
        ok = package_add(zip, e->entries[i].path, nullptr, e->entries[i].size, e->sources[i]);
    if (ok)
        zip_register_progress_callback_with_state(zip, 1.0 / (e->count + 1), package_export_progress, nullptr, e);
    // zip_close frees the archive only when it succeeds. After a failure, or when it was skipped
    // because an add failed, the handle is still valid for the error text and must be discarded.
    if (!ok || zip_close(zip) != 0) {
        package_fail(status, "The player package could not be written: %s", zip_strerror(zip));
        zip_discard(zip);
        plat_remove_file(temp);
        return 0;
    }
    return 1;
}

int package_export_player(int slot, const char *target, PackageProgressFn progress, void *user,
                          char status[PACKAGE_STATUS_SIZE])
{
    if (status)
        status[0] = 0;
    if (!save_folder()[0]) {
        package_fail(status, "Saving is off: no save folder.");
        return 0;
    }
    if (!target || !target[0]) {
        package_fail(status, "Choose where to write the player package.");
        return 0;
    }
    // The profile is read back from the slot's file below, so unsaved changes have to reach the
    // disk first or the package would miss them.
    if (slot == save_current_slot() && save_has_unsaved_changes() && !save_write_now()) {
        package_fail(status, "%s", save_status_text());
        return 0;
    }
    /* the slot file, or its ".bak" when only that one is whole, holding a
     * profile with a player name */
    char slot_path[PACKAGE_FOLDER_PATH_BYTES], backup[PACKAGE_FOLDER_PATH_BYTES + 4];
    char player[SAVE_PLAYER_NAME_BYTES];
    uint8_t *profile = nullptr;
    uint64_t profile_size = 0;
    if (save_slot_path(slot, slot_path, sizeof slot_path) &&
        save_read_container_image(slot_path, &profile, &profile_size, nullptr) != SAVE_FILE_VALID) {
        snprintf(backup, sizeof backup, "%s.bak", slot_path);
        save_read_container_image(backup, &profile, &profile_size, nullptr);
    }
    // `profile` still being null means that neither file gave an image. The name is looked up in
    // the data behind the container header.
    if (!profile || !save_profile_name(profile + SAVE_CONTAINER_HEADER,
                                       (size_t)(profile_size - SAVE_CONTAINER_HEADER), player)) {
        free(profile);
        package_fail(status, "Save slot %d holds no readable profile.", slot);
        return 0;
    }
    PackageExport e;
    memset(&e, 0, sizeof e);
    e.entries = (PackageEntry *)calloc(PACKAGE_MAX_ENTRIES, sizeof(PackageEntry));
    e.sources = (char (*)[PACKAGE_FOLDER_PATH_BYTES])calloc(PACKAGE_MAX_ENTRIES, PACKAGE_FOLDER_PATH_BYTES);
    e.progress = progress;
    e.user = user;
    char *manifest = nullptr;
    char *temp = nullptr;
    int ok = 0;
    if (!e.entries || !e.sources) {
        package_fail(status, "out of memory");
        goto done;
    }
    snprintf(e.entries[0].path, sizeof e.entries[0].path, "profile.ovx8");
    e.entries[0].size = profile_size;
    e.entries[0].crc = package_crc32(0, profile, profile_size);
    // The profile takes index 0 before any folder is collected, so media entries start at 1 as
    // package_write_zip expects.
    e.count = 1;
    ok = 1;
    for (const char *folder : package_media_folders)
        ok = ok && package_collect_folder(&e, folder, status);
    if (!ok)
        goto done;
    size_t manifest_length;
    manifest = package_build_manifest(player, (int64_t)time(nullptr), e.entries, e.count, &manifest_length);
    // Room for ".tmp" and the terminator: "a.zip" needs 5 + 5 = 10 bytes.
    temp = (char *)malloc(strlen(target) + 5);
    ok = manifest && temp;
    if (ok) {
        sprintf(temp, "%s.tmp", target);
        ok = package_write_zip(&e, temp, manifest, manifest_length, profile, status);
    }
    // The target is touched only here, once the zip is complete, so a failure while packing leaves
    // an existing package as it was.
    if (ok && !plat_rename_file(temp, target)) {
        plat_remove_file(temp);
        package_fail(status, "Cannot replace %s.", target);
        ok = 0;
    }
    if (ok)
        save_set_status_text("");
done:
    // Reached on success and failure alike. The pointers start as null or come straight from
    // calloc, and free ignores null, so a jump from any point above is fine.
    free(manifest);
    free(temp);
    free(profile);
    free(e.entries);
    free(e.sources);
    return ok;
}
