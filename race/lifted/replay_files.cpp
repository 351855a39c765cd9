/*
 * replay_files.cpp: the replays folder of the save folder: its file
 * names, the listing, loading, saving under a new or a given name,
 * deleting (a rename to "<name>.deleted", which a later look can undo),
 * and the playlist "playlist.ovx8l" ("VX8L", a count, then length and
 * bytes of each name). Files go through the save container's functions,
 * which write atomically and keep the previous valid copy as ".bak".
 */
#include "race/lifted/race_replay.h"

#include "game/game.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

// The shortest name is one character plus the five of the suffix.
enum { FOLDER_BYTES = 1100, PATH_BYTES = 1200, NAME_MIN = 6 };

const char kSuffix[] = ".ovx8";
const char kPlaylist[] = "playlist.ovx8l";

/* The replays folder, created on demand; 0 when saving is off. */
bool replay_folder(char *out)
{
    const char *root = save_folder();
    if (!root || !root[0])
        return false;
    // snprintf returns the length it needed, so a result at or above the buffer size means the
    // path was cut short and is refused.
    int n = snprintf(out, FOLDER_BYTES, "%s/replays", root);
    return n > 0 && n < FOLDER_BYTES && save_make_folders(out);
}

// Does not look at the name itself; callers check names they are given before coming here.
bool replay_path(char *out, const char *name)
{
    char folder[FOLDER_BYTES];
    if (!replay_folder(folder))
        return false;
    int n = snprintf(out, PATH_BYTES, "%s/%s", folder, name);
    return n > 0 && n < PATH_BYTES;
}

// Accepts names such as "bestlap_1.ovx8", but not "Lap.ovx8" for its capital or ".ovx8" for its
// length. Slashes, colons and spaces fall outside the permitted characters.
bool name_bytes_ok(const char *name)
{
    // The length test must come first, because the suffix comparison steps back five characters
    // from the end.
    size_t n = strlen(name);
    if (n < NAME_MIN || n >= REPLAY_NAME_BYTES || strcmp(name + n - (sizeof kSuffix - 1), kSuffix) != 0)
        return false;
    for (size_t i = 0; i < n; i++) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    }
    return true;
}

// The arguments are swapped to sort downwards. The dates in saved names are padded with zeros, so
// within one prefix the newest comes first.
int descending(const void *a, const void *b) { return strcmp((const char *)b, (const char *)a); }

int write_stream(const ReplayRecord *record, const char *path)
{
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!replay_serialize(record, &bytes, &size))
        return 0;
    int ok = save_write_container(path, bytes, size);
    free(bytes);
    return ok;
}

} // namespace

int replay_check_name(const char *name) { return name && name_bytes_ok(name) && !import_is_device_name(name); }

int replay_list_files(char (*names)[REPLAY_NAME_BYTES], int32_t maximum)
{
    char folder[FOLDER_BYTES];
    if (!names || maximum < 1 || !replay_folder(folder))
        return 0;
    /* every entry is looked at, whatever the caller keeps of them */
    FileListEntry *entries = nullptr;
    int n = 0;
    // A full array may mean that more files exist, so the listing is repeated with twice the room
    // until it comes back with space to spare or the size limit is reached.
    for (int capacity = 256; capacity <= (1 << 24); capacity *= 2) {
        free(entries);
        entries = (FileListEntry *)malloc(sizeof *entries * (size_t)capacity);
        if (!entries)
            return 0;
        n = plat_list_files(folder, kSuffix, entries, capacity);
        if (n < capacity)
            break;
    }
    // Names that fail the check take up no place in the caller's array.
    int32_t count = 0;
    for (int i = 0; i < n && count < maximum; i++)
        if (replay_check_name(entries[i].name))
            memcpy(names[count++], entries[i].name, strlen(entries[i].name) + 1); /* below 64 bytes */
    free(entries);
    qsort(names, (size_t)count, REPLAY_NAME_BYTES, descending);
    return count;
}

int replay_load_file(const char *name, ReplayRecord *out)
{
    if (!out)
        return 0;
    // Cleared before the name is checked, so a refused name or an unreadable file leaves an empty
    // record rather than old contents.
    memset(out, 0, sizeof *out);
    char path[PATH_BYTES];
    if (!replay_check_name(name) || !replay_path(path, name))
        return 0;
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    int64_t written = 0;
    if (save_read_container_or_backup(path, &bytes, &size, &written) <= 0)
        return 0;
    int ok = replay_parse(bytes, (size_t)size, out);
    free(bytes);
    // The time comes from the container, not from the replay stream, so it is filled in after
    // parsing.
    if (ok)
        out->file_time = (uint64_t)written;
    return ok;
}

