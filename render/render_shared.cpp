/*
 * render_shared.cpp: pieces the model draw and the race view share: the
 * box of a skinned batch after its bone palette moved it, the console's
 * blend equation and depth test as GL state, the textures of camera-space
 * quads and the soft blob quad model.
 */
#include "render/render_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

void render_skinned_box(const float box_min[3], const float box_max[3], uint32_t bone_mask, float weight_min,
                        float weight_max, const float palette[RENDER_MAX_BONES][16], float out_min[3],
                        float out_max[3])
{
    float c[3], e[3];
    for (int j = 0; j < 3; j++) {
        out_min[j] = 1e30f;
        out_max[j] = -1e30f;
        c[j] = (box_min[j] + box_max[j]) * 0.5f;
        e[j] = (box_max[j] - box_min[j]) * 0.5f;
    }
    int any_bone = 0;
    for (int b = 0; b < RENDER_MAX_BONES; b++) {
        if (!(bone_mask & (1u << b)))
            continue;
        any_bone = 1;
        /* column-major: element (row j, column k) at [k * 4 + j] */
        const float *m = palette[b];
        for (int j = 0; j < 3; j++) {
            float v = m[j] * c[0] + m[4 + j] * c[1] + m[8 + j] * c[2] + m[12 + j];
            float r = fabsf(m[j]) * e[0] + fabsf(m[4 + j]) * e[1] + fabsf(m[8 + j]) * e[2];
            out_min[j] = fminf(out_min[j], v - r);
            out_max[j] = fmaxf(out_max[j], v + r);
        }
    }
    if (any_bone)
        for (int j = 0; j < 3; j++) {
            float lo = out_min[j], hi = out_max[j];
            float p[4] = {lo * weight_min, lo * weight_max, hi * weight_min, hi * weight_max};
            out_min[j] = fminf(fminf(p[0], p[1]), fminf(p[2], p[3]));
            out_max[j] = fmaxf(fmaxf(p[0], p[1]), fmaxf(p[2], p[3]));
        }
    if (bone_mask & (1u << 31))
        for (int j = 0; j < 3; j++) {
            out_min[j] = fminf(out_min[j], box_min[j]);
            out_max[j] = fmaxf(out_max[j], box_max[j]);
        }
}

/* The console's blend equation (A - B) x C + D: A, B and D pick source
 * colour (0), destination colour (1) or zero (2, and the reserved 3); C
 * picks source alpha, destination alpha or the fixed alpha. */
void render_apply_blend_state(const GpuBatch *batch)
{
    if (!batch->blend) {
        gl.kivo_glDisable(GL_BLEND);
        return;
    }
    uint8_t selector = batch->state[RENDER_STATE_BLEND];
    int a = selector & 3, b = (selector >> 2) & 3, c = (selector >> 4) & 3, d = (selector >> 6) & 3;
    GLenum alpha, one_minus;
    if (c == 0) {
        alpha = GL_SRC_ALPHA;
        one_minus = GL_ONE_MINUS_SRC_ALPHA;
    } else if (c == 1) {
        alpha = GL_DST_ALPHA;
        one_minus = GL_ONE_MINUS_DST_ALPHA;
    } else {
        alpha = GL_CONSTANT_ALPHA;
        one_minus = GL_ONE_MINUS_CONSTANT_ALPHA;
    }
    int s = (a == 0) - (b == 0), t = (a == 1) - (b == 1);
    GLenum source, destination;
    int source_negated = 0, destination_negated = 0;
    if (s == 0)
        source = d == 0 ? GL_ONE : GL_ZERO;
    else if (s == 1)
        source = d == 0 ? GL_ONE : alpha;
    else if (d == 0)
        source = one_minus;
    else {
        source = alpha;
        source_negated = 1;
    }
    if (t == 0)
        destination = d == 1 ? GL_ONE : GL_ZERO;
    else if (t == 1)
        destination = d == 1 ? GL_ONE : alpha;
    else if (d == 1)
        destination = one_minus;
    else {
        destination = alpha;
        destination_negated = 1;
    }
    GLenum equation = GL_FUNC_ADD;
    if (source_negated && destination_negated) {
        /* both terms negative: the clamped result is zero */
        source = destination = GL_ZERO;
    } else if (source_negated) {
        equation = GL_FUNC_REVERSE_SUBTRACT;
    } else if (destination_negated) {
        equation = GL_FUNC_SUBTRACT;
    }
    float fixed = (float)batch->state[RENDER_STATE_FIXED_ALPHA] / 128.0f;
    gl.kivo_glEnable(GL_BLEND);
    gl.glBlendEquationSeparate(equation, GL_FUNC_ADD);
    gl.glBlendFuncSeparate(source, destination, GL_ONE, GL_ZERO);
    gl.kivo_glBlendColor(0.0f, 0.0f, 0.0f, fixed < 1.0f ? fixed : 1.0f);
}

