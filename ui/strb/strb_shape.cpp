/*
 * strb_shape.cpp: shape drawing: the even-odd scan-line tessellator with
 * its per-record cache, strokes of straight segments, gradient fills as
 * 8 x 8 cells of interpolated colour, bitmap fills, and the colour
 * transform.
 *
 * Fixed bounds keep every tessellation small: 64 paths, 256 edges, 512 y
 * values and 8 steps per curve. A failure is cached like a success, so a
 * bad record costs one attempt for the player's whole life.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "ui/strb/strb_local.h"

#define MAX_PATHS 64u
#define MAX_EDGES 256u
#define MAX_YS 512u
// Applies to each path by itself: a longer one is left out and the record's other paths are still
// stroked.
#define MAX_STROKE_SEGMENTS 256u
#define BOX_SEGMENTS 64u
#define GRADIENT_CELLS 8
// The type value in a gradient row that selects the radial formula; any other value is treated as
// linear.
#define GRADIENT_RADIAL 10u

// Takes cost from the budget of the current draw. A charge that does not fit empties the budget,
// so later work fails too instead of slipping in smaller pieces: with 10 left, a cost of 12 fails,
// and so does a following cost of 1. A cost of 0 passes.
int strb_draw_charge(StrbPlayer *player, uint32_t cost)
{
    if (player->draw_budget < cost) {
        player->draw_budget = 0;
        return 0;
    }
    player->draw_budget -= cost;
    return 1;
}

uint8_t strb_clamp_color(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends as 0.
    if (!(value >= 0.0f))
        return 0;
    if (value > 255.0f)
        return 255;
    // Adding a half rounds to nearest: 127.5 becomes 128. The value is at most 255 here, so the
    // sum still truncates to 255.
    return (uint8_t)(value + 0.5f);
}

void strb_apply_color(const StrbTransform *t, const uint8_t in[4], uint8_t out[4])
{
    for (int c = 0; c < 3; c++)
        out[c] = strb_clamp_color((float)in[c] * t->multiply[c] + t->add[c]);
    // Alpha is doubled after the transform, so a stored 64 comes out as 128 and a stored 128 as
    // full 255. The add term is doubled with it.
    out[3] = strb_clamp_color(((float)in[3] * t->multiply[3] + t->add[3]) * 2.0f);
}

static void read_color(const StrbPlayer *player, uint64_t offset, uint8_t out[4])
{
    for (int c = 0; c < 4; c++)
        out[c] = (uint8_t)strb_read_u8(player, offset + (uint64_t)c);
}

/* ---- tessellation ---- */

typedef struct Edge {
    float x0, y0, x1, y1;
} Edge;

// Working memory of one tessellation. The ys are the heights at which some edge starts or ends;
// they are gathered with duplicates, then sorted and thinned out by tessellate.
typedef struct Tessellation {
    Edge edges[MAX_EDGES];
    uint32_t edge_count;
    float ys[MAX_YS];
    uint32_t y_count;
} Tessellation;

static int add_edge(Tessellation *t, float x0, float y0, float x1, float y1)
{
    if (t->edge_count >= MAX_EDGES)
        return 0;
    t->edges[t->edge_count++] = Edge{x0, y0, x1, y1};
    return 1;
}

static int add_y(Tessellation *t, float y)
{
    if (t->y_count >= MAX_YS)
        return 0;
    t->ys[t->y_count++] = y;
    return 1;
}

