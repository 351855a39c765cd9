/*
 * render_model.cpp: decoded models onto the GPU: the interleaved vertex
 * buffer streamed through a fixed staging area, the draw batches with
 * their console state, boxes and bone masks, the group table, the merge
 * runs, the box tree, and the textures (shared by reference count between
 * models uploaded against one another); rewriting the vertices of meshes
 * rebuilt every few frames.
 */
#include "render/render_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

// A decoded model becomes a GpuModel in one pass over its triangles: each is converted into the
// staging area and at the same time added to the current batch or made to start a new one.
// Textures, group ranges, merge runs and the box tree follow, in that order, the last three built
// from the finished batches. A failure at any step goes through render_free_model, which copes
// with a half-built model. Models uploaded against another share its texture array through one
// counter on the heap. The update functions later rewrite the vertex buffer in place and do not
// change its size.
enum {
    STAGING_TRIANGLES = 2048,
    FIRST_BATCHES = 128,
    TREE_MIN_BATCHES = 64,
    POINTS_MAX = 276,
};

/* Converted vertices on their way into the buffer; the widest format. */
static float staging[STAGING_TRIANGLES * 3 * RENDER_MORPH_FLOATS];

// A separate alpha plane replaces the fourth byte of every texel in a temporary copy, so the
// caller's pixels stay as they are. Returns 0 for missing pixels, an empty size or a failed
// allocation.
uint32_t render_create_texture_rgba(int width, int height, const uint8_t *rgba, const uint8_t *alpha)
{
    if (!rgba || width < 1 || height < 1)
        return 0;
    if (!alpha)
        return render_create_rgba_texture(width, height, rgba);
    size_t texels = (size_t)width * (size_t)height;
    uint8_t *copy = (uint8_t *)malloc(texels * 4);
    if (!copy)
        return 0;
    memcpy(copy, rgba, texels * 4);
    for (size_t i = 0; i < texels; i++)
        copy[i * 4 + 3] = alpha[i];
    uint32_t name = render_create_rgba_texture(width, height, copy);
    free(copy);
    return name;
}

/* ---- vertices ---- */

