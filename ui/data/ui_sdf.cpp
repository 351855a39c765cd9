/*
 * ui_sdf.cpp: distance-field conversion of glyph atlases and pictures.
 *
 * Sampling is a four-tap bicubic of the alpha with the taps and weights
 * computed once per output row and column; the distances are the
 * separable lower-envelope-of-parabolas transform, so the whole conversion
 * is linear in the output size.
 */
#include "ui/data/ui_data.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* "No masked pixel": large enough that its root saturates every alpha. */
static const float sdf_far = 1e20f;

/* Columns transformed together in the vertical pass: 16 floats are one
 * 64-byte cache line of each row. */
#define SDF_COLUMN_BLOCK 16

void sdf_mitchell_weights(float t, float out[4])
{
    for (int i = 0; i < 4; i++) {
        float d = fabsf(t - (float)(i - 1));
        float w;
        if (d < 1.0f)
            w = (7.0f * d * d * d - 12.0f * d * d + 16.0f / 3.0f) / 6.0f;
        else if (d < 2.0f)
            w = (-7.0f / 3.0f * d * d * d + 12.0f * d * d - 20.0f * d + 32.0f / 3.0f) / 6.0f;
        else
            w = 0.0f;
        out[i] = w;
    }
}

void sdf_distance_1d(float *f, int count, float *d, int *v, float *z)
{
    if (count <= 0)
        return;
    int k = 0;
    v[0] = 0;
    z[0] = -INFINITY;
    z[1] = INFINITY;
    for (int q = 1; q < count; q++) {
        float fq = f[q] + (float)q * (float)q;
        float s;
        /* z[0] is -infinity, so the walk back stops at the first parabola */
        for (;;) {
            int p = v[k];
            s = (fq - (f[p] + (float)p * (float)p)) / (2.0f * (float)(q - p));
            if (s > z[k])
                break;
            k--;
        }
        k++;
        v[k] = q;
        z[k] = s;
        z[k + 1] = INFINITY;
    }
    k = 0;
    for (int q = 0; q < count; q++) {
        while (z[k + 1] < (float)q)
            k++;
        float dq = (float)(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
    memcpy(f, d, sizeof(float) * (size_t)count);
}

int sdf_distance_2d(const uint8_t *mask, int width, int height, float *out_field, SdfProgressFn progress,
                    void *user)
{
    if (!mask || !out_field || width <= 0 || height <= 0)
        return 0;
    size_t n = (size_t)width * (size_t)height;
    int longest = width > height ? width : height;
    float *block = (float *)malloc(sizeof(float) * (size_t)height * SDF_COLUMN_BLOCK);
    float *d = (float *)malloc(sizeof(float) * ((size_t)longest + 1));
    float *z = (float *)malloc(sizeof(float) * ((size_t)longest + 1));
    int *v = (int *)malloc(sizeof(int) * (size_t)longest);
    if (!block || !d || !z || !v) {
        free(block), free(d), free(z), free(v);
        return 0;
    }
    for (size_t i = 0; i < n; i++)
        out_field[i] = mask[i] ? 0.0f : sdf_far;
    /* Columns in blocks, so that each row is read and written a cache line
     * at a time instead of one float per row. */
    for (int x0 = 0; x0 < width; x0 += SDF_COLUMN_BLOCK) {
        int bw = width - x0 < SDF_COLUMN_BLOCK ? width - x0 : SDF_COLUMN_BLOCK;
        for (int y = 0; y < height; y++) {
            const float *src = out_field + (size_t)y * (size_t)width + (size_t)x0;
            for (int b = 0; b < bw; b++)
                block[(size_t)b * (size_t)height + (size_t)y] = src[b];
        }
        for (int b = 0; b < bw; b++)
            sdf_distance_1d(block + (size_t)b * (size_t)height, height, d, v, z);
        for (int y = 0; y < height; y++) {
            float *dst = out_field + (size_t)y * (size_t)width + (size_t)x0;
            for (int b = 0; b < bw; b++)
                dst[b] = block[(size_t)b * (size_t)height + (size_t)y];
        }
        if (progress) /* one block is 16 lines */
            progress(user);
    }
    for (int y = 0; y < height; y++) {
        sdf_distance_1d(out_field + (size_t)y * (size_t)width, width, d, v, z);
        if (progress && (y & 15) == 15)
            progress(user);
    }
    free(block), free(d), free(z), free(v);
    return 1;
}

/* Per output column (or row): the four clamped source taps and their
 * weights, and the bilinear pair with its fraction. */
typedef struct SdfAxis {
    int tap[4];
    float weight[4];
    int lo, hi;
    float frac;
} SdfAxis;

static int sdf_clamp(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

static void sdf_axis_build(SdfAxis *axis, int out_count, int source_count, int scale)
{
    for (int o = 0; o < out_count; o++) {
        float s = ((float)o + 0.5f) / (float)scale - 0.5f;
        float fl = floorf(s);
        int i = (int)fl;
        float f = s - fl;
        SdfAxis *a = &axis[o];
        sdf_mitchell_weights(f, a->weight);
        for (int t = 0; t < 4; t++)
            a->tap[t] = sdf_clamp(i - 1 + t, source_count);
        a->lo = sdf_clamp(i, source_count);
        a->hi = sdf_clamp(i + 1, source_count);
        a->frac = f;
    }
}

/* The alpha byte of a pixel from the squared distance to the nearest pixel
 * of the other side. */
static inline uint8_t sdf_alpha_byte(int inside, float squared, int scale)
{
    float d = inside ? sqrtf(squared) - 0.5f : 0.5f - sqrtf(squared);
    float a = d / (4.0f * (float)scale) + 0.5f;
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    return (uint8_t)(int)(a * 255.0f + 0.5f);
}

/* Squared distances worth telling apart: from the saturation distance on,
 * both sides give their end byte, and the byte only grows (inside) or
 * shrinks (outside) with the distance, so every farther pixel reads the
 * same. A field whose edge band is that narrow needs only the distances
 * below it, found by a search of the band instead of the full transforms. */
#define SDF_BAND_MAX_SQUARED 4096
/* Up to this side the full transforms' float sums of squares are exact
 * integers, so the band's integer distances give their very bytes. */
#define SDF_BAND_MAX_SIDE 2048

/* The least squared distance at which both sides saturate, -1 past the
 * band's limit. */
static int sdf_saturation(int scale)
{
    for (int c = 0; c <= SDF_BAND_MAX_SQUARED; c++)
        if (sdf_alpha_byte(1, (float)c, scale) == 255 && sdf_alpha_byte(0, (float)c, scale) == 0)
            return c;
    return -1;
}

/* near[x] = least of k^2 + to[reach + x + k] over |k| <= reach, and
 * `saturated`. */
static void sdf_band_row(const int16_t *__restrict to, int16_t *__restrict near, int width, int reach, int saturated)
{
    /* in spans, so that the wide empty stretches of an atlas cost one
     * look each */
    enum { SPAN = 64 };
    for (int x0 = 0; x0 < width; x0 += SPAN) {
        int span = width - x0 < SPAN ? width - x0 : SPAN;
        int16_t *__restrict out = near + x0;
        const int16_t *__restrict window = to + x0;
        int least = saturated;
        for (int i = 0; i < span + 2 * reach; i++)
            least = window[i] < least ? window[i] : least;
        for (int x = 0; x < span; x++)
            out[x] = (int16_t)saturated;
        if (least >= saturated)
            continue;
        for (int k = -reach; k <= reach; k++) {
            int16_t kk = (int16_t)(k * k);
            const int16_t *__restrict from = window + reach + k;
            for (int x = 0; x < span; x++) {
                int16_t d = (int16_t)(from[x] + kk);
                out[x] = d < out[x] ? d : out[x];
            }
        }
    }
}

/* The alpha bytes through the band: per column the run to the nearest
 * pixel of the other side (capped at the band's width), then per row the
 * least of k^2 + run^2 over the band's columns, for either side. Every
 * distance at or past `saturated` reads as `saturated`. */
static int sdf_band_alpha(const uint8_t *inside, int width, int height, int scale, int saturated, uint8_t *out,
                          SdfProgressFn progress, void *user)
{
    int band = 1;
    while (band * band < saturated)
        band++;
    /* offsets -reach..reach can come closer than `saturated` */
    int reach = band - 1;
    size_t n = (size_t)width * (size_t)height;
    size_t padded = (size_t)width + 2 * (size_t)reach;
    uint8_t *up = (uint8_t *)malloc(n);
    uint8_t *down = (uint8_t *)malloc((size_t)width);
    int16_t *to_in = (int16_t *)malloc(sizeof(int16_t) * padded);
    int16_t *to_out = (int16_t *)malloc(sizeof(int16_t) * padded);
    int16_t *near_in = (int16_t *)malloc(sizeof(int16_t) * (size_t)width);
    int16_t *near_out = (int16_t *)malloc(sizeof(int16_t) * (size_t)width);
    uint8_t byte_in[SDF_BAND_MAX_SQUARED + 1], byte_out[SDF_BAND_MAX_SQUARED + 1];
    int ok = up && down && to_in && to_out && near_in && near_out;
    if (!ok)
        goto done;
    for (int c = 0; c <= saturated; c++) {
        byte_in[c] = sdf_alpha_byte(1, (float)c, scale);
        byte_out[c] = sdf_alpha_byte(0, (float)c, scale);
    }
    /* runs upward: rows above that keep the pixel's side */
    for (int x = 0; x < width; x++)
        up[x] = (uint8_t)band;
    for (int y = 1; y < height; y++) {
        const uint8_t *above = inside + (size_t)(y - 1) * (size_t)width, *row = above + width;
        const uint8_t *run_above = up + (size_t)(y - 1) * (size_t)width;
        uint8_t *run = up + (size_t)y * (size_t)width;
        for (int x = 0; x < width; x++) {
            int r = run_above[x] + 1;
            run[x] = row[x] != above[x] ? (uint8_t)1 : (uint8_t)(r < band ? r : band);
        }
    }
    for (size_t i = 0; i < padded; i++)
        to_in[i] = to_out[i] = (int16_t)saturated;
    for (int y = height - 1; y >= 0; y--) {
        const uint8_t *row = inside + (size_t)y * (size_t)width;
        const uint8_t *run_up = up + (size_t)y * (size_t)width;
        if (y == height - 1) {
            for (int x = 0; x < width; x++)
                down[x] = (uint8_t)band;
        } else {
            const uint8_t *below = row + width;
            for (int x = 0; x < width; x++) {
                int r = down[x] + 1;
                down[x] = row[x] != below[x] ? (uint8_t)1 : (uint8_t)(r < band ? r : band);
            }
        }
        /* squared run to the other side, per target side: 0 on the
         * target side itself */
        for (int x = 0; x < width; x++) {
            int g = run_up[x] < down[x] ? run_up[x] : down[x];
            int sq = g * g < saturated ? g * g : saturated;
            to_in[reach + x] = (int16_t)(row[x] ? 0 : sq);
            to_out[reach + x] = (int16_t)(row[x] ? sq : 0);
        }
        sdf_band_row(to_in, near_in, width, reach, saturated);
        sdf_band_row(to_out, near_out, width, reach, saturated);
        uint8_t *dst = out + (size_t)y * (size_t)width * 4;
        for (int x = 0; x < width; x++)
            dst[x * 4 + 3] = row[x] ? byte_in[near_out[x]] : byte_out[near_in[x]];
        if (progress && (y & 15) == 0)
            progress(user);
    }
done:
    free(up), free(down), free(to_in), free(to_out), free(near_in), free(near_out);
    return ok;
}

uint8_t *font_make_sdf_progress(const uint8_t *rgba, int width, int height, int scale, int *out_width,
                                int *out_height, SdfProgressFn progress, void *user)
{
    if (!rgba || width <= 0 || height <= 0 || scale <= 0)
        return nullptr;
    int64_t ow64 = (int64_t)width * scale, oh64 = (int64_t)height * scale;
    if (ow64 > 0x7FFFFFFF || oh64 > 0x7FFFFFFF || ow64 * oh64 > ((int64_t)1 << 40))
        return nullptr;
    int ow = (int)ow64, oh = (int)oh64;
    size_t n = (size_t)ow * (size_t)oh;

    uint8_t *out = (uint8_t *)malloc(n * 4);
    uint8_t *inside = (uint8_t *)malloc(n);
    /* The full transforms are only needed where the band cannot serve. */
    int saturated = sdf_saturation(scale);
    int full = saturated < 0 || ow > SDF_BAND_MAX_SIDE || oh > SDF_BAND_MAX_SIDE;
    uint8_t *outside = full ? (uint8_t *)malloc(n) : nullptr;
    float *d_in = full ? (float *)malloc(sizeof(float) * n) : nullptr;
    float *d_out = full ? (float *)malloc(sizeof(float) * n) : nullptr;
    float *alpha = (float *)malloc(sizeof(float) * (size_t)width * (size_t)height);
    SdfAxis *ax = (SdfAxis *)malloc(sizeof(SdfAxis) * (size_t)ow);
    SdfAxis *ay = (SdfAxis *)malloc(sizeof(SdfAxis) * (size_t)oh);
    float *across = (float *)malloc(sizeof(float) * (size_t)height * (size_t)ow);
    float *along = (float *)malloc(sizeof(float) * (size_t)height * (size_t)ow);
    uint8_t *result = nullptr;
    if (!out || !inside || (full && (!outside || !d_in || !d_out)) || !alpha || !ax || !ay || !across || !along)
        goto done;

    for (size_t i = 0, m = (size_t)width * (size_t)height; i < m; i++)
        alpha[i] = (float)rgba[i * 4 + 3] / 255.0f;
    sdf_axis_build(ax, ow, width, scale);
    sdf_axis_build(ay, oh, height, scale);

    /* Bicubic in two passes: along each source row at every output column,
     * then down the columns. */
    for (int sy = 0; sy < height; sy++) {
        const float *src = alpha + (size_t)sy * (size_t)width;
        float *dst = across + (size_t)sy * (size_t)ow;
        for (int x = 0; x < ow; x++) {
            const SdfAxis *col = &ax[x];
            dst[x] = src[col->tap[0]] * col->weight[0] + src[col->tap[1]] * col->weight[1] +
                     src[col->tap[2]] * col->weight[2] + src[col->tap[3]] * col->weight[3];
        }
    }
    /* The bilinear grey along each source row too (a sum of two products
     * is the same float in either order). */
    for (int sy = 0; sy < height; sy++) {
        const float *src = alpha + (size_t)sy * (size_t)width;
        float *dst = along + (size_t)sy * (size_t)ow;
        for (int x = 0; x < ow; x++) {
            const SdfAxis *col = &ax[x];
            dst[x] = src[col->lo] * (1.0f - col->frac) + src[col->hi] * col->frac;
        }
    }
    for (int y = 0; y < oh; y++) {
        const SdfAxis *row = &ay[y];
        const float *__restrict g_lo = along + (size_t)row->lo * (size_t)ow;
        const float *__restrict g_hi = along + (size_t)row->hi * (size_t)ow;
        const float *__restrict h0 = across + (size_t)row->tap[0] * (size_t)ow;
        const float *__restrict h1 = across + (size_t)row->tap[1] * (size_t)ow;
        const float *__restrict h2 = across + (size_t)row->tap[2] * (size_t)ow;
        const float *__restrict h3 = across + (size_t)row->tap[3] * (size_t)ow;
        uint8_t *__restrict in_row = inside + (size_t)y * (size_t)ow;
        uint8_t *__restrict out_row = out + (size_t)y * (size_t)ow * 4;
        float w0 = row->weight[0], w1 = row->weight[1], w2 = row->weight[2], w3 = row->weight[3];
        float fy = row->frac, gy = 1.0f - fy;
        for (int x = 0; x < ow; x++) {
            float v = h0[x] * w0 + h1[x] * w1 + h2[x] * w2 + h3[x] * w3;
            in_row[x] = v >= 0.5f;
            float g = g_hi[x] * fy + g_lo[x] * gy;
            uint8_t grey = (uint8_t)(int)(g * 255.0f + 0.5f);
            out_row[(size_t)x * 4 + 0] = grey;
            out_row[(size_t)x * 4 + 1] = grey;
            out_row[(size_t)x * 4 + 2] = grey;
        }
        if (outside)
            for (int x = 0; x < ow; x++)
                outside[(size_t)y * (size_t)ow + (size_t)x] = !in_row[x];
        if (progress && (y & 15) == 15)
            progress(user);
    }

    if (saturated >= 0 && ow <= SDF_BAND_MAX_SIDE && oh <= SDF_BAND_MAX_SIDE) {
        if (!sdf_band_alpha(inside, ow, oh, scale, saturated, out, progress, user))
            goto done;
    } else {
        if (!sdf_distance_2d(inside, ow, oh, d_in, progress, user) ||
            !sdf_distance_2d(outside, ow, oh, d_out, progress, user))
            goto done;
        for (size_t i = 0; i < n; i++) {
            out[i * 4 + 3] = sdf_alpha_byte(inside[i], inside[i] ? d_out[i] : d_in[i], scale);
            if (progress && (i & 32767) == 32767)
                progress(user);
        }
    }
    if (out_width)
        *out_width = ow;
    if (out_height)
        *out_height = oh;
    result = out;
    out = nullptr;

done:
    free(out), free(inside), free(outside), free(d_in), free(d_out), free(alpha), free(ax), free(ay), free(across), free(along);
    return result;
}

uint8_t *font_make_sdf(const uint8_t *rgba, int width, int height, int scale, int *out_width, int *out_height)
{
    return font_make_sdf_progress(rgba, width, height, scale, out_width, out_height, nullptr, nullptr);
}