int replay_save_file(const ReplayRecord *record, char *name, size_t size)
{
    int64_t now = (int64_t)time(nullptr);
    int32_t year, month, day, hour, minute;
    // Keeps the result within 0 to 59 for times before the epoch too: -1 gives 59.
    int32_t second = (int32_t)(((now % 60) + 60) % 60);
    // Without a usable local clock the whole stamp becomes zeros, and the numbered suffixes below
    // still keep such names apart.
    if (!plat_local_date(now, &year, &month, &day) || !plat_local_clock(now, &hour, &minute))
        year = month = day = hour = minute = second = 0;
    uint8_t *bytes = nullptr;
    size_t stream_size = 0;
    if (!replay_serialize(record, &bytes, &stream_size))
        return 0;
    const char *prefix = record->kind == 1 ? "bestlap" : "replay";
    int ok = 0;
    // The first try has no suffix, the later ones "_1" to "_99". When all hundred names are taken,
    // nothing is saved and the result is 0.
    for (int attempt = 0; attempt < 100; attempt++) {
        char candidate[REPLAY_NAME_BYTES + 16], path[PATH_BYTES];
        char suffix[8] = "";
        if (attempt)
            snprintf(suffix, sizeof suffix, "_%d", attempt);
        snprintf(candidate, sizeof candidate, "%s_%04d%02d%02d_%02d%02d%02d%s%s", prefix, (int)year, (int)month,
                 (int)day, (int)hour, (int)minute, (int)second, suffix, kSuffix);
        // A missing folder would fail for every other candidate too, so there is no point in
        // trying on.
        if (!replay_path(path, candidate))
            break;
        uint8_t *existing = nullptr;
        uint64_t existing_size = 0;
        int found = save_read_container_or_backup(path, &existing, &existing_size, nullptr);
        free(existing);
        if (found != 0)
            continue; /* readable, unreadable, damaged or newer: taken */
        ok = save_write_container(path, bytes, stream_size);
        // The caller's name buffer is filled only after a successful write.
        if (ok && name && size)
            snprintf(name, size, "%s", candidate);
        // A failed write ends the search as well; only a name already in use leads to another
        // attempt.
        break;
    }
    free(bytes);
    return ok;
}

// Looser than replay_check_name: capitals and other endings are accepted here, though the listing
// and replay_load_file take only names that pass that check. An existing replay of this name is
// not looked for first.
int replay_save_file_as(const ReplayRecord *record, const char *name)
{
    char path[PATH_BYTES];
    if (!name || !name[0] || strchr(name, '/') || strchr(name, '\\') || strstr(name, "..") ||
        import_is_device_name(name) || !replay_path(path, name))
        return 0;
    return write_stream(record, path);
}

int replay_delete_file(const char *name)
{
    char path[PATH_BYTES], deleted[PATH_BYTES + 16];
    if (!replay_check_name(name) || !replay_path(path, name))
        return 0;
    // With this ending the name no longer passes replay_check_name, so the file drops out of the
    // listing.
    snprintf(deleted, sizeof deleted, "%s.deleted", path);
    /* the host's rename replaces the target and waits out other programs
     * that hold the file open for a moment */
    return plat_rename_file(path, deleted);
}

int replay_parse_playlist(const uint8_t *bytes, size_t size, char (*names)[REPLAY_NAME_BYTES], int32_t maximum)
{
    if (!bytes || !names || maximum < 1 || size < 8 || memcmp(bytes, "VX8L", 4) != 0)
        return 0;
    // Reading starts at byte 4, just past the tag, with the entry count.
    ReplayReader r = {bytes, size, 4, 0};
    uint32_t entries = replay_reader_u32(&r);
    int32_t count = 0;
    // The stored count is only an upper bound. The loop also stops at the caller's maximum or at
    // the first read past the end, so a huge count does no more than that.
    for (uint32_t i = 0; i < entries && count < maximum && !r.error; i++) {
        uint32_t n = replay_reader_u32(&r);
        // A name needs one byte left for its terminator. The remaining bytes are found by
        // subtraction, which cannot wrap as an addition could. On a bad length the names already
        // taken are kept.
        if (r.error || n >= REPLAY_NAME_BYTES || r.size - r.position < n)
            break;
        memcpy(names[count], bytes + r.position, n);
        names[count][n] = 0;
        r.position += n;
        // A refused name does not advance the count, so the next entry overwrites its slot.
        if (replay_check_name(names[count]))
            count++;
    }
    return count;
}

// A playlist that is missing or cannot be read gives 0, the same as an empty one.
int replay_read_playlist(char (*names)[REPLAY_NAME_BYTES], int32_t maximum)
{
    char path[PATH_BYTES];
    if (!names || maximum < 1 || !replay_path(path, kPlaylist))
        return 0;
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    if (save_read_container_or_backup(path, &bytes, &size, nullptr) <= 0)
        return 0;
    int count = replay_parse_playlist(bytes, (size_t)size, names, maximum);
    free(bytes);
    return count;
}

// A count of 0 is valid even with no array and writes an empty playlist. Names are stored
// unchecked; the parser drops unsuitable ones when the list is read.
int replay_write_playlist(const char (*names)[REPLAY_NAME_BYTES], int32_t count)
{
    char path[PATH_BYTES];
    if (count < 0 || (count > 0 && !names) || !replay_path(path, kPlaylist))
        return 0;
    // The 8 bytes are the tag and the count. Names of 10 and 12 characters make 8 + 14 + 16 = 38
    // bytes; the loop that fills the buffer measures them the same way, so it ends exactly at this
    // size.
    size_t size = 8;
    for (int32_t i = 0; i < count; i++)
        size += 4 + strnlen(names[i], REPLAY_NAME_BYTES);
    uint8_t *payload = (uint8_t *)malloc(size);
    if (!payload)
        return 0;
    memcpy(payload, "VX8L", 4);
    plat_write_u32le(payload + 4, (uint32_t)count);
    size_t at = 8;
    for (int32_t i = 0; i < count; i++) {
        size_t n = strnlen(names[i], REPLAY_NAME_BYTES);
        plat_write_u32le(payload + at, (uint32_t)n);
        memcpy(payload + at + 4, names[i], n);
        at += 4 + n;
    }
    int ok = save_write_container(path, payload, size);
    free(payload);
    return ok;
}
