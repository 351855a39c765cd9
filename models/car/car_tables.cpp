/*
 * car_tables.cpp: the spec tables of the car assembly and single rows of
 * the part tables, read through read by path under the spec database's
 * folder.
 */
#include "models/car/car.h"
#include "models/car/car_local.h"

#include "disc/data/disc_data.h"

#include <stdio.h>
#include <stdlib.h>

/* The file of a table under the spec database's folder, or null. */
uint8_t *car_read_spec_file(DiscVolume *disc, const char *name, uint64_t *out_size)
{
    char path[160];
    *out_size = 0;
    if (snprintf(path, sizeof path, "%s/%s", DB_SPEC_DEFAULT_ROOT, name) >= (int)sizeof path)
        return NULL;
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, path, &size);
    if (bytes)
        *out_size = size;
    return bytes;
}

CarSpecTables *model_open_specdb(DiscVolume *disc)
{
    CarSpecTables *t = (CarSpecTables *)calloc(1, sizeof *t);
    if (!t)
        return NULL;
    t->label_index = car_read_spec_file(disc, "GENERIC_CAR.idi", &t->label_index_size);
    t->car_variation = car_read_spec_file(disc, "CAR_VARIATION_american.dbt", &t->car_variation_size);
    t->variation = car_read_spec_file(disc, "VARIATIONamerican.dbt", &t->variation_size);
    t->strings = car_read_spec_file(disc, "american_StrDB.sdb", &t->strings_size);
    return t;
}

void model_close_specdb(CarSpecTables *tables)
{
    if (!tables)
        return;
    free(tables->label_index);
    free(tables->car_variation);
    free(tables->variation);
    free(tables->strings);
    free(tables);
}

void model_set_variant(CarSpecTables *tables, int32_t variant)
{
    if (tables)
        tables->variant = variant;
}

uint32_t model_spec_row(DiscVolume *disc, const char *table, uint32_t id, uint8_t *out)
{
    if (!table || !out)
        return 0;
    uint64_t size = 0;
    uint8_t *bytes = car_read_spec_file(disc, table, &size);
    uint32_t width = bytes ? db_row_by_id(bytes, size, id, out, CAR_SPEC_ROW_SIZE) : 0;
    free(bytes);
    return width;
}
