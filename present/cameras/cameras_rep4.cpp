/*
 * cameras_rep4.cpp: the REP4 camera-bank block: the header checks the
 * three readers share, the curve size check, and curve evaluation. The
 * readers point into the caller's course image and copy nothing.
 */
#include "present/cameras/cameras_local.h"

// Finds and checks a REP4 block inside a course image and evaluates its keyed curves.
// cam_rep4_table locates the block and a table in it, cam_curve_fits proves that a curve lies
// inside, and cam_record_curve looks up a record's curve for cam_curve_eval. Evaluation checks no
// bounds, so the first two have to pass beforehand.
float cam_curve_eval(const uint8_t *curve, float s)
{
    uint32_t n = cam_u32(curve);
    const uint8_t *keys = curve + 4;
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (s < cam_f32(keys + (uint64_t)mid * 8))
            hi = mid;
        else
            lo = mid + 1;
    }
    uint32_t k = lo > 0 ? lo - 1 : 0;
    // Keeps k on a real segment, so values outside the keys extend the nearest one. With keys at
    // 0, 1 and 2, s = 2.5 continues the line from 1 to 2.
    if (k >= n - 1)
        k = n - 2;
    float t0 = cam_f32(keys + (uint64_t)k * 8), v0 = cam_f32(keys + (uint64_t)k * 8 + 4);
    float t1 = cam_f32(keys + (uint64_t)k * 8 + 8), v1 = cam_f32(keys + (uint64_t)k * 8 + 12);
    return (v1 - v0) * (s - t0) / (t1 - t0) + v0;
}

int cam_curve_fits(const uint8_t *block, uint64_t block_size, uint32_t offset)
{
    if (offset > block_size || block_size - offset < 4)
        return 0;
    uint32_t n = cam_u32(block + offset);
    // Dividing the space left, not multiplying n, rules out overflow.
    return n >= 2 && (block_size - offset - 4) / 8 >= n;
}

float cam_record_curve(const uint8_t *block, const uint8_t *record, uint32_t field, float s, float absent)
{
    uint32_t offset = cam_u32(record + field);
    return offset ? cam_curve_eval(block + offset, s) : absent;
}

int cam_rep4_table(const uint8_t *course, size_t size, uint32_t at, uint64_t min_bytes, uint32_t count_at,
                   uint32_t entry, const uint8_t **block, uint64_t *block_size, const uint8_t **table,
                   uint32_t *count)
{
    if (!course || size < (uint64_t)at + 4)
        return 0;
    uint32_t offset = cam_u32(course + at);
    if (offset == 0 || offset > size)
        return 0;
    uint64_t bytes = size - offset;
    if (bytes < min_bytes || bytes < (uint64_t)count_at + 8)
        return 0;
    const uint8_t *b = course + offset;
    if (memcmp(b, "REP4", 4) != 0)
        return 0;
    uint32_t n = cam_u32(b + count_at);
    uint32_t table_offset = cam_u32(b + count_at + 4);
    // The outputs are written only after this last check. With 800 bytes left and entries of 124,
    // a count of 6 passes and 7 fails.
    if (n == 0 || table_offset > bytes || (bytes - table_offset) / entry < n)
        return 0;
    *block = b;
    *block_size = bytes;
    *table = b + table_offset;
    *count = n;
    return 1;
}
