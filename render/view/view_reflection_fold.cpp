/*
 * view_reflection_fold.cpp: the CPU fold of the six reflection faces into
 * one sphere map. It repeats the GPU program's arithmetic step for step,
 * so both give the same bytes: for each map pixel the direction it
 * reflects, the face that direction meets, and a bilinear blend of that
 * face's four nearest texels.
 *
 * The map is walked in square tiles: first every pixel's tap of a tile
 * (its face, texel and weights; four pixels at a time where SSE2 is
 * there), with the texels' lines fetched ahead, then the tile's blends,
 * so that the faces' scattered reads of the map's rim overlap. Pixels
 * beyond the sphere's rim all reflect the same direction: their colour
 * is blended once.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <string.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VIEW_FOLD_SSE2 1
#endif

namespace {

/* The faces in the order the reflections draw them: +x, -x, +z, -z, +y,
 * -y (forward axes; up +y for the first four, -z and +z for the last
 * two). Each face's column and row coordinates are two components of the
 * direction, with signs: its right and up axes. */
struct FaceAxes {
    int u, v;
    float su, sv;
};
const int FACE_AXIS[6] = {0, 0, 2, 2, 1, 1};
const float FACE_SIGN[6] = {1, -1, 1, -1, 1, -1};
const FaceAxes FACE_AXES[6] = {{2, 1, 1, 1}, {2, 1, -1, 1}, {0, 1, -1, 1}, {0, 1, 1, 1}, {0, 2, -1, -1}, {0, 2, -1, 1}};

enum { TILE = 32 };

/* Where one map pixel reads: the face, its upper-left texel and the
 * bilinear weights. */
struct FoldTap {
    int face, x0, y0;
    float wx, wy;
};

/* The map coordinate of pixel i of a row or column, in [-1, 1]. */
inline float map_coordinate(int i, int face_size)
{
    return (((float)i + 0.5f) / (float)face_size - 0.5f) * 2.0f;
}

/* A face coordinate clamped to the face; one that is not a number (from a
 * basis that is not one) reads the first texel. */
inline float clamp_texel(float f, float top)
{
    return f > 0.0f ? (f < top ? f : top) : 0.0f;
}

/* The tap of the map pixel at (mx, my). */
FoldTap fold_tap(float mx, float my, int face_size, const float right[3], const float up[3], const float forward[3])
{
    float m2 = mx * mx + my * my;
    /* Beyond the rim the point is pulled onto it, where nz is 0: r's first
     * two terms are then zeros of mx's and my's signs, the same with or
     * without the pull. */
    float nz = m2 > 1.0f ? 0.0f : sqrtf(1.0f - m2);
    const float r[3] = {2.0f * nz * mx, 2.0f * nz * my, 2.0f * nz * nz - 1.0f};
    float d[3];
    for (int k = 0; k < 3; k++)
        d[k] = r[0] * right[k] + r[1] * up[k] - r[2] * forward[k];
    /* the face nearest the direction, the first of equals */
    int best = 0;
    float big = -1.0f;
    for (int i = 0; i < 6; i++) {
        float q = FACE_SIGN[i] > 0.0f ? d[FACE_AXIS[i]] : -d[FACE_AXIS[i]];
        if (q > big) {
            big = q;
            best = i;
        }
    }
    const FaceAxes &a = FACE_AXES[best];
    float qx = (a.su > 0.0f ? d[a.u] : -d[a.u]) / big, qy = (a.sv > 0.0f ? d[a.v] : -d[a.v]) / big;
    float half = (float)face_size / 2.0f, top = (float)(face_size - 1);
    float fx = clamp_texel(half + qx * half - 0.5f, top), fy = clamp_texel(half - qy * half - 0.5f, top);
    FoldTap t;
    t.face = best;
    t.x0 = (int)fx;
    t.y0 = (int)fy;
    t.wx = fx - (float)t.x0;
    t.wy = fy - (float)t.y0;
    return t;
}

/* One tap's blend of its four texels, rounded as the GPU stores a
 * normalised colour. A byte reaches the GPU program as b / 255, scaled
 * back by 255: in float that is b itself for every byte. */
