/*
 * package.h: player packages, the zip files that carry one profile with
 * its replays, photos and films from one machine to another.
 *
 * A package is a zip whose first entry is "manifest.ini", then
 * "profile.ovx8" (the slot's container file) and files directly under
 * "replays/", "photos/" and "films/". The manifest's lines are
 * "KivoPlayerPackage=1", "player=<name>", "created=<Unix seconds>" and
 * one "entry=<path>;<size>;<crc-32 as 8 lower-case hex digits>" per entry,
 * "profile.ovx8" first.
 *
 * Both operations set the save state's status text (and print a
 * "package: " line) on failure and clear it on success. Main thread only.
 */
#ifndef KIVO_GAME_PACKAGE_PACKAGE_H
#define KIVO_GAME_PACKAGE_PACKAGE_H

#include "game/game.h"

enum {
    PACKAGE_STATUS_SIZE = 256,
    PACKAGE_MAX_ENTRIES = 2049,                        /* the manifest included */
    PACKAGE_MAX_ENTRY_BYTES = 64 * 1024 * 1024,
};
#define PACKAGE_MAX_TOTAL_BYTES (1024ull * 1024 * 1024)

/* Called after each entry; the menu draws a frame in it. */
typedef void (*PackageProgressFn)(void *user);

/* Packs a slot (written first when it is the loaded one with unsaved
 * changes) into a zip that replaces `target` in one step. */
int package_export_player(int slot, const char *target, PackageProgressFn progress, void *user,
                          char status[PACKAGE_STATUS_SIZE]);
/* Checks a package whole, unpacks it into a new folder inside the save
 * folder, moves its media into place and writes its profile into the
 * empty slot through the writer (null: directly). Nothing moves unless
 * every entry is allowed, listed, whole and free of conflicts; the unpack
 * folder is removed in every case. */
int package_import_player(int slot, const char *file, SaveWriteFn writer, PackageProgressFn progress, void *user,
                          char status[PACKAGE_STATUS_SIZE]);

#endif
