/*
 * ui_package.cpp: gpb2 page packages: a flat directory of named entries,
 * each stored plain or raw-deflated behind the same 8-byte header as the
 * game volume's packed files.
 */
#include "ui/data/ui_data.h"
#include "ui/data/ui_data_local.h"
#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

// Looks up an entry by name in a package held in memory and either points at its stored bytes or
// returns them unpacked in a new buffer. Reading goes through the lookup, so both apply the same
// range checks. The lookup's result lives only as long as the package bytes; the reader's result
// is the caller's to free.
#define GPB2_HEADER_SIZE 16u
#define GPB2_ENTRY_SIZE 16u
#define GPB2_MAX_ENTRIES 0x7FFFFFFFu

const uint8_t *ui_package_find(const uint8_t *bytes, uint64_t size, const char *name,
                               uint64_t *out_stored_size)
{
    if (out_stored_size)
        *out_stored_size = 0;
    if (!bytes || !name || size < GPB2_HEADER_SIZE || memcmp(bytes, "gpb2", 4) != 0)
        return NULL;
    uint32_t count = plat_read_u32le(bytes + 12);
    // The extra one stands for the 16-byte header, which is as large as an entry: 3 entries need
    // 64 bytes.
    if (count < 1 || count > GPB2_MAX_ENTRIES ||
        !plat_range_ok(size, 0, ((uint64_t)count + 1) * GPB2_ENTRY_SIZE))
        return NULL;
    size_t n = strlen(name);
    uint64_t last_nul = ui_last_nul(bytes, size);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = bytes + GPB2_HEADER_SIZE + (uint64_t)i * GPB2_ENTRY_SIZE;
        uint64_t at = plat_read_u32le(e);
        // A bad name offset ends the whole search; it does not just skip the entry.
        if (!ui_string_ends_inside(size, last_nul, at))
            return NULL;
        // Comparing n + 1 bytes includes the NUL, so "page" does not match "page2".
        if (!plat_range_ok(size, at, (uint64_t)n + 1) || memcmp(bytes + at, name, n + 1) != 0)
            continue;
        uint64_t data = plat_read_u32le(e + 4), stored = plat_read_u32le(e + 8);
        if (!plat_range_ok(size, data, stored))
            return NULL;
        if (out_stored_size)
            *out_stored_size = stored;
        return bytes + data;
    }
    return NULL;
}

uint8_t *ui_package_read(const uint8_t *bytes, uint64_t size, const char *name, uint64_t *out_size)
{
    if (out_size)
        *out_size = 0;
    uint64_t stored = 0;
    const uint8_t *p = ui_package_find(bytes, size, name, &stored);
    if (!p || !out_size)
        return NULL;
    uint32_t unpacked = 0;
    if (disc_packed_header(p, stored, &unpacked)) {
        // Checked before allocating, because the size comes from the file.
        if (unpacked < 1 || unpacked > UI_PACKAGE_MAX_UNPACKED)
            return NULL;
        uint8_t *out = (uint8_t *)malloc(unpacked);
        if (!out)
            return NULL;
        if (!disc_unpack(p, stored, out, unpacked)) {
            free(out);
            return NULL;
        }
        *out_size = unpacked;
        return out;
    }
    // malloc(0) may return null, which would make an empty entry look like a failure.
    uint8_t *out = (uint8_t *)malloc(stored ? stored : 1);
    if (!out)
        return NULL;
    memcpy(out, p, stored);
    *out_size = stored;
    return out;
}
