/*
 * disc_fs.h: the disc file system: raw inflate and the packed entries of
 * the game's containers, the ISO 9660 image, the game volume, the mod
 * overlay and read by path.
 *
 * Readers here take whole file images in memory, check every offset and
 * count against the image size, and read little-endian fields unaligned.
 * Every buffer handed back is a heap buffer that the caller frees with
 * free().
 */
#ifndef KIVO_DISC_FS_DISC_FS_H
#define KIVO_DISC_FS_DISC_FS_H

#include <stddef.h>
#include <stdint.h>

#include "platform/host/host.h"

/* ------------------------------------------------------------------ */
/* Raw inflate                                                          */

/* Failure result of inflate_raw. */
#define DISC_INFLATE_FAILED UINT64_MAX

/* Raw deflate (no zlib header or trailer) into dst. Returns the bytes
 * written, or DISC_INFLATE_FAILED. A stream that has not ended counts
 * only when it filled dst exactly; callers compare the result with the
 * size they expect. */
uint64_t inflate_raw(const void *src, uint64_t src_length, void *dst, uint64_t capacity);

/* A packed entry of the game volume and of page packages: this word, the
 * size negated as a u32, then raw deflate. */
#define DISC_PACKED_MAGIC 0xFFF7EEC5u
#define DISC_PACKED_HEADER 8u

/* 1 when `body` starts with a packed entry's header; the size it
 * announces goes to *out_size. */
int disc_packed_header(const void *body, uint64_t length, uint32_t *out_size);
/* The packed body's data inflated into exactly `size` bytes at dst; 0 when
 * the stream is broken or gives another size. */
int disc_unpack(const void *body, uint64_t length, void *dst, uint32_t size);

/* ------------------------------------------------------------------ */
/* ISO 9660 image                                                       */

#define DISC_ISO_SECTOR 2048u
/* Largest file read whole out of the image. */
#define DISC_ISO_MAX_FILE (64u * 1024u * 1024u)

/* Finds a file of the root directory on layer 0 or 1 by name prefix (so
 * "VX8.VOL" matches "VX8.VOL;1"). Writes its absolute byte offset in the
 * image and its size. */
int disc_iso_find_root_file(HostFile *file, int layer, const char *name, uint64_t *out_offset,
                            uint64_t *out_size);
/* The bytes the first layer's volume descriptor says the image holds (its
 * sector count x 2048); 0 when the file has no ISO 9660 descriptor. */
uint64_t disc_iso_image_bytes(HostFile *file);
/* Whole root file of layer 0, or null. out_size written only on success. */
void *disc_iso_read_root_file(const char *image_path, const char *name, uint64_t *out_size);
/* The same out of an image already open. */
void *disc_iso_read_root_file_in(HostFile *file, const char *name, uint64_t *out_size);
/* Whole file by directory path ("QMX/NOVAQ.QMX") on layer 0, or null. */
void *disc_iso_read_file(const char *image_path, const char *path, uint64_t *out_size);

/* ------------------------------------------------------------------ */
/* Game volume                                                          */

/* The two scrambling constants of the volume format: the offset table's
 * word i is XORed with DISC_VOLUME_OFFSET_KEY * (i + 1), every byte of an
 * inflated index page with DISC_VOLUME_PAGE_KEY. */
#define DISC_VOLUME_OFFSET_KEY 0x6D2B79F5u
#define DISC_VOLUME_PAGE_KEY 0xA5u

#define DISC_VOLUME_MAGIC 0xACB990ADu
#define DISC_VOLUME_PAGE 2048u
/* Page at which the index header of the supported disc sits. */
#define DISC_VOLUME_INDEX_PAGE 8537u
/* The scan for the index header reads this far, 1 MiB at a time. */
#define DISC_VOLUME_SCAN_LIMIT (128u * 1024u * 1024u)
#define DISC_ROOT_DIRECTORY_ID 1u

enum { DISC_ENTRY_DIRECTORY = 0, DISC_ENTRY_STORED = 1, DISC_ENTRY_PACKED = 2 };

typedef struct DiscEntry {
    uint32_t parent_id;
    char *name;          /* own name, no path; case-sensitive */
    uint8_t kind;        /* DISC_ENTRY_* */
    uint32_t child_id;   /* directories: parent id of their own entries */
    uint32_t page;       /* files: first data page from the data base */
    uint32_t size;       /* files: size in bytes (unpacked for packed files) */
    uint32_t packed_size; /* packed files: stored bytes, 8-byte header included */
} DiscEntry;

