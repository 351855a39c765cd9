/*
 * disc_runway.cpp: the course surface. Opens a course file's RNW4 ground
 * mesh in place, answers ground heights under a point by a full scan or
 * through a spatial hash of 16-unit cells, and hands out the points.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Opening validates the whole mesh once: section ranges, finite floats and vertex indices. The
// later code relies on that and reads records without checking them again. The view borrows the
// caller's bytes, and a grid holds a copy of the view, so the bytes must outlive both. Building a
// grid files each triangle under the cells its x/z bounding box touches, or in one list of large
// triangles. A query walks one bucket plus that list. Full scan and grid share the same triangle
// test and the same choice of the best height.
#define RUNWAY_CELL_SCALE 0.0625f
// Keeps cell numbers small: 1e7 / 16 is 625000, so the conversion to int32_t and the span
// arithmetic in the grid build cannot overflow.
#define RUNWAY_COORD_LIMIT 1e7f
// Caps the items one triangle may add. A box of 8 by 8 cells is still hashed; 5 by 13 goes to the
// large list.
#define RUNWAY_MAX_CELLS 64
#define RUNWAY_BUCKET_MASK 0x1FFF

static int floats_finite(const uint8_t *p, int n)
{
    for (int i = 0; i < n; i++)
        if (!isfinite(plat_read_f32le(p + 4 * i)))
            return 0;
    return 1;
}

static int open_runway(RunwayView *v, const uint8_t *b, uint64_t size)
{
    // 256 bytes cover the two offset fields read below, at 4 and 220, before any range check is
    // possible.
    if (!b || size < 256)
        return 0;
    uint64_t mdls = plat_read_u32le(b + 4);
    uint64_t rnw = plat_read_u32le(b + 220);
    if (!plat_range_ok(size, mdls, 128) || memcmp(b + mdls, "MDLS", 4) != 0)
        return 0;
    if (!plat_range_ok(size, rnw, 160) || memcmp(b + rnw, "RNW4", 4) != 0)
        return 0;
    const uint8_t *h = b + rnw;
    v->bytes = b;
    v->size = size;
    v->mdls_offset = mdls;
    v->rnw4_offset = rnw;
    v->header_value = plat_read_f32le(h + 20);
    v->point_count = plat_read_u16le(h + 58);
    v->vertex_count = plat_read_u16le(h + 70);
    v->triangle_count = plat_read_u16le(h + 72);
    v->extra_count = plat_read_u16le(h + 78);
    // Offsets are relative to the RNW4 header. Both terms come from 32-bit values and are added in
    // 64 bits, so the sum cannot wrap before the range checks.
    v->points = rnw + plat_read_u32le(h + 92);
    v->vertices = rnw + plat_read_u32le(h + 116);
    v->triangles = rnw + plat_read_u32le(h + 120);
    v->extras = rnw + plat_read_u32le(h + 132);
    if (!isfinite(v->header_value) || v->header_value < 0.0f)
        return 0;
    if (!plat_range_ok(size, v->points, (uint64_t)v->point_count * 16) ||
        !plat_range_ok(size, v->vertices, (uint64_t)v->vertex_count * 16) ||
        !plat_range_ok(size, v->triangles, (uint64_t)v->triangle_count * 12) ||
        (v->extra_count && !plat_range_ok(size, v->extras, (uint64_t)v->extra_count * 16)))
        return 0;
    for (uint32_t i = 0; i < v->point_count; i++)
        if (!floats_finite(b + v->points + 16 * (uint64_t)i, 4))
            return 0;
    // Only the three coordinates are checked; the fourth word of a vertex is never read as a float
    // here.
    for (uint32_t i = 0; i < v->vertex_count; i++)
        if (!floats_finite(b + v->vertices + 16 * (uint64_t)i, 3))
            return 0;
    // Every corner index is proven in range here, which is why asset_triangle_vertices can follow
    // them unchecked.
    for (uint32_t i = 0; i < v->triangle_count; i++)
        for (int k = 0; k < 3; k++)
            if (plat_read_u16le(b + v->triangles + 12 * (uint64_t)i + 2 * k) >= v->vertex_count)
                return 0;
    return 1;
}

int asset_open_runway(RunwayView *out, const void *bytes, uint64_t size)
{
    memset(out, 0, sizeof *out);
    if (!open_runway(out, (const uint8_t *)bytes, size)) {
        // A failed open may already have filled some fields. Clearing them leaves bytes null,
        // which the accessors treat as an unusable view.
        memset(out, 0, sizeof *out);
        return 0;
    }
    return 1;
}

void asset_runway_point(const RunwayView *view, uint32_t index, uint8_t out[16])
{
    // A bad view or index yields sixteen zero bytes, which a caller cannot tell from a stored
    // all-zero point.
    if (!view || !view->bytes || index >= view->point_count) {
        memset(out, 0, 16);
        return;
    }
    memcpy(out, view->bytes + view->points + 16 * (uint64_t)index, 16);
}

int asset_triangle_vertices(const RunwayView *view, uint32_t triangle, float out[9])
{
    if (!view || !view->bytes || triangle >= view->triangle_count)
        return 0;
    // A triangle record is 12 bytes, of which the first three 16-bit words are the corner indices.
    // The output is x, y, z for each corner in turn.
    const uint8_t *t = view->bytes + view->triangles + 12 * (uint64_t)triangle;
    for (int k = 0; k < 3; k++) {
        const uint8_t *p = view->bytes + view->vertices + 16 * (uint64_t)plat_read_u16le(t + 2 * k);
        for (int a = 0; a < 3; a++)
            out[k * 3 + a] = plat_read_f32le(p + 4 * a);
    }
    return 1;
}

/* Height of triangle `index` under (x, z) when the point lies inside it.
 * The grid also refuses a non-finite determinant. */
