/*
 * disc_inflate.cpp: raw inflate, shared by the game volume, the game
 * image loaders, page packages and replacement images.
 */
#include "disc/fs/disc_fs.h"

#include <zlib.h>

/* zlib takes 32-bit counts; a longer input or output is capped, which can
 * only make a result short, never overrun. */
static uInt disc_clamp_count(uint64_t n)
{
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uInt(n);
}

uint64_t inflate_raw(const void *src, uint64_t src_length, void *dst, uint64_t capacity)
{
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK)
        return DISC_INFLATE_FAILED;
    zs.next_in = const_cast<Bytef *>(static_cast<const Bytef *>(src));
    zs.avail_in = disc_clamp_count(src_length);
    zs.next_out = static_cast<Bytef *>(dst);
    zs.avail_out = disc_clamp_count(capacity);
    uint64_t out_capacity = zs.avail_out;
    /* The whole output is wanted in one call: with Z_FINISH a stream that
     * ends inside it needs no sliding window (no allocation, no copy). */
    int rc = inflate(&zs, Z_FINISH);
    uint64_t written = out_capacity - zs.avail_out;
    inflateEnd(&zs);

    if (rc == Z_STREAM_END)
        return written;
    if (written != capacity)
        return DISC_INFLATE_FAILED;
    /* Exactly full: the stream may go on, but the caller has what it asked for. */
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return capacity;
    return DISC_INFLATE_FAILED;
}