typedef struct DiscVolume {
    HostFile *file;
    char *image_path;
    uint64_t volume_base; /* byte offset of the volume inside the image */
    uint64_t data_base;   /* byte offset of data page 0 from volume_base */
    uint32_t index_page;  /* page of the index header from volume_base */
    DiscEntry *entries;   /* page order, then descriptor order */
    uint64_t entry_count;
    uint64_t entry_capacity;
    /* Hash of (parent id, name) to the first such entry, built at open;
     * lookups scan the table when it is absent or older than the table. */
    uint32_t *lookup;      /* entry index + 1, 0 = empty slot */
    uint64_t lookup_slots; /* a power of two */
    uint64_t lookup_count; /* entry_count when it was built */
} DiscVolume;

/* Opens "VX8.VOL" (layer 0) or "VX8L1.VOL" (layer 1) inside an ISO image,
 * or the file itself as a bare volume. On failure returns null and sets
 * *out_error (when given) to a constant text. */
DiscVolume *disc_open_volume_at(const char *image_path, const char **out_error, int layer);
DiscVolume *disc_open_volume(const char *image_path, const char **out_error);
DiscVolume *disc_open_volume_layer1(const char *image_path, const char **out_error);
/* The game volume (layer 0) as disc_open_volume opens it; on failure
 * `why` gets the image's name and the reason in a player's words:
 * "<image>: <the system's reason>", "<image>: empty file",
 * "<image>: cut short: N of M bytes" or "<image>: not a disc image of
 * this game". */
DiscVolume *disc_open_volume_report(const char *image_path, char *why, size_t why_size);
void disc_close_volume(DiscVolume *volume);
const char *disc_image_path(const DiscVolume *volume);
/* A root file of the volume's image (as disc_iso_read_root_file reads
 * it) through the volume's own open image, or null. */
void *disc_volume_read_root_file(DiscVolume *volume, const char *name, uint64_t *out_size);

/* Entry of a '/'-separated path (runs of '/' skipped), or null. The id of
 * the last directory reached goes to out_directory_id when given. */
const DiscEntry *disc_find_entry(const DiscVolume *volume, const char *path, uint32_t *out_directory_id);
/* Appends the entries of one inflated, descrambled 2048-byte index page. */
int disc_parse_index_page(DiscVolume *volume, const uint8_t *page);
/* Bytes of a file entry (kind 1 or 2), or null; the volume stays usable. */
void *disc_read_entry(DiscVolume *volume, const DiscEntry *entry, uint64_t *out_size);

/* ------------------------------------------------------------------ */
/* Read by path and the mod overlay                                     */

/* A game file by disc path: the mod overlay first, then the volume (null
 * volume: overlay only). A mod's file that is also on the disc is offered
 * to the merge hook (the game data merges its tables there). */
void *disc_read_file(DiscVolume *volume, const char *path, uint64_t *out_size);

/* What read by path asks of the game data above it. */
typedef struct DiscReadHooks {
    void *user;
    /* A file both a mod and the disc hold: 1 with a new merged image in
     * *out (the two inputs stay the caller's), -1 when the disc's file is
     * to be used instead, 0 when the mod's file wins as it is. Null member:
     * the mod's file wins. */
    int (*merge)(void *user, const char *path, const void *disc, uint64_t disc_size, const void *mod,
                 uint64_t mod_size, void **out, uint64_t *out_size);
} DiscReadHooks;

/* Copies the table; null restores the null defaults. */
void disc_set_read_hooks(const DiscReadHooks *hooks);

/* The mod overlay alone: the first root holding the path. */
void *disc_overlay_read(const char *path, uint64_t *out_size);

/* ';'-separated overlay roots, built on first use; never null. */
const char *mods_overlay_roots(void);
void mods_reset_overlay_roots(void);
int mods_folder_path(char *out, size_t size);
int mods_read_info_value(const char *mod_folder, const char *key, char *out, size_t out_size);
int mods_list_cars(char **labels, char **makers, int capacity);

typedef struct ModInfoCollector {
    char **labels;
    char **makers; /* may be null */
    int capacity;
    int count;
    const char *kind;
} ModInfoCollector;

int mods_collect_entries(ModInfoCollector *collector);
void mods_parse_info_line(const char *line, ModInfoCollector *collector);

#endif
