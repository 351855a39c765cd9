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
    uint8_t *outside = (uint8_t *)malloc(n);
    float *d_in = (float *)malloc(sizeof(float) * n);
    float *d_out = (float *)malloc(sizeof(float) * n);
    float *alpha = (float *)malloc(sizeof(float) * (size_t)width * (size_t)height);
    SdfAxis *ax = (SdfAxis *)malloc(sizeof(SdfAxis) * (size_t)ow);
    SdfAxis *ay = (SdfAxis *)malloc(sizeof(SdfAxis) * (size_t)oh);
    float *across = (float *)malloc(sizeof(float) * (size_t)height * (size_t)ow);
    uint8_t *result = nullptr;
    if (!out || !inside || !outside || !d_in || !d_out || !alpha || !ax || !ay || !across)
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
    for (int y = 0; y < oh; y++) {
        const SdfAxis *row = &ay[y];
        const float *r_lo = alpha + (size_t)row->lo * (size_t)width;
        const float *r_hi = alpha + (size_t)row->hi * (size_t)width;
        const float *h0 = across + (size_t)row->tap[0] * (size_t)ow;
        const float *h1 = across + (size_t)row->tap[1] * (size_t)ow;
        const float *h2 = across + (size_t)row->tap[2] * (size_t)ow;
        const float *h3 = across + (size_t)row->tap[3] * (size_t)ow;
        float fy = row->frac;
        for (int x = 0; x < ow; x++) {
            const SdfAxis *col = &ax[x];
            float v = h0[x] * row->weight[0] + h1[x] * row->weight[1] + h2[x] * row->weight[2] +
                      h3[x] * row->weight[3];
            size_t i = (size_t)y * (size_t)ow + (size_t)x;
            inside[i] = v >= 0.5f;
            outside[i] = !inside[i];
            float fx = col->frac;
            float g = (r_hi[col->hi] * fx + r_hi[col->lo] * (1.0f - fx)) * fy +
                      (r_lo[col->lo] * (1.0f - fx) + r_lo[col->hi] * fx) * (1.0f - fy);
            uint8_t grey = (uint8_t)(int)(g * 255.0f + 0.5f);
            out[i * 4 + 0] = grey;
            out[i * 4 + 1] = grey;
            out[i * 4 + 2] = grey;
        }
        if (progress && (y & 15) == 15)
            progress(user);
    }

    if (!sdf_distance_2d(inside, ow, oh, d_in, progress, user) ||
        !sdf_distance_2d(outside, ow, oh, d_out, progress, user))
        goto done;

    for (size_t i = 0; i < n; i++) {
        float d = inside[i] ? sqrtf(d_out[i]) - 0.5f : 0.5f - sqrtf(d_in[i]);
        float a = d / (4.0f * (float)scale) + 0.5f;
        a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        out[i * 4 + 3] = (uint8_t)(int)(a * 255.0f + 0.5f);
        if (progress && (i & 32767) == 32767)
            progress(user);
    }
    if (out_width)
        *out_width = ow;
    if (out_height)
        *out_height = oh;
    result = out;
    out = nullptr;

done:
    free(out), free(inside), free(outside), free(d_in), free(d_out), free(alpha), free(ax), free(ay), free(across);
    return result;
}

uint8_t *font_make_sdf(const uint8_t *rgba, int width, int height, int scale, int *out_width, int *out_height)
{
    return font_make_sdf_progress(rgba, width, height, scale, out_width, out_height, nullptr, nullptr);
}
