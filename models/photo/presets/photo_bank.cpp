/*
 * photo_bank.cpp: the course's camera points near the car. The bank is
 * a course file's own data: every count and offset is checked against
 * the bytes there before a point is read.
 */
#include "models/photo/presets/photo_presets.h"

#include <math.h>
#include <string.h>

static uint32_t bank_u32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

static float bank_f32(const uint8_t *p)
{
    float v;
    memcpy(&v, p, 4);
    return v;
}

int photo_course_bank(const uint8_t *course, uint64_t size, const uint8_t **block, uint64_t *bytes)
{
    if (!course || size < PHOTO_BANK_OFFSET + 4)
        return 0;
    uint32_t offset = bank_u32(course + PHOTO_BANK_OFFSET);
    if (offset == 0 || offset >= size || size - offset < PHOTO_BANK_MIN_BYTES)
        return 0;
    *block = course + offset;
    *bytes = size - offset;
    return 1;
}

void photo_bank_point(const uint8_t *block, uint32_t offset, float position[3], int *follows_ground)
{
    const uint8_t *p = block + offset;
    for (int i = 0; i < 3; i++)
        position[i] = bank_f32(p + 4 + 4 * i);
    *follows_ground = (p[0] & 4) != 0;
}

int32_t photo_find_bank_cameras(const uint8_t *block, uint64_t bytes, float length, float position, uint32_t *out,
                                int32_t capacity)
{
    if (!block || bytes < PHOTO_BANK_MIN_BYTES || capacity <= 0 || !out || !(length > 0) || !isfinite(position))
        return 0;
    uint32_t count = bank_u32(block + 44), base = bank_u32(block + 48);
    if (count == 0 || base > bytes || (bytes - base) / PHOTO_BANK_POINT_BYTES < count)
        return 0;
    const uint8_t *points = block + base;
    auto start = [&](uint32_t i) { return bank_f32(points + (uint64_t)i * PHOTO_BANK_POINT_BYTES + 16); };
    auto end = [&](uint32_t i) { return bank_f32(points + (uint64_t)i * PHOTO_BANK_POINT_BYTES + 20); };
    auto offset_of = [&](uint32_t i) { return base + i * PHOTO_BANK_POINT_BYTES; };

    /* the points starting at or before the car */
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (start(mid) <= position)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return 0;
    int32_t taken = 0;
    float here = start(lo - 1);
    float window = fminf(length * 0.25f, 500.0f);

    /* behind: every other point once, across the start line onto the
     * previous lap, until one starts a window's length before the car's */
    float at = position;
    int64_t i = (int64_t)lo - 2;
    for (uint32_t seen = 0; seen + 1 < count && taken < capacity; seen++, i--) {
        if (i < 0) {
            i = count - 1;
            at += length;
            here += length;
        }
        uint32_t p = (uint32_t)i;
        if (start(p) <= at && at < end(p))
            out[taken++] = offset_of(p);
        if (here - start(p) >= window)
            break;
    }

    /* ahead: from the car's own point while points start by the car,
     * across the course's end onto the next lap */
    at = position;
    uint32_t j = lo - 1;
    for (uint32_t seen = 0; seen < count && taken < capacity; seen++) {
        if (!(start(j) <= at))
            break;
        if (at < end(j))
            out[taken++] = offset_of(j);
        if (++j == count) {
            j = 0;
            at -= length;
        }
    }
    return taken;
}