static void face_normal(const AssetTriangle *t, float out[3])
{
    const float *a = t->v[0].position, *b = t->v[1].position, *c = t->v[2].position;
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges, not normalised: its length is twice the triangle's area, and
    // a triangle without area gives a zero normal.
    out[0] = e1[1] * e2[2] - e1[2] * e2[1];
    out[1] = e1[2] * e2[0] - e1[0] * e2[2];
    out[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

/* The 19 floats every format starts with. */
static void put_vertex(float *out, const AssetTriangle *t, int corner, const float face[3])
{
    const AssetVertex *v = &t->v[corner];
    const float *n = v->normal;
    // A vertex without a usable normal takes its face's. Neither is brought to unit length here.
    if (sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) < 1e-6f)
        n = face;
    memcpy(out + 0, v->position, 3 * sizeof(float));
    memcpy(out + 3, n, 3 * sizeof(float));
    memcpy(out + 6, v->uv, 2 * sizeof(float));
    memcpy(out + 8, v->color, 3 * sizeof(float));
    memcpy(out + 11, v->color1, 3 * sizeof(float));
    memcpy(out + 14, v->color2, 3 * sizeof(float));
    out[17] = v->scalar;
    out[18] = v->alpha;
}

// Writes three vertices in the plain format without gaps. Wider formats are spread out afterwards
// by fill_vertices.
static void put_triangle(float *out, const AssetTriangle *t)
{
    float face[3];
    face_normal(t, face);
    for (int c = 0; c < 3; c++)
        put_vertex(out + c * RENDER_VERTEX_FLOATS, t, c, face);
}

/* Bone indexes and weights after the common floats; 0 for a bone of 20 or
 * more or a weight that is negative or not finite. */
static int put_weights(float *out, const AssetVertexWeight *w)
{
    for (int i = 0; i < 4; i++) {
        // This test must come before batch_add_weights, which shifts by the bone number: below 20
        // the shift is valid and cannot reach bit 31, which has a meaning of its own there.
        if (w->bone[i] >= RENDER_MAX_BONES || !isfinite(w->weight[i]) || w->weight[i] < 0.0f)
            return 0;
        out[19 + i] = (float)w->bone[i];
        out[23 + i] = w->weight[i];
    }
    return 1;
}

// The second pose fills floats 19 to 30, the same places that bones and weights take in the
// skinned format, so a model can have only one of the two.
static void put_morph(float *out, const AssetSkinVertex *s)
{
    memcpy(out + 19, s->position, 3 * sizeof(float));
    memcpy(out + 22, s->normal, 3 * sizeof(float));
    memcpy(out + 25, s->uv, 2 * sizeof(float));
    memcpy(out + 27, s->color, 3 * sizeof(float));
    out[30] = s->alpha;
}

/* ---- batches ---- */

static int batch_joins(const GpuBatch *b, const AssetTriangle *t)
{
    // Compares a triangle with what batch_start stored from an earlier one, so a state field added
    // to one must be added to the other and to batches_equal. The reflective flag needs no test,
    // as it follows from the texture.
    return b->count < RENDER_BATCH_VERTICES && b->group == t->record && b->texture == t->texture &&
           b->alt_texture == t->alt_texture && b->blend == t->tag &&
           b->flat == (uint32_t)(t->kind == 0 || t->kind == 5) && b->specular_only == (uint32_t)(t->kind == 4) &&
           b->lamp_variant == t->pass && b->lamp_lens == t->zero &&
           memcmp(b->state, t->state, RENDER_STATE_BYTES) == 0 && b->fog_word == t->state_word;
}

static void batch_start(GpuBatch *b, const AssetTriangle *t, int32_t first)
{
    memset(b, 0, sizeof *b);
    b->first = first;
    b->texture = t->texture;
    b->reflective = t->texture == -2;
    b->flat = t->kind == 0 || t->kind == 5;
    b->specular_only = t->kind == 4;
    b->alt_texture = t->alt_texture;
    b->lamp_variant = t->pass;
    b->lamp_lens = t->zero;
    memcpy(b->state, t->state, RENDER_STATE_BYTES);
    b->fog_word = t->state_word;
    b->blend = t->tag;
    b->group = t->record;
    for (int i = 0; i < 3; i++) {
        // The box starts inside out, so the first point sets both ends. A box left untouched has
        // its minimum above its maximum, which boxes_valid refuses.
        b->box_min[i] = 1e30f;
        b->box_max[i] = -1e30f;
    }
    b->weight_min = 1e30f;
    b->weight_max = 0.0f;
}

/* A position that is not a number makes the box one too, which keeps the
 * batch out of the tree. */
static void box_add(GpuBatch *b, const float p[3])
{
    for (int i = 0; i < 3; i++) {
        // p != p holds only for a value that is not a number. Once stored it stays, because every
        // later comparison with it is false.
        if (p[i] < b->box_min[i] || p[i] != p[i])
            b->box_min[i] = p[i];
        if (p[i] > b->box_max[i] || p[i] != p[i])
            b->box_max[i] = p[i];
    }
}

/* The bone bits and weight range of one vertex; 0 for a sum that is not
 * finite. */
static int batch_add_weights(GpuBatch *b, const AssetVertexWeight *w)
{
    float sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        // Weights 0.5 on bone 3 and 0.25 on bone 7 set bits 3 and 7, a mask of 0x88, and give a
        // sum of 0.75 for the range.
        if (w->weight[i] > 0.0f)
            b->bone_mask |= 1u << w->bone[i];
        sum += w->weight[i];
    }
    if (!isfinite(sum))
        return 0;
    // A vertex with no weight at all is marked by bit 31 and left out of the weight range, so
    // weight_min is not pulled down to 0.
    if (sum == 0.0f) {
        b->bone_mask |= 1u << 31;
        return 1;
    }
    b->weight_min = fminf(b->weight_min, sum);
    b->weight_max = fmaxf(b->weight_max, sum);
    return 1;
}

/* Same draw state, for the merge runs. */
static int batches_equal(const GpuBatch *a, const GpuBatch *b)
{
    // The fields of batch_joins without the vertex limit. Neighbouring batches that are equal here
    // were therefore split only by that limit.
    return a->group == b->group && a->texture == b->texture && a->blend == b->blend && a->flat == b->flat &&
           a->specular_only == b->specular_only && a->reflective == b->reflective &&
           a->alt_texture == b->alt_texture && a->lamp_variant == b->lamp_variant && a->lamp_lens == b->lamp_lens &&
           memcmp(a->state, b->state, RENDER_STATE_BYTES) == 0 && a->fog_word == b->fog_word;
}