/* Method 2 passes nearer-or-equal fragments and method 3 nearer ones, as
 * the console's 1/z test does: with depth writes off, method 3 is biased
 * to let equal depths through, so that second passes over the same
 * surface show. */
void render_apply_depth_test(const uint8_t state[RENDER_STATE_BYTES], int write)
{
    gl.kivo_glEnable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_POLYGON_OFFSET_FILL);
    GLenum func = GL_ALWAYS;
    if (state[RENDER_STATE_DEPTH_TEST]) {
        switch (state[RENDER_STATE_DEPTH_FUNC] & 3) {
        case 0:
            func = GL_NEVER;
            break;
        case 1:
            func = GL_ALWAYS;
            break;
        case 2:
            func = render_depth_func_nearer(1);
            break;
        default:
            func = render_depth_func_nearer(state[RENDER_STATE_DEPTH_WRITE] == 0);
            break;
        }
    }
    gl.kivo_glDepthFunc(func);
    gl.kivo_glDepthMask(write ? GL_TRUE : GL_FALSE);
}

/* ---- quad textures ---- */

uint32_t *render_create_quad_texture(const AssetTexture *texture)
{
    if (!texture || !texture->pixels || !render_init_main_program())
        return NULL;
    uint32_t *handle = (uint32_t *)malloc(sizeof *handle);
    if (!handle)
        return NULL;
    *handle = render_create_texture_rgba((int)texture->used_width, (int)texture->used_height, texture->pixels,
                                         texture->alpha);
    if (!*handle) {
        free(handle);
        return NULL;
    }
    GLint filter = texture->mag_filter != 0 && texture->min_filter != 0 ? GL_LINEAR : GL_NEAREST;
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return handle;
}

void render_free_quad_texture(uint32_t *handle)
{
    if (!handle)
        return;
    if (*handle)
        gl.kivo_glDeleteTextures(1, handle);
    free(handle);
}

/* ---- the soft blob quad ---- */

enum { GLOW_SIZE = 64 };

static void glow_vertex(AssetVertex *v, float x, float z)
{
    memset(v, 0, sizeof *v);
    v->position[0] = x;
    v->position[2] = z;
    v->uv[0] = (x + 1.0f) * 0.5f;
    v->uv[1] = (z + 1.0f) * 0.5f;
    v->normal[1] = 1.0f;
    v->scalar = 16.0f;
    v->alpha = 1.0f;
}

GpuModel *render_make_glow_quad(void)
{
    static uint8_t pixels[GLOW_SIZE * GLOW_SIZE * 4], alpha[GLOW_SIZE * GLOW_SIZE];
    for (int j = 0; j < GLOW_SIZE; j++)
        for (int i = 0; i < GLOW_SIZE; i++) {
            float u = ((float)i + 0.5f) * 0.03125f - 1.0f, v = ((float)j + 0.5f) * 0.03125f - 1.0f;
            float q = u * u + v * v;
            float s = (1.0f - q) / 0.3f;
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            float a = floorf(expf(-3.0f * q) * s * s * (3.0f - 2.0f * s) * 128.0f + 0.5f);
            uint8_t *p = pixels + ((size_t)j * GLOW_SIZE + i) * 4;
            p[0] = p[1] = p[2] = 0;
            p[3] = alpha[j * GLOW_SIZE + i] = (uint8_t)a;
        }
    AssetTexture texture = {};
    texture.used_width = texture.used_height = texture.width = texture.height = GLOW_SIZE;
    texture.pixels = pixels;
    texture.alpha = alpha;
    texture.color_component = 1;
    texture.wrap_u = texture.wrap_v = ASSET_WRAP_CLAMP;

    static const float corners[2][3][2] = {{{-1, -1}, {1, -1}, {1, 1}}, {{-1, -1}, {1, 1}, {-1, 1}}};
    AssetTriangle triangles[2] = {};
    for (int t = 0; t < 2; t++) {
        AssetTriangle *tri = &triangles[t];
        for (int c = 0; c < 3; c++)
            glow_vertex(&tri->v[c], corners[t][c][0], corners[t][c][1]);
        tri->texture = 0;
        tri->kind = 1;
        tri->tag = 1;
        /* blended over the ground it lies on: no depth writes, no alpha
         * test, seen from either side */
        tri->state[RENDER_STATE_BLEND] = 0x44;
        tri->state[RENDER_STATE_FIXED_ALPHA] = 128;
        tri->state[RENDER_STATE_DEPTH_TEST] = 1;
        tri->state[RENDER_STATE_DEPTH_FUNC] = 2;
    }
    AssetModel model = {};
    model.triangles = triangles;
    model.triangle_count = model.triangle_capacity = 2;
    model.record_count = 1;
    model.textures = &texture;
    model.texture_count = 1;
    return render_upload_model(&model);
}