static int triangle_height(const RunwayView *v, uint32_t index, float x, float z, int strict, float *out)
{
    float t[9];
    asset_triangle_vertices(v, index, t);
    const float *A = t, *B = t + 3, *C = t + 6;
    // Twice the signed area of the triangle seen from above, so either winding works. Near zero
    // means a vertical or degenerate triangle, which has no single height at a point.
    float d = (A[2] - C[2]) * (C[0] - B[0]) + (B[2] - C[2]) * (A[0] - C[0]);
    if (fabsf(d) < 1e-9f || (strict && !isfinite(d)))
        return 0;
    // Barycentric weights in the x/z plane. With (x, z) corners A (0,0), B (4,0), C (0,4) and
    // point (1,1), d is 16 and the weights are 0.5, 0.25 and 0.25; corner heights 0, 8 and 4 then
    // give 3.
    float wa = ((z - C[2]) * (C[0] - B[0]) + (x - C[0]) * (B[2] - C[2])) / d;
    float wb = ((C[2] - A[2]) * (x - C[0]) + (z - C[2]) * (A[0] - C[0])) / d;
    float wc = 1.0f - wa - wb;
    // Zero weights pass, so a point on a shared edge can hit both neighbours. The negated form
    // also rejects NaN weights.
    if (!(wa >= 0.0f && wb >= 0.0f && wc >= 0.0f))
        return 0;
    *out = wa * A[1] + wb * B[1] + wc * C[1];
    return 1;
}

/* Keeps the highest height not above max y; the first of equal heights stays. */
static void consider(const RunwayView *v, uint32_t index, float x, float z, float max_y, int strict, int *found,
                     float *best, int32_t *best_index)
{
    float y;
    if (!triangle_height(v, index, x, z, strict, &y) || y > max_y)
        return;
    if (!*found || y > *best) {
        *found = 1;
        *best = y;
        *best_index = (int32_t)index;
    }
}

int asset_runway_height(const RunwayView *view, float x, float z, float max_y, float *out_y)
{
    if (!view || !view->bytes || !isfinite(x) || !isfinite(z) || !isfinite(max_y))
        return 0;
    int found = 0;
    float best = 0.0f;
    int32_t index = -1;
    for (uint32_t i = 0; i < view->triangle_count; i++)
        consider(view, i, x, z, max_y, 0, &found, &best, &index);
    // out_y is left untouched when nothing was hit.
    if (found)
        *out_y = best;
    return found;
}

