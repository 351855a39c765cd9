/*
 * package_local.h: what the export and the import share: the entries a
 * package may hold, the manifest, failures and the unpack folder.
 */
#ifndef KIVO_GAME_PACKAGE_LOCAL_H
#define KIVO_GAME_PACKAGE_LOCAL_H

#include "game/package/package.h"

#include <stddef.h>
#include <stdint.h>

enum {
    PACKAGE_NAME_MAX = 127,   /* bytes of a file name inside a media folder */
    PACKAGE_PATH_BYTES = 144, /* "photos/" and such a name */
    /* a save folder of 1,099 bytes, the unpack folder and an entry path */
    PACKAGE_FOLDER_PATH_BYTES = 1400,
    PACKAGE_MANIFEST_MAX = 1024 * 1024,
};

typedef struct PackageEntry {
    char path[PACKAGE_PATH_BYTES];
    uint64_t size;
    uint32_t crc;
} PackageEntry;

/* The three media folders in the order a package lists them. */
extern const char *const package_media_folders[3];

/* 1 for a file name a media folder may hold: a safe name of at most 127
 * bytes that replays/ takes by the replay name rule (or the playlist),
 * photos/ as "*.png" or "slideshow.list", films/ as "*.ovx8film". */
int package_media_name_allowed(const char *folder, const char *name);
/* 1 for "profile.ovx8" or "<media folder>/<allowed name>". */
int package_path_allowed(const char *path);

typedef struct PackageManifest {
    int count;
    PackageEntry *entries;
} PackageManifest;

/* 0 for a first line other than "KivoPlayerPackage=1" or an entry line
 * that does not parse; unknown keys are skipped. */
int package_parse_manifest(const char *text, size_t length, PackageManifest *out);
void package_manifest_free(PackageManifest *manifest);
/* The manifest's text in a new buffer. */
char *package_build_manifest(const char *player, int64_t created, const PackageEntry *entries, int count,
                             size_t *out_length);

/* Fills the status, the save state's status text and a "package: " line. */
void package_fail(char *status, const char *format, ...) __attribute__((format(printf, 2, 3)));
/* Removes a folder this package code made, with what is in it. */
void package_remove_tree(const char *folder);
/* "<folder>/<name>"; 0 when it does not fit. */
int package_join(char *out, size_t size, const char *folder, const char *name);
/* Standard CRC-32 of a buffer. */
uint32_t package_crc32(uint32_t crc, const void *bytes, uint64_t size);

#endif
