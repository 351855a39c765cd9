/*
 * disc_catalog_lookup.cpp: stand-alone lookups next to the catalogue: race
 * rows by label with the game's fallback prefixes, the cars allowed in a
 * race, and the wheel and wing labels of an owned car.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Answers single questions straight from table files, without a CarCatalog and with no state kept
// between calls. The two race lookups work on index and table bytes supplied by the caller and try
// up to three spellings of a label. The others read the files they need from the volume, copy the
// labels into the caller's buffers and free the files before returning, so the results do not
// depend on them.
#define LOOKUP_FOLDER "/specdb/VX8_US2560/"
#define RACE_INDEX_MAX 767
#define RACE_LABEL_KEEP 63
#define LOOKUP_ROW 256u

/* Candidate label `which` (0 the label itself, 1 and 2 with a prefix);
 * 0 when that prefix is not there. */
static int race_candidate(const char *prefixes, int which, const char *label, char *out, size_t size)
{
    if (which == 0) {
        snprintf(out, size, "%s", label);
        return 1;
    }
    if (!prefixes)
        return 0;
    // The prefixes are two characters each, three bytes apart: "ab,cd" turns label "x" into "abx"
    // and then "cdx". The text must therefore be readable at offset 3. The longest result, 2 + 63
    // characters, fits the callers' 80 bytes.
    snprintf(out, size, "%.2s%.*s", prefixes + 3 * (which - 1), RACE_LABEL_KEEP, label);
    return 1;
}

int db_race_record_index(const char *prefixes, const void *race_idi, uint64_t idi_size, const void *race_dbt,
                         uint64_t dbt_size, const char *label)
{
    if (!label)
        return -1;
    for (int which = 0; which < 3; which++) {
        char candidate[80];
        uint32_t id = 0;
        if (!race_candidate(prefixes, which, label, candidate, sizeof(candidate)) ||
            !db_label_to_id(race_idi, idi_size, candidate, &id))
            continue;
        // The search uses the low 16 bits of the id, whereas db_find_race_row passes the whole id.
        // An index above RACE_INDEX_MAX does not end the search; the next spelling is tried.
        int64_t index = db_find_row_index(race_dbt, dbt_size, id & 0xFFFF);
        if (index >= 0 && index <= RACE_INDEX_MAX)
            return int(index);
    }
    return -1;
}

int db_find_race_row(const char *prefixes, const void *race_idi, uint64_t idi_size, const void *race_dbt,
                     uint64_t dbt_size, const char *label, uint32_t *out_id, uint8_t out_row[DB_RACE_ROW_SIZE])
{
    if (!label || !out_row)
        return 0;
    for (int which = 0; which < 3; which++) {
        char candidate[80];
        uint32_t id = 0;
        uint8_t row[LOOKUP_ROW];
        // A spelling counts only if its label is known and its row has exactly the race row size.
        // The row goes to a local buffer first, so out_row and out_id stay untouched when nothing
        // matches.
        if (!race_candidate(prefixes, which, label, candidate, sizeof(candidate)) ||
            !db_label_to_id(race_idi, idi_size, candidate, &id) ||
            db_row_by_id(race_dbt, dbt_size, id, row, sizeof(row)) != DB_RACE_ROW_SIZE)
            continue;
        memcpy(out_row, row, DB_RACE_ROW_SIZE);
        if (out_id)
            *out_id = id;
        return 1;
    }
    return 0;
}

static void *lookup_read(DiscVolume *volume, const char *name, uint64_t *size)
{
    char path[96];
    snprintf(path, sizeof(path), LOOKUP_FOLDER "%s", name);
    *size = 0;
    return disc_read_file(volume, path, size);
}

int db_allowed_entry_labels(DiscVolume *volume, const uint8_t race_row[DB_RACE_ROW_SIZE],
                            char labels[][DB_ENTRY_LABEL_SIZE], int *out_count)
{
    if (!race_row || !labels || !out_count)
        return 0;
    *out_count = 0;
    SpecCode code = plat_read_u64le(race_row + 8);
    // 0 means that no list could be obtained, either because the race names none or because its
    // row cannot be read. A list without a usable label still returns 1 with a count of 0.
    if (code == SPEC_CODE_NONE)
        return 0;
    uint64_t allow_size = 0, generic_size = 0, enemy_size = 0;
    uint8_t *allow = (uint8_t *)lookup_read(volume, "ALLOW_ENTRY.dbt", &allow_size);
    uint8_t row[LOOKUP_ROW * 2];
    int ok = allow && db_row_by_id(allow, allow_size, uint32_t(code), row, sizeof(row)) == DB_ALLOW_ENTRY_ROW_SIZE;
    free(allow);
    if (!ok)
        return 0;
    uint8_t *generic = (uint8_t *)lookup_read(volume, "GENERIC_CAR.idi", &generic_size);
    uint8_t *enemy = (uint8_t *)lookup_read(volume, "ENEMY_CARS.idi", &enemy_size);
    for (int slot = 0; slot < DB_ALLOW_ENTRY_SLOTS; slot++) {
        // Empty slots, codes of other kinds and labels that do not fit are skipped without leaving
        // gaps, so the labels are packed from index 0. The caller's array needs room for
        // DB_ALLOW_ENTRY_SLOTS entries.
        SpecCode car = plat_read_u64le(row + 8 * slot);
        if (car == SPEC_CODE_NONE)
            continue;
        const char *label = NULL;
        if ((car >> 32) == 0)
            label = db_id_to_label(generic, generic_size, uint32_t(car));
        else if ((car >> 32) == SPEC_ENEMY_CARS)
            label = db_id_to_label(enemy, enemy_size, uint32_t(car));
        if (!label || strlen(label) >= DB_ENTRY_LABEL_SIZE)
            continue;
        memcpy(labels[*out_count], label, strlen(label) + 1);
        (*out_count)++;
    }
    free(generic);
    free(enemy);
    return 1;
}

void db_id_to_label_in_file(DiscVolume *volume, const char *idi_path, SpecCode code, char out[DB_FILE_LABEL_SIZE])
{
    if (!out)
        return;
    // Clearing first means that every failure below leaves an empty text, never the previous one.
    out[0] = 0;
    if (!idi_path || code == SPEC_CODE_NONE)
        return;
    uint64_t size = 0;
    void *index = disc_read_file(volume, idi_path, &size);
    const char *label = db_id_to_label(index, size, uint32_t(code));
    if (label && strlen(label) < DB_FILE_LABEL_SIZE)
        memcpy(out, label, strlen(label) + 1);
    free(index);
}

int db_wheel_wing_labels(DiscVolume *volume, const FullCarRecord *car, char wheel[DB_FILE_LABEL_SIZE],
                         char wing[DB_FILE_LABEL_SIZE])
{
    if (!car || !wheel || !wing)
        return 0;
    wheel[0] = 0;
    wing[0] = 0;
    const uint8_t *record = (const uint8_t *)car;
    db_id_to_label_in_file(volume, LOOKUP_FOLDER "WHEEL.idi", plat_read_u64le(record + FULL_CAR_WHEEL_CODE), wheel);
    uint32_t active = plat_read_u32le(record + FULL_CAR_ACTIVE_SETUP);
    // The setup number comes from the record itself and is used as an array index, so values of 3
    // and up leave the wing label empty. The function still returns 1.
    if (active < 3)
        db_id_to_label_in_file(volume, LOOKUP_FOLDER "WING.idi",
                               plat_read_u64le(car->setups[active].bytes + CAR_SETUP_WING_CODE), wing);
    return 1;
}
