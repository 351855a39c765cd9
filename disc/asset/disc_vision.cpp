/*
 * disc_vision.cpp: course vision lists ("Vls0"). A grid over the course
 * maps the viewer's position to a cell whose list names candidate
 * viewpoints; the nearest one gives the course model records to draw.
 * The cell and distance arithmetic matches the console's, which runs
 * with round toward zero.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

#define VLS_HEADER 56
#define VLS_RECORD 16

// Checks every offset the lookup will follow, so that asset_vision_lookup can walk the bytes
// without bounds checks of its own. Any new read there needs its check added here.
static int check_vision_list(const uint8_t *b, uint64_t size, uint32_t limit)
{
    if (!b || size < VLS_HEADER || memcmp(b, "Vls0", 4) != 0 || limit == 0)
        return 0;
    uint32_t width = plat_read_u16le(b + 16), depth = plat_read_u16le(b + 18);
    uint64_t cells = plat_read_u32le(b + 20);
    uint32_t count = plat_read_u32le(b + 48);
    uint64_t records = plat_read_u32le(b + 52);
    if (width < 1 || depth < 1 || count < 1)
        return 0;
    // One 4-byte list offset a cell and one 16-byte record a viewpoint; the products are widened
    // to 64 bits so that large counts cannot wrap.
    if (!plat_range_ok(size, cells, (uint64_t)width * depth * 4) ||
        !plat_range_ok(size, records, (uint64_t)count * VLS_RECORD))
        return 0;
    for (int i = 0; i < 6; i++)
        if (!isfinite(plat_read_f32le(b + 24 + 4 * i)))
            return 0;
    for (uint32_t r = 0; r < count; r++) {
        const uint8_t *rec = b + records + (uint64_t)r * VLS_RECORD;
        for (int k = 0; k < 3; k++)
            if (!isfinite(plat_read_f32le(rec + 4 + 4 * k)))
                return 0;
        // A record's first word leads to a 16-bit count followed by that many 16-bit indices, each
        // of which must be below the caller's limit.
        uint64_t list = plat_read_u32le(rec);
        if (!plat_range_ok(size, list, 2))
            return 0;
        uint32_t n = plat_read_u16le(b + list);
        if (!plat_range_ok(size, list + 2, (uint64_t)n * 2))
            return 0;
        for (uint32_t i = 0; i < n; i++)
            if (plat_read_u16le(b + list + 2 + 2 * (uint64_t)i) >= limit)
                return 0;
    }
    for (uint64_t c = 0; c < (uint64_t)width * depth; c++) {
        uint64_t list = plat_read_u32le(b + cells + 4 * c);
        uint64_t entries = 0;
        for (;; entries++) {
            // A list may hold at most count entries before its zero terminator: with count 3, a
            // fourth non-zero entry is refused on the next pass. This also bounds the loop.
            if (entries > count || !plat_range_ok(size, list + 4 * entries, 4))
                return 0;
            uint64_t rec = plat_read_u32le(b + list + 4 * entries);
            if (rec == 0)
                break;
            // An entry is the byte offset of a record, so it must fall on a record boundary; the
            // lookup turns it back into a record number by division.
            if (rec < records || (rec - records) % VLS_RECORD != 0 || (rec - records) / VLS_RECORD >= count)
                return 0;
        }
        // An empty cell is refused because the lookup relies on finding at least one candidate.
        if (entries == 0)
            return 0;
    }
    return 1;
}

// The list borrows the caller's bytes, which must outlive it and stay unchanged. On failure it is
// left zeroed, and lookups on it return NULL.
int asset_open_vision_list(VisionList *out, const void *bytes, uint64_t size, uint32_t index_limit)
{
    memset(out, 0, sizeof *out);
    const uint8_t *b = (const uint8_t *)bytes;
    if (!check_vision_list(b, size, index_limit))
        return 0;
    out->bytes = b;
    out->size = size;
    out->index_limit = index_limit;
    return 1;
}

static uint32_t vision_cell(float f, uint32_t n)
{
    if (!(f > 0.0f)) /* a NaN from overflowing positions as well */
        return 0;
    // Clamping comes before the cast, so positions off the grid use its edge cells: with n = 8,
    // 7.6 and 300 give 7, and -2 gives 0.
    if (f >= (float)(n - 1))
        return n - 1;
    return (uint32_t)f;
}

const uint8_t *asset_vision_lookup(const VisionList *list, float x, float y, float z, uint32_t *out_record)
{
    if (!list || !list->bytes || !isfinite(x) || !isfinite(y) || !isfinite(z))
        return NULL;
    const uint8_t *b = list->bytes;
    uint32_t width = plat_read_u16le(b + 16), depth = plat_read_u16le(b + 18);
    uint64_t cells = plat_read_u32le(b + 20);
    uint64_t records = plat_read_u32le(b + 52);
    float ox = plat_read_f32le(b + 24), oz = plat_read_f32le(b + 28);
    float mx = plat_read_f32le(b + 40), mz = plat_read_f32le(b + 44);

    // There must be no return between here and the restore, or the caller would be left with the
    // changed rounding mode.
    int saved = plat_fpu_round_zero();
    volatile float fx = (x - ox) * (float)width * mx;
    volatile float fz = (z - oz) * (float)depth * mz;
    uint32_t cx = vision_cell(fx, width), cz = vision_cell(fz, depth);
    uint64_t cell = plat_read_u32le(b + cells + 4 * ((uint64_t)cz * width + cx));
    uint64_t chosen = 0;
    float best = 0.0f;
    for (uint64_t e = 0;; e++) {
        uint64_t rec = plat_read_u32le(b + cell + 4 * e);
        if (rec == 0)
            break;
        const uint8_t *r = b + rec;
        float dx = x - plat_read_f32le(r + 4), dy = y - plat_read_f32le(r + 8), dz = z - plat_read_f32le(r + 12);
        volatile float d = dx * dx + dy * dy + dz * dz;
        // Squared distances suffice for ranking. The first entry is taken whatever its distance,
        // and the strict comparison keeps the earlier of two equals.
        if (e == 0 || d < best) {
            best = d;
            chosen = rec;
        }
    }
    plat_fpu_restore(saved);
    if (out_record)
        *out_record = (uint32_t)((chosen - records) / VLS_RECORD);
    // The result points into the list's own bytes, at the 16-bit count before the indices.
    return b + plat_read_u32le(b + chosen);
}
