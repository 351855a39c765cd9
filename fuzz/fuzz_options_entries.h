/*
 * fuzz_options_entries.h: the option stores' round trips compared: the
 * same keys and values in the same order (bytes after a text's end are
 * not compared).
 */
#ifndef KIVO_FUZZ_OPTIONS_ENTRIES_H
#define KIVO_FUZZ_OPTIONS_ENTRIES_H

#include "frontend/options/options.h"

#include <string.h>

static int fuzz_same_entries(const OptionsStore *a, const OptionsStore *b)
{
    for (int32_t i = 0; i < a->count; i++)
        if (strcmp(a->entries[i].key, b->entries[i].key) != 0 || strcmp(a->entries[i].value, b->entries[i].value) != 0)
            return 0;
    return 1;
}

#endif