void blend_tap(const uint8_t *faces, int face_size, const FoldTap &t, uint8_t *out)
{
    int x1 = t.x0 + 1 < face_size ? t.x0 + 1 : face_size - 1, y1 = t.y0 + 1 < face_size ? t.y0 + 1 : face_size - 1;
    size_t row = (size_t)face_size * 4, base = (size_t)t.face * face_size * row;
    const uint8_t *r0 = faces + base + (size_t)t.y0 * row, *r1 = faces + base + (size_t)y1 * row;
    const uint8_t *p00 = r0 + (size_t)t.x0 * 4, *p10 = r0 + (size_t)x1 * 4, *p01 = r1 + (size_t)t.x0 * 4,
                  *p11 = r1 + (size_t)x1 * 4;
    float ux = 1.0f - t.wx, uy = 1.0f - t.wy;
    for (int k = 0; k < 3; k++) {
        float a = (float)p00[k] * ux + (float)p10[k] * t.wx;
        float b = (float)p01[k] * ux + (float)p11[k] * t.wx;
        float v = a * uy + b * t.wy + 0.5f;
        v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
        out[k] = (uint8_t)v; /* v >= 0: the cast floors */
    }
    out[3] = 255;
}

#if defined(VIEW_FOLD_SSE2)

int basis_finite(const float right[3], const float up[3], const float forward[3])
{
    for (int k = 0; k < 3; k++)
        if (!isfinite(right[k]) || !isfinite(up[k]) || !isfinite(forward[k]))
            return 0;
    return 1;
}

/* The taps of a tile (a face of -1: a pixel beyond the rim), one array a field. */
struct FoldTaps {
    int32_t face[TILE * TILE], x0[TILE * TILE], y0[TILE * TILE];
    float wx[TILE * TILE], wy[TILE * TILE];
};

inline __m128 pick(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

/* fold_tap for four pixels of one row, lane for lane the same arithmetic,
 * into taps[n..n+3]. */
void fold_taps4(__m128 mx, float my, int face_size, const float right[3], const float up[3], const float forward[3],
                FoldTaps *taps, int n)
{
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), sign = _mm_set1_ps(-0.0f),
                 zero = _mm_setzero_ps();
    __m128 myv = _mm_set1_ps(my);
    __m128 m2 = _mm_add_ps(_mm_mul_ps(mx, mx), _mm_mul_ps(myv, myv));
    __m128 nz = _mm_sqrt_ps(_mm_andnot_ps(_mm_cmpgt_ps(m2, one), _mm_sub_ps(one, m2)));
    __m128 n2 = _mm_mul_ps(two, nz);
    __m128 r0 = _mm_mul_ps(n2, mx), r1 = _mm_mul_ps(n2, myv), r2 = _mm_sub_ps(_mm_mul_ps(n2, nz), one);
    __m128 d[3], nd[3];
    for (int k = 0; k < 3; k++) {
        d[k] = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(r0, _mm_set1_ps(right[k])), _mm_mul_ps(r1, _mm_set1_ps(up[k]))),
                          _mm_mul_ps(r2, _mm_set1_ps(forward[k])));
        nd[k] = _mm_xor_ps(d[k], sign);
    }
    /* The six faces tried in order are three pairs, +x -x, +z -z, +y -y.
     * Of a pair the face the component points along wins, at the
     * component's size (the first face at a zero, which wins only when
     * all three are zeros, and then every face divides by zero); a later
     * pair only when strictly larger. The signs of the components give
     * each face's right and up coordinates. */
    __m128 s0 = _mm_and_ps(d[0], sign), s1 = _mm_and_ps(d[1], sign), s2 = _mm_and_ps(d[2], sign);
    __m128 az = _mm_andnot_ps(sign, d[2]), ay = _mm_andnot_ps(sign, d[1]);
    const __m128i one_i = _mm_set1_epi32(1);
    __m128 big = _mm_andnot_ps(sign, d[0]);
    __m128i best = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d[0], zero)), one_i);
    __m128 nu = _mm_xor_ps(d[2], s0), nv = d[1];

    __m128 m = _mm_cmpgt_ps(az, big);
    __m128i face = _mm_add_epi32(_mm_set1_epi32(2), _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d[2], zero)), one_i));
    big = pick(m, az, big);
    best = _mm_castps_si128(pick(m, _mm_castsi128_ps(face), _mm_castsi128_ps(best)));
    nu = pick(m, _mm_xor_ps(nd[0], s2), nu);

    m = _mm_cmpgt_ps(ay, big);
    face = _mm_add_epi32(_mm_set1_epi32(4), _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d[1], zero)), one_i));
    big = pick(m, ay, big);
    best = _mm_castps_si128(pick(m, _mm_castsi128_ps(face), _mm_castsi128_ps(best)));
    nu = pick(m, nd[0], nu);
    nv = pick(m, _mm_xor_ps(nd[2], s1), nv);

    __m128 qx = _mm_div_ps(nu, big), qy = _mm_div_ps(nv, big);
    const __m128 half = _mm_set1_ps((float)face_size / 2.0f), top = _mm_set1_ps((float)(face_size - 1)),
                 point = _mm_set1_ps(0.5f);
    __m128 fx = _mm_sub_ps(_mm_add_ps(half, _mm_mul_ps(qx, half)), point);
    __m128 fy = _mm_sub_ps(_mm_sub_ps(half, _mm_mul_ps(qy, half)), point);
    /* max first: a lane that is not a number becomes 0, as in clamp_texel */
    fx = _mm_min_ps(_mm_max_ps(fx, zero), top);
    fy = _mm_min_ps(_mm_max_ps(fy, zero), top);
    __m128i x0 = _mm_cvttps_epi32(fx), y0 = _mm_cvttps_epi32(fy);
    _mm_storeu_si128((__m128i *)(taps->x0 + n), x0);
    _mm_storeu_si128((__m128i *)(taps->y0 + n), y0);
    _mm_storeu_si128((__m128i *)(taps->face + n), best);
    _mm_storeu_ps(taps->wx + n, _mm_sub_ps(fx, _mm_cvtepi32_ps(x0)));
    _mm_storeu_ps(taps->wy + n, _mm_sub_ps(fy, _mm_cvtepi32_ps(y0)));
}

