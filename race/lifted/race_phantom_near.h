/*
 * race_phantom_near.h: which native phantoms can lie within reach of a
 * distance along the course or of a point on it. The pair tests of the
 * phantom field are quadratic in its size; these narrow each one down to
 * the few phantoms its own test can answer yes for. Phantoms are binned by
 * whole cells, hashed: a hash only adds candidates, each of which still
 * takes its test, and a phantom whose number is not small and finite puts
 * every phantom back in.
 */
#ifndef KIVO_RACE_LIFTED_RACE_PHANTOM_NEAR_H
#define KIVO_RACE_LIFTED_RACE_PHANTOM_NEAR_H

#include <stdint.h>

#include "race/lifted/race_field_state.h"

/* Numbers up to this size the host subtracts with a rounding far below a
 * metre; the pair tests decide larger ones by the build's arithmetic. */
#define RACE_NEAR_HOST_LIMIT 1048576.0f
#define RACE_NEAR_BINS 64
#define RACE_NEAR_GRID_BINS 256

/* The phantoms by course distance, kept as distances change. */
typedef struct RaceNearDistances {
    int16_t head[RACE_NEAR_BINS];
    int16_t next[RACE_PHANTOM_MAX], prev[RACE_PHANTOM_MAX];
    int16_t bin[RACE_PHANTOM_MAX]; /* -1: not small and finite */
    int32_t wild;                  /* phantoms out of every bin */
} RaceNearDistances;

/* The phantoms by drawn plane position (x, z), as they stand when built. */
typedef struct RaceNearGrid {
    int16_t start[RACE_NEAR_GRID_BINS + 1];
    int16_t ids[RACE_PHANTOM_MAX];
    int32_t wild; /* 1 when some position is not small and finite */
} RaceNearGrid;

void race_near_distances_build(RaceNearDistances *n, const NativePhantom *p, int32_t count);
/* Phantom k's distance is now `dist`. */
void race_near_distances_move(RaceNearDistances *n, int32_t k, float dist);
/* The phantoms whose distance can lie within (dist - 2, dist + 14) m of
 * `dist`, in no order: their count, or -1 when any phantom can. */
int32_t race_near_distances_ahead(const RaceNearDistances *n, float dist, int16_t *out);

void race_near_grid_build(RaceNearGrid *g, const NativePhantom *p, int32_t count);
/* The phantoms after `after` whose position can lie within 4.2 m of
 * (x, z) on both axes, ascending: their count, or -1 when any can. */
int32_t race_near_grid_around(const RaceNearGrid *g, float x, float z, int32_t after, int16_t *out);

#endif
