/*
 * package_manifest.cpp: the entries a player package may hold, its
 * manifest, the unpack folder's removal and the shared failure report.
 */
#include "game/package/package_local.h"
#include "platform/host/host.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Sets which names a package may hold and turns its manifest from text into entries and back.
// Parsing checks the form of each line only. A listed path is not run through the name rules here;
// the import applies them to the zip's own entry names and then looks each name up among the
// parsed paths. The failure report, path joining and folder removal below also serve the import,
// which passes its unpack folder to the removal whether it succeeded or not.
const char *const package_media_folders[3] = {"replays", "photos", "films"};

// The name must be longer than the suffix, so a bare ".png" is refused.
static int package_ends_with(const char *name, const char *suffix)
{
    size_t a = strlen(name), b = strlen(suffix);
    return a > b && memcmp(name + a - b, suffix, b) == 0;
}

int package_media_name_allowed(const char *folder, const char *name)
{
    if (!import_name_safe(name, PACKAGE_NAME_MAX, 1))
        return 0;
    if (strcmp(folder, "replays") == 0)
        return strcmp(name, "playlist.ovx8l") == 0 || game_check_replay_name(name);
    if (strcmp(folder, "photos") == 0)
        return strcmp(name, "slideshow.list") == 0 || package_ends_with(name, ".png");
    if (strcmp(folder, "films") == 0)
        return package_ends_with(name, ".ovx8film");
    return 0;
}

int package_path_allowed(const char *path)
{
    if (!path)
        return 0;
    if (strcmp(path, "profile.ovx8") == 0)
        return 1;
    const char *slash = strchr(path, '/');
    if (!slash)
        return 0;
    for (const char *folder : package_media_folders) {
        size_t n = strlen(folder);
        /* the name after the one folder level must hold no '/' itself,
         * which the name rule sees to */
        if ((size_t)(slash - path) == n && memcmp(path, folder, n) == 0)
            return package_media_name_allowed(folder, slash + 1);
    }
    return 0;
}

uint32_t package_crc32(uint32_t crc, const void *bytes, uint64_t size)
{
    return plat_crc32(crc, bytes, (size_t)size);
}

/* ------------------------------------------------------------------ */
/* Manifest                                                             */

static const char *package_last_of(const char *text, size_t length, char c)
{
    while (length > 0)
        if (text[--length] == c)
            return text + length;
    return nullptr;
}

// Parses "path;size;crc" by searching from the end. In "photos/a;b.png;12;0000beef" the last ';'
// stands before the CRC and the one before it ahead of 12, which leaves "photos/a;b.png" as the
// path.
static int package_parse_entry(const char *text, size_t length, PackageEntry *out)
{
    /* the path may hold ';' itself: size and CRC are the last two fields */
    const char *end = text + length;
    const char *second = package_last_of(text, length, ';');
    const char *first = second ? package_last_of(text, (size_t)(second - text), ';') : nullptr;
    if (!first || (size_t)(first - text) >= sizeof out->path || first == text)
        return 0;
    memcpy(out->path, text, (size_t)(first - text));
    out->path[first - text] = 0;
    // A zero byte inside the path would make later string compares see a shorter name than the
    // line holds.
    if (strlen(out->path) != (size_t)(first - text))
        return 0;
    uint64_t size = 0;
    const char *p = first + 1;
    // 20 digits are enough for the largest 64-bit size.
    if (p == second || second - p > 20)
        return 0;
    for (; p < second; p++) {
        // Tested before multiplying, so size * 10 + 9 still fits in 64 bits.
        if (*p < '0' || *p > '9' || size > (UINT64_MAX - 9) / 10)
            return 0;
        size = size * 10 + (uint64_t)(*p - '0');
    }
    // Exactly eight lowercase hex digits, as the builder's %08x writes them. A "\r" before the
    // newline would make nine characters and fail.
    if (end - (second + 1) != 8)
        return 0;
    uint32_t crc = 0;
    for (p = second + 1; p < end; p++) {
        int digit = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : -1;
        if (digit < 0)
            return 0;
        crc = crc << 4 | (uint32_t)digit;
    }
    out->size = size;
    out->crc = crc;
    return 1;
}