inline __m128 texel4(const uint8_t *p)
{
    uint32_t w;
    memcpy(&w, p, sizeof w);
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)w), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero));
}

/* blend_tap with the four channels in the lanes (the fourth is replaced
 * by 255). */
inline void blend_tap4(const uint8_t *faces, int face_size, int face, int x0, int y0, float tx, float ty,
                       uint8_t *out)
{
    int x1 = x0 + 1 < face_size ? x0 + 1 : face_size - 1, y1 = y0 + 1 < face_size ? y0 + 1 : face_size - 1;
    size_t row = (size_t)face_size * 4, base = (size_t)face * face_size * row;
    const uint8_t *r0 = faces + base + (size_t)y0 * row, *r1 = faces + base + (size_t)y1 * row;
    __m128 wx = _mm_set1_ps(tx), wy = _mm_set1_ps(ty), one = _mm_set1_ps(1.0f);
    __m128 ux = _mm_sub_ps(one, wx), uy = _mm_sub_ps(one, wy);
    __m128 a = _mm_add_ps(_mm_mul_ps(texel4(r0 + (size_t)x0 * 4), ux), _mm_mul_ps(texel4(r0 + (size_t)x1 * 4), wx));
    __m128 b = _mm_add_ps(_mm_mul_ps(texel4(r1 + (size_t)x0 * 4), ux), _mm_mul_ps(texel4(r1 + (size_t)x1 * 4), wx));
    __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, uy), _mm_mul_ps(b, wy)), _mm_set1_ps(0.5f));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    __m128i i = _mm_cvttps_epi32(v);
    i = _mm_packs_epi32(i, i);
    uint32_t w = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(i, i)) | 0xff000000u;
    memcpy(out, &w, sizeof w);
}

inline void fetch_ahead(const uint8_t *faces, int face_size, int face, int x0, int y0)
{
    size_t row = (size_t)face_size * 4;
    const uint8_t *p = faces + ((size_t)face * face_size + y0) * row + (size_t)x0 * 4;
    _mm_prefetch((const char *)p, _MM_HINT_T0);
    if (y0 + 1 < face_size)
        _mm_prefetch((const char *)(p + row), _MM_HINT_T0);
}

