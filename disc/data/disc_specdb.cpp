/*
 * disc_specdb.cpp: the spec database handle: one row table per kind,
 * loaded through the read-by-path layer the first time it is asked for
 * (so mod rows merged into it are seen), the display-string table and the
 * per-car part files.
 */
#include "disc/data/disc_data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The handle keeps one slot per table kind and one for the display strings, each filled by
// specdb_load on first use and kept until db_specdb_close. Row and string lookups then run over
// the kept bytes with the table readers, so returned strings point into the handle and end with
// it. Car files bypass the slots and are read anew on each call.
typedef struct SpecTable {
    int loaded;
    uint8_t *bytes;
    uint64_t size;
} SpecTable;

struct SpecDb {
    // Borrowed: closing the handle leaves the volume alone, so it must outlive the handle.
    DiscVolume *volume;
    char root[DB_SPEC_ROOT_MAX + 1];
    SpecTable tables[DB_SPEC_KIND_COUNT];
    SpecTable strings;
};

// The position is the kind number, so the order must not change. Kinds 39 and 40 have no table;
// their NULL makes db_specdb_row answer 0.
static const char *const kKindNames[DB_SPEC_KIND_COUNT] = {
    "GENERIC_CAR", "BRAKE", "BRAKECONTROLLER", "SUSPENSION", "ASCC", "TCSC", "CHASSIS", "RACINGMODIFY",
    "LIGHTWEIGHT", "STEER", "DRIVETRAIN", "GEAR", "ENGINE", "NATUNE", "TURBINEKIT", "PORTPOLISH",
    "ENGINEBALANCE", "DISPLACEMENT", "COMPUTER", "INTERCOOLER", "MUFFLER", "CLUTCH", "FLYWHEEL",
    "PROPELLERSHAFT", "LSD", "FRONTTIRE", "REARTIRE", "NOS", "SUPERCHARGER", "WHEEL", "WING", "TIRESIZE",
    "TIRECOMPOUND", "TIREFORCEVOL", "COURSE", "RACE", "DEFAULT_PARTS", "DEFAULT_PARAM", "ENEMY_CARS", NULL,
    NULL, "CAR_VARIATION_american", "VARIATIONamerican",
};

const char *db_spec_kind_name(uint32_t kind)
{
    return kind < DB_SPEC_KIND_COUNT ? kKindNames[kind] : NULL;
}

SpecDb *db_specdb_open(DiscVolume *volume, const char *root)
{
    // Zeroed memory is what marks every slot as not yet loaded.
    SpecDb *db = (SpecDb *)calloc(1, sizeof(SpecDb));
    if (!db)
        return NULL;
    db->volume = volume;
    snprintf(db->root, sizeof(db->root), "%s", root ? root : DB_SPEC_DEFAULT_ROOT);
    return db;
}

void db_specdb_close(SpecDb *db)
{
    if (!db)
        return;
    for (uint32_t k = 0; k < DB_SPEC_KIND_COUNT; k++)
        free(db->tables[k].bytes);
    free(db->strings.bytes);
    free(db);
}

/* Loads a table once; a missing file stays missing. */
static void specdb_load(SpecDb *db, SpecTable *table, const char *file_name, const char *suffix)
{
    if (table->loaded)
        return;
    // Set before the read, so a failed read is remembered too and not tried again.
    table->loaded = 1;
    char path[160];
    snprintf(path, sizeof(path), "%s/%s%s", db->root, file_name, suffix);
    uint64_t size = 0;
    table->bytes = (uint8_t *)disc_read_file(db->volume, path, &size);
    table->size = table->bytes ? size : 0;
}

int32_t db_specdb_row(SpecDb *db, uint32_t kind, uint32_t id, uint32_t n, void *out, uint32_t capacity)
{
    const char *name = db ? db_spec_kind_name(kind) : NULL;
    if (!name)
        return 0;
    SpecTable *table = &db->tables[kind];
    specdb_load(db, table, name, ".dbt");
    if (!table->bytes)
        return 0;
    // A NULL out passes through and only asks whether the n-th row exists, giving 1 instead of the
    // width.
    return int32_t(db_row_by_id_nth(table->bytes, table->size, id, n, out, capacity));
}

const char *db_specdb_string(SpecDb *db, uint32_t index)
{
    if (!db)
        return NULL;
    specdb_load(db, &db->strings, "UnistrDB.sdb", "");
    return db->strings.bytes ? db_string_by_index(db->strings.bytes, db->strings.size, index) : NULL;
}

void *db_read_car_file(SpecDb *db, SpecCode code, uint64_t *out_size)
{
    if (!db)
        return NULL;
    char path[160];
    // The code becomes 16 upper-case hex digits, high half first: 0x1A gives 000000000000001A.
    snprintf(path, sizeof(path), "%s/CARS/%08X%08X", db->root, uint32_t(code >> 32), uint32_t(code));
    return disc_read_file(db->volume, path, out_size);
}