// Only the last batch is tried, so the triangles keep their source order, and a state that returns
// after another one starts a new batch. Returns 0 when memory runs out or the weights are refused.
static int add_triangle_batch(GpuModel *m, int32_t *capacity, const AssetModel *src, int32_t i)
{
    const AssetTriangle *t = &src->triangles[i];
    GpuBatch *last = m->batch_count ? &m->batches[m->batch_count - 1] : NULL;
    if (!last || !batch_joins(last, t)) {
        if (m->batch_count == *capacity) {
            int32_t grown = *capacity ? *capacity * 2 : FIRST_BATCHES;
            GpuBatch *b = (GpuBatch *)realloc(m->batches, (size_t)grown * sizeof *b);
            if (!b)
                return 0;
            // Stored at once, since realloc may have moved the array. If it fails, the old array
            // stays in the model and is freed with it.
            m->batches = b;
            *capacity = grown;
        }
        // Taken again from the array, because the earlier pointer may be stale after growing.
        last = &m->batches[m->batch_count++];
        batch_start(last, t, i * 3);
    }
    last->count += 3;
    for (int c = 0; c < 3; c++) {
        box_add(last, t->v[c].position);
        // The box holds both poses, and so also every position blended between them, as the blend
        // factor is at most 1.
        if (m->morph)
            box_add(last, src->skins[i].v[c].position);
        if (m->skinned && !batch_add_weights(last, &src->weights[i].v[c]))
            return 0;
    }
    return 1;
}

/* ---- textures ---- */

static int anisotropy_reported(void)
{
    // Under Vulkan the extension list is not asked.
    return video_vulkan_active() || SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic");
}

/* Level 0 at the power-of-two size with the used area in its corner, then
 * the console's own levels. */
static void upload_mips(GpuTexture *g, const AssetTexture *t)
{
    // Works on the texture that is bound, so it must directly follow the creation in
    // upload_texture. A used area of 100 x 60 in a 128 x 64 texture is copied row by row, and the
    // rest stays zero.
    int w = (int)t->width, h = (int)t->height;
    uint8_t *level0 = (uint8_t *)calloc((size_t)w * (size_t)h, 4);
    if (!level0)
        return;
    for (uint32_t y = 0; y < t->used_height; y++)
        for (uint32_t x = 0; x < t->used_width; x++) {
            uint8_t *p = level0 + ((size_t)y * w + x) * 4;
            size_t at = (size_t)y * t->used_width + x;
            memcpy(p, t->pixels + at * 4, 4);
            if (t->alpha)
                p[3] = t->alpha[at];
        }
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0);
    free(level0);
    g->width = w;
    g->height = h;
    int levels = 0;
    // Stops at the first missing level, so the chain has no gaps.
    for (int l = 1; l <= (int)t->mip_count && l <= ASSET_TEX_MAX_MIPS && t->mips[l - 1]; l++) {
        // Each side halves per level but stays at least 1: a 64 x 16 texture has 2 x 1 at level 5,
        // where 16 >> 5 would be 0.
        int lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
        gl.kivo_glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->mips[l - 1]);
        levels = l;
    }
    g->mip_count = (uint8_t)levels;
    // Sampling is limited to the levels that were uploaded; a mipmapped filter would otherwise
    // expect the chain down to 1 x 1 and find the texture incomplete.
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
}