static int32_t cell_of(float c)
{
    // Floor, not a plain cast, keeps cells 16 units wide below zero: -1 falls in cell -1, while
    // truncation would put it in cell 0 with +1.
    return (int32_t)floorf(c * RUNWAY_CELL_SCALE);
}

static uint32_t bucket_of(int32_t cx, int32_t cz)
{
    // Unsigned arithmetic makes negative cells wrap in a defined way. Cell (1, 1) gives 5314.
    // Different cells can share a bucket, so each item also stores its cell.
    return (((uint32_t)cz * 159u) ^ ((uint32_t)cx * (uint32_t)-2979)) & RUNWAY_BUCKET_MASK;
}

static int push_item(RunwayGrid *g, int32_t *head, int32_t triangle, int32_t cx, int32_t cz)
{
    if (g->item_count == g->item_capacity) {
        // Refuses to grow before the doubling could overflow int32_t.
        if (g->item_capacity > INT32_MAX / 2)
            return 0;
        int32_t cap = g->item_capacity ? g->item_capacity * 2 : 1024;
        // Links are indices rather than pointers, so they survive the move. On failure the old
        // array still belongs to the grid and is freed with it.
        RunwayGridItem *items = (RunwayGridItem *)realloc(g->items, sizeof(RunwayGridItem) * (size_t)cap);
        if (!items)
            return 0;
        g->items = items;
        g->item_capacity = cap;
    }
    RunwayGridItem *it = &g->items[g->item_count];
    it->triangle = triangle;
    // Inserting at the head means a list is walked from the latest triangle to the earliest. Among
    // equal heights in one bucket the grid therefore reports the highest index, whereas the full
    // scan keeps the lowest.
    it->next = *head;
    it->cell_x = cx;
    it->cell_z = cz;
    *head = g->item_count++;
    return 1;
}

/* Lays every list out in consecutive items, in walk order, so that a
 * query reads its bucket from one stretch of memory. */
static int pack_lists(RunwayGrid *g)
{
    if (g->item_count == 0)
        return 1;
    RunwayGridItem *packed = (RunwayGridItem *)malloc(sizeof(RunwayGridItem) * (size_t)g->item_count);
    if (!packed)
        return 0;
    int32_t n = 0;
    // The extra last round handles the large list.
    for (int b = 0; b <= RUNWAY_GRID_BUCKETS; b++) {
        int32_t *head = b < RUNWAY_GRID_BUCKETS ? &g->heads[b] : &g->large_head;
        int32_t it = *head;
        if (it >= 0)
            *head = n;
        for (; it >= 0; it = g->items[it].next) {
            packed[n] = g->items[it];
            // A list 7, 2 packed when n is 5 becomes 5, 6: the head turns into 5, the first link
            // into 6 and the last stays -1.
            packed[n].next = g->items[it].next >= 0 ? n + 1 : -1;
            n++;
        }
    }
    free(g->items);
    g->items = packed;
    g->item_capacity = g->item_count;
    return 1;
}

