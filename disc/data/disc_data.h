/*
 * disc_data.h: the game data: the database tables VXDB, VXID and VXST and
 * the merge of mod tables, the spec database, the car and course
 * catalogue, the tables of the game image CORE.VX8, and the record codes.
 *
 * Readers here take whole file images in memory, check every offset and
 * count against the image size, and read little-endian fields unaligned.
 * Every buffer handed back is a heap buffer that the caller frees with
 * free().
 */
#ifndef KIVO_DISC_DATA_DISC_DATA_H
#define KIVO_DISC_DATA_DISC_DATA_H

#include <stddef.h>
#include <stdint.h>

#include "disc/fs/disc_fs.h"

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
/* Registers the table merge with read by path (disc_set_read_hooks); the
 * process entry calls it once at start-up. */
void db_install_table_merge(void);

/* ------------------------------------------------------------------ */
/* Game image CORE.VX8                                                  */

#define CORE_IMAGE_MIN 300u
#define CORE_IMAGE_MAX (32u * 1024u * 1024u)
#define CORE_IMAGE_MAGIC 0x176265B3u
#define CORE_RECORDS_START 300u

/* The unpacked image of a CORE.VX8 file image (two 1 bytes, u32 size,
 * raw deflate; the magic checked), or null. Caller frees. */
uint8_t *core_unpack_image(const void *file, uint64_t file_size, uint64_t *out_size);
/* The unpacked image of the disc image's root file CORE.VX8, or null. */
uint8_t *core_read_image(const char *image_path, uint64_t *out_size);
/* Bytes of guest range [address, address + length) inside the image, from
 * the first record holding all of it; the walk stops at the first record
 * that does not fit. */
const uint8_t *core_find_guest_bytes(const uint8_t *image, uint64_t size, uint32_t address, uint32_t length);

/* Tables copied out of the image at start-up: plain byte blocks. */
typedef struct CoreCalendar { uint8_t bytes[68]; } CoreCalendar;
typedef struct CoreEventTables { uint8_t bytes[656]; } CoreEventTables;
typedef struct CoreOilTable { uint8_t bytes[269]; } CoreOilTable;
typedef struct CoreUsedPrices { uint8_t bytes[80]; } CoreUsedPrices;
typedef struct CoreRaceTables { uint8_t bytes[603]; } CoreRaceTables;
typedef struct CoreNameTables { uint8_t bytes[15964]; } CoreNameTables;

/* Byte offsets inside CoreRaceTables. */
#define CORE_RACE_PREFIX_1 0
#define CORE_RACE_PREFIX_2 3
#define CORE_RACE_RESULT_CODES 6
#define CORE_RACE_RESULT_NAMES 22
#define CORE_RACE_DRIVER_POINTS 278
#define CORE_RACE_RECORD_NAMES 284
#define CORE_RACE_METHOD_CODES 348
#define CORE_RACE_METHOD_NAMES 363

/* Extractors from an unpacked image (1/0). */
int core_extract_calendar(const uint8_t *image, uint64_t size, CoreCalendar *out);
int core_extract_event_tables(const uint8_t *image, uint64_t size, CoreEventTables *out);
int core_extract_oil_table(const uint8_t *image, uint64_t size, CoreOilTable *out);
int core_extract_used_prices(const uint8_t *image, uint64_t size, CoreUsedPrices *out);
int core_extract_race_tables(const uint8_t *image, uint64_t size, CoreRaceTables *out);
int core_extract_name_tables(const uint8_t *image, uint64_t size, CoreNameTables *out);

/* The same from the disc image: each reads and unpacks CORE.VX8 itself. */
int core_read_calendar(const char *image_path, CoreCalendar *out);
int core_read_event_tables(const char *image_path, CoreEventTables *out);
int core_read_oil_table(const char *image_path, CoreOilTable *out);
int core_read_used_prices(const char *image_path, CoreUsedPrices *out);
int core_read_race_tables(const char *image_path, CoreRaceTables *out);
int core_read_name_tables(const char *image_path, CoreNameTables *out);