static void upload_texture(GpuTexture *g, const AssetTexture *t, int anisotropy, float max_anisotropy)
{
    g->scale = 1;
    // A name of 0 does not fail the model. The texture's fields are filled all the same, and the
    // GL calls below are skipped.
    g->name = render_create_texture_rgba((int)t->used_width, (int)t->used_height, t->pixels, t->alpha);
    g->width = (int32_t)t->used_width;
    g->height = (int32_t)t->used_height;
    g->tex_width = (int32_t)t->width;
    g->tex_height = (int32_t)t->height;
    g->native_alpha = t->alpha != NULL;
    g->color_component = t->color_component;
    g->mip_count = t->mip_count;
    g->minify = t->min_filter;
    if (g->name && t->mip_count > 0)
        upload_mips(g, t);
    g->filter_applied = -1;
    g->max_anisotropy = g->default_anisotropy = 1.0f;
    if (anisotropy) {
        g->max_anisotropy = max_anisotropy;
        // Outside Vulkan the default is held at 8 even if the driver offers more, so a limit of 16
        // gives 8 and a limit of 4 gives 4.
        g->default_anisotropy = video_vulkan_active() ? 1.0f : fminf(max_anisotropy, 8.0f);
    }
    g->nearest = t->mag_filter == 0 && t->min_filter == 0;
    g->function = t->texture_function;
    g->wrap_s = t->wrap_u;
    g->wrap_t = t->wrap_v;
    g->region[0] = t->region_min_u;
    g->region[1] = t->region_max_u;
    g->region[2] = t->region_min_v;
    g->region[3] = t->region_max_v;
    // Only wrap modes 0 (repeat) and 1 (clamp) map onto GL's own here. For the others just the
    // mode and the region are recorded, and the sampling state stays as creation left it.
    if (g->name && g->wrap_s < 2 && g->wrap_t < 2) {
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, g->wrap_s == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, g->wrap_t == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // The mipmapped filter needs a chain, so one is generated when the texture brought no
        // levels of its own.
        if (g->mip_count == 0)
            gl.glGenerateMipmap(GL_TEXTURE_2D);
        if (anisotropy)
            gl.kivo_glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fminf(max_anisotropy, 8.0f));
    }
}

// Deletes the GL objects only; the GpuTexture belongs to the model's array. Names of 0 were never
// made and are skipped.
static void delete_texture_objects(GpuTexture *g)
{
    GLuint names[3] = {g->name, g->spin_textures[0], g->spin_textures[1]};
    for (GLuint n : names)
        if (n)
            gl.kivo_glDeleteTextures(1, &n);
    for (GLuint f : g->spin_framebuffers)
        if (f)
            gl.glDeleteFramebuffers(1, &f);
}

/* ---- groups, runs, tree ---- */

static int build_groups(GpuModel *m, uint32_t decoded_groups)
{
    // At least one group exists even if the model has none, so batches of group 0 have a place.
    m->group_count = decoded_groups ? decoded_groups : 1;
    m->groups = (GpuGroup *)calloc(m->group_count, sizeof *m->groups);
    if (!m->groups)
        return 0;
    for (int32_t i = 0; i < m->batch_count; i++) {
        uint32_t g = m->batches[i].group;
        // A group number outside the table refuses the whole model, as it would index past the
        // array.
        if (g >= m->group_count)
            return 0;
        // An end of 0 means the group is still empty, since any batch sets it to at least 1.
        // Batches 4 and 6 of a group give first 4 and end 7, a range that covers batch 5 as well,
        // whatever its group.
        if (m->groups[g].end == 0)
            m->groups[g].first = i;
        m->groups[g].end = i + 1;
    }
    return 1;
}

static void build_runs(GpuModel *m)
{
    // Walking backwards means the next batch already knows the end of its run, so one look ahead
    // is enough. For three equal batches 5, 6 and 7, all get run_end 8.
    for (int32_t i = m->batch_count - 1; i >= 0; i--) {
        GpuBatch *b = &m->batches[i];
        b->run_end = i + 1;
        if (i + 1 < m->batch_count) {
            const GpuBatch *next = &m->batches[i + 1];
            // Equality includes the blend field, so with this test a blended batch neither joins a
            // run nor extends one.
            if (next->first == b->first + b->count && !next->blend && batches_equal(b, next))
                b->run_end = next->run_end;
        }
    }
}

static int boxes_valid(const GpuModel *m)
{
    for (int32_t i = 0; i < m->batch_count; i++)
        for (int a = 0; a < 3; a++) {
            float lo = m->batches[i].box_min[a], hi = m->batches[i].box_max[a];
            if (!isfinite(lo) || !isfinite(hi) || lo > hi)
                return 0;
        }
    return 1;
}