RunwayGrid *asset_build_runway_grid(const RunwayView *view)
{
    if (!view || !view->bytes)
        return NULL;
    RunwayGrid *g = (RunwayGrid *)calloc(1, sizeof(RunwayGrid));
    if (!g)
        return NULL;
    g->view = *view;
    // Zero is a valid item index, so the zeroed heads must be set to -1 to mean empty.
    for (int i = 0; i < RUNWAY_GRID_BUCKETS; i++)
        g->heads[i] = -1;
    g->large_head = -1;
    for (uint32_t i = 0; i < view->triangle_count; i++) {
        float t[9];
        asset_triangle_vertices(view, i, t);
        float min_x = fminf(fminf(t[0], t[3]), t[6]), max_x = fmaxf(fmaxf(t[0], t[3]), t[6]);
        float min_z = fminf(fminf(t[2], t[5]), t[8]), max_z = fmaxf(fmaxf(t[2], t[5]), t[8]);
        int ok;
        // Must come before cell_of, whose integer conversion relies on this limit.
        if (fabsf(min_x) > RUNWAY_COORD_LIMIT || fabsf(max_x) > RUNWAY_COORD_LIMIT ||
            fabsf(min_z) > RUNWAY_COORD_LIMIT || fabsf(max_z) > RUNWAY_COORD_LIMIT) {
            ok = push_item(g, &g->large_head, (int32_t)i, 0, 0);
        } else {
            int32_t x0 = cell_of(min_x), x1 = cell_of(max_x), z0 = cell_of(min_z), z1 = cell_of(max_z);
            if ((int64_t)(z1 - z0 + 1) * (int64_t)(x1 - x0 + 1) > RUNWAY_MAX_CELLS) {
                ok = push_item(g, &g->large_head, (int32_t)i, 0, 0);
            } else {
                ok = 1;
                // Covers the bounding box, so some cells may miss the triangle itself; the exact
                // test at query time sorts that out. x from -1 to 20 and z from 0 to 10 gives
                // three items.
                for (int32_t cz = z0; cz <= z1 && ok; cz++)
                    for (int32_t cx = x0; cx <= x1 && ok; cx++)
                        ok = push_item(g, &g->heads[bucket_of(cx, cz)], (int32_t)i, cx, cz);
            }
        }
        if (!ok) {
            asset_free_runway_grid(g);
            return NULL;
        }
    }
    if (!pack_lists(g)) {
        asset_free_runway_grid(g);
        return NULL;
    }
    return g;
}

void asset_free_runway_grid(RunwayGrid *grid)
{
    if (!grid)
        return;
    free(grid->items);
    free(grid);
}

int asset_grid_height_ex(const RunwayGrid *grid, float x, float z, float max_y, float *out_y, float out_normal[3],
                         int32_t *out_triangle)
{
    // Points beyond the limit get no answer, even above a large triangle that the full scan would
    // find.
    if (!grid || !isfinite(x) || !isfinite(z) || !isfinite(max_y) || fabsf(x) > RUNWAY_COORD_LIMIT ||
        fabsf(z) > RUNWAY_COORD_LIMIT)
        return 0;
    const RunwayView *v = &grid->view;
    int32_t cx = cell_of(x), cz = cell_of(z);
    int found = 0;
    float best = 0.0f;
    int32_t index = -1;
    for (int32_t it = grid->heads[bucket_of(cx, cz)]; it >= 0; it = grid->items[it].next) {
        const RunwayGridItem *item = &grid->items[it];
        // Skips triangles from other cells that hash to the same bucket.
        if (item->cell_x == cx && item->cell_z == cz)
            consider(v, (uint32_t)item->triangle, x, z, max_y, 1, &found, &best, &index);
    }
    // Large triangles carry no usable cell, so every query tests them all.
    for (int32_t it = grid->large_head; it >= 0; it = grid->items[it].next)
        consider(v, (uint32_t)grid->items[it].triangle, x, z, max_y, 1, &found, &best, &index);
    if (!found)
        return 0;
    *out_y = best;
    if (out_triangle)
        *out_triangle = index;
    if (out_normal) {
        float t[9];
        asset_triangle_vertices(v, (uint32_t)index, t);
        float e1[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]};
        float e2[3] = {t[6] - t[0], t[7] - t[1], t[8] - t[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        float length = hypotf(hypotf(n[0], n[1]), n[2]);
        // Falls back to straight up when the cross product is too short or not finite to
        // normalise.
        if (!isfinite(length) || length < 1e-12f) {
            out_normal[0] = 0.0f;
            out_normal[1] = 1.0f;
            out_normal[2] = 0.0f;
        } else {
            // Flips the normal to point upward whatever the winding: (0, -16, 0) becomes (0, 1,
            // 0).
            float k = n[1] < 0.0f ? -1.0f / length : 1.0f / length;
            for (int a = 0; a < 3; a++)
                out_normal[a] = n[a] * k;
        }
    }
    return 1;
}

int asset_grid_height(const RunwayGrid *grid, float x, float z, float max_y, float *out_y, float out_normal[3])
{
    return asset_grid_height_ex(grid, x, z, max_y, out_y, out_normal, NULL);
}
