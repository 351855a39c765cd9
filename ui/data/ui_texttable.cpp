/*
 * ui_texttable.cpp: RT03 text tables: named categories of key and text
 * pairs, looked up by linear scans (callers cache what they resolve).
 *
 * Opening validates every string the lookups will touch, so a lookup on
 * an opened table never reads outside the image.
 */
#include "ui/data/ui_data.h"
#include "ui/data/ui_data_local.h"
#include "platform/host/host.h"

#include <string.h>

// Reads a little-endian image in place: a 16-byte header with the category count at offset 12,
// then 16-byte category rows, each pointing at an array of 8-byte key and text offsets.
// ui_text_table_open checks the image and fills a TextTable that borrows the bytes, so the image
// must outlive the table and the strings ui_text_lookup returns from it.
#define RT03_HEADER_SIZE 16u
#define RT03_CATEGORY_SIZE 16u
#define RT03_ENTRY_SIZE 8u

// The terminator is part of the match, hence n + 1 bytes in the range: "AB" does not match a
// stored "ABC".
static int rt03_string_is(const TextTable *t, uint64_t offset, const char *s, size_t n)
{
    return plat_range_ok(t->size, offset, (uint64_t)n + 1) && memcmp(t->bytes + offset, s, n) == 0 &&
           t->bytes[offset + n] == 0;
}

int ui_text_table_open(TextTable *out, const uint8_t *bytes, uint64_t size)
{
    if (!out)
        return 0;
    // Cleared before the image checks, so a failed open leaves null bytes and lookups on it answer
    // null.
    memset(out, 0, sizeof(*out));
    if (!bytes || size < RT03_HEADER_SIZE || memcmp(bytes, "RT03", 4) != 0)
        return 0;
    uint32_t count = plat_read_u32le(bytes + 12);
    // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
    // and pass.
    if (!plat_range_ok(size, RT03_HEADER_SIZE, (uint64_t)count * RT03_CATEGORY_SIZE))
        return 0;
    // A string starting at or before the last NUL has a terminator, so one scan serves the checks
    // below.
    uint64_t last_nul = ui_last_nul(bytes, size);
    for (uint32_t c = 0; c < count; c++) {
        const uint8_t *cat = bytes + RT03_HEADER_SIZE + (uint64_t)c * RT03_CATEGORY_SIZE;
        uint32_t entries = plat_read_u32le(cat + 4);
        uint64_t table = plat_read_u32le(cat + 8);
        if (!ui_string_ends_inside(size, last_nul, plat_read_u32le(cat)) ||
            !plat_range_ok(size, table, (uint64_t)entries * RT03_ENTRY_SIZE))
            return 0;
        for (uint32_t e = 0; e < entries; e++) {
            const uint8_t *entry = bytes + table + (uint64_t)e * RT03_ENTRY_SIZE;
            if (!ui_string_ends_inside(size, last_nul, plat_read_u32le(entry)) ||
                !ui_string_ends_inside(size, last_nul, plat_read_u32le(entry + 4)))
                return 0;
        }
    }
    out->bytes = bytes;
    out->size = size;
    out->category_count = count;
    return 1;
}

const char *ui_text_lookup(const TextTable *t, const char *category, const char *key)
{
    if (!t || !t->bytes || !category || !key ||
        !plat_range_ok(t->size, RT03_HEADER_SIZE, (uint64_t)t->category_count * RT03_CATEGORY_SIZE))
        return NULL;
    size_t cn = strlen(category), kn = strlen(key);
    for (uint32_t c = 0; c < t->category_count; c++) {
        const uint8_t *cat = t->bytes + RT03_HEADER_SIZE + (uint64_t)c * RT03_CATEGORY_SIZE;
        if (!rt03_string_is(t, plat_read_u32le(cat), category, cn))
            continue;
        uint32_t entries = plat_read_u32le(cat + 4);
        uint64_t table = plat_read_u32le(cat + 8);
        if (!plat_range_ok(t->size, table, (uint64_t)entries * RT03_ENTRY_SIZE))
            return NULL;
        for (uint32_t e = 0; e < entries; e++) {
            const uint8_t *entry = t->bytes + table + (uint64_t)e * RT03_ENTRY_SIZE;
            if (!rt03_string_is(t, plat_read_u32le(entry), key, kn))
                continue;
            // Text offsets count from the start of the image, not from the category's entry array.
            uint64_t text = plat_read_u32le(entry + 4);
            if (text >= t->size || !memchr(t->bytes + text, 0, (size_t)(t->size - text)))
                return NULL;
            return (const char *)(t->bytes + text);
        }
        return NULL; /* only the first category of a name is searched */
    }
    return NULL;
}
