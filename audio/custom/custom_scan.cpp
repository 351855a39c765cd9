/*
 * custom_scan.cpp: the user's Music folder added to a playlist: every
 * music file of the folder and of the folders below it, in the host's
 * listing order, down to eight levels and over at most 4,096 entries in
 * all, so that a huge or looping tree ends the scan quickly.
 */
#include "audio/custom/custom_local.h"

#include <stdio.h>
#include <string.h>

enum {
    SCAN_DEPTH_MAX = 8,
    SCAN_ENTRIES_MAX = 4096,
};

/* ".wav", ".mp3", ".flac", ".ogg" or ".m4a" after the last dot, any case. */
static int music_scan_extension(const char *name)
{
    const char *dot = strrchr(name, '.');
    if (!dot)
        return 0;
    static const char *const extensions[] = {"wav", "mp3", "flac", "ogg", "m4a"};
    for (const char *e : extensions) {
        size_t i = 0;
        for (; e[i] && dot[1 + i]; i++) {
            char c = dot[1 + i];
            if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != e[i])
                break;
        }
        if (!e[i] && !dot[1 + i])
            return 1;
    }
    return 0;
}

int music_library_scan_folder(MusicLibrary *library, int32_t playlist, const char *folder, int32_t depth,
                              int32_t *entries)
{
    const MusicPlaylist *list = music_library_playlist(library, playlist);
    if (!list || !folder || !folder[0] || !entries || depth > SCAN_DEPTH_MAX)
        return 0;
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return 0;
    size_t length = strlen(folder);
    int separator = folder[length - 1] == '/' || folder[length - 1] == '\\';
    int found = 0;
    const char *name = nullptr;
    while (*entries < SCAN_ENTRIES_MAX && music_library_playlist(library, playlist)->count < MUSIC_TRACKS &&
           plat_dir_next(dir, &name) == 1) {
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        ++*entries;
        HostDirInfo info;
        if (!name[0] || !plat_dir_info(dir, 0, &info))
            continue;
        char path[MUSIC_PATH];
        int n = snprintf(path, sizeof path, "%s%s%s", folder, separator ? "" : "/", name);
        if (n < 0 || (size_t)n >= sizeof path)
            continue;
        /* links and other reparse points are not followed: a link may
         * lead back up the tree or out of the Music folder */
        if (info.kind == PLAT_ENTRY_FOLDER)
            found += music_library_scan_folder(library, playlist, path, depth + 1, entries);
        else if (info.kind == PLAT_ENTRY_FILE && music_scan_extension(name))
            found += music_library_add_track(library, playlist, path, nullptr);
    }
    plat_dir_close(dir);
    return found;
}