// Returns 1 without a tree where one is not used, so an empty tree is no error; 0 means only that
// memory ran out. Bones move vertices away from the stored boxes, and small models are left
// without a tree.
static int build_tree(GpuModel *m)
{
    if (m->skinned || m->morph || m->batch_count < TREE_MIN_BATCHES)
        return 1;
    if (!boxes_valid(m))
        return 1;
    BatchTree *t = &m->tree;
    uint32_t n = (uint32_t)m->batch_count;
    // A binary tree over n leaves has at most 2n - 1 nodes, so twice the batch count is enough.
    t->nodes = (BatchTreeNode *)calloc((size_t)n * 2, sizeof *t->nodes);
    t->order = (uint32_t *)malloc((size_t)n * sizeof *t->order);
    t->visible = (uint8_t *)calloc(n, 1);
    if (!t->nodes || !t->order || !t->visible)
        return 0;
    for (uint32_t i = 0; i < n; i++)
        t->order[i] = i;
    t->batch_count = n;
    t->node_count = 0;
    // The boxes are read in place inside the batches: the first box_min is the start and the size
    // of a GpuBatch the step.
    render_build_batch_tree(t, (const uint8_t *)m->batches[0].box_min, sizeof(GpuBatch), 0, n);
    return 1;
}

// Zeroed after freeing, so the tree reads as empty and a second call does no harm.
static void free_tree(BatchTree *t)
{
    free(t->nodes);
    free(t->order);
    free(t->visible);
    memset(t, 0, sizeof *t);
}

/* ---- the vertex buffer ---- */

static int model_floats(const GpuModel *m)
{
    return m->skinned ? RENDER_SKINNED_FLOATS : (m->morph ? RENDER_MORPH_FLOATS : RENDER_VERTEX_FLOATS);
}

// Expects the model's vertex array and buffer to be bound, because each pointer call records the
// buffer bound at that moment. Offsets count floats and must match put_vertex, put_weights and
// put_morph. Location 6 takes scalar and alpha together, and location 12 the second pose's colour
// with its alpha.
static void set_attributes(int floats)
{
    GLsizei stride = floats * (GLsizei)sizeof(float);
    static const struct {
        GLuint location;
        GLint size;
        int offset;
    } common[7] = {{0, 3, 0}, {1, 3, 3}, {2, 2, 6}, {3, 3, 8}, {4, 3, 11}, {5, 3, 14}, {6, 2, 17}};
    static const struct {
        GLuint location;
        GLint size;
        int offset;
    } skinned[2] = {{7, 4, 19}, {8, 4, 23}}, morph[4] = {{9, 3, 19}, {10, 3, 22}, {11, 2, 25}, {12, 4, 27}};
    for (const auto &a : common) {
        gl.glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                 (const void *)(uintptr_t)(a.offset * sizeof(float)));
        gl.glEnableVertexAttribArray(a.location);
    }
    if (floats == RENDER_SKINNED_FLOATS)
        for (const auto &a : skinned) {
            gl.glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                     (const void *)(uintptr_t)(a.offset * sizeof(float)));
            gl.glEnableVertexAttribArray(a.location);
        }
    if (floats == RENDER_MORPH_FLOATS)
        for (const auto &a : morph) {
            gl.glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                     (const void *)(uintptr_t)(a.offset * sizeof(float)));
            gl.glEnableVertexAttribArray(a.location);
        }
}

/* Converts every triangle into the bound buffer, 2048 at a time, and
 * makes the batches alongside. */
