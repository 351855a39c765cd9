/*
 * disc_core.cpp: the game executable image CORE.VX8: its container (raw
 * deflate behind a 6-byte header) and the records that place its bytes at
 * guest addresses. The race session loads the same image into guest
 * memory; the start-up tables are copied out of it.
 */
#include "disc/data/disc_data_local.h"
#include "platform/host/host.h"

#include <stdlib.h>

#define CORE_HEADER 6u

uint8_t *core_unpack_image(const void *file, uint64_t file_size, uint64_t *out_size)
{
    const uint8_t *b = (const uint8_t *)file;
    if (!b || file_size < CORE_HEADER || b[0] != 1 || b[1] != 1)
        return NULL;
    uint32_t size = plat_read_u32le(b + 2);
    if (size < CORE_IMAGE_MIN || size > CORE_IMAGE_MAX)
        return NULL;
    uint8_t *image = (uint8_t *)malloc(size);
    if (!image)
        return NULL;
    if (inflate_raw(b + CORE_HEADER, file_size - CORE_HEADER, image, size) != size ||
        plat_read_u32le(image + 256) != CORE_IMAGE_MAGIC) {
        free(image);
        return NULL;
    }
    if (out_size)
        *out_size = size;
    return image;
}

uint8_t *core_read_image(const char *image_path, uint64_t *out_size)
{
    uint64_t file_size = 0;
    void *file = disc_iso_read_root_file(image_path, "CORE.VX8", &file_size);
    if (!file)
        return NULL;
    uint8_t *image = core_unpack_image(file, file_size, out_size);
    free(file);
    return image;
}

int core_find_record(const uint8_t *image, uint64_t size, uint32_t address, uint32_t length, CoreRecord *out)
{
    if (!image)
        return 0;
    uint64_t pos = CORE_RECORDS_START;
    while (plat_range_ok(size, pos, 8)) {
        uint64_t start = plat_read_u32le(image + pos);
        uint64_t n = plat_read_u32le(image + pos + 4);
        if (!plat_range_ok(size, pos + 8, n))
            return 0;
        if (start <= address && uint64_t(address) + length <= start + n) {
            *out = CoreRecord{image + pos + 8, start, n};
            return 1;
        }
        pos += 8 + n;
    }
    return 0;
}

const uint8_t *core_find_guest_bytes(const uint8_t *image, uint64_t size, uint32_t address, uint32_t length)
{
    CoreRecord r;
    return core_find_record(image, size, address, length, &r) ? r.data + (address - r.address) : NULL;
}
