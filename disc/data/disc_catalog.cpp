/*
 * disc_catalog.cpp: the car and course catalogue: labels to codes and rows,
 * and the questions that menus and race preparation ask about a car or a
 * course. Rows are read into zeroed buffers, so a shorter row reads as
 * zeros past its end and a wider one is not readable.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Resolves text labels to 64-bit codes, with the table kind in the upper 32 bits and the row id in
// the lower, and follows codes stored in one row to reach the next. db_catalog_open loads the
// label indexes and the arcade table once; other rows come from the SpecDb on demand. Car
// questions go from label to code to car row, and part questions go two codes further. A failed
// step gives 0, null, SPEC_CODE_NONE or a fallback text. The handle also holds the random state,
// so the order of draws on it decides their values.
#define CATALOG_FOLDER "/specdb/VX8_US2560/"
#define CATALOG_ROW 256u
#define CATALOG_COURSE_ROW 24u
#define CATALOG_ENGINE_ROW 128u
#define ENEMY_KIND 38u

#define CAR_FLAG_LAST_COLOUR_HIDDEN 0x02u
#define CAR_FLAG_RACE_FORBIDDEN 0x04u
#define CAR_FLAG_TEST_CAR 0x20u

typedef struct CatalogFile {
    uint8_t *bytes;
    uint64_t size;
} CatalogFile;

// Owns the SpecDb and the five file buffers, which db_catalog_close releases; the volume is
// borrowed and stays open.
struct CarCatalog {
    DiscVolume *volume;
    SpecDb *db;
    CatalogFile generic_labels, enemy_labels, course_labels, race_labels, arcade_rows;
    uint32_t random;
};

static void catalog_load(CarCatalog *cat, CatalogFile *file, const char *name)
{
    char path[96];
    snprintf(path, sizeof(path), CATALOG_FOLDER "%s", name);
    file->bytes = (uint8_t *)disc_read_file(cat->volume, path, &file->size);
    // A file that cannot be read does not fail db_catalog_open: its bytes stay null and its size
    // 0. Only a missing SpecDb makes the open fail.
    if (!file->bytes)
        file->size = 0;
}

CarCatalog *db_catalog_open(DiscVolume *volume)
{
    CarCatalog *cat = (CarCatalog *)calloc(1, sizeof(CarCatalog));
    if (!cat)
        return NULL;
    cat->volume = volume;
    cat->db = db_specdb_open(volume, NULL);
    if (!cat->db) {
        free(cat);
        return NULL;
    }
    catalog_load(cat, &cat->generic_labels, "GENERIC_CAR.idi");
    catalog_load(cat, &cat->enemy_labels, "ENEMY_CARS.idi");
    catalog_load(cat, &cat->course_labels, "COURSE.idi");
    catalog_load(cat, &cat->race_labels, "RACE.idi");
    catalog_load(cat, &cat->arcade_rows, "ARCADEINFO_NORMAL.dbt");
    cat->random = DB_CATALOG_SEED;
    return cat;
}

void db_catalog_close(CarCatalog *cat)
{
    if (!cat)
        return;
    db_specdb_close(cat->db);
    free(cat->generic_labels.bytes);
    free(cat->enemy_labels.bytes);
    free(cat->course_labels.bytes);
    free(cat->race_labels.bytes);
    free(cat->arcade_rows.bytes);
    free(cat);
}

void db_catalog_set_seed(CarCatalog *cat, uint32_t seed)
{
    if (cat)
        cat->random = seed;
}

/* The game's generator: the float is put together from the state's bits. */
float db_catalog_random(CarCatalog *cat)
{
    if (!cat)
        return 0.0f;
    // The state advances before anything else, so a draw that returns 0 counts as a step too.
    // Unsigned arithmetic lets the product wrap.
    uint32_t s = (cat->random + 1) * 17u;
    cat->random = s;
    // Mixing the state with its halves swapped makes both halves of x equal. x is 0 when the two
    // halves of the state are the same, and that case has no leading bit to build a float from.
    uint32_t x = s ^ ((s << 16) | (s >> 16));
    if (x == 0)
        return 0.0f;
    uint32_t sign = (x & 0x80000000u) ? 0xFFFFFFFFu : 0;
    uint32_t y = x ^ sign;
    // y is 0 when x is 0xFFFFFFFF, and __builtin_clz is undefined for 0, hence the 32.
    int32_t z = y ? __builtin_clz(y) : 32;
    int32_t e = int32_t(uint32_t((z - 1) & 31) | sign);
    // With the top bit of x set, e is -1 and the exponent field 126, giving 0.5 up to but not
    // including 1; each further leading zero halves the range. The result therefore stays in 0..1
    // with 1 excluded, which callers rely on when scaling it to an index. From state 0: s is 17, x
    // is 0x00110011, z is 11, the exponent field is 115 and the float about 0.000275. The shift
    // count is masked because e - 125 is negative.
    uint32_t bits = (((x << ((e - 125) & 31)) >> 9) & 0x7FFFFFu) | (uint32_t(125 - e) << 23);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

SpecCode db_catalog_car_code(CarCatalog *cat, const char *label)
{
    uint32_t id = 0;
    if (!cat || !label)
        return SPEC_CODE_NONE;
    // GENERIC_CAR is searched first, so it wins for a label present in both indexes. Its ids are
    // returned as they are, meaning kind 0; an ENEMY_CARS id 5 becomes 0x2600000005.
    if (db_label_to_id(cat->generic_labels.bytes, cat->generic_labels.size, label, &id))
        return id;
    if (db_label_to_id(cat->enemy_labels.bytes, cat->enemy_labels.size, label, &id))
        return (SpecCode(ENEMY_KIND) << 32) | id;
    return SPEC_CODE_NONE;
}

static uint32_t code_kind(SpecCode code)
{
    return uint32_t(code >> 32);
}

int db_catalog_read_code(CarCatalog *cat, SpecCode code, void *out, uint32_t capacity)
{
    if (!cat || !out)
        return 0;
    // The buffer is cleared before the code is tested, so a caller that ignores the result reads
    // zeros, not stale bytes, when the code is SPEC_CODE_NONE.
    memset(out, 0, capacity);
    if (code == SPEC_CODE_NONE)
        return 0;
    return db_specdb_row(cat->db, code_kind(code), uint32_t(code), 0, out, capacity) > 0;
}

/* The GENERIC_CAR row of a car label (for an ENEMY_CARS label, the row
 * of the car it is based on). */
static int catalog_car_full_row(CarCatalog *cat, const char *label, uint8_t row[CATALOG_ROW])
{
    SpecCode code = db_catalog_car_code(cat, label);
    if (code == SPEC_CODE_NONE)
        return 0;
    if (code_kind(code) == ENEMY_KIND) {
        uint8_t enemy[CATALOG_ROW];
        if (!db_catalog_read_code(cat, code, enemy, sizeof(enemy)))
            return 0;
        // The first 8 bytes of an enemy row are the code of the car it is based on. Just one such
        // step is taken.
        code = plat_read_u64le(enemy);
    }
    return db_catalog_read_code(cat, code, row, CATALOG_ROW);
}

const char *db_catalog_base_car_label(CarCatalog *cat, const char *label)
{
    SpecCode code = db_catalog_car_code(cat, label);
    if (code == SPEC_CODE_NONE)
        return NULL;
    if (code_kind(code) == ENEMY_KIND) {
        uint8_t enemy[CATALOG_ROW];
        if (!db_catalog_read_code(cat, code, enemy, sizeof(enemy)))
            return NULL;
        code = plat_read_u64le(enemy);
        if (code_kind(code) != 0)
            return NULL;
    }
    // For a label from GENERIC_CAR this leads back to its own id, so two labels can be compared by
    // base car whichever index they come from.
    return db_id_to_label(cat->generic_labels.bytes, cat->generic_labels.size, uint32_t(code));
}

int db_catalog_car_row(CarCatalog *cat, const char *label, CarRowHead *out)
{
    uint8_t row[CATALOG_ROW];
    if (!out || !catalog_car_full_row(cat, label, row))
        return 0;
    memcpy(out->bytes, row, sizeof(out->bytes));
    return 1;
}

int db_catalog_part_row(CarCatalog *cat, const char *label, uint32_t offset, uint32_t kind, void *out,
                        uint32_t capacity)
{
    if (!out)
        return 0;
    memset(out, 0, capacity);
    uint8_t row[CATALOG_ROW], parts[CATALOG_ROW];
    // The offset test keeps the 8-byte read inside the parts row, so 248 is the last offset
    // allowed. The first 8 bytes of the car row are the code of that parts row, and the code at
    // `offset` in it names the part.
    if (offset > CATALOG_ROW - 8 || !catalog_car_full_row(cat, label, row) ||
        !db_catalog_read_code(cat, plat_read_u64le(row), parts, sizeof(parts)))
        return 0;
    SpecCode part = plat_read_u64le(parts + offset);
    // The kind check stops a wrong offset, or an empty code, from being read as a row of another
    // table.
    if (code_kind(part) != kind)
        return 0;
    return db_catalog_read_code(cat, part, out, capacity);
}

int db_catalog_is_automatic_only(CarCatalog *cat, const char *label)
{
    uint8_t gear[CATALOG_ROW];
    if (!db_catalog_part_row(cat, label, 80, SPEC_GEAR, gear, sizeof(gear)))
        return 0;
    // A gear row too short to reach byte 35 reads as 0 there and so counts as not automatic only.
    return gear[35] == 1 || gear[35] == 3;
}

int db_catalog_geometry(CarCatalog *cat, const char *label, int16_t out[4])
{
    uint8_t chassis[CATALOG_ROW], modify[CATALOG_ROW];
    if (!out || !db_catalog_part_row(cat, label, 40, SPEC_CHASSIS, chassis, sizeof(chassis)) ||
        !db_catalog_part_row(cat, label, 48, SPEC_RACINGMODIFY, modify, sizeof(modify)))
        return 0;
    // The values are stored as 16-bit words and reinterpreted as signed. The order mixes two rows:
    // the second value comes from the racing modify row, the others from the chassis row.
    out[0] = int16_t(plat_read_u16le(chassis + 8));
    out[1] = int16_t(plat_read_u16le(modify + 8));
    out[2] = int16_t(plat_read_u16le(chassis + 10));
    out[3] = int16_t(plat_read_u16le(chassis + 12));
    return 1;
}

int db_catalog_engine_drivetrain(CarCatalog *cat, const char *label, uint8_t engine_row[128], int *out_drive_type)
{
    uint8_t drivetrain[CATALOG_ENGINE_ROW];
    // The engine row is filled before the drivetrain is looked up, so on failure engine_row may
    // already have been written while out_drive_type is untouched.
    if (!engine_row || !out_drive_type ||
        !db_catalog_part_row(cat, label, 88, SPEC_ENGINE, engine_row, CATALOG_ENGINE_ROW) ||
        !db_catalog_part_row(cat, label, 72, SPEC_DRIVETRAIN, drivetrain, sizeof(drivetrain)))
        return 0;
    *out_drive_type = drivetrain[16];
    return 1;
}

const char *db_catalog_drivetrain_name(CarCatalog *cat, const char *label)
{
    static const char *const names[] = {"FR", "FF", "4WD", "MR", "RR"};
    uint8_t drivetrain[CATALOG_ROW];
    // The limit of 4 matches the last entry of names; both it and byte 15 must pass before the
    // table is indexed.
    if (!db_catalog_part_row(cat, label, 72, SPEC_DRIVETRAIN, drivetrain, sizeof(drivetrain)) || drivetrain[15] != 1 ||
        drivetrain[16] > 4)
        return "--";
    return names[drivetrain[16]];
}

int db_catalog_colour_count(CarCatalog *cat, const char *label)
{
    SpecCode code = db_catalog_car_code(cat, label);
    if (code == SPEC_CODE_NONE || code_kind(code) != 0)
        return 0;
    uint8_t variation[CATALOG_ROW], row[CATALOG_ROW];
    // The variation row has the same id as the car. Combining by OR works because the check above
    // leaves only codes of kind 0, whose upper half is empty.
    if (!db_catalog_read_code(cat, (SpecCode(SPEC_CAR_VARIATION_american) << 32) | code, variation, sizeof(variation)))
        return 0;
    SpecCode list = plat_read_u64le(variation);
    if (list == SPEC_CODE_NONE)
        return 0;
    int count = 0;
    // The list length is not stored: row numbers are tried from 0 until the lookup no longer
    // answers 1. With rows 0 to 6 present the count is 7, or 6 when the car's flag hides the last
    // colour.
    while (db_specdb_row(cat->db, code_kind(list), uint32_t(list), uint32_t(count), NULL, 0) == 1)
        count++;
    if (count > 0 && db_catalog_read_code(cat, code, row, sizeof(row)) && (row[18] & CAR_FLAG_LAST_COLOUR_HIDDEN))
        count--;
    return count;
}

static int catalog_car_flag(CarCatalog *cat, const char *label, uint8_t flag)
{
    CarRowHead head;
    return db_catalog_car_row(cat, label, &head) && (head.bytes[18] & flag) != 0;
}

int db_catalog_race_forbidden(CarCatalog *cat, const char *label)
{
    return catalog_car_flag(cat, label, CAR_FLAG_RACE_FORBIDDEN);
}

int db_catalog_is_test_car(CarCatalog *cat, const char *label)
{
    return catalog_car_flag(cat, label, CAR_FLAG_TEST_CAR);
}

int db_catalog_arcade_row(CarCatalog *cat, const char *label, ArcadeInfoRow *out)
{
    SpecCode code = db_catalog_car_code(cat, label);
    if (!out || code == SPEC_CODE_NONE || code_kind(code) != 0)
        return 0;
    uint8_t row[CATALOG_ROW];
    // Only a row of exactly the expected size is accepted, so the fixed offsets used by the
    // callers below are backed by file data. Enemy cars have been turned away already, since the
    // table is searched by GENERIC_CAR id.
    if (db_row_by_id(cat->arcade_rows.bytes, cat->arcade_rows.size, uint32_t(code), row, sizeof(row)) !=
        DB_ARCADE_ROW_SIZE)
        return 0;
    memcpy(out->bytes, row, DB_ARCADE_ROW_SIZE);
    return 1;
}

int db_catalog_is_dirt_runnable(CarCatalog *cat, const char *label)
{
    ArcadeInfoRow row;
    return db_catalog_arcade_row(cat, label, &row) && plat_read_u64le(row.bytes + 48) != SPEC_CODE_NONE;
}

int db_catalog_is_tire_normal(CarCatalog *cat, const char *label)
{
    ArcadeInfoRow row;
    return db_catalog_arcade_row(cat, label, &row) && row.bytes[64] != 0;
}

const char *db_catalog_race_label(CarCatalog *cat, const char *label, int set, int index)
{
    ArcadeInfoRow row;
    if (!db_catalog_arcade_row(cat, label, &row))
        return NULL;
    index = index < 0 ? 0 : index > 2 ? 2 : index;
    // Two sets of three codes lie one after the other: set 1, index 1 reads offset 32, and an
    // index of 7 is clamped to 2. The last code ends at 48, where the dirt version read by
    // db_catalog_is_dirt_runnable begins.
    SpecCode race = plat_read_u64le(row.bytes + (set ? 24 : 0) + 8 * index);
    if (race == SPEC_CODE_NONE)
        return NULL;
    return db_id_to_label(cat->race_labels.bytes, cat->race_labels.size, uint32_t(race));
}

/* The 24-byte COURSE row of a course label. */
static int catalog_course_row(CarCatalog *cat, const char *course_label, uint8_t row[CATALOG_COURSE_ROW])
{
    uint32_t id = 0;
    if (!cat || !course_label ||
        !db_label_to_id(cat->course_labels.bytes, cat->course_labels.size, course_label, &id))
        return 0;
    return db_catalog_read_code(cat, (SpecCode(SPEC_COURSE) << 32) | id, row, CATALOG_COURSE_ROW);
}

const char *db_catalog_surface_car_label(CarCatalog *cat, const char *car_label, const char *course_label)
{
    uint8_t course[CATALOG_COURSE_ROW];
    ArcadeInfoRow row;
    // Only surfaces 2 and 3, dirt and snow in db_catalog_course_surface, have a replacement car;
    // for dry and wet courses the answer is null.
    if (!catalog_course_row(cat, course_label, course) || (course[16] != 2 && course[16] != 3) ||
        !db_catalog_arcade_row(cat, car_label, &row))
        return NULL;
    SpecCode version = plat_read_u64le(row.bytes + (course[16] == 2 ? 48 : 56));
    if (version == SPEC_CODE_NONE || code_kind(version) != ENEMY_KIND)
        return NULL;
    return db_id_to_label(cat->enemy_labels.bytes, cat->enemy_labels.size, uint32_t(version));
}

const char *db_catalog_course_name(CarCatalog *cat, const char *course_label)
{
    uint8_t course[CATALOG_COURSE_ROW];
    if (!catalog_course_row(cat, course_label, course))
        return "";
    const char *name = db_specdb_string(cat->db, plat_read_u32le(course + 8));
    // The result is never null, so an unknown course and a missing string both give an empty text.
    return name ? name : "";
}

int db_catalog_course_pit_kind(CarCatalog *cat, const char *course_label)
{
    uint8_t course[CATALOG_COURSE_ROW];
    // 0 also stands for a course that cannot be read. Once byte 20 is set, values of byte 21 other
    // than 2 all give 1.
    if (!catalog_course_row(cat, course_label, course) || course[20] == 0)
        return 0;
    return course[21] == 2 ? 2 : 1;
}

const char *db_catalog_course_surface(CarCatalog *cat, const char *course_label)
{
    static const char *const surfaces[] = {"dry", "wet", "dirt", "snow"};
    uint8_t course[CATALOG_COURSE_ROW];
    if (!catalog_course_row(cat, course_label, course) || course[16] > 3)
        return "unknown";
    return surfaces[course[16]];
}