static int fill_vertices(GpuModel *m, const AssetModel *src)
{
    int floats = model_floats(m);
    int32_t capacity = 0;
    int32_t staged = 0, staged_from = 0;
    for (int32_t i = 0; i < src->triangle_count; i++) {
        const AssetTriangle *t = &src->triangles[i];
        // Staged triangles lie packed at the stride of this model's format, which is why the area
        // is sized for the widest one.
        float *tri = staging + (size_t)staged * 3 * floats;
        float common[3 * RENDER_VERTEX_FLOATS];
        put_triangle(common, t);
        for (int c = 0; c < 3; c++) {
            float *v = tri + c * floats;
            memcpy(v, common + c * RENDER_VERTEX_FLOATS, RENDER_VERTEX_FLOATS * sizeof(float));
            // Weights are checked here, before add_triangle_batch uses the bone numbers for its
            // mask.
            if (m->skinned && !put_weights(v, &src->weights[i].v[c]))
                return 0;
            if (m->morph)
                put_morph(v, &src->skins[i].v[c]);
        }
        if (!add_triangle_batch(m, &capacity, src, i))
            return 0;
        staged++;
        // Sends a full area, or what remains at the last triangle. 5000 triangles go out as 2048,
        // 2048 and 904; in the plain format the last piece starts at 4096 * 3 * 19 * 4 = 933888
        // bytes.
        if (staged == STAGING_TRIANGLES || i == src->triangle_count - 1) {
            GLsizeiptr bytes = (GLsizeiptr)staged * 3 * floats * (GLsizeiptr)sizeof(float);
            GLintptr offset = (GLintptr)staged_from * 3 * floats * (GLintptr)sizeof(float);
            gl.glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, staging);
            staged_from = i + 1;
            staged = 0;
        }
    }
    return 1;
}

static int upload_textures(GpuModel *m, const AssetModel *src)
{
    int count = src->texture_count > 0 && src->textures ? src->texture_count : 0;
    // One entry is allocated even without textures, because calloc of zero items may return null,
    // which would count as a failure here.
    m->textures = (GpuTexture *)calloc(count > 0 ? (size_t)count : 1, sizeof *m->textures);
    m->texture_refs = (int32_t *)malloc(sizeof *m->texture_refs);
    if (!m->textures || !m->texture_refs)
        return 0;
    *m->texture_refs = 1;
    int anisotropy = count > 0 && anisotropy_reported();
    float max_anisotropy = 1.0f;
    if (anisotropy)
        gl.kivo_glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_anisotropy);
    for (int i = 0; i < count; i++)
        upload_texture(&m->textures[i], &src->textures[i], anisotropy, max_anisotropy);
    return 1;
}

GpuModel *render_upload_model(const AssetModel *model)
{
    return render_upload_model_shared(model, NULL);
}

// With share, the new model uses that model's textures instead of uploading its own, so both must
// have the same number of them. The two can be freed in either order. A model with no triangles is
// accepted and gets no batches. Returns null for refused input or a failed step.
GpuModel *render_upload_model_shared(const AssetModel *model, GpuModel *share)
{
    if (!model || !render_init_main_program())
        return NULL;
    int decoded_textures = model->texture_count > 0 && model->textures ? model->texture_count : 0;
    if (share && decoded_textures != share->texture_count)
        return NULL;
    if (model->triangle_count < 0 || (model->triangle_count > 0 && !model->triangles))
        return NULL;
    GpuModel *m = (GpuModel *)calloc(1, sizeof *m);
    if (!m)
        return NULL;
    m->skinned = model->weights != NULL;
    m->morph = model->skins != NULL;
    // Skinning and morphing exclude each other, as their extra floats share the same places. The
    // blend factor must be above 0 and at most 1.
    if (m->morph && (m->skinned || !isfinite(model->blend_factor) || !(model->blend_factor > 0.0f) ||
                     model->blend_factor > 1.0f)) {
        free(m);
        return NULL;
    }
    m->morph_color = model->pose != 0;
    m->morph_weight = model->blend_factor;
    // The count is raised before any step that can fail, so that render_free_model on the error
    // path lowers it again and leaves the other model's textures alone.
    if (share) {
        m->textures = share->textures;
        m->texture_refs = share->texture_refs;
        (*m->texture_refs)++;
    }
    m->texture_count = decoded_textures;
    gl.glGenVertexArrays(1, &m->vao);
    gl.glGenBuffers(1, &m->vbo);
    gl.glBindVertexArray(m->vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    int floats = model_floats(m);
    // Reserves the whole buffer without data, as fill_vertices then writes it piece by piece.
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)model->triangle_count * 3 * floats * (GLsizeiptr)sizeof(float), NULL,
                    GL_STATIC_DRAW);
    int ok = fill_vertices(m, model);
    if (ok)
        set_attributes(floats);
    gl.glBindVertexArray(0);
    if (ok && !share)
        ok = upload_textures(m, model);
    if (ok)
        ok = build_groups(m, model->record_count);
    if (ok) {
        // Runs and tree read the finished batches, whose array no longer moves from here on.
        build_runs(m);
        ok = build_tree(m);
    }
    if (!ok) {
        render_free_model(m);
        return NULL;
    }
    m->vertex_count = model->triangle_count * 3;
    return m;
}

