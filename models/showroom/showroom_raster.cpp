/*
 * showroom_raster.cpp: the showroom's software rasteriser. It transforms,
 * lights, clips and fills the triangles of a decoded model into the
 * software frame (colour, depth as 1/z, destination alpha in 1/128
 * units) the way the console's pixel pipeline would: each triangle's
 * recorded state decides its depth test, alpha test with its fail mode,
 * destination alpha test, blend equation (A - B) x C + D, write masks
 * and texture wrap modes.
 *
 * Pixel state of a triangle: blend enable is its tag, the rest are its
 * 16 state bytes (colour mask, blend selectors, fixed alpha, depth write,
 * depth test, alpha test enable, function and reference, destination
 * alpha test and its bit, cull mode, depth function, alpha fail mode);
 * the alpha write mask is the colour mask's alpha byte. Depth methods: 2
 * passes nearer-or-equal, 3 nearer (on 1/z, larger is nearer).
 *
 * Nothing here touches GL; every buffer is the record's.
 */
#include "models/showroom/showroom_local.h"

#include "render/render.h"

#include <math.h>
#include <string.h>

/* clip vertex: camera x, y, z; u, v; colour; specular; camera normal; alpha */
enum { CV_X, CV_Y, CV_Z, CV_U, CV_V, CV_R, CV_G, CV_B, CV_SR, CV_SG, CV_SB, CV_NX, CV_NY, CV_NZ, CV_A, CV_COUNT };
/* screen vertex: x, y, 1/z, then the twelve attributes from u on, times 1/z */
enum { SV_X, SV_Y, SV_W, SV_ATTR };

// A vertex exactly at this depth counts as inside. Clipping here also keeps project() from
// dividing by zero or by a negative depth.
static const float kNear = 0.2f;
/* Screen coordinates beyond this are not a picture any more; a triangle
 * reaching them is dropped before its box is turned into integers. */
static const float kFarCoordinate = 1.0e7f;
/* Texel coordinates are kept within this before they become integers. */
static const float kTexelLimit = 1048576.0f;

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static float length3(const float a[3])
{
    return sqrtf(dot3(a, a));
}

// Depth is 1/z, so zero is infinitely far and anything in front of the camera is nearer.
// Destination alpha starts at 1.0, which the destination alpha test reads as its bit being set.
void showroom_clear_frame(Showroom *s)
{
    size_t n = (size_t)s->screen_width * SHOWROOM_HEIGHT;
    for (size_t i = 0; i < n; i++) {
        uint8_t *p = &s->frame_rgba[i * 4];
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
        s->frame_depth[i] = 0;
        s->frame_alpha[i] = 1.0f;
    }
}

// t = 0 gives a and t = 1 gives b. The blend is linear in camera space, so it must run before
// project() multiplies the attributes by 1/z.
void showroom_lerp_clip_vertex(float out[15], const float a[15], const float b[15], float t)
{
    for (int k = 0; k < CV_COUNT; k++)
        out[k] = a[k] + (b[k] - a[k]) * t;
}

/* ------------------------------------------------------------------ */
/* Lighting                                                             */

typedef struct RasterLight {
    // Zero tells light_vertex to use the fixed rig; the light colours and spec_scale below are
    // then left at zero and only the directions and halves are filled.
    int32_t count;
    float directions[4][3]; /* normalised; zero: ambient only */
    int32_t has_direction[4];
    float halves[4][3];
    int32_t has_half[4];
    float ambient[4][3], diffuse[4][3], specular[4][3];
    float spec_scale;
} RasterLight;

/* The console's fixed rig: direction, diffuse weight, specular weight. */
static const float kRigDirections[3][3] = {{0.57735f, 0.57735f, 0.57735f}, {0, 0.9759f, -0.2182f}, {-1, 0, 0}};
static const float kRigDiffuse[3] = {1.0f, 0.23529412f, 0.84705883f};
static const float kRigSpecular[3] = {0.9372549f, 0.42352942f, 0.7764706f};
static const float kRigAmbient = 0.19607843f;
static const float kRigSpecularScale = 0.18f;

// A vector shorter than min, or one whose length is not a number, gives a zero vector and clears
// ok, so callers test the flag instead of dividing by a tiny length.
static void normalise_into(const float v[3], float out[3], int *ok, float min)
{
    float l = length3(v);
    *ok = l >= min;
    for (int k = 0; k < 3; k++)
        out[k] = *ok ? v[k] / l : 0.0f;
}

