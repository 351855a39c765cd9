/*
 * race_ratings.h: the car ratings: per car code the rating, peak power
 * (PS) and weight (kg) that the game's own car code computes from the
 * car's spec-database rows, cached for the whole run; and the power and
 * tyre bytes of one setup, uncached.
 *
 * A figure not yet cached is computed in a ratings image: a 32 MiB guest
 * image with the game image CORE.VX8, made for one call (at most one
 * however many codes miss) and freed after it. While it exists it is the
 * process-wide guest image; the caller's guest runtime, float environment
 * and missing-function record are put back when it closes, so these must
 * not be called from inside lifted code. Main thread only.
 */
#ifndef KIVO_RACE_LIFTED_RACE_RATINGS_H
#define KIVO_RACE_LIFTED_RACE_RATINGS_H

#include <stdint.h>

#include "disc/data/disc_data.h"

typedef struct CarRatings CarRatings;
typedef struct RatingsImage RatingsImage;

/* Null when memory runs out. */
CarRatings *race_ratings_create(const char *disc_path);
/* Null is accepted. */
void race_ratings_destroy(CarRatings *ratings);

/* The figures of n codes (any out array may be null); a car that cannot
 * be evaluated answers 0, 0, 0. 1, or 0 for a null cache, n < 0 or a
 * ratings image that cannot be made ("car ratings: ..." on stderr). */
int race_ratings_lookup(CarRatings *ratings, const SpecCode *codes, int n, float *rating, int32_t *power,
                        int32_t *weight);
int race_ratings_rate(CarRatings *ratings, const SpecCode *codes, int n, float *rating);
int race_ratings_figures(CarRatings *ratings, SpecCode code, int32_t *power, int32_t *weight);
/* The peak power of a setup with its drive's bonus (-1 for a car marked
 * so in its GENERIC_CAR row) and the tyre bytes of its front and rear
 * tyres (-1 none). */
int race_ratings_evaluate_setup(CarRatings *ratings, const CarSetupSlot *setup, float *power, uint32_t *front_tyre,
                                uint32_t *rear_tyre);

/* The ratings image of one call: open, then close also after a failed
 * open. */
int race_ratings_open_image(CarRatings *ratings, RatingsImage *image);
void race_ratings_close_image(RatingsImage *image);

#endif
