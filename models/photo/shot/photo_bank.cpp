/*
 * photo_bank.cpp: the course's replay camera points a race photo offers
 * as ready-made cameras: those whose span of the course holds the car's
 * course position, searched back and forth from the last point that
 * starts before it, across the start line too.
 */
#include "models/photo/shot/photo_shot.h"

#include <math.h>
#include <string.h>

/* The bank block: point count and offset; a point's span start and end. */
enum { BANK_COUNT_AT = 44, BANK_POINTS_AT = 48, POINT_START_AT = 16, POINT_END_AT = 20 };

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

int photo_find_bank_cameras(const uint8_t *block, uint64_t bytes, float length, float position, uint64_t *out,
                            int capacity)
{
    if (!block || bytes <= 51 || capacity <= 0 || !out || !(length > 0) || !isfinite(position))
        return 0;
    uint64_t count = bank_u32(block + BANK_COUNT_AT), first = bank_u32(block + BANK_POINTS_AT);
    if (count == 0 || first > bytes || count > (bytes - first) / PHOTO_BANK_POINT_BYTES)
        return 0;
    auto point = [&](uint64_t i) { return block + first + i * PHOTO_BANK_POINT_BYTES; };
    auto start = [&](uint64_t i) { return bank_f32(point(i) + POINT_START_AT); };
    auto end = [&](uint64_t i) { return bank_f32(point(i) + POINT_END_AT); };
    /* the points are sorted by their span start */
    uint64_t lo = 0, hi = count;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (start(mid) <= position)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return 0;
    float m = start(lo - 1), window = fminf(length * 0.25f, 500);
    int n = 0;
    float at = position;
    int64_t i = (int64_t)lo - 2;
    for (uint64_t seen = 0; seen + 1 < count && n < capacity; seen++, i--) {
        if (i < 0) {
            i += (int64_t)count;
            at += length;
            m += length;
        }
        float s = start((uint64_t)i);
        if (s <= at && at < end((uint64_t)i))
            out[n++] = first + (uint64_t)i * PHOTO_BANK_POINT_BYTES;
        if (m - s >= window)
            break;
    }
    at = position;
    uint64_t j = lo - 1;
    for (uint64_t seen = 0; seen < count && n < capacity; seen++, j++) {
        if (j == count) {
            j = 0;
            at -= length;
        }
        if (start(j) > at)
            break;
        if (at < end(j))
            out[n++] = first + j * PHOTO_BANK_POINT_BYTES;
    }
    return n;
}