/* The per-model light set: the studio lights, or the rig. */
static void prepare_lights(const Showroom *s, RasterLight *out)
{
    // The zero fill matters: in the rig case count is not assigned again, and that zero is what
    // selects the rig in light_vertex.
    memset(out, 0, sizeof *out);
    const SceneLights *l = &s->studio_lights;
    // Clamped to the four slots that RasterLight has room for; a negative count falls back to the
    // rig.
    int count = l->light_count < 0 ? 0 : (l->light_count > 4 ? 4 : l->light_count);
    if (count > 0) {
        out->count = count;
        out->spec_scale = l->spec_scale;
        for (int i = 0; i < count; i++) {
            normalise_into(l->directions[i], out->directions[i], &out->has_direction[i], 1e-6f);
            float h[3];
            // The half vector lies between the light direction and the reverse of the view
            // direction. One forward vector serves the whole model, so a highlight depends on the
            // normal and not on where the vertex stands. A light pointing exactly along forward
            // gives a zero half vector and so no highlight.
            for (int k = 0; k < 3; k++)
                h[k] = out->directions[i][k] - s->forward[k];
            normalise_into(h, out->halves[i], &out->has_half[i], 1e-6f);
            memcpy(out->ambient[i], l->ambients[i], sizeof out->ambient[i]);
            memcpy(out->diffuse[i], l->diffuses[i], sizeof out->diffuse[i]);
            memcpy(out->specular[i], l->speculars[i], sizeof out->specular[i]);
        }
        return;
    }
    // Only the vectors are prepared here; light_vertex takes the rig's weights straight from the
    // constants.
    for (int i = 0; i < 3; i++) {
        memcpy(out->directions[i], kRigDirections[i], sizeof out->directions[i]);
        out->has_direction[i] = 1;
        float h[3];
        for (int k = 0; k < 3; k++)
            h[k] = kRigDirections[i][k] - s->forward[k];
        normalise_into(h, out->halves[i], &out->has_half[i], 1e-6f);
    }
}

// The guard keeps negative bases away from powf, which would return NaN for a fractional power,
// and makes a zero base give 0 even when the power is 0.
static float spec_power(float e, float power)
{
    return e > 0 ? powf(e, power) : 0.0f;
}

/* Colour and specular of one vertex with world normal n. */
static void light_vertex(const RasterLight *rl, const AssetTriangle *t, const AssetVertex *v, const float n[3],
                         int mode, float colour[3], float specular[3])
{
    int kind = t->kind;
    int environment = t->texture == -2;
    // Lighting applies to the body pass alone; in other passes, and for kinds 0 and 5, the vertex
    // keeps its stored colour and gets no specular.
    int unlit = mode != SHOWROOM_PASS_BODY || kind == 0 || kind == 5;
    memcpy(colour, v->color, 3 * sizeof(float));
    specular[0] = specular[1] = specular[2] = 0;
    if (unlit)
        return;
    if (rl->count > 0) {
        // With studio lights an environment triangle keeps the plain vertex colour, which
        // shade_pixel later uses to tint the reflection.
        if (environment)
            return;
        float ambient[3] = {0, 0, 0}, diffuse[3] = {0, 0, 0}, spec[3] = {0, 0, 0};
        for (int i = 0; i < rl->count; i++) {
            // Ambient is added before the direction check, so a light without a direction still
            // contributes its ambient part.
            for (int c = 0; c < 3; c++)
                ambient[c] += rl->ambient[i][c];
            if (!rl->has_direction[i])
                continue;
            float d = fmaxf(0.0f, dot3(rl->directions[i], n));
            // A light behind the surface gives no highlight, even if its half vector faces the
            // normal. The vertex scalar is the exponent.
            float sp = d > 0 && rl->has_half[i] ? spec_power(dot3(rl->halves[i], n), v->scalar) : 0.0f;
            for (int c = 0; c < 3; c++) {
                diffuse[c] += d * rl->diffuse[i][c];
                spec[c] += sp * rl->specular[i][c] * rl->spec_scale;
            }
        }
        for (int c = 0; c < 3; c++) {
            colour[c] = diffuse[c] * v->color[c] + ambient[c] * v->color1[c];
            specular[c] = spec[c] * v->color2[c];
        }
        // For kind 4 the highlight takes the place of the base colour. shade_pixel then multiplies
        // it by the texel, where ordinary specular is added on top of the textured colour.
        if (kind == 4) {
            memcpy(colour, specular, 3 * sizeof(float));
            specular[0] = specular[1] = specular[2] = 0;
        }
        return;
    }
    // The rig has no colours, only weights, so its three lights collapse into two grey sums. For a
    // normal of (0, 1, 0) the diffuse terms are 1.0 x 0.57735, 0.2353 x 0.9759 and 0, so weighted
    // is about 0.807.
    float sum = 0, weighted = 0;
    for (int i = 0; i < 3; i++) {
        float d = fmaxf(0.0f, dot3(kRigDirections[i], n));
        weighted += kRigDiffuse[i] * d;
        if (d > 0 && rl->has_half[i])
            sum += kRigSpecular[i] * spec_power(dot3(rl->halves[i], n), v->scalar);
    }
    for (int c = 0; c < 3; c++) {
        specular[c] = sum * v->color2[c] * kRigSpecularScale;
        if (!environment)
            colour[c] = v->color1[c] * kRigAmbient + weighted * v->color[c];
    }
    // The same move as for studio lights, but environment triangles are left out because their
    // colour must stay the reflection's tint.
    if (kind == 4 && !environment) {
        memcpy(colour, specular, 3 * sizeof(float));
        specular[0] = specular[1] = specular[2] = 0;
    }
}