static int compare_float(const void *a, const void *b)
{
    float x = *(const float *)a, y = *(const float *)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The x where the edge's line meets y. The edge must not be horizontal, which holds for edges that
// cross the middle of a band. From (0, 0) to (10, 20), y = 5 gives 2.5.
static float edge_x(const Edge *e, float y)
{
    return e->x0 + (e->x1 - e->x0) * (y - e->y0) / (e->y1 - e->y0);
}

// Turns a record's paths into closed outlines of straight edges and notes each height where an
// edge ends. Returns 0 at the first bad list, limit or value; the caller then throws the partial
// result away.
static int collect_edges(const StrbPlayer *player, uint64_t record, int glyph, Tessellation *t)
{
    uint64_t paths = strb_read_u32(player, record + 4);
    uint32_t path_count = strb_read_u32(player, record + 8);
    if (path_count < 1 || path_count > MAX_PATHS || !strb_list_ok(player, paths, path_count, STRB_PATH_ROW))
        return 0;
    for (uint32_t p = 0; p < path_count; p++) {
        uint64_t path = paths + (uint64_t)p * STRB_PATH_ROW;
        float sx = strb_read_f32(player, path + 4), sy = strb_read_f32(player, path + 8);
        uint64_t segments = strb_read_u32(player, path + 12);
        uint32_t count = strb_read_u32(player, path + 16);
        if (count == 0 || !strb_list_ok(player, segments, count, STRB_SEGMENT_ROW))
            return 0;
        // Asks for room for all segments plus one closing edge. With 250 edges stored, a path may
        // bring 5 segments. The first test keeps the subtraction from wrapping, and the 64-bit sum
        // keeps a huge count from doing so.
        if (t->edge_count >= MAX_EDGES || (uint64_t)count + 1u > MAX_EDGES - t->edge_count)
            return 0;
        if (!add_y(t, sy))
            return 0;
        float px = sx, py = sy;
        for (uint32_t s = 0; s < count; s++) {
            uint64_t segment = segments + (uint64_t)s * STRB_SEGMENT_ROW;
            uint32_t kind = strb_read_u32(player, segment);
            float cx = strb_read_f32(player, segment + 4), cy = strb_read_f32(player, segment + 8);
            float ex = strb_read_f32(player, segment + 12), ey = strb_read_f32(player, segment + 16);
            if (kind == 0) {
                // One NaN or infinite coordinate makes the sum non-finite, so a single test covers
                // all four.
                if (!isfinite(px + py + ex + ey))
                    return 0;
                if (!add_edge(t, px, py, ex, ey) || !add_y(t, ey))
                    return 0;
            } else {
                // Curves are accepted for glyphs only; in any other record they fail the
                // tessellation, and the fill falls back to its box. The check leaves one edge free
                // for closing the path, and it is why the results of add_edge and add_y are
                // ignored in the loop.
                if (!glyph || t->edge_count + 8u > MAX_EDGES - 1u || t->y_count + 8u > MAX_YS - 1u)
                    return 0;
                float qx = px, qy = py;
                for (int k = 1; k <= 8; k++) {
                    float u = (float)k / 8.0f, v = 1.0f - u;
                    // Quadratic curve with control point (cx, cy). Halfway, at k = 4, the weights
                    // are 0.25, 0.5 and 0.25; at k = 8 the point is the segment's end itself, so
                    // the next segment joins without a gap.
                    float bx = v * v * px + 2.0f * v * u * cx + u * u * ex;
                    float by = v * v * py + 2.0f * v * u * cy + u * u * ey;
                    add_edge(t, qx, qy, bx, by);
                    add_y(t, by);
                    qx = bx;
                    qy = by;
                }
            }
            px = ex;
            py = ey;
        }
        // Even-odd filling needs closed outlines, so an open path gets an edge back to its start.
        // Both heights are in the list already.
        if ((px != sx || py != sy) && !add_edge(t, px, py, sx, sy))
            return 0;
    }
    return 1;
}

// The edge is kept with its x because the trapezoid's corners are worked out from it later, at the
// top and bottom of the band.
typedef struct Crossing {
    float x;
    uint32_t edge;
} Crossing;

// Cuts the outline into horizontal bands between neighbouring heights. No edge ends inside a band,
// so an edge crossing its middle spans it fully, and the crossings taken in pairs from left to
// right bound the filled parts. Crossings at 0, 2, 8 and 10 fill 0 to 2 and 8 to 10 and leave a
// hole between.
static int tessellate(const StrbPlayer *player, uint64_t record, int glyph, StrbTrapezoids *entry)
{
    Tessellation *t = (Tessellation *)calloc(1, sizeof(Tessellation));
    if (!t)
        return 0;
    if (!collect_edges(player, record, glyph, t)) {
        free(t);
        return 0;
    }
    qsort(t->ys, t->y_count, sizeof(float), compare_float);
    uint32_t unique = 0;
    // Drops repeated heights in place, so that no band has zero height: 0, 0, 5, 5, 10 becomes 0,
    // 5, 10, which makes two bands.
    for (uint32_t i = 0; i < t->y_count; i++)
        if (unique == 0 || t->ys[i] != t->ys[unique - 1])
            t->ys[unique++] = t->ys[i];
    t->y_count = unique;

    // Upper bound: a band holds at most one trapezoid per two edges, and there are fewer bands
    // than heights. A capacity of 0 skips malloc, so its null pointer is not taken for a failed
    // allocation.
    uint32_t capacity = (t->edge_count / 2u) * t->y_count;
    entry->trapezoids = capacity ? (StrbTrapezoid *)malloc(sizeof(StrbTrapezoid) * capacity) : NULL;
    if (capacity && !entry->trapezoids) {
        free(t);
        return 0;
    }
    Crossing crossings[MAX_EDGES];
    for (uint32_t band = 0; band + 1 < t->y_count; band++) {
        float top = t->ys[band], bottom = t->ys[band + 1];
        float mid = (top + bottom) / 2.0f;
        uint32_t n = 0;
        for (uint32_t e = 0; e < t->edge_count; e++) {
            const Edge *edge = &t->edges[e];
            // Skips edges that lie wholly on one side of the middle, horizontal ones included, so
            // edge_x does not divide by zero.
            if ((edge->y0 > mid) == (edge->y1 > mid))
                continue;
            float x = edge_x(edge, mid);
            uint32_t at = n;
            // Insertion sort by x. There is at most one crossing per edge, so the array of
            // MAX_EDGES holds them all.
            while (at > 0 && crossings[at - 1].x > x) {
                crossings[at] = crossings[at - 1];
                at--;
            }
            crossings[at] = Crossing{x, e};
            n++;
        }
        // Every left side needs a right side. An odd count fails the whole record, and the
        // trapezoids of earlier bands are dropped with it.
        if (n % 2u) {
            free(entry->trapezoids);
            entry->trapezoids = NULL;
            entry->count = 0;
            free(t);
            return 0;
        }
        for (uint32_t k = 0; k < n && entry->count < capacity; k += 2) {
            const Edge *l = &t->edges[crossings[k].edge], *r = &t->edges[crossings[k + 1].edge];
            StrbTrapezoid *z = &entry->trapezoids[entry->count++];
            z->top_left_x = edge_x(l, top);
            z->top_right_x = edge_x(r, top);
            z->bottom_left_x = edge_x(l, bottom);
            z->bottom_right_x = edge_x(r, bottom);
            z->top_left_y = z->top_right_y = top;
            z->bottom_left_y = z->bottom_right_y = bottom;
        }
    }
    free(t);
    return 1;
}

// Finds the record's cached result or makes it on first use. The entry stays on the player's list,
// so callers must not free it and have to check success before using the trapezoids. Null means
// that the entry itself could not be allocated.
StrbTrapezoids *strb_tessellate(StrbPlayer *player, uint64_t record, int glyph)
{
    // A record can behave differently as a glyph, where curves are allowed, so the two results are
    // kept apart: in a file of length 1000, record 200 has the keys 200 and 1200.
    uint64_t key = record + (glyph ? player->length : 0u);
    for (StrbTrapezoids *entry = player->shapes; entry; entry = entry->next)
        if (entry->key == key)
            return entry;
    StrbTrapezoids *entry = (StrbTrapezoids *)calloc(1, sizeof(StrbTrapezoids));
    if (!entry)
        return NULL;
    entry->key = key;
    entry->next = player->shapes;
    player->shapes = entry;
    entry->success = tessellate(player, record, glyph, entry) ? 1u : 0u;
    return entry;
}

/* ---- strokes ---- */

static void fill_points(const StrbTransform *t, const float corners[8], const uint8_t color[4])
{
    const StrbVideo *video = strb_video();
    if (!video->fill_quad_points)
        return;
    float points[8];
    for (int i = 0; i < 4; i++) {
        points[2 * i] = corners[2 * i] * t->scale_x + t->translate_x;
        points[2 * i + 1] = corners[2 * i + 1] * t->scale_y + t->translate_y;
    }
    video->fill_quad_points(points, color);
}

// Draws each straight segment as its own quad, centred on the line, with no joins between
// neighbours. A path with a bad style or list is skipped, while an exhausted budget ends the whole
// call.
void strb_draw_strokes(StrbPlayer *player, const StrbTransform *t, uint64_t record)
{
    uint64_t paths = strb_read_u32(player, record + 4);
    uint32_t path_count = strb_read_u32(player, record + 8);
    if (path_count > MAX_PATHS || !strb_list_ok(player, paths, path_count, STRB_PATH_ROW))
        return;
    uint32_t line_styles = strb_table_count(player, STRB_H_LINE_STYLES);
    if (!strb_draw_charge(player, path_count))
        return;
    for (uint32_t p = 0; p < path_count; p++) {
        uint64_t path = paths + (uint64_t)p * STRB_PATH_ROW;
        uint32_t style = strb_read_u16(player, path);
        uint64_t segments = strb_read_u32(player, path + 12);
        uint32_t count = strb_read_u32(player, path + 16);
        if (style >= line_styles || count > MAX_STROKE_SEGMENTS ||
            !strb_list_ok(player, segments, count, STRB_SEGMENT_ROW))
            continue;
        // Charged before the first segment is drawn, so a path is stroked either in full or not at
        // all.
        if (!strb_draw_charge(player, count))
            return;
        uint64_t row = strb_table_row(player, STRB_H_LINE_STYLES, style, STRB_LINE_STYLE_ROW);
        float w = strb_read_f32(player, row);
        uint8_t raw[4], color[4];
        read_color(player, row + 4, raw);
        strb_apply_color(t, raw, color);
        float px = strb_read_f32(player, path + 4), py = strb_read_f32(player, path + 8);
        for (uint32_t s = 0; s < count; s++) {
            uint64_t segment = segments + (uint64_t)s * STRB_SEGMENT_ROW;
            float ex = strb_read_f32(player, segment + 12), ey = strb_read_f32(player, segment + 16);
            // Other kinds of segment are not stroked, but the pen still moves to their end below,
            // so the next segment starts in the right place.
            if (strb_read_u32(player, segment) == 0 && w > 0.0f && isfinite(px + w + py + ex + ey)) {
                float dx = ex - px, dy = ey - py;
                float length = sqrtf(dx * dx + dy * dy);
                // A segment without length has no direction, and the division below would be by
                // zero.
                if (length > 0.0f) {
                    // The normal scaled to half the width. From (0, 0) to (10, 0) with width 2 it
                    // is (0, 1), so the quad reaches from y = 1 to y = -1. It is built before
                    // scaling, so the width grows with the clip.
                    float nx = -dy * w / 2.0f / length, ny = dx * w / 2.0f / length;
                    float corners[8] = {px + nx, py + ny, ex + nx, ey + ny, px - nx, py - ny, ex - nx, ey - ny};
                    fill_points(t, corners, color);
                }
            }
            px = ex;
            py = ey;
        }
    }
}

/* ---- gradients ---- */

/* What a gradient's colour depends on besides the point, read once for
 * all the points of an area. */
typedef struct GradientPaint {
    // Matrix entries: m0, m4 and m12 give the first coordinate, which is all a linear gradient
    // uses; m1, m5 and m13 give the second, for radial ones.
    float m0, m1, m4, m5, m12, m13;
    int radial;
    const uint8_t *stops; /* count stops of 8 bytes, all inside the file */
    uint32_t count;
} GradientPaint;

/* 0 when the gradient has no stops or its stop list runs past the file. */
static int gradient_paint(const StrbPlayer *player, uint32_t gradient, uint64_t matrix, GradientPaint *paint)
{
    uint64_t row = strb_table_row(player, STRB_H_GRADIENTS, gradient, STRB_GRADIENT_ROW);
    paint->m0 = strb_read_f32(player, matrix);
    paint->m1 = strb_read_f32(player, matrix + 4);
    paint->m4 = strb_read_f32(player, matrix + 16);
    paint->m5 = strb_read_f32(player, matrix + 20);
    paint->m12 = strb_read_f32(player, matrix + 48);
    paint->m13 = strb_read_f32(player, matrix + 52);
    paint->radial = strb_read_u16(player, row + 8) == GRADIENT_RADIAL;
    uint64_t stops = strb_read_u32(player, row);
    paint->count = strb_read_u32(player, row + 4);
    if (paint->count == 0 || !strb_list_ok(player, stops, paint->count, 8))
        return 0;
    // Points straight into the player's bytes, so there is nothing to free, and the paint must not
    // outlive them.
    paint->stops = player->bytes + stops;
    return 1;
}

/* The colour at (x, y) before the colour transform. */
static void gradient_paint_at(const GradientPaint *p, float x, float y, uint8_t color[4])
{
    float g = p->m0 * x + p->m4 * y + p->m12;
    // Radial: twice the distance from the centre (0.5, 0.5), so a distance of 0.5 reaches the end
    // of the gradient. The point (0.5, 0.75) gives 0.5.
    if (p->radial) {
        float s = p->m1 * x + p->m5 * y + p->m13 - 0.5f;
        g = 2.0f * sqrtf(s * s + (g - 0.5f) * (g - 0.5f));
    }
    float tt = g < 0.0f ? 0.0f : g > 1.0f ? 1.0f : g;
    // NaN passes through both comparisons of the clamp unchanged, so it is caught here and takes
    // the start of the gradient.
    if (!(g == g))
        tt = 0.0f;
    uint32_t a = 0;
    // Each stop is a float position followed by four colour bytes. The walk ends at the last stop,
    // or at the one whose successor is not yet passed.
    while (a + 1 < p->count && tt > plat_read_f32le(p->stops + (size_t)(a + 1) * 8u))
        a++;
    const uint8_t *ca = p->stops + (size_t)a * 8u + 4u;
    float ra = plat_read_f32le(p->stops + (size_t)a * 8u);
    // Blends between two neighbouring stops. A point at or before the first stop, or past the
    // last, takes that stop's colour as it is.
    if (a + 1 < p->count && tt > ra) {
        const uint8_t *cb = ca + 8;
        float rb = plat_read_f32le(p->stops + (size_t)(a + 1) * 8u);
        // With stops at 0.0 and 0.5, a position of 0.25 gives f = 0.5, so a channel going from 0
        // to 200 comes out as 100.
        float f = ra >= rb ? 0.0f : (tt - ra) / (rb - ra);
        for (int c = 0; c < 4; c++)
            color[c] = (uint8_t)(int)(((float)cb[c] - (float)ca[c]) * f + (float)ca[c] + 0.5f);
    } else {
        memcpy(color, ca, 4);
    }
}

void strb_gradient_color(const StrbPlayer *player, const StrbTransform *t, uint32_t gradient, uint64_t matrix,
                         float x, float y, uint8_t out[4])
{
    GradientPaint paint;
    // An unusable stop list gives clear black, not an untouched output.
    if (!gradient_paint(player, gradient, matrix, &paint)) {
        memset(out, 0, 4);
        return;
    }
    uint8_t color[4];
    gradient_paint_at(&paint, x, y, color);
    strb_apply_color(t, color, out);
}

/* What one area of gradient cells costs the draw budget: every cell's
 * corners walk the gradient's stops. */
static uint32_t gradient_area_cost(const StrbPlayer *player, uint32_t gradient)
{
    uint64_t row = strb_table_row(player, STRB_H_GRADIENTS, gradient, STRB_GRADIENT_ROW);
    uint64_t stops = strb_read_u32(player, row);
    uint32_t count = strb_read_u32(player, row + 4);
    // An unusable list has no stops to walk, so only the cells themselves are charged.
    if (!strb_list_ok(player, stops, count, 8))
        count = 0;
    // With 3 stops an area costs 64 * 4 = 256.
    return GRADIENT_CELLS * GRADIENT_CELLS * (1u + count);
}

/* The transformed colours along one line of cell corners at y: left[i]
 * at cell i's left edge, right[i] at its right edge. A right edge that
 * falls on the next cell's left edge takes that colour, so most corners
 * are worked out once instead of for each of the four cells they touch. */
static void gradient_line(const GradientPaint *paint, const StrbTransform *t, const float xl[GRADIENT_CELLS],
                          const float xr[GRADIENT_CELLS], float y, uint8_t left[GRADIENT_CELLS][4],
                          uint8_t right[GRADIENT_CELLS][4])
{
    uint8_t color[4];
    // All left colours come first, because the second loop copies from the cell to the right.
    for (int i = 0; i < GRADIENT_CELLS; i++) {
        gradient_paint_at(paint, xl[i], y, color);
        strb_apply_color(t, color, left[i]);
    }
    for (int i = 0; i < GRADIENT_CELLS; i++) {
        // Compared exactly: where rounding sets the two edges apart, the right one gets a colour
        // of its own.
        if (i + 1 < GRADIENT_CELLS && xr[i] == xl[i + 1]) {
            memcpy(right[i], left[i + 1], 4);
        } else {
            gradient_paint_at(paint, xr[i], y, color);
            strb_apply_color(t, color, right[i]);
        }
    }
}

// Paints one rectangle as a grid of cells, each handed to the video layer with its four corner
// colours. Colours are sampled in shape units and the transform is applied to the positions only
// when drawing. The caller has already paid for the area.
static void gradient_area(StrbPlayer *player, const StrbTransform *t, uint32_t gradient, uint64_t matrix, float x0,
                          float y0, float x1, float y1)
{
    const StrbVideo *video = strb_video();
    GradientPaint paint;
    /* without stops every corner is clear, and clear cells are not drawn */
    if (!gradient_paint(player, gradient, matrix, &paint))
        return;
    float cw = (x1 - x0) / GRADIENT_CELLS, ch = (y1 - y0) / GRADIENT_CELLS;
    float xl[GRADIENT_CELLS], xr[GRADIENT_CELLS];
    for (int i = 0; i < GRADIENT_CELLS; i++) {
        xl[i] = x0 + cw * (float)i;
        xr[i] = xl[i] + cw;
    }
    uint8_t top_left[GRADIENT_CELLS][4], top_right[GRADIENT_CELLS][4];
    uint8_t bottom_left[GRADIENT_CELLS][4], bottom_right[GRADIENT_CELLS][4];
    float last_bottom = 0.0f;
    for (int j = 0; j < GRADIENT_CELLS; j++) {
        float top = y0 + ch * (float)j, bottom = top + ch;
        // This row's top is usually the bottom of the row before, so those colours are reused when
        // the heights match exactly.
        if (j > 0 && top == last_bottom) {
            memcpy(top_left, bottom_left, sizeof top_left);
            memcpy(top_right, bottom_right, sizeof top_right);
        } else {
            gradient_line(&paint, t, xl, xr, top, top_left, top_right);
        }
        gradient_line(&paint, t, xl, xr, bottom, bottom_left, bottom_right);
        last_bottom = bottom;
        for (int i = 0; i < GRADIENT_CELLS; i++) {
            uint8_t colors[4][4];
            memcpy(colors[0], top_left[i], 4);
            memcpy(colors[1], top_right[i], 4);
            memcpy(colors[2], bottom_left[i], 4);
            memcpy(colors[3], bottom_right[i], 4);
            // A cell is left out only when all four corners are clear; one visible corner still
            // has to fade across it.
            if (!colors[0][3] && !colors[1][3] && !colors[2][3] && !colors[3][3])
                continue;
            if (video->draw_quad_gradient)
                video->draw_quad_gradient(NULL, xl[i] * t->scale_x + t->translate_x, top * t->scale_y + t->translate_y,
                                          cw * t->scale_x, ch * t->scale_y, 0.0f, 0.0f, 1.0f, 1.0f, colors);
        }
    }
}

// Paints one gradient area per trapezoid, or a single one over the whole box when the record could
// not be tessellated. A tessellation that succeeded without trapezoids draws nothing.
static void draw_gradient_fill(StrbPlayer *player, const StrbTransform *t, uint64_t record, uint64_t style,
                               const float box[4])
{
    StrbTrapezoids *tess = strb_tessellate(player, record, 0);
    uint32_t gradient = strb_read_u16(player, style + 2);
    uint32_t matrix_index = strb_read_u16(player, style + 4);
    if (gradient >= strb_table_count(player, STRB_H_GRADIENTS) ||
        matrix_index >= strb_table_count(player, STRB_H_MATRICES))
        return;
    if (tess && tess->success && tess->count == 0)
        return;
    uint64_t matrix = strb_table_row(player, STRB_H_MATRICES, matrix_index, STRB_MATRIX_ROW);
    uint64_t cost = gradient_area_cost(player, gradient);
    if (!tess || !tess->success) {
        if (strb_draw_charge(player, (uint32_t)cost))
            gradient_area(player, t, gradient, matrix, box[0], box[1], box[2], box[3]);
        return;
    }
    cost *= tess->count;
    // The 64-bit product is compared with the limit before it is narrowed. A fill dearer than a
    // whole draw's budget is skipped without touching what is left, while one that merely comes
    // too late empties it.
    if (cost > player->limits.draw_budget || !strb_draw_charge(player, (uint32_t)cost))
        return;
    for (uint32_t i = 0; i < tess->count; i++) {
        const StrbTrapezoid *z = &tess->trapezoids[i];
        // The area is the rectangle around the trapezoid: a top from 2 to 8 over a bottom from 0
        // to 10 is painted from 0 to 10.
        float left = fminf(z->top_left_x, z->bottom_left_x), right = fmaxf(z->top_right_x, z->bottom_right_x);
        gradient_area(player, t, gradient, matrix, left, z->top_left_y, right, z->bottom_left_y);
    }
}

/* ---- shapes ---- */

/* Fill box of a record: the end points of path 0's segments, or the
 * shape's bounds for long paths; 0 when no fill is drawn. */
static int fill_box(StrbPlayer *player, uint64_t shape, uint64_t record, float box[4])
{
    uint64_t path = strb_read_u32(player, record + 4);
    uint64_t segments = strb_read_u32(player, path + 12);
    uint32_t count = strb_read_u32(player, path + 16);
    // Walking the segments costs one unit each; using the stored bounds costs a single unit.
    if (count == 0 || !strb_draw_charge(player, count < BOX_SEGMENTS ? count : 1))
        return 0;
    if (count >= BOX_SEGMENTS) {
        for (int i = 0; i < 4; i++)
            box[i] = strb_read_f32(player, shape + 4u * (uint64_t)i);
    } else {
        // An inside-out box, so the first point replaces all four sides. fminf and fmaxf ignore a
        // NaN operand, so such a coordinate does not spread.
        box[0] = box[1] = INFINITY;
        box[2] = box[3] = -INFINITY;
        for (uint32_t s = 0; s < count; s++) {
            uint64_t segment = segments + (uint64_t)s * STRB_SEGMENT_ROW;
            float x = strb_read_f32(player, segment + 12), y = strb_read_f32(player, segment + 16);
            box[0] = fminf(box[0], x);
            box[1] = fminf(box[1], y);
            box[2] = fmaxf(box[2], x);
            box[3] = fmaxf(box[3], y);
        }
    }
    // A box without width or height gives no fill: a path lying on y = 5 throughout gets its
    // strokes only.
    return box[0] < box[2] && box[1] < box[3];
}

// Draws the bitmap as one quad over the box; the record's outline is not tessellated here.
static void draw_bitmap_fill(StrbPlayer *player, const StrbTransform *t, uint64_t style, const float box[4])
{
    const StrbVideo *video = strb_video();
    uint32_t bitmap = strb_read_u16(player, style + 2);
    uint32_t matrix_index = strb_read_u16(player, style + 4);
    if (bitmap >= player->bitmap_count || !player->bitmaps[bitmap] ||
        matrix_index >= strb_table_count(player, STRB_H_MATRICES) || !video->draw_quad)
        return;
    uint8_t color[4];
    // The tint is white put through the colour transform, so an identity transform leaves the
    // bitmap's colours alone.
    for (int c = 0; c < 3; c++)
        color[c] = strb_clamp_color(t->multiply[c] * 255.0f + t->add[c]);
    // Starts from a full 255 instead of a stored half-range alpha, so only the add term is
    // doubled. A factor of 0.5 with an add of 10 gives 147.5, rounded to 148.
    color[3] = strb_clamp_color(t->multiply[3] * 255.0f + 2.0f * t->add[3]);
    if (color[3] == 0)
        return;
    uint64_t m = strb_table_row(player, STRB_H_MATRICES, matrix_index, STRB_MATRIX_ROW);
    float fw = (float)player->full_width[bitmap], fh = (float)player->full_height[bitmap];
    float uw = (float)player->used_width[bitmap], uh = (float)player->used_height[bitmap];
    float m0 = strb_read_f32(player, m), m5 = strb_read_f32(player, m + 20);
    float m12 = strb_read_f32(player, m + 48), m13 = strb_read_f32(player, m + 52);
    // The matrix result is rescaled from the bitmap's full size to its used part: 0.5 with a full
    // width of 128 and a used width of 64 becomes 1.0. Only scale and translation are read from
    // the matrix.
    float u0 = (m0 * box[0] + m12) * fw / uw, v0 = (m5 * box[1] + m13) * fh / uh;
    float u1 = (m0 * box[2] + m12) * fw / uw, v1 = (m5 * box[3] + m13) * fh / uh;
    video->draw_quad(player->bitmaps[bitmap], box[0] * t->scale_x + t->translate_x,
                     box[1] * t->scale_y + t->translate_y, (box[2] - box[0]) * t->scale_x,
                     (box[3] - box[1]) * t->scale_y, u0, v0, u1, v1, color);
}

static void draw_solid_fill(StrbPlayer *player, const StrbTransform *t, uint64_t record, uint64_t style,
                            const float box[4])
{
    uint8_t raw[4], color[4];
    read_color(player, style + 4, raw);
    strb_apply_color(t, raw, color);
    // Tested before tessellating, so an invisible fill costs no tessellation.
    if (color[3] == 0)
        return;
    StrbTrapezoids *tess = strb_tessellate(player, record, 0);
    if (tess && tess->success) {
        if (!strb_draw_charge(player, tess->count))
            return;
        for (uint32_t i = 0; i < tess->count; i++) {
            const StrbTrapezoid *z = &tess->trapezoids[i];
            float corners[8] = {z->top_left_x,    z->top_left_y,    z->top_right_x,    z->top_right_y,
                                z->bottom_left_x, z->bottom_left_y, z->bottom_right_x, z->bottom_right_y};
            fill_points(t, corners, color);
        }
        // Also reached with no trapezoids at all: an empty result draws nothing and must not fall
        // through to the box.
        return;
    }
    const StrbVideo *video = strb_video();
    // The record could not be tessellated, so its box is filled instead.
    if (video->draw_quad)
        video->draw_quad(NULL, box[0] * t->scale_x + t->translate_x, box[1] * t->scale_y + t->translate_y,
                         (box[2] - box[0]) * t->scale_x, (box[3] - box[1]) * t->scale_y, 0.0f, 0.0f, 1.0f, 1.0f,
                         color);
}

// Goes through the shape's layers and their records in file order, so later records cover earlier
// ones. Within a record the strokes are drawn first and its fill goes on top.
void strb_draw_shape(StrbPlayer *player, const StrbTransform *t, uint32_t shape_index)
{
    if (shape_index >= strb_table_count(player, STRB_H_SHAPES))
        return;
    uint64_t shape = strb_table_row(player, STRB_H_SHAPES, shape_index, STRB_SHAPE_ROW);
    uint64_t layers = strb_read_u32(player, shape + 16);
    uint32_t layer_count = strb_clamp_count(player, layers, strb_read_u32(player, shape + 20), 8);
    uint32_t fill_styles = strb_table_count(player, STRB_H_FILL_STYLES);
    for (uint32_t l = 0; l < layer_count; l++) {
        uint64_t layer = layers + (uint64_t)l * 8u;
        uint64_t records = strb_read_u32(player, layer);
        uint32_t record_count = strb_clamp_count(player, records, strb_read_u32(player, layer + 4), STRB_FILL_RECORD_ROW);
        for (uint32_t r = 0; r < record_count; r++) {
            uint64_t record = records + (uint64_t)r * STRB_FILL_RECORD_ROW;
            // Even a record that draws nothing costs one unit, so a long list of them still runs
            // into the budget, which ends the shape.
            if (!strb_draw_charge(player, 1))
                return;
            strb_draw_strokes(player, t, record);
            uint32_t style_index = strb_read_u16(player, record);
            float box[4];
            // The style is checked first, so a record with strokes but no valid fill is not
            // charged for a box.
            if (style_index >= fill_styles || !fill_box(player, shape, record, box))
                continue;
            uint64_t style = strb_table_row(player, STRB_H_FILL_STYLES, style_index, STRB_FILL_STYLE_ROW);
            switch (strb_read_u16(player, style)) {
            case STRB_FILL_SOLID:
                draw_solid_fill(player, t, record, style, box);
                break;
            // Both gradient kinds are drawn alike; linear or radial is decided by the gradient
            // row, not by the fill style.
            case STRB_FILL_GRADIENT:
            case STRB_FILL_GRADIENT_2:
                draw_gradient_fill(player, t, record, style, box);
                break;
            case STRB_FILL_BITMAP:
                draw_bitmap_fill(player, t, style, box);
                break;
            default:
                break;
            }
        }
    }
}
