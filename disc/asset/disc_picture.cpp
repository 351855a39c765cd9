/*
 * disc_picture.cpp: ipua picture archives.
 *
 * An archive is a table of named one-frame streams of the console's
 * intra-coded picture format. The movie decoder wants one stream per
 * picture height, so pictures of a height are joined into one multi-frame
 * stream under the first one's header.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

#define IPUA_HEADER_SIZE 8u
#define IPUA_ENTRY_SIZE 32u
#define IPUM_HEADER_SIZE 16u
#define IPUM_MIN_EXTENT 20u
#define IPUM_WIDTH 640u
#define IPUM_HEIGHT_SHORT 448u
#define IPUM_HEIGHT_TALL 512u

static const uint8_t ipum_end_code[4] = {0x00, 0x00, 0x01, 0xB0};

static const uint8_t *ipua_entry(const PictureArchive *a, uint32_t i)
{
    return a->bytes + IPUA_HEADER_SIZE + (uint64_t)i * IPUA_ENTRY_SIZE;
}

static int ipua_index_ok(const PictureArchive *a, int index)
{
    return a && a->bytes && index >= 0 && (uint32_t)index < a->count &&
           plat_range_ok(a->size, IPUA_HEADER_SIZE, (uint64_t)a->count * IPUA_ENTRY_SIZE);
}

/* [start, end) of a picture's extent: to the next entry or the file end. */
static int ipua_extent(const PictureArchive *a, int index, uint64_t *start, uint64_t *end)
{
    if (!ipua_index_ok(a, index))
        return 0;
    *start = plat_read_u32le(ipua_entry(a, (uint32_t)index));
    *end = (uint32_t)index + 1 < a->count ? plat_read_u32le(ipua_entry(a, (uint32_t)index + 1)) : a->size;
    return *start <= *end && *end <= a->size;
}

uint64_t asset_ipua_picture_end(const PictureArchive *a, int index)
{
    uint64_t start, end;
    if (!ipua_extent(a, index, &start, &end) || end - start < IPUM_MIN_EXTENT)
        return 0;
    const uint8_t *h = a->bytes + start;
    uint32_t height = plat_read_u16le(h + 10);
    if (memcmp(h, "ipum", 4) != 0 || plat_read_u16le(h + 8) != IPUM_WIDTH ||
        (height != IPUM_HEIGHT_SHORT && height != IPUM_HEIGHT_TALL) || plat_read_u32le(h + 12) != 1)
        return 0;
    for (uint64_t at = start + IPUM_HEADER_SIZE; at + 4 <= end; at++) {
        if (memcmp(a->bytes + at, ipum_end_code, 4) == 0)
            return at + 4;
    }
    return 0;
}

int asset_open_ipua(PictureArchive *out, const uint8_t *bytes, uint64_t size)
{
    if (!out)
        return 0;
    memset(out, 0, sizeof(*out));
    if (!bytes || size < IPUA_HEADER_SIZE || memcmp(bytes, "ipua", 4) != 0)
        return 0;
    uint32_t count = plat_read_u32le(bytes + 4);
    uint64_t table_end = (uint64_t)count * IPUA_ENTRY_SIZE + IPUA_HEADER_SIZE;
    if (count < 1 || table_end > size)
        return 0;
    PictureArchive a = {bytes, size, count};
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = ipua_entry(&a, i);
        if (!memchr(e + 4, 0, ASSET_IPUA_NAME_SIZE) || plat_read_u32le(e) < table_end ||
            asset_ipua_picture_end(&a, (int)i) == 0)
            return 0;
    }
    *out = a;
    return 1;
}

int asset_find_ipua_picture(const PictureArchive *a, const char *name)
{
    if (!name || !ipua_index_ok(a, 0))
        return -1;
    size_t n = strlen(name);
    if (n >= ASSET_IPUA_NAME_SIZE)
        return -1;
    for (uint32_t i = 0; i < a->count; i++) {
        const uint8_t *e = ipua_entry(a, i) + 4;
        if (memcmp(e, name, n + 1) == 0)
            return (int)i;
    }
    return -1;
}

uint32_t asset_ipua_picture_height(const PictureArchive *a, int index)
{
    uint64_t start, end;
    if (!ipua_extent(a, index, &start, &end) || !plat_range_ok(a->size, start, IPUM_HEADER_SIZE))
        return 0;
    return plat_read_u16le(a->bytes + start + 10);
}

uint8_t *asset_join_ipua_pictures(const PictureArchive *a, uint32_t height, uint64_t *out_size)
{
    if (out_size)
        *out_size = 0;
    if (!out_size || !ipua_index_ok(a, 0))
        return NULL;
    uint8_t *buf = NULL;
    uint64_t total = 0;
    uint32_t joined = 0;
    for (uint32_t i = 0; i < a->count; i++) {
        if (asset_ipua_picture_height(a, (int)i) != height)
            continue;
        uint64_t end = asset_ipua_picture_end(a, (int)i);
        if (end == 0)
            continue;
        uint64_t start = plat_read_u32le(ipua_entry(a, i));
        if (!buf) {
            buf = (uint8_t *)malloc(a->size);
            if (!buf)
                return NULL;
            memcpy(buf, a->bytes + start, IPUM_HEADER_SIZE);
            total = IPUM_HEADER_SIZE;
        }
        uint64_t n = end - (start + IPUM_HEADER_SIZE);
        /* Extents are disjoint and follow the table, so the archive's size
         * always holds the joined stream; an archive that was not opened
         * may still break that, and is cut off rather than overrun. */
        if (n > a->size - total)
            break;
        memcpy(buf + total, a->bytes + start + IPUM_HEADER_SIZE, n);
        total += n;
        joined++;
    }
    if (!buf)
        return NULL;
    plat_write_u32le(buf + 4, (uint32_t)(total - IPUM_HEADER_SIZE));
    plat_write_u32le(buf + 12, joined);
    *out_size = total;
    return buf;
}
