/*
 * ui_sdf.h: upscaled signed-distance fields of small bitmaps (font atlases
 * and race-display pictures made for a 640 x 480 screen), so the drawing
 * shader can cut their edges sharp at any magnification.
 */
#ifndef KIVO_UI_SDF_H
#define KIVO_UI_SDF_H

#include <stdint.h>

typedef void (*SdfProgressFn)(void *user);

/* A new RGBA bitmap S times larger (caller frees with free()): RGB the
 * bilinearly upscaled source alpha, A the distance to the edge (128 on the
 * edge). Only the source alpha is read. Null on bad arguments or no memory. */
uint8_t *font_make_sdf(const uint8_t *rgba, int width, int height, int scale, int *out_width, int *out_height);
uint8_t *font_make_sdf_progress(const uint8_t *rgba, int width, int height, int scale, int *out_width,
                                int *out_height, SdfProgressFn progress, void *user);

/* Mitchell-Netravali (B = C = 1/3) weights of the taps at -1, 0, 1, 2 around t in [0, 1). */
void sdf_mitchell_weights(float t, float out[4]);
/* Squared distance of every pixel to the nearest pixel whose mask byte is
 * non-zero (1e20 when there is none). 1, or 0 when out of memory. */
int sdf_distance_2d(const uint8_t *mask, int width, int height, float *out_field, SdfProgressFn progress,
                    void *user);
/* One-dimensional squared distance transform of f (in place): f[q] becomes
 * min over p of (q - p)^2 + f[p]. Scratch: d and z of count + 1 floats, v of
 * count ints. */
void sdf_distance_1d(float *f, int count, float *d, int *v, float *z);

#endif
