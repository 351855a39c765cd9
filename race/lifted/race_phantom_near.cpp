/*
 * race_phantom_near.cpp: native phantoms binned by course distance and by
 * plane position for the field's pair tests.
 */
#include "race/lifted/race_phantom_near.h"

#include <math.h>

namespace {

/* A cell is wider than the reach looked for on both sides, so a reach
 * lies within two cells along the course and two by two on the plane. */
constexpr double kDistanceCell = 16.0;
constexpr double kDistanceBefore = 2.0, kDistanceAhead = 14.0;
constexpr double kGridCell = 8.5, kGridReach = 4.2;
/* cells counted by multiplying: constant expressions fold whatever the
 * rounding mode */
constexpr double kPerDistanceCell = 1.0 / kDistanceCell, kPerGridCell = 1.0 / kGridCell;

int small(float v) { return fabsf(v) < RACE_NEAR_HOST_LIMIT; }

/* floor(v * per_cell) for the small numbers binned, or next to it: any
 * rounding keeps the cells in the order of the numbers, which is all the
 * bins need */
int64_t cell(double v, double per_cell)
{
    double q = v * per_cell;
    int64_t t = (int64_t)q;
    return q < (double)t ? t - 1 : t;
}

int distance_bin(float dist) { return small(dist) ? (int)(cell((double)dist, kPerDistanceCell) & (RACE_NEAR_BINS - 1)) : -1; }

/* The plane's cells fold onto a 16 by 16 grid: the two by two cells
 * round a point always fall in four bins. */
int grid_bin(int64_t cx, int64_t cz) { return (int)((cx & 15) << 4 | (cz & 15)); }

void unlink(RaceNearDistances *n, int32_t k)
{
    int b = n->bin[k];
    if (b < 0) {
        n->wild--;
        return;
    }
    if (n->prev[k] >= 0)
        n->next[n->prev[k]] = n->next[k];
    else
        n->head[b] = n->next[k];
    if (n->next[k] >= 0)
        n->prev[n->next[k]] = n->prev[k];
}

void link(RaceNearDistances *n, int32_t k, int b)
{
    n->bin[k] = (int16_t)b;
    if (b < 0) {
        n->wild++;
        return;
    }
    n->prev[k] = -1;
    n->next[k] = n->head[b];
    if (n->head[b] >= 0)
        n->prev[n->head[b]] = (int16_t)k;
    n->head[b] = (int16_t)k;
}

} // namespace

void race_near_distances_build(RaceNearDistances *n, const NativePhantom *p, int32_t count)
{
    for (int16_t &h : n->head)
        h = -1;
    n->wild = 0;
    for (int32_t k = 0; k < count; k++)
        link(n, k, distance_bin(p[k].dist));
}

void race_near_distances_move(RaceNearDistances *n, int32_t k, float dist)
{
    int b = distance_bin(dist);
    if (b == n->bin[k])
        return;
    unlink(n, k);
    link(n, k, b);
}

int32_t race_near_distances_ahead(const RaceNearDistances *n, float dist, int16_t *out)
{
    if (n->wild > 0 || !small(dist))
        return -1;
    int64_t c0 = cell((double)dist - kDistanceBefore, kPerDistanceCell);
    int64_t c1 = cell((double)dist + kDistanceAhead, kPerDistanceCell);
    int32_t count = 0;
    for (int64_t c = c0; c <= c1; c++)
        for (int16_t k = n->head[c & (RACE_NEAR_BINS - 1)]; k >= 0; k = n->next[k])
            out[count++] = k;
    return count;
}

void race_near_grid_build(RaceNearGrid *g, const NativePhantom *p, int32_t count)
{
    int16_t bin[RACE_PHANTOM_MAX];
    int16_t size[RACE_NEAR_GRID_BINS] = {};
    g->wild = 0;
    for (int32_t k = 0; k < count; k++) {
        if (!small(p[k].x) || !small(p[k].z)) {
            g->wild = 1;
            return;
        }
        bin[k] = (int16_t)grid_bin(cell((double)p[k].x, kPerGridCell), cell((double)p[k].z, kPerGridCell));
        size[bin[k]]++;
    }
    g->start[0] = 0;
    for (int b = 0; b < RACE_NEAR_GRID_BINS; b++)
        g->start[b + 1] = (int16_t)(g->start[b] + size[b]);
    int16_t fill[RACE_NEAR_GRID_BINS];
    for (int b = 0; b < RACE_NEAR_GRID_BINS; b++)
        fill[b] = g->start[b];
    for (int32_t k = 0; k < count; k++)
        g->ids[fill[bin[k]]++] = (int16_t)k;
}

int32_t race_near_grid_around(const RaceNearGrid *g, float x, float z, int32_t after, int16_t *out)
{
    if (g->wild || !small(x) || !small(z))
        return -1;
    int64_t x0 = cell((double)x - kGridReach, kPerGridCell), x1 = cell((double)x + kGridReach, kPerGridCell);
    int64_t z0 = cell((double)z - kGridReach, kPerGridCell), z1 = cell((double)z + kGridReach, kPerGridCell);
    if (x1 - x0 > 1 || z1 - z0 > 1)
        return -1;
    const int nbins = 4;
    const int bins[4] = {grid_bin(x0, z0), grid_bin(x0, z0 + 1), grid_bin(x0 + 1, z0), grid_bin(x0 + 1, z0 + 1)};
    int32_t count = 0;
    for (int q = 0; q < nbins; q++)
        /* a bin lists its phantoms ascending: those after `after` end it */
        for (int32_t e = g->start[bins[q] + 1] - 1; e >= g->start[bins[q]] && g->ids[e] > after; e--) {
            /* ascending, as the pairs were tried one after another */
            int32_t at = count++;
            while (at > 0 && out[at - 1] > g->ids[e]) {
                out[at] = out[at - 1];
                at--;
            }
            out[at] = g->ids[e];
        }
    return count;
}
