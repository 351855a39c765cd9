/*
 * The three table readers and compressed rows over a hostile image, and
 * the merge of the image with itself and with its two halves.
 */
#include "disc/data/disc_data.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t row[4096];
    for (uint32_t i = 0; i < 64; i++) {
        db_decode_row(data, size, i, row, sizeof(row));
        db_row_by_id(data, size, i, row, sizeof(row));
        db_row_by_id_nth(data, size, i, i & 3, (i & 4) ? NULL : row, sizeof(row));
        db_find_row_index(data, size, i * 0x01010101u);
        db_id_to_label(data, size, i);
        db_string_by_index(data, size, i);
    }
    uint32_t id = 0;
    db_label_to_id(data, size, "car", &id);
    db_is_table(data, size);

    uint64_t merged_size = 0;
    const char *reason = NULL;
    free(db_merge_tables(data, size, data, size, &merged_size, &reason));
    size_t half = size / 2;
    free(db_merge_tables(data, half, data + half, size - half, &merged_size, &reason));
    return 0;
}
