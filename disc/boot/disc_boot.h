/*
 * disc_boot.h: the two boot notice pictures: the legal notice out of the
 * boot executable and the presents picture of the game volume.
 */
#ifndef KIVO_DISC_BOOT_DISC_BOOT_H
#define KIVO_DISC_BOOT_DISC_BOOT_H

#include <stdint.h>

#include "disc/asset/disc_asset.h"
#include "disc/fs/disc_fs.h"

#define BOOT_NOTICE_MAX_BYTES (1024u * 1024u)

typedef struct BootNotices {
    AssetTexture *legal;    /* the legal notice from the boot executable */
    int legal_count;
    AssetTexture *presents; /* "/advertise/us/main.img" */
    int presents_count;
} BootNotices;

/* Clears the record, then finds and decodes both pictures (the second only
 * with a volume). Counts stay 0 for pictures not found. */
void boot_notice_load(BootNotices *notices, const char *image_path, DiscVolume *volume);
/* notice 0: the legal notice; 1: the presents picture; null when absent. */
const AssetTexture *boot_notice_picture(const BootNotices *notices, int notice);
void boot_notice_free(BootNotices *notices);
/* The legal notice's Tex1 bytes out of the boot executable, or null. */
void *boot_notice_find(const char *image_path, uint64_t *out_size);
/* The same over the boot executable's bytes. */
void *boot_notice_scan(const uint8_t *bytes, uint64_t size, uint64_t *out_size);
/* Opacity 0..1 of a notice `seconds` after it began; -1 once it is over. */
float boot_notice_alpha(int notice, double seconds);

#endif