/* Fills the six process-wide slots (the image unpacked once); 1 when every
 * table was found. Failed tables stay absent. */
int core_load_start_tables(const char *image_path);

/* Slots: a setter copies the table (null marks it absent); a getter gives
 * the table or null when absent. */
void core_set_calendar(const CoreCalendar *table);
void core_set_event_tables(const CoreEventTables *table);
void core_set_oil_table(const CoreOilTable *table);
void core_set_used_prices(const CoreUsedPrices *table);
void core_set_race_tables(const CoreRaceTables *table);
void core_set_name_tables(const CoreNameTables *table);
const CoreCalendar *core_calendar(void);
const CoreEventTables *core_event_tables(void);
const CoreOilTable *core_oil_table(void);
const CoreUsedPrices *core_used_prices(void);
const CoreRaceTables *core_race_tables(void);
const CoreNameTables *core_name_tables(void);

/* ------------------------------------------------------------------ */
/* The game's car record (the part of it that the catalogue reads)      */

#define CAR_SETUP_SLOT_SIZE 376u
#define FULL_CAR_RECORD_SIZE 1208u
#define CAR_SETUP_WING_CODE 256u   /* u64 SpecCode in each setup slot, -1 none */
#define FULL_CAR_WHEEL_CODE 1128u  /* u64 SpecCode, -1 none */
#define FULL_CAR_ACTIVE_SETUP 1160u /* u32, valid below 3 */

typedef struct CarSetupSlot { uint8_t bytes[CAR_SETUP_SLOT_SIZE]; } CarSetupSlot;
typedef struct FullCarRecord {
    CarSetupSlot setups[3];
    uint8_t rest[FULL_CAR_RECORD_SIZE - 3 * CAR_SETUP_SLOT_SIZE];
} FullCarRecord;

/* ------------------------------------------------------------------ */
/* Car and course catalogue                                             */

#define SPEC_CODE_NONE UINT64_MAX
#define DB_CATALOG_SEED 0xBA8350BDu
#define DB_RIVAL_PICKS_MAX 6
#define DB_ARCADE_ROW_SIZE 65u
#define DB_RACE_ROW_SIZE 151u
#define DB_ALLOW_ENTRY_ROW_SIZE 480u
#define DB_ALLOW_ENTRY_SLOTS 60
#define DB_ENTRY_LABEL_SIZE 128
#define DB_FILE_LABEL_SIZE 32

typedef struct CarCatalog CarCatalog;

/* The first 24 bytes of a GENERIC_CAR row. */
typedef struct CarRowHead { uint8_t bytes[24]; } CarRowHead;
typedef struct ArcadeInfoRow { uint8_t bytes[DB_ARCADE_ROW_SIZE]; } ArcadeInfoRow;

typedef struct RivalPick {
    const char *label; /* points into the caller's candidate list */
    int colour;
} RivalPick;

/* The caller's car rating: ratings of `count` codes; non-zero on success. */
typedef int (*DbRatingFn)(void *user, const SpecCode *codes, int count, float *out_ratings);

CarCatalog *db_catalog_open(DiscVolume *volume);
void db_catalog_close(CarCatalog *cat);
void db_catalog_set_seed(CarCatalog *cat, uint32_t seed);
float db_catalog_random(CarCatalog *cat);
SpecCode db_catalog_car_code(CarCatalog *cat, const char *label);

const char *db_catalog_base_car_label(CarCatalog *cat, const char *label);
int db_catalog_car_row(CarCatalog *cat, const char *label, CarRowHead *out);
int db_catalog_read_code(CarCatalog *cat, SpecCode code, void *out, uint32_t capacity);
int db_catalog_part_row(CarCatalog *cat, const char *label, uint32_t offset, uint32_t kind, void *out,
                        uint32_t capacity);
