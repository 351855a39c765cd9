/*
 * disc_packed.cpp: the packed entries of the game volume and of page
 * packages (the magic, the size negated as a u32, raw deflate).
 */
#include "disc/fs/disc_fs.h"

int disc_packed_header(const void *body, uint64_t length, uint32_t *out_size)
{
    if (!body || length < DISC_PACKED_HEADER || plat_read_u32le(body) != DISC_PACKED_MAGIC)
        return 0;
    if (out_size)
        *out_size = 0u - plat_read_u32le((const uint8_t *)body + 4);
    return 1;
}

int disc_unpack(const void *body, uint64_t length, void *dst, uint32_t size)
{
    uint32_t announced = 0;
    if (!disc_packed_header(body, length, &announced) || announced != size)
        return 0;
    return inflate_raw((const uint8_t *)body + DISC_PACKED_HEADER, length - DISC_PACKED_HEADER, dst, size) == size;
}