// On failure the result is left zeroed with no buffer, so the import can free the manifest without
// asking whether parsing worked. Duplicate paths pass here; the import counts the matches.
int package_parse_manifest(const char *text, size_t length, PackageManifest *out)
{
    static const char kFirst[] = "KivoPlayerPackage=1\n";
    memset(out, 0, sizeof *out);
    if (length < sizeof kFirst - 1 || memcmp(text, kFirst, sizeof kFirst - 1) != 0)
        return 0;
    // Room for the full number of entries at once, so the array never has to grow.
    out->entries = (PackageEntry *)malloc(PACKAGE_MAX_ENTRIES * sizeof(PackageEntry));
    if (!out->entries)
        return 0;
    size_t at = sizeof kFirst - 1;
    while (at < length) {
        const char *line = text + at;
        const char *newline = (const char *)memchr(line, '\n', length - at);
        /* every line ends in "\n", the last one too */
        if (!newline)
            goto bad;
        size_t n = (size_t)(newline - line);
        at += n + 1;
        if (n < 6 || memcmp(line, "entry=", 6) != 0)
            continue;
        // The count is tested first, since a full array has no element left to parse into.
        if (out->count == PACKAGE_MAX_ENTRIES || !package_parse_entry(line + 6, n - 6, &out->entries[out->count]))
            goto bad;
        out->count++;
    }
    return 1;
bad:
    package_manifest_free(out);
    return 0;
}

void package_manifest_free(PackageManifest *manifest)
{
    free(manifest->entries);
    // Clearing the pointer makes a second call harmless.
    memset(manifest, 0, sizeof *manifest);
}

char *package_build_manifest(const char *player, int64_t created, const PackageEntry *entries, int count,
                             size_t *out_length)
{
    // An entry line needs at most 180 bytes: 143 of path, 20 size digits, 8 CRC digits and 9 for
    // "entry=", the two ';' and the newline. 184 are reserved for each.
    size_t capacity = 128 + strlen(player) + (size_t)count * (PACKAGE_PATH_BYTES + 40);
    char *text = (char *)malloc(capacity);
    if (!text)
        return nullptr;
    size_t n = (size_t)snprintf(text, capacity, "KivoPlayerPackage=1\nplayer=%s\ncreated=%lld\n", player,
                                (long long)created);
    for (int i = 0; i < count && n < capacity; i++)
        n += (size_t)snprintf(text + n, capacity - n, "entry=%s;%llu;%08x\n", entries[i].path,
                              (unsigned long long)entries[i].size, (unsigned)entries[i].crc);
    *out_length = n;
    return text;
}

/* ------------------------------------------------------------------ */
/* Shared                                                               */

void package_fail(char *status, const char *format, ...)
{
    // The text is formatted into a local buffer first because an argument may be the save status
    // text itself, which is replaced below.
    char text[PACKAGE_STATUS_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (status)
        snprintf(status, PACKAGE_STATUS_SIZE, "%s", text);
    save_set_status_text(text);
    fprintf(stderr, "package: %s\n", text);
}

int package_join(char *out, size_t size, const char *folder, const char *name)
{
    int n = snprintf(out, size, "%s/%s", folder, name);
    // snprintf returns the length the whole path needs, so a value of size or more means it was
    // cut.
    return n > 0 && (size_t)n < size;
}

/* The unpack folder holds the media folders and files, nothing deeper;
 * links are removed, never followed. */
static void package_remove_below(const char *folder, int depth)
{
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return;
    char path[PACKAGE_FOLDER_PATH_BYTES];
    const char *name;
    while (plat_dir_next(dir, &name) == 1) {
        HostDirInfo info;
        if (!package_join(path, sizeof path, folder, name) || !plat_dir_info(dir, 0, &info))
            continue;
        if (info.kind == PLAT_ENTRY_FOLDER) {
            if (depth > 0)
                package_remove_below(path, depth - 1);
            // The folder's contents go first, then the folder itself.
            plat_remove_folder(path);
        } else {
            plat_remove_file(path);
        }
    }
    plat_dir_close(dir);
}

void package_remove_tree(const char *folder)
{
    // Depth 1 opens the folder and its direct subfolders, and nothing below those.
    package_remove_below(folder, 1);
    plat_remove_folder(folder);
}
