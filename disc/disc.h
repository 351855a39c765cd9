/*
 * disc.h: the disc file system and game data.
 *
 * Readers here take whole file images in memory, check every offset and
 * count against the image size, and read little-endian fields unaligned.
 */
#ifndef KIVO_DISC_H
#define KIVO_DISC_H

#include <stddef.h>
#include <stdint.h>

#include "platform/host.h"

/* Failure result of inflate_raw. */
#define DISC_INFLATE_FAILED UINT64_MAX

/* Raw deflate (no zlib header or trailer) into dst. Returns the bytes
 * written, or DISC_INFLATE_FAILED. A stream that has not ended counts
 * only when it filled dst exactly; callers compare the result with the
 * size they expect. */
uint64_t inflate_raw(const void *src, uint64_t src_length, void *dst, uint64_t capacity);

#endif