int db_catalog_is_automatic_only(CarCatalog *cat, const char *label);
int db_catalog_geometry(CarCatalog *cat, const char *label, int16_t out[4]);
int db_catalog_engine_drivetrain(CarCatalog *cat, const char *label, uint8_t engine_row[128], int *out_drive_type);
const char *db_catalog_drivetrain_name(CarCatalog *cat, const char *label);
int db_catalog_colour_count(CarCatalog *cat, const char *label);
int db_catalog_race_forbidden(CarCatalog *cat, const char *label);
int db_catalog_is_test_car(CarCatalog *cat, const char *label);
int db_catalog_arcade_row(CarCatalog *cat, const char *label, ArcadeInfoRow *out);
int db_catalog_is_dirt_runnable(CarCatalog *cat, const char *label);
int db_catalog_is_tire_normal(CarCatalog *cat, const char *label);
const char *db_catalog_race_label(CarCatalog *cat, const char *label, int set, int index);
const char *db_catalog_surface_car_label(CarCatalog *cat, const char *car_label, const char *course_label);

const char *db_catalog_course_name(CarCatalog *cat, const char *course_label);
int db_catalog_course_pit_kind(CarCatalog *cat, const char *course_label);
const char *db_catalog_course_surface(CarCatalog *cat, const char *course_label);

/* Rival picks: the number written (0..6), or -1 for unusable inputs or a
 * failed rating call. */
int db_pick_rival_cars(CarCatalog *cat, DbRatingFn rate, void *user, const char *player_label,
                       const char *const *candidates, int candidate_count, float offset, float range, int wanted,
                       int dirt, RivalPick *out);

/* prefixes: the two NUL-terminated 2-character fallback prefixes, 3 bytes
 * apart (the start of CoreRaceTables), or null. */
int db_race_record_index(const char *prefixes, const void *race_idi, uint64_t idi_size, const void *race_dbt,
                         uint64_t dbt_size, const char *label);
int db_find_race_row(const char *prefixes, const void *race_idi, uint64_t idi_size, const void *race_dbt,
                     uint64_t dbt_size, const char *label, uint32_t *out_id, uint8_t out_row[DB_RACE_ROW_SIZE]);
int db_allowed_entry_labels(DiscVolume *volume, const uint8_t race_row[DB_RACE_ROW_SIZE],
                            char labels[][DB_ENTRY_LABEL_SIZE], int *out_count);
int db_wheel_wing_labels(DiscVolume *volume, const FullCarRecord *car, char wheel[DB_FILE_LABEL_SIZE],
                         char wing[DB_FILE_LABEL_SIZE]);
void db_id_to_label_in_file(DiscVolume *volume, const char *idi_path, SpecCode code, char out[DB_FILE_LABEL_SIZE]);

/* ------------------------------------------------------------------ */
/* Record codes                                                         */

#define SAFER_BLOCK 8
#define SAFER_MAX_ROUNDS 13
/* 1 + 16 x rounds + 8 bytes: the round count, then the round keys */
#define SAFER_SCHEDULE_SIZE (1 + 16 * SAFER_MAX_ROUNDS + 8)
#define CORE_RECORD_KEY_ADDRESS 0x6A7C88u
#define CORE_RECORD_FIELDS 10
#define CORE_RECORD_CODE_DIGITS 32

/* exp[i] = 45^i mod 257 as a byte; log is its inverse. */
void safer_make_tables(uint8_t exp_table[256], uint8_t log_table[256]);
/* SAFER SK-128, strengthened key schedule, from two 8-byte key halves. */
void safer_expand_key(uint8_t *schedule, const uint8_t half1[8], const uint8_t half2[8], unsigned rounds,
                      const uint8_t exp_table[256]);
/* out and in may be the same block. */
void safer_encrypt_block(uint8_t out[8], const uint8_t in[8], const uint8_t *schedule, const uint8_t exp_table[256],
                         const uint8_t log_table[256]);

/* The 16-byte record key of the volume's disc image, or 0. */
int core_read_record_key(DiscVolume *volume, uint8_t out_key[16]);
/* The 32-digit record code (and a NUL) of ten record fields. */
void core_make_record_code(const uint32_t fields[CORE_RECORD_FIELDS], const uint8_t key[16], int64_t now_seconds,
                           char out[CORE_RECORD_CODE_DIGITS + 1]);

#endif