/* ------------------------------------------------------------------ */
/* Pixels                                                               */

typedef struct RasterState {
    const AssetTexture *texture;
    int environment;
    int blend;
    uint8_t colour_mask[4];
    int sel_a, sel_b, sel_c, sel_d;
    float fixed_alpha;
    int depth_write, depth_test, depth_method;
    int alpha_test, alpha_method, alpha_ref;
    int date, date_bit;
    int fail_mode;
    // Texel indices are limited by these stored sizes, while texture coordinates scale and repeat
    // by the full sizes below. The two can differ.
    int tex_w, tex_h;     /* the pixel buffers */
    float scale_u, scale_v; /* full size */
    int full_w, full_h;
} RasterState;

// Mode 0 repeats over the full size, mode 2 clamps to lo..hi, and mode 3 uses lo as an AND mask
// and hi as bits to OR in: i = 70 with lo = 15 and hi = 32 gives 6 | 32 = 38. Any other mode goes
// straight to the final clamp, which holds every result inside the stored pixels. With a full size
// of 64, i = -1 repeats to 63, and a stored size of 48 then limits it to 47.
static int wrap_index(int i, int size_full, int size, int mode, int lo, int hi)
{
    if (mode == 0) {
        i %= size_full;
        if (i < 0)
            i += size_full;
    } else if (mode == 2) {
        i = i < lo ? lo : (i > hi ? hi : i);
    } else if (mode == 3) {
        i = (i & lo) | hi;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// The clamp comes before the cast because converting an out-of-range float to int is undefined.
// floorf rounds -0.5 down to -1, where a bare cast would give 0 and break the bilinear weights.
static int texel_int(float v)
{
    if (!(v == v))
        return 0;
    v = v < -kTexelLimit ? -kTexelLimit : (v > kTexelLimit ? kTexelLimit : v);
    return (int)floorf(v);
}

/* Bilinear texel at full-size coordinates (already scaled, minus 0.5):
 * rgb 0..255 and the texture alpha on the 128 scale. */
static void sample_texture(const RasterState *r, float fu, float fv, float rgb[3], float *alpha)
{
    const AssetTexture *t = r->texture;
    int iu = texel_int(fu), iv = texel_int(fv);
    // The fraction falls outside 0..1 when texel_int clamped the coordinate or replaced a NaN; the
    // weight is then set to 0 so that a single texel is used along that axis.
    float wu = fu - (float)iu, wv = fv - (float)iv;
    if (!(wu >= 0 && wu <= 1))
        wu = 0;
    if (!(wv >= 0 && wv <= 1))
        wv = 0;
    int xs[2], ys[2];
    for (int k = 0; k < 2; k++) {
        // Each neighbour is wrapped on its own, so in repeat mode the last texel blends with the
        // first across the seam.
        xs[k] = wrap_index(iu + k, r->full_w, r->tex_w, t->wrap_u, t->region_min_u, t->region_max_u);
        ys[k] = wrap_index(iv + k, r->full_h, r->tex_h, t->wrap_v, t->region_min_v, t->region_max_v);
    }
    // Bit 0 of the index selects the column and bit 1 the row, matching the k & 1 and k >> 1
    // below. With wu = 0.25 and wv = 0 the left texel weighs 0.75 and the right one 0.25.
    const float weights[4] = {(1 - wu) * (1 - wv), wu * (1 - wv), (1 - wu) * wv, wu * wv};
    rgb[0] = rgb[1] = rgb[2] = 0;
    float a = 0;
    for (int k = 0; k < 4; k++) {
        size_t at = (size_t)ys[k >> 1] * (size_t)r->tex_w + (size_t)xs[k & 1];
        const uint8_t *p = &t->pixels[at * 4];
        for (int c = 0; c < 3; c++)
            rgb[c] += weights[k] * (float)p[c];
        // A texture without an alpha plane counts as 128, which is 1.0 on this scale.
        a += weights[k] * (t->alpha ? (float)t->alpha[at] : 128.0f);
    }
    *alpha = a;
}

/* The environment sample of a pixel for a camera normal. */
static void sample_environment(const Showroom *s, const AssetTexture *env, int x, int y, const float normal[3],
                               float rgb[3])
{
    float n[3] = {normal[0], normal[1], normal[2]};
    float l = length3(n);
    if (!(l >= 1e-8f))
        l = 1;
    for (float &c : n)
        c /= l;
    // The ray from the eye through the pixel centre, in a camera space where -z points into the
    // scene. The centre and focal length must agree with project(), and the normal's z is negated
    // in showroom_raster_model to suit this space.
    float d[3] = {(((float)x + 0.5f) - (float)s->screen_width / 2) / s->focal, (224 - (float)y - 0.5f) / s->focal, -1};
    float dl = length3(d);
    for (float &c : d)
        c /= dl;
    float k = 2 * dot3(d, n);
    float r[3] = {d[0] - k * n[0], d[1] - k * n[1], d[2] - k * n[2]};
    // Sphere-map lookup of the reflected ray. At the screen centre with normal (0, 0, 1), d is (0,
    // 0, -1), k is -2, r is (0, 0, 1) and m is 4, so u and v are both 0.5.
    float m = 2 * sqrtf(r[0] * r[0] + r[1] * r[1] + (r[2] + 1) * (r[2] + 1));
    float u = 0.5f, v = 0.5f;
    // m reaches zero when the reflected ray runs straight into the scene, where the map has no
    // defined point; the centre is used then.
    if (m > 1e-8f) {
        u = r[0] / m + 0.5f;
        v = 0.5f - r[1] / m;
    }
    int w = (int)env->used_width, h = (int)env->used_height;
    // Coordinates scale by the full size but clamp to the stored size. There is no wrapping here,
    // whatever modes the texture carries.
    float fx = (float)env->width * u - 0.5f, fy = (float)env->height * v - 0.5f;
    fx = fx < 0 ? 0 : (fx > (float)(w - 1) ? (float)(w - 1) : fx);
    fy = fy < 0 ? 0 : (fy > (float)(h - 1) ? (float)(h - 1) : fy);
    // A NaN passes through the clamps above because all their comparisons are false, so it is
    // caught here before the cast to int.
    if (!(fx == fx))
        fx = 0;
    if (!(fy == fy))
        fy = 0;
    int x0 = (int)fx, y0 = (int)fy;
    int x1 = x0 + 1 < w ? x0 + 1 : w - 1, y1 = y0 + 1 < h ? y0 + 1 : h - 1;
    float wx = fx - (float)x0, wy = fy - (float)y0;
    const uint8_t *p00 = &env->pixels[((size_t)y0 * (size_t)w + (size_t)x0) * 4];
    const uint8_t *p10 = &env->pixels[((size_t)y0 * (size_t)w + (size_t)x1) * 4];
    const uint8_t *p01 = &env->pixels[((size_t)y1 * (size_t)w + (size_t)x0) * 4];
    const uint8_t *p11 = &env->pixels[((size_t)y1 * (size_t)w + (size_t)x1) * 4];
    for (int c = 0; c < 3; c++) {
        float top = (float)p00[c] * (1 - wx) + (float)p10[c] * wx;
        float bottom = (float)p01[c] * (1 - wx) + (float)p11[c] * wx;
        rgb[c] = top * (1 - wy) + bottom * wy;
    }
}

// Both operands are on the scale where 128 is 1.0. shade_pixel rounds the value to a whole step
// first, which makes the equality methods dependable.
static int alpha_passes(int method, float value, int reference)
{
    float ref = (float)reference;
    switch (method) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return value < ref;
    case 3:
        return value <= ref;
    case 4:
        return value == ref;
    case 5:
        return value >= ref;
    case 6:
        return value > ref;
    default:
        return value != ref;
    }
}

// The samplers rely on these checks: positive sizes keep size - 1 a valid index and the upper
// bound keeps the casts to int in range. The length of the pixel buffer is not checked, so it must
// hold used_width x used_height x 4 bytes.
static int texture_usable(const AssetTexture *t)
{
    return t && t->pixels && t->used_width > 0 && t->used_height > 0 && t->width > 0 && t->height > 0 &&
           t->used_width <= 65536 && t->used_height <= 65536 && t->width <= 65536 && t->height <= 65536;
}

static void decode_state(const Showroom *s, const AssetTriangle *b, const AssetTexture *texture, RasterState *r)
{
    memset(r, 0, sizeof *r);
    const uint8_t *st = b->state;
    r->environment = b->texture == -2;
    // An environment triangle ignores the texture passed in and reads the showroom's source. If
    // the chosen texture is unusable the pointer stays null, and shade_pixel falls back to a black
    // reflection or to a plain white texel.
    r->texture = r->environment ? (texture_usable(s->env_source) ? s->env_source : nullptr)
                                : (texture_usable(texture) ? texture : nullptr);
    if (r->texture) {
        r->tex_w = (int)r->texture->used_width;
        r->tex_h = (int)r->texture->used_height;
        r->full_w = (int)r->texture->width;
        r->full_h = (int)r->texture->height;
        r->scale_u = (float)r->texture->width;
        r->scale_v = (float)r->texture->height;
    }
    r->blend = b->tag != 0;
    memcpy(r->colour_mask, &st[RENDER_STATE_COLOR_MASK], 4);
    // Four two-bit selectors, A in the lowest bits. For example 0x44 decodes to A = 0, B = 1, C =
    // 0, D = 1, which is (Cs - Cd) x As + Cd, the usual source-over blend.
    uint8_t sel = st[RENDER_STATE_BLEND];
    r->sel_a = sel & 3;
    r->sel_b = (sel >> 2) & 3;
    r->sel_c = (sel >> 4) & 3;
    r->sel_d = (sel >> 6) & 3;
    r->fixed_alpha = (float)st[RENDER_STATE_FIXED_ALPHA] / 128.0f;
    r->depth_write = st[RENDER_STATE_DEPTH_WRITE] != 0;
    r->depth_test = st[RENDER_STATE_DEPTH_TEST] != 0;
    r->depth_method = st[RENDER_STATE_DEPTH_FUNC] & 3;
    r->alpha_test = st[RENDER_STATE_ALPHA_TEST] != 0;
    r->alpha_method = st[RENDER_STATE_ALPHA_FUNC] & 7;
    r->alpha_ref = st[RENDER_STATE_ALPHA_REF];
    r->date = st[RENDER_STATE_DATE] != 0;
    r->date_bit = st[RENDER_STATE_DATE_BIT] != 0;
    r->fail_mode = st[RENDER_STATE_ALPHA_FAIL] & 3;
}

/* (A - B) x C + D over (Cs, Cd, 0, 0) and (As, Ad, fixed, 0). */
static float blend_channel(const RasterState *r, float cs, float cd, float as, float ad)
{
    // Two-bit selectors cannot run past these four-entry tables. With selectors 0, 1, 0, 1, a
    // source of 200 over 100 at alpha 0.5 gives 150. Results may leave 0..255; masked() clamps
    // them.
    const float ops[4] = {cs, cd, 0, 0}, alphas[4] = {as, ad, r->fixed_alpha, 0};
    return (ops[r->sel_a] - ops[r->sel_b]) * alphas[r->sel_c] + ops[r->sel_d];
}

// Bits set in the mask protect the old value: mask 0 replaces the whole byte and mask 255 keeps
// it. The value is clamped before the cast and its fraction is dropped.
static uint8_t masked(float value, uint8_t old, uint8_t mask)
{
    int v = value > 255 ? 255 : (value > 0 ? (int)value : 0);
    return (uint8_t)((v & ~mask) | (old & mask));
}

typedef struct PixelInput {
    float w;      /* 1/z */
    float a[12];  /* the attributes, divided back by 1/z */
} PixelInput;

/* One pixel through the tests and writes. */
static void shade_pixel(Showroom *s, const RasterState *r, int x, int y, const PixelInput *in)
{
    size_t at = (size_t)y * (size_t)s->screen_width + (size_t)x;
    float inv_z = in->w;
    if (r->depth_test) {
        float stored = s->frame_depth[at];
        // Method 0 rejects each pixel. Method 1 matches none of these checks and so passes them
        // all.
        if (r->depth_method == 0)
            return;
        // The small tolerance lets a surface drawn again at the same depth pass despite rounding
        // in the interpolation.
        if (r->depth_method == 2 && inv_z + 1e-7f < stored)
            return;
        // A triangle that does not write depth is compared as if about 0.001 units nearer, since a
        // small step dz changes 1/z by about dz / z². At z = 10 the value 0.1 becomes 0.10001, or
        // z = 9.999, so an overlay lying on a surface still shows.
        if (r->depth_method == 3 && (r->depth_write ? inv_z : inv_z + 0.001f * inv_z * inv_z) <= stored)
            return;
    }
    const float *a = in->a; /* u, v, r, g, b, sr, sg, sb, nx, ny, nz, alpha */
    float texel[3] = {255, 255, 255}, tex_alpha = 128;
    float env[3] = {0, 0, 0};
    if (r->environment) {
        if (r->texture)
            sample_environment(s, r->texture, x, y, &a[8], env);
    } else if (r->texture) {
        sample_texture(r, a[0] * r->scale_u - 0.5f, a[1] * r->scale_v - 0.5f, texel, &tex_alpha);
    }
    float alpha = a[11];
    if (r->texture && !r->environment && r->texture->color_component) {
        int fn = r->texture->texture_function;
        // Function 0 multiplies texture and vertex alpha, 2 adds them, and the others take the
        // texture's alone. Without color_component the vertex alpha stands by itself.
        alpha = fn == 0 ? tex_alpha / 128 * a[11] : (fn == 2 ? tex_alpha / 128 + a[11] : tex_alpha / 128);
    }
    // Alpha is limited to 0..255 steps of 1/128 and rounded to a whole step, with NaN becoming 0:
    // 0.7 is 89.6 steps and is stored as 90/128. The alpha test and the blend both see this
    // rounded value.
    float as = alpha * 128;
    as = !(as > 0) ? 0 : (as > 255 ? 255 : as);
    as = floorf(as + 0.5f) / 128;
    int write_colour = 1, write_alpha = 1, write_depth = r->depth_write;
    if (r->alpha_test && !alpha_passes(r->alpha_method, as * 128, r->alpha_ref)) {
        // On failure mode 0 drops the pixel, 1 keeps colour and alpha but not depth, 2 writes
        // depth alone, and 3 writes colour alone.
        switch (r->fail_mode) {
        case 0:
            return;
        case 1:
            write_depth = 0;
            break;
        case 2:
            if (!r->depth_write)
                return;
            write_colour = write_alpha = 0;
            break;
        default:
            write_alpha = write_depth = 0;
            break;
        }
    }
    float ad = s->frame_alpha[at];
    // Destination alpha of 1.0 or more means the 128 bit is set; the pixel survives only if that
    // matches the wanted bit.
    if (r->date && (ad >= 1.0f) != r->date_bit)
        return;
    uint8_t *p = &s->frame_rgba[at * 4];
    if (write_colour) {
        for (int c = 0; c < 3; c++) {
            // Specular is added after texturing, so a highlight stays bright on a dark texel. A
            // reflection is only multiplied by the vertex colour.
            float cs = r->environment ? a[2 + c] * env[c] : fminf(255.0f, texel[c] * a[2 + c] + 255 * a[5 + c]);
            float v = r->blend ? blend_channel(r, cs, (float)p[c], as, ad) : cs;
            p[c] = masked(v == v ? v : 0, p[c], r->colour_mask[c]);
        }
        // The picture's own alpha byte stays opaque; destination alpha for tests and blending is
        // kept apart in frame_alpha.
        p[3] = 255;
    }
    if (write_alpha) {
        // Stored alpha is a whole number of 1/128 steps, so the casts here lose nothing. With old
        // 128, new 64 and mask 0x80 the result is 64 | 128 = 192, stored as 1.5.
        int old = (int)(ad * 128);
        int mask = r->colour_mask[3];
        int combined = ((int)(as * 128) & ~mask) | (old & mask);
        s->frame_alpha[at] = (float)combined / 128;
    }
    // The true 1/z is stored, without the bias used in the comparison.
    if (write_depth)
        s->frame_depth[at] = inv_z;
}

/* ------------------------------------------------------------------ */
/* Triangles                                                            */

static int owns_edge(const float *a, const float *b)
{
    // Decides which triangle draws a pixel centre lying exactly on a shared edge. The neighbour
    // walks the edge the other way and gets the opposite answer, so a blended pixel is neither
    // drawn twice nor left out. This depends on raster_with_state giving all triangles the same
    // winding first.
    return b[SV_Y] > a[SV_Y] || (b[SV_Y] == a[SV_Y] && b[SV_X] < a[SV_X]);
}

// Twice the signed area of a, b and the point. It is positive on the inner side once the winding
// is fixed, and the three edge values add up to the triangle's area value.
static float edge(const float *a, const float *b, float px, float py)
{
    return (px - a[SV_X]) * (b[SV_Y] - a[SV_Y]) - (py - a[SV_Y]) * (b[SV_X] - a[SV_X]);
}

static void raster_with_state(Showroom *s, const ShowroomScreenVertex *v0, const ShowroomScreenVertex *v1,
                              const ShowroomScreenVertex *v2, const RasterState *r, int cull)
{
    const float *p0 = v0->v, *p1 = v1->v, *p2 = v2->v;
    float area = (p2[SV_X] - p0[SV_X]) * (p1[SV_Y] - p0[SV_Y]) - (p2[SV_Y] - p0[SV_Y]) * (p1[SV_X] - p0[SV_X]);
    // Written as a negated test so that a NaN area is rejected along with slivers; it also keeps
    // inv_area finite.
    if (!(fabsf(area) >= 0.001f))
        return;
    // Culling has to come before the swap below, which discards the sign that tells front from
    // back.
    if ((cull == 1 && area < 0) || (cull == 2 && area > 0))
        return;
    if (area < 0) {
        const float *t = p1;
        p1 = p2;
        p2 = t;
        area = -area;
    }
    float min_x = fminf(p0[SV_X], fminf(p1[SV_X], p2[SV_X])), max_x = fmaxf(p0[SV_X], fmaxf(p1[SV_X], p2[SV_X]));
    float min_y = fminf(p0[SV_Y], fminf(p1[SV_Y], p2[SV_Y])), max_y = fmaxf(p0[SV_Y], fmaxf(p1[SV_Y], p2[SV_Y]));
    if (!(min_x > -kFarCoordinate && max_x < kFarCoordinate && min_y > -kFarCoordinate && max_y < kFarCoordinate))
        return;
    const float last_x = (float)(s->screen_width - 1), last_y = (float)(SHOWROOM_HEIGHT - 1);
    float fx0 = floorf(min_x), fx1 = ceilf(max_x), fy0 = floorf(min_y), fy1 = ceilf(max_y);
    if (fx1 < 0 || fy1 < 0 || fx0 > last_x || fy0 > last_y)
        return;
    int x0 = (int)fmaxf(fx0, 0), x1 = (int)fminf(fx1, last_x), y0 = (int)fmaxf(fy0, 0), y1 = (int)fminf(fy1, last_y);
    const int own12 = owns_edge(p1, p2), own20 = owns_edge(p2, p0), own01 = owns_edge(p0, p1);
    const float inv_area = 1.0f / area;
    for (int y = y0; y <= y1; y++) {
        float py = (float)y + 0.5f;
        for (int x = x0; x <= x1; x++) {
            float px = (float)x + 0.5f;
            float e12 = edge(p1, p2, px, py), e20 = edge(p2, p0, px, py), e01 = edge(p0, p1, px, py);
            if (e12 < 0 || e20 < 0 || e01 < 0)
                continue;
            if ((e12 == 0 && !own12) || (e20 == 0 && !own20) || (e01 == 0 && !own01))
                continue;
            // Each weight belongs to the vertex opposite its edge. For (0,0), (0,10), (10,0) and
            // the point (2.5, 2.5), the edge values are 50, 25 and 25 out of 100, giving weights
            // 0.5, 0.25 and 0.25.
            float b0 = e12 * inv_area, b1 = e20 * inv_area, b2 = e01 * inv_area;
            PixelInput in;
            in.w = b0 * p0[SV_W] + b1 * p1[SV_W] + b2 * p2[SV_W];
            if (!(in.w > 0))
                continue;
            // 1/z and the attributes times 1/z are linear on screen, so dividing back gives
            // correct perspective. Halfway between u = 0 at z = 1 and u = 1 at z = 3, 1/z is 0.667
            // and u/z is 0.167, so u is 0.25 and not 0.5.
            float z = 1.0f / in.w;
            for (int k = 0; k < 12; k++)
                in.a[k] = (b0 * p0[SV_ATTR + k] + b1 * p1[SV_ATTR + k] + b2 * p2[SV_ATTR + k]) * z;
            shade_pixel(s, r, x, y, &in);
        }
    }
}

// Entry for vertices that are already projected: no lighting or near clip happens here, and the
// attributes must already be multiplied by 1/z.
void showroom_raster_triangle(Showroom *s, const ShowroomScreenVertex *a, const ShowroomScreenVertex *b,
                              const ShowroomScreenVertex *c, const AssetTexture *texture, const AssetTriangle *batch)
{
    RasterState r;
    decode_state(s, batch, texture, &r);
    raster_with_state(s, a, b, c, &r, batch->state[RENDER_STATE_CULL]);
}

// Needs a positive camera z, which the near clip provides. Screen y grows downwards, hence the
// subtraction. The twelve attributes keep their clip-vertex order, which shade_pixel indexes by
// number.
static void project(const Showroom *s, const float cv[15], ShowroomScreenVertex *out)
{
    float w = 1.0f / cv[CV_Z];
    out->v[SV_X] = cv[CV_X] * w * s->focal + (float)s->screen_width / 2;
    out->v[SV_Y] = 224 - cv[CV_Y] * w * s->focal;
    out->v[SV_W] = w;
    for (int k = 0; k < 12; k++)
        out->v[SV_ATTR + k] = cv[CV_U + k] * w;
}

/* The near clip at camera z = 0.2 and the fan of what is left. */
static void clip_and_fill(Showroom *s, const float cv[3][15], const RasterState *r, int cull)
{
    // One plane can cut a triangle into at most four corners.
    float poly[4][15];
    int count = 0;
    for (int i = 0; i < 3; i++) {
        const float *a = cv[i], *b = cv[(i + 1) % 3];
        int in_a = a[CV_Z] >= kNear, in_b = b[CV_Z] >= kNear;
        if (in_a)
            memcpy(poly[count++], a, sizeof poly[0]);
        // The endpoints lie on different sides, so the divisor is not zero. From z = 0.1 to z =
        // 0.6, t is 0.1 / 0.5 = 0.2.
        if (in_a != in_b && count < 4)
            showroom_lerp_clip_vertex(poly[count++], a, b, (kNear - a[CV_Z]) / (b[CV_Z] - a[CV_Z]));
    }
    if (count < 3)
        return;
    ShowroomScreenVertex sv[4];
    for (int i = 0; i < count; i++)
        project(s, poly[i], &sv[i]);
    // Corners come out in the original order, so both fan triangles keep the winding that culling
    // depends on.
    raster_with_state(s, &sv[0], &sv[1], &sv[2], r, cull);
    if (count == 4)
        raster_with_state(s, &sv[0], &sv[2], &sv[3], r, cull);
}

void showroom_raster_model(Showroom *s, const AssetModel *model, float heading, int mode)
{
    if (!s || !model || !model->triangles || !(s->focal > 0))
        return;
    RasterLight lights;
    prepare_lights(s, &lights);
    const float ch = cosf(heading), sh = sinf(heading);
    const int room = mode == SHOWROOM_PASS_ROOM;
    // The room pass skips the pivot offset but is still turned by heading. Other passes shift in x
    // and z; height is left alone.
    const float px = room ? 0 : s->pivot[0], pz = room ? 0 : s->pivot[2] - s->drop;
    const float shadow_alpha = mode == SHOWROOM_PASS_SHADOW ? showroom_bottom_shadow(s) : 0.0f;
    for (int32_t i = 0; i < model->triangle_count; i++) {
        const AssetTriangle *t = &model->triangles[i];
        // An index out of range, including the environment's -2, gives null here; decode_state
        // picks the environment source itself.
        const AssetTexture *texture = t->texture >= 0 && t->texture < model->texture_count && model->textures
                                          ? &model->textures[t->texture]
                                          : nullptr;
        const float *q0 = t->v[0].position, *q1 = t->v[1].position, *q2 = t->v[2].position;
        float e1[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
        float e2[3] = {q2[0] - q0[0], q2[1] - q0[1], q2[2] - q0[2]};
        // The face normal, left at its raw length, stands in for vertex normals too short to use.
        // It is turned and normalised below like any other.
        float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        float cv[3][15];
        for (int k = 0; k < 3; k++) {
            const AssetVertex *v = &t->v[k];
            const float *p = v->position;
            // Turns the model about the vertical axis, then moves it: at a heading of 90 degrees a
            // point at x = 1 goes to z = -1. The normal below gets the same turn without the move.
            float world[3] = {p[0] * ch + p[2] * sh + px, p[1], p[2] * ch - p[0] * sh + pz};
            float rel[3] = {world[0] - s->eye[0], world[1] - s->eye[1], world[2] - s->eye[2]};
            float *c = cv[k];
            c[CV_X] = dot3(rel, s->right);
            c[CV_Y] = dot3(rel, s->up);
            c[CV_Z] = dot3(rel, s->forward);
            const float *vn = length3(v->normal) >= 1e-6f ? v->normal : face;
            float n[3] = {vn[2] * sh + vn[0] * ch, vn[1], vn[2] * ch - vn[0] * sh};
            float nl = length3(n);
            if (!(nl >= 1e-6f))
                nl = 1;
            for (float &x : n)
                x /= nl;
            c[CV_U] = v->uv[0];
            c[CV_V] = v->uv[1];
            // Writes three floats from each address, so the colour and specular entries of the
            // clip-vertex enum must stay consecutive.
            light_vertex(&lights, t, v, n, mode, &c[CV_R], &c[CV_SR]);
            c[CV_NX] = dot3(n, s->right);
            c[CV_NY] = dot3(n, s->up);
            // Clip-vertex z grows away from the eye, but sample_environment expects normals facing
            // the eye to have positive z.
            c[CV_NZ] = -dot3(n, s->forward);
            c[CV_A] = mode == SHOWROOM_PASS_SHADOW ? shadow_alpha : v->alpha;
        }
        RasterState r;
        // State is decoded for each triangle and drawing follows the model's order, which matters
        // for blending and for triangles that do not write depth.
        decode_state(s, t, texture, &r);
        clip_and_fill(s, cv, &r, t->state[RENDER_STATE_CULL]);
    }
}
