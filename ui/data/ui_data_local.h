/*
 * ui_data_local.h: what the readers of the presentation data share.
 */
#ifndef KIVO_UI_DATA_UI_DATA_LOCAL_H
#define KIVO_UI_DATA_UI_DATA_LOCAL_H

#include <stdint.h>

#include "ui/data/ui_data.h"

/* Offset of the last NUL of an image, or `size` when it has none. A string
 * starting at o ends inside the image exactly when o <= that offset, so
 * readers with many strings check each one in constant time instead of
 * scanning (which a hostile file could make quadratic). */
static inline uint64_t ui_last_nul(const uint8_t *bytes, uint64_t size)
{
    for (uint64_t i = size; i > 0; i--) {
        if (bytes[i - 1] == 0)
            return i - 1;
    }
    return size;
}

static inline int ui_string_ends_inside(uint64_t size, uint64_t last_nul, uint64_t offset)
{
    return last_nul < size && offset <= last_nul;
}

#endif
