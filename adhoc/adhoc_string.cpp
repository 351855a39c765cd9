/*
 * adhoc_string.cpp: interned names. Equal texts share one copy so that
 * member names compare by pointer; the same table form keeps the warning
 * texts already reported.
 */
#include "adhoc/adhoc_local.h"

#include <stdlib.h>
#include <string.h>

static uint32_t adhoc_fnv1a(const char *text)
{
    uint32_t h = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        h ^= *p;
        h *= 16777619u;
    }
    return h;
}

/* Places every present text into a new slot array of twice the size (1024
 * for an empty table); 0 and the table unchanged when that cannot be had. */
static int adhoc_intern_table_grow(AdhocNameTable *table)
{
    uint64_t capacity = table->capacity ? table->capacity * 2 : 1024;
    char **slots = (char **)calloc((size_t)capacity, sizeof(char *));
    if (!slots)
        return 0;
    for (uint64_t i = 0; i < table->capacity; i++) {
        char *text = table->slots[i];
        if (!text)
            continue;
        uint64_t at = adhoc_fnv1a(text) % capacity;
        while (slots[at])
            at = (at + 1) % capacity;
        slots[at] = text;
    }
    free(table->slots);
    table->slots = slots;
    table->capacity = capacity;
    return 1;
}

const char *adhoc_intern_table_get(AdhocNameTable *table, const char *text, int *added)
{
    if (added)
        *added = 0;
    if (!text)
        text = "";
    if (table->count * 2 >= table->capacity && !adhoc_intern_table_grow(table))
        return nullptr;
    uint64_t at = adhoc_fnv1a(text) % table->capacity;
    for (;;) {
        char *slot = table->slots[at];
        if (!slot) {
            char *copy = strdup(text);
            if (!copy)
                return nullptr;
            table->slots[at] = copy;
            table->count++;
            if (added)
                *added = 1;
            return copy;
        }
        if (strcmp(slot, text) == 0)
            return slot;
        at = (at + 1) % table->capacity;
    }
}

void adhoc_intern_table_free(AdhocNameTable *table)
{
    for (uint64_t i = 0; i < table->capacity; i++)
        free(table->slots[i]);
    free(table->slots);
    table->slots = nullptr;
    table->count = 0;
    table->capacity = 0;
}

const char *adhoc_intern(AdhocContext *ctx, const char *text)
{
    const char *name = adhoc_intern_table_get(&ctx->names, text, nullptr);
    if (!name)
        adhoc_out_of_memory();
    return name;
}