/* One tile: its taps, fetching their texels ahead, then its blends. */
void fold_tile(const uint8_t *faces, int face_size, const float right[3], const float up[3], const float forward[3],
               int tx, int x_end, int ty, int y_end, const __m128 *mxs, int rim_shared, const uint8_t rim[4],
               FoldTaps *taps, uint8_t *map)
{
    int groups = (x_end - tx) / 4, n = 0;
    const __m128 one = _mm_set1_ps(1.0f);
    for (int y = ty; y < y_end; y++) {
        float my = -map_coordinate(y, face_size);
        __m128 my2 = _mm_set1_ps(my * my);
        for (int g = 0; g < groups; g++, n += 4) {
            __m128 m2 = _mm_add_ps(_mm_mul_ps(mxs[g], mxs[g]), my2);
            if (rim_shared && _mm_movemask_ps(_mm_cmpgt_ps(m2, one)) == 15) {
                for (int l = 0; l < 4; l++)
                    taps->face[n + l] = -1;
                continue;
            }
            fold_taps4(mxs[g], my, face_size, right, up, forward, taps, n);
            for (int l = 0; l < 4; l++)
                fetch_ahead(faces, face_size, taps->face[n + l], taps->x0[n + l], taps->y0[n + l]);
        }
        for (int x = tx + groups * 4; x < x_end; x++, n++) {
            FoldTap t = fold_tap(map_coordinate(x, face_size), my, face_size, right, up, forward);
            taps->face[n] = t.face;
            taps->x0[n] = t.x0;
            taps->y0[n] = t.y0;
            taps->wx[n] = t.wx;
            taps->wy[n] = t.wy;
        }
    }
    n = 0;
    for (int y = ty; y < y_end; y++) {
        uint8_t *out = map + ((size_t)y * face_size + tx) * 4;
        for (int x = tx; x < x_end; x++, n++, out += 4) {
            if (taps->face[n] < 0)
                memcpy(out, rim, 4);
            else
                blend_tap4(faces, face_size, taps->face[n], taps->x0[n], taps->y0[n], taps->wx[n], taps->wy[n], out);
        }
    }
}

#endif

} // namespace

void view_fold_reflection(const uint8_t *faces, int face_size, const float right[3], const float up[3],
                          const float forward[3], uint8_t *map)
{
    if (!faces || !map || !right || !up || !forward || face_size < 1)
        return;
#if defined(VIEW_FOLD_SSE2)
    /* the colour beyond the rim, shared by those pixels only for a finite
     * basis (else each pixel's own sum is taken) */
    int rim_shared = basis_finite(right, up, forward);
    uint8_t rim[4];
    blend_tap(faces, face_size, fold_tap(1.0f, 1.0f, face_size, right, up, forward), rim);
    FoldTaps taps;
    __m128 mxs[TILE / 4];
    for (int tx = 0; tx < face_size; tx += TILE) {
        int x_end = tx + TILE < face_size ? tx + TILE : face_size;
        for (int g = 0; g < (x_end - tx) / 4; g++) {
            int x = tx + g * 4;
            __m128 xs = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
            mxs[g] = _mm_mul_ps(
                _mm_sub_ps(_mm_div_ps(_mm_add_ps(xs, _mm_set1_ps(0.5f)), _mm_set1_ps((float)face_size)),
                           _mm_set1_ps(0.5f)),
                _mm_set1_ps(2.0f));
        }
        for (int ty = 0; ty < face_size; ty += TILE) {
            int y_end = ty + TILE < face_size ? ty + TILE : face_size;
            fold_tile(faces, face_size, right, up, forward, tx, x_end, ty, y_end, mxs, rim_shared, rim, &taps, map);
        }
    }
#else
    for (int y = 0; y < face_size; y++) {
        float my = -map_coordinate(y, face_size);
        for (int x = 0; x < face_size; x++)
            blend_tap(faces, face_size, fold_tap(map_coordinate(x, face_size), my, face_size, right, up, forward),
                      map + ((size_t)y * face_size + x) * 4);
    }
#endif
}
