/*
 * host_bytes.h: unaligned little- and big-endian field reads and the
 * overflow-safe range check that every reader of outside data uses.
 *
 * Readers work on whole file images in memory: check a range with
 * plat_range_ok before reading it, then read fields with these helpers,
 * which never assume alignment or host byte order.
 */
#ifndef KIVO_PLATFORM_HOST_BYTES_H
#define KIVO_PLATFORM_HOST_BYTES_H

#include <stdint.h>
#include <string.h>

/* 1 when [offset, offset + length) lies inside an image of `size` bytes. */
static inline int plat_range_ok(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

static inline uint32_t plat_read_u16le(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8);
}

static inline uint32_t plat_read_u32le(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

static inline uint64_t plat_read_u64le(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return (uint64_t)plat_read_u32le(b) | ((uint64_t)plat_read_u32le(b + 4) << 32);
}

static inline uint32_t plat_read_u16be(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return ((uint32_t)b[0] << 8) | (uint32_t)b[1];
}

static inline uint32_t plat_read_u32be(const void *p)
{
    const uint8_t *b = (const uint8_t *)p;
    return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | (uint32_t)b[3];
}

static inline float plat_read_f32le(const void *p)
{
    uint32_t bits = plat_read_u32le(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

static inline void plat_write_u32le(void *p, uint32_t v)
{
    uint8_t *b = (uint8_t *)p;
    b[0] = (uint8_t)v;
    b[1] = (uint8_t)(v >> 8);
    b[2] = (uint8_t)(v >> 16);
    b[3] = (uint8_t)(v >> 24);
}

#endif