void render_free_model(GpuModel *model)
{
    if (!model)
        return;
    // The last model holding the textures deletes them; the others only lower the count.
    if (model->texture_refs && --*model->texture_refs == 0) {
        for (int32_t i = 0; i < model->texture_count; i++)
            delete_texture_objects(&model->textures[i]);
        free(model->textures);
        free(model->texture_refs);
    } else if (!model->texture_refs) {
        // An upload that stopped before the counter existed has made no GL textures, so only the
        // array is freed.
        free(model->textures);
    }
    if (model->vbo)
        gl.glDeleteBuffers(1, &model->vbo);
    if (model->vao)
        gl.glDeleteVertexArrays(1, &model->vao);
    free_tree(&model->tree);
    free(model->batches);
    free(model->groups);
    free(model);
}

/* ---- rewriting vertices ---- */

static float *update_staging;
// The staging area for updates only grows and is kept between calls, so models rebuilt every few
// frames do not allocate each time.
static size_t update_staging_floats;

// Takes plain models only, with exactly the triangle count of the upload. Batches keep their
// ranges, state and boxes, so the source must hold its triangles in the same order with the same
// draw state.
int render_update_model_vertices(GpuModel *model, const AssetModel *source)
{
    if (!model || !source || model->skinned || model->morph || model->batch_count == 0)
        return 0;
    // Multiplied in 64 bits, so a huge count cannot overflow and match by accident.
    if (source->triangle_count < 0 || (int64_t)source->triangle_count * 3 != model->vertex_count ||
        !source->triangles)
        return 0;
    size_t need = (size_t)source->triangle_count * 3 * RENDER_VERTEX_FLOATS;
    if (need > update_staging_floats) {
        // If growing fails, the old area and its size remain valid for the next call.
        float *grown = (float *)realloc(update_staging, need * sizeof(float));
        if (!grown)
            return 0;
        update_staging = grown;
        update_staging_floats = need;
    }
    for (int32_t i = 0; i < source->triangle_count; i++)
        put_triangle(update_staging + (size_t)i * 3 * RENDER_VERTEX_FLOATS, &source->triangles[i]);
    gl.glBindBuffer(GL_ARRAY_BUFFER, model->vbo);
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(need * sizeof(float)), update_staging);
    return 1;
}

// For a model of one batch, with as many points as it has vertices and at most 276. Returns 1 once
// the positions are in the buffer.
int render_update_model_points(GpuModel *model, const float *points, uint32_t count, float alpha)
{
    if (!model || !points || model->skinned || model->morph || model->batch_count != 1 || count > POINTS_MAX ||
        (int64_t)count != model->vertex_count)
        return 0;
    static float vertices[(int)POINTS_MAX * (int)RENDER_VERTEX_FLOATS];
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    // Everything not set below is 0: texture coordinates, colours and the scalar.
    memset(vertices, 0, (size_t)count * RENDER_VERTEX_FLOATS * sizeof(float));
    for (uint32_t i = 0; i < count; i++) {
        float *v = vertices + (size_t)i * RENDER_VERTEX_FLOATS;
        for (int a = 0; a < 3; a++) {
            float p = points[i * 3 + a];
            // A value that is not finite ends the update before the box or the buffer is touched,
            // so the model keeps its last shape.
            if (!isfinite(p))
                return 0;
            v[a] = p;
            lo[a] = fminf(lo[a], p);
            hi[a] = fmaxf(hi[a], p);
        }
        // Floats 3 to 5 are the normal, which becomes (0, 1, 0) for every point; float 18 is the
        // alpha.
        v[4] = 1.0f;
        v[18] = alpha;
    }
    // The box follows the new points. A model of one batch is below the tree's minimum of 64, so
    // there is no tree to rebuild.
    memcpy(model->batches[0].box_min, lo, sizeof lo);
    memcpy(model->batches[0].box_max, hi, sizeof hi);
    gl.glBindBuffer(GL_ARRAY_BUFFER, model->vbo);
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)((size_t)count * RENDER_VERTEX_FLOATS * sizeof(float)),
                       vertices);
    return 1;
}
