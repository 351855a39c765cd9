/*
 * launcher_discs.cpp: the search of a folder tree for the disc image, for
 * a folder dropped on the setup wizard. The walk is depth first in
 * listing order, skips hidden folders and the system's and tools' own
 * big trees, never enters a link, stops after six discs or 6,000 folders,
 * and only looks closer at names ending in ".iso": every other file costs
 * nothing beyond its listing.
 */
#include "frontend/launcher/launcher_local.h"

#include <SDL2/SDL_atomic.h>

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
// Walks a folder tree and collects accepted disc images in one static list with two atomic
// counters. The recursive search hands candidate names to the add step, which drops duplicates,
// has the disc checked, stores the path and only then raises the count. Readers on another thread
// can therefore poll the counts and read the paths below them while a search runs. The list has
// room for one writer only, so searches must not overlap, and each new one starts with a reset.
static const char launcher_separator[] = "\\";
#else
static const char launcher_separator[] = "/";
#endif

static struct {
    char paths[LAUNCHER_FOUND_MAX][LAUNCHER_PATH_BYTES];
    SDL_atomic_t found;
    SDL_atomic_t visited;
} launcher_discs;

/* Folders a disc image never lives in and that can be huge. */
static const char *const launcher_skipped_folders[] = {
    "Windows",  "Program Files", "Program Files (x86)", "ProgramData", "$Recycle.Bin", "System Volume Information",
    "AppData", "node_modules",  ".git",                "Recovery",    "PerfLogs",
};

// Folds only A to Z, so bytes above 127 must match exactly.
int launcher_names_equal_nocase(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        if (x != y)
            return 0;
    }
    // Equal only when both strings ended together: "AppData" against "AppData2" stops with '2'
    // left over and gives 0.
    return *a == *b;
}

int launcher_ends_with_nocase(const char *name, const char *suffix)
{
    size_t n = strlen(name), m = strlen(suffix);
    // The length test comes first because n - m is unsigned and would wrap for a name shorter than
    // the suffix.
    return n >= m && launcher_names_equal_nocase(name + n - m, suffix);
}

// Only the counters are cleared; old path bytes stay but can't be reached, since lookups stop at
// the count. Pointers handed out earlier will see the next search's paths.
void launcher_reset_disc_search(void)
{
    SDL_AtomicSet(&launcher_discs.found, 0);
    SDL_AtomicSet(&launcher_discs.visited, 0);
}

int launcher_found_disc_count(void)
{
    return SDL_AtomicGet(&launcher_discs.found);
}

int launcher_visited_folder_count(void)
{
    return SDL_AtomicGet(&launcher_discs.visited);
}

const char *launcher_found_disc(int index)
{
    return index >= 0 && index < launcher_found_disc_count() ? launcher_discs.paths[index] : nullptr;
}

static int launcher_folder_skipped(const char *name)
{
    // Besides hidden folders this catches "." and "..", which would otherwise lead the walk back
    // into itself or its parent.
    if (name[0] == '.')
        return 1;
    for (const char *skipped : launcher_skipped_folders)
        if (launcher_names_equal_nocase(name, skipped))
            return 1;
    return 0;
}

static void launcher_add_disc(const char *path)
{
    int found = launcher_found_disc_count();
    for (int i = 0; i < found; i++)
        if (launcher_names_equal_nocase(launcher_discs.paths[i], path))
            return;
    char message[256];
    if (found >= LAUNCHER_FOUND_MAX || !app_check_disc(path, message, sizeof message))
        return;
    snprintf(launcher_discs.paths[found], LAUNCHER_PATH_BYTES, "%s", path);
    // Raised after the path is complete, so a reader never gets a half-written entry.
    SDL_AtomicSet(&launcher_discs.found, found + 1);
}

int launcher_join_path(char *out, size_t size, const char *folder, const char *name, const char *separator)
{
    size_t n = strlen(folder);
    const char *sep = n > 0 && (folder[n - 1] == '/' || folder[n - 1] == '\\') ? "" : separator;
    int written = snprintf(out, size, "%s%s%s", folder, sep, name);
    // snprintf returns the length it needed, without the terminator: "/a" and "b.iso" join to 8
    // characters, so a buffer of 8 is refused and one of 9 fits.
    return written >= 0 && (size_t)written < size;
}

// Depth counts the levels still allowed below this folder: at 0 only its own files are considered.
// Both limits are shared by the whole recursion, and a folder is counted before it is opened, so
// unreadable ones use up the allowance too.
void launcher_find_discs(const char *folder, int depth)
{
    if (launcher_found_disc_count() >= LAUNCHER_FOUND_MAX ||
        launcher_visited_folder_count() > LAUNCHER_SEARCH_FOLDERS_MAX || !folder)
        return;
    SDL_AtomicAdd(&launcher_discs.visited, 1);
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return;
    const char *name;
    char path[LAUNCHER_PATH_BYTES];
    while (launcher_found_disc_count() < LAUNCHER_FOUND_MAX && plat_dir_next(dir, &name) == 1) {
        int maybe_folder = depth > 0 && !launcher_folder_skipped(name);
        int maybe_disc = strlen(name) >= 4 && launcher_ends_with_nocase(name, ".iso");
        if ((!maybe_folder && !maybe_disc) || !launcher_join_path(path, sizeof path, folder, name, launcher_separator))
            continue;
        HostDirInfo info;
        int known = plat_dir_info(dir, 0, &info);
        // A folder named "x.iso" is walked or ignored, never checked as a disc. An entry whose
        // kind is unknown still counts as a candidate if its name fits.
        if (known && info.kind == PLAT_ENTRY_FOLDER) {
            if (maybe_folder)
                launcher_find_discs(path, depth - 1);
        } else if (maybe_disc) {
            launcher_add_disc(path);
        }
    }
    plat_dir_close(dir);
}

// A path that doesn't open as a folder is copied out as it is, with no disc check. A folder is
// searched up to three levels down and gives its first accepted disc, or 0 with the output
// untouched. This replaces the shared search results.
int launcher_resolve_disc_path(const char *path, char *out, size_t size)
{
    if (!path || !out || size == 0)
        return 0;
    HostDir *dir = plat_dir_open(path, nullptr);
    if (!dir) {
        snprintf(out, size, "%s", path);
        return 1;
    }
    plat_dir_close(dir);
    launcher_reset_disc_search();
    launcher_find_discs(path, 3);
    char message[256];
    const char *first = launcher_found_disc(0);
    if (!first || !app_check_disc(first, message, sizeof message))
        return 0;
    snprintf(out, size, "%s", first);
    return 1;
}
