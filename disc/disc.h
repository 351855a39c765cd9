/*
 * disc.h: the disc file system and game data.
 *
 * Readers here take whole file images in memory, check every offset and
 * count against the image size, and read little-endian fields unaligned.
 * Every buffer handed back is a heap buffer that the caller frees with
 * free().
 */
#ifndef KIVO_DISC_H
#define KIVO_DISC_H

#include <stddef.h>
#include <stdint.h>

#include "platform/host.h"

/* ------------------------------------------------------------------ */
/* Raw inflate                                                          */

/* Failure result of inflate_raw. */
#define DISC_INFLATE_FAILED UINT64_MAX

/* Raw deflate (no zlib header or trailer) into dst. Returns the bytes
 * written, or DISC_INFLATE_FAILED. A stream that has not ended counts
 * only when it filled dst exactly; callers compare the result with the
 * size they expect. */
uint64_t inflate_raw(const void *src, uint64_t src_length, void *dst, uint64_t capacity);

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
/* Whole root file of layer 0, or null. out_size written only on success. */
void *disc_iso_read_root_file(const char *image_path, const char *name, uint64_t *out_size);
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
/* Body of a compressed entry: this word, the negated size, raw deflate. */
#define DISC_PACKED_MAGIC 0xFFF7EEC5u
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
} DiscVolume;

/* Opens "VX8.VOL" (layer 0) or "VX8L1.VOL" (layer 1) inside an ISO image,
 * or the file itself as a bare volume. On failure returns null and sets
 * *out_error (when given) to a constant text. */
DiscVolume *disc_open_volume_at(const char *image_path, const char **out_error, int layer);
DiscVolume *disc_open_volume(const char *image_path, const char **out_error);
DiscVolume *disc_open_volume_layer1(const char *image_path, const char **out_error);
void disc_close_volume(DiscVolume *volume);
const char *disc_image_path(const DiscVolume *volume);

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
 * volume: overlay only). Mod tables merge into the disc's table. */
void *disc_read_file(DiscVolume *volume, const char *path, uint64_t *out_size);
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

/* ------------------------------------------------------------------ */
/* Database tables VXDB, VXID, VXST                                     */

int db_is_table(const void *bytes, uint64_t size);
int db_label_to_id(const void *bytes, uint64_t size, const char *label, uint32_t *out_id);
const char *db_id_to_label(const void *bytes, uint64_t size, uint32_t id);
/* Row functions return the row width W, or 0. */
uint32_t db_decode_row(const void *bytes, uint64_t size, uint32_t index, void *out, uint32_t capacity);
uint32_t db_row_by_id(const void *bytes, uint64_t size, uint32_t id, void *out, uint32_t capacity);
/* With out null: 1 when the n-th row of id exists. */
uint32_t db_row_by_id_nth(const void *bytes, uint64_t size, uint32_t id, uint32_t n, void *out,
                          uint32_t capacity);
int64_t db_find_row_index(const void *bytes, uint64_t size, uint32_t key);
const char *db_string_by_index(const void *bytes, uint64_t size, uint32_t index);

/* ------------------------------------------------------------------ */
/* Spec database                                                        */

/* Table kind in the high 32 bits, label id in the low 32 bits. */
typedef uint64_t SpecCode;

#define DB_SPEC_KIND_COUNT 43u
#define DB_SPEC_ROOT_MAX 63u
#define DB_SPEC_DEFAULT_ROOT "/specdb/VX8_US2560"

typedef enum SpecKind {
    SPEC_GENERIC_CAR = 0, SPEC_BRAKE, SPEC_BRAKECONTROLLER, SPEC_SUSPENSION, SPEC_ASCC, SPEC_TCSC,
    SPEC_CHASSIS, SPEC_RACINGMODIFY, SPEC_LIGHTWEIGHT, SPEC_STEER, SPEC_DRIVETRAIN, SPEC_GEAR,
    SPEC_ENGINE, SPEC_NATUNE, SPEC_TURBINEKIT, SPEC_PORTPOLISH, SPEC_ENGINEBALANCE, SPEC_DISPLACEMENT,
    SPEC_COMPUTER, SPEC_INTERCOOLER, SPEC_MUFFLER, SPEC_CLUTCH, SPEC_FLYWHEEL, SPEC_PROPELLERSHAFT,
    SPEC_LSD, SPEC_FRONTTIRE, SPEC_REARTIRE, SPEC_NOS, SPEC_SUPERCHARGER, SPEC_WHEEL, SPEC_WING,
    SPEC_TIRESIZE, SPEC_TIRECOMPOUND, SPEC_TIREFORCEVOL, SPEC_COURSE, SPEC_RACE, SPEC_DEFAULT_PARTS,
    SPEC_DEFAULT_PARAM, SPEC_ENEMY_CARS, SPEC_KIND_39, SPEC_KIND_40, SPEC_CAR_VARIATION_american,
    SPEC_VARIATIONamerican
} SpecKind;

typedef struct SpecDb SpecDb;

/* Table file name of a kind ("GENERIC_CAR"), null for kinds without one. */
const char *db_spec_kind_name(uint32_t kind);

/* volume may be null (overlay only); root null means the default root. */
SpecDb *db_specdb_open(DiscVolume *volume, const char *root);
void db_specdb_close(SpecDb *db);
int32_t db_specdb_row(SpecDb *db, uint32_t kind, uint32_t id, uint32_t n, void *out, uint32_t capacity);
const char *db_specdb_string(SpecDb *db, uint32_t index);
void *db_read_car_file(SpecDb *db, SpecCode code, uint64_t *out_size);

/* How lifted code reads the spec database (32 bytes, in this order). */
typedef struct SpecDbOps {
    int32_t (*read_row)(SpecDb *db, uint32_t kind, uint32_t id, uint32_t n, void *out, uint32_t capacity);
    SpecDb *db;
    const char *(*read_string)(SpecDb *db, uint32_t index);
    void *(*read_car_file)(SpecDb *db, SpecCode code, uint64_t *out_size);
} SpecDbOps;

/* Merge of a mod's table into the disc's table of the same path: a new
 * image, or null with *out_reason set. Neither input is changed. */
void *db_merge_tables(const void *disc, uint64_t disc_size, const void *mod, uint64_t mod_size,
                      uint64_t *out_size, const char **out_reason);
/* Prints a merge summary line once per distinct text. */
void db_merge_note(const char *text);

#endif
