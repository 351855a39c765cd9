/*
 * render_shadow_map.cpp: shadow maps seen from a light. Casters are drawn
 * by a program of their own that packs the depth into the red, green and
 * blue bytes of a colour texture and the caster's opacity into alpha, so
 * that the main program reads both with one fetch. The sun map is an
 * orthographic cube around a focus whose origin moves in whole texels,
 * which keeps shadow edges from crawling; the car lamps' atlas uses the
 * same map with perspective tiles. One map at a time is the receiver the
 * model draw samples.
 */
#include "render/render_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#ifndef GL_DITHER
#define GL_DITHER 0x0BD0
#endif

// The projection yields 0 to 1 across the map, so x and y are doubled and shifted to GL's -1 to 1;
// the perspective branch does it with q.w because the divide comes later. The depth varying
// carries q.z undivided, so the value packed into the colour does not depend on the depth buffer's
// direction or curve.
const char render_caster_vertex_text[] =
    "#version 330 core\nlayout(location=0) in vec3 p;layout(location=2)in vec2 uv;layout(location=6)in vec2 "
    "shine_alpha;out vec2 coords;out float alpha; uniform mat4 projection;uniform mat3 rot;uniform vec3 pos;uniform "
    "float reverse;uniform int perspective;out float depth;void main(){coords=uv;alpha=shine_alpha.y;vec4 "
    "q=projection*vec4(rot*p+pos,1.);depth=q.z;gl_Position=perspective==1?vec4(q.xy*2.-q.ww,reverse>0.?.05:q.w-.1,q."
    "w):vec4(q.xy*2.-1.,reverse>0.?1.-q.z:q.z*2.-1.,1.);}\n";

// Alpha counts 128 as full: a texel of 64 times a vertex alpha of 0.5 gives 32, the number the
// alpha test compares with its reference. Texels that round to 0 are discarded, so clear parts of
// a texture cast nothing. A depth of 0.5 becomes 8388608 and is stored as bytes 128, 0, 0. The
// alpha written is the opacity uniform, not the caster's own alpha.
const char render_caster_fragment_text[] =
    "#version 330 core\nin float depth;out vec4 o;uniform float opacity;in vec2 coords;in float alpha;uniform "
    "sampler2D image;uniform vec2 texsize;uniform ivec4 texmode;uniform ivec4 alpha_test;uniform ivec2 wrap,size;uniform "
    "ivec4 region;int addr(int at,int size,int mode,int mn,int mx){if(mode==0)return "
    "at-size*int(floor(float(at)/float(size)));if(mode==3)return clamp((at&mn)|mx,0,size-1);if(mode==2)return "
    "clamp(at,mn,mx);return clamp(at,0,size-1);}vec4 alphaTexel(){ivec2 "
    "p=ivec2(floor(coords*texsize));p=ivec2(addr(p.x,size.x,wrap.x,region.x,region.y),addr(p.y,size.y,wrap.y,region.z,"
    "region.w));return texelFetch(image,p,0);}void main(){if(depth<0.||depth>1.)discard;float "
    "a=alpha;if(texmode.w==1&&texmode.x==1){float ta=texmode.z==1?alphaTexel().a*255.:128.;a=ta/"
    "128.;if(texmode.y==0)a*=alpha;else if(texmode.y==2)a+=alpha;}a=floor(clamp(a*128.,0.,255.)+.5);if(alpha_test.x=="
    "1){int f=alpha_test.y;float r=float(alpha_test.z);bool "
    "pass=f==1||(f==2&&a<r)||(f==3&&a<=r)||(f==4&&a==r)||(f==5&&a>=r)||(f==6&&a>r)||(f==7&&a!=r);if(!pass)discard;}"
    "if(a<1.)discard;float d=floor(clamp(depth,0.,1.)*16777215.+.5);vec3 "
    "bytes=vec3(floor(d/65536.),mod(floor(d/256.),256.),mod(d,256.));o=vec4(bytes/255.,opacity);}\n";

// Borrowed, not owned: NULL means no shadow is received. Beginning a map clears it, and freeing
// the map it points to clears it too.
static ShadowMap *active_receiver;

static int finite3(const float v[3])
{
    return isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]);
}

// The strings must match the uniform names in the two shader texts. A name that is not found gives
// -1, which GL ignores silently when the uniform is set.
static void map_locations(ShadowMap *m)
{
    GLuint p = m->program;
    ShadowMapUniforms *u = &m->u;
    u->projection = gl.glGetUniformLocation(p, "projection");
    u->rot = gl.glGetUniformLocation(p, "rot");
    u->pos = gl.glGetUniformLocation(p, "pos");
    u->reverse = gl.glGetUniformLocation(p, "reverse");
    u->opacity = gl.glGetUniformLocation(p, "opacity");
    u->image = gl.glGetUniformLocation(p, "image");
    u->texsize = gl.glGetUniformLocation(p, "texsize");
    u->texmode = gl.glGetUniformLocation(p, "texmode");
    u->alpha_test = gl.glGetUniformLocation(p, "alpha_test");
    u->perspective = gl.glGetUniformLocation(p, "perspective");
    u->wrap = gl.glGetUniformLocation(p, "wrap");
    u->region = gl.glGetUniformLocation(p, "region");
    u->size = gl.glGetUniformLocation(p, "size");
}

static ShadowMap *create_map(void)
{
    // Zeroed memory leaves width and height at 0, so the first begin finds a size mismatch and
    // allocates the storage; here the GL objects are just names.
    ShadowMap *m = (ShadowMap *)calloc(1, sizeof *m);
    if (!m)
        return NULL;
    m->program = video_build_program(render_caster_vertex_text, render_caster_fragment_text);
    if (!m->program) {
        free(m);
        return NULL;
    }
    map_locations(m);
    gl.kivo_glGenTextures(1, &m->texture);
    gl.glGenFramebuffers(1, &m->framebuffer);
    gl.glGenRenderbuffers(1, &m->depth_buffer);
    return m;
}

/* The largest texture and renderbuffer the driver takes, asked once. */
static int size_fits(int width, int height)
{
    static GLint limit;
    if (!limit) {
        GLint texture = 0, renderbuffer = 0;
        gl.kivo_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
        gl.kivo_glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        // The colour texture and the depth renderbuffer share one size, so the smaller limit
        // rules. Zero doubles as "not asked yet", which is why a failed query falls back to a
        // positive value.
        limit = texture < renderbuffer ? texture : renderbuffer;
        if (limit <= 0)
            limit = 2048;
    }
    return width <= limit && height <= limit;
}

/* A new texture and depth-stencil buffer of the size; 1 when the
 * framebuffer is complete. */
static int allocate(ShadowMap *m, int width, int height)
{
    // Works on whatever is bound: the caller must already have bound the map's texture and
    // framebuffer.
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    // Filtering would average the packed bytes separately and break the depth: 00FFFF and 010000
    // are neighbours, yet their byte averages give about 007F7F, half of either.
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m->texture, 0);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m->depth_buffer);
    // Reversed depth gets a floating-point buffer, the other direction a 24-bit integer one.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, video_reversed_depth ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8, width,
                             height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m->depth_buffer);
    return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The result must not share storage with an input, as out[0] is written before a[0] and b[0] are
// read for the other two.
static void cross3(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

/* Rows right, up and forward over an extent of E units, each origin
 * snapped to a whole texel of the focus. */
static void sun_projection(ShadowMap *m, const float focus[3], const float forward[3], int width)
{
    float aux[3] = {0.0f, 1.0f, 0.0f};
    // A light close to vertical is nearly parallel to the y axis, and the cross product would
    // shrink towards zero before the division by its length. Switching to the z axis keeps that
    // length well above zero: a forward of (0, -1, 0) gives right as (-1, 0, 0).
    if (fabsf(forward[1]) > 0.95f) {
        aux[1] = 0.0f;
        aux[2] = 1.0f;
    }
    float right[3], up[3];
    cross3(forward, aux, right);
    float l = sqrtf(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
    for (int k = 0; k < 3; k++)
        right[k] /= l;
    // Needs no normalising, since right and forward are perpendicular unit vectors.
    cross3(right, forward, up);
    float extent = render_switches.daylight ? 128.0f : 32.0f;
    // The world size of one texel: 128 units over a width of 1024 give 0.125. The step comes from
    // the width alone, so it is a whole texel vertically as well when the map is square.
    float texel = extent / (float)width;
    const float *axes[3] = {right, up, forward};
    memset(m->projection, 0, sizeof m->projection);
    for (int r = 0; r < 3; r++) {
        const float *a = axes[r];
        float along = a[0] * focus[0] + a[1] * focus[1] + a[2] * focus[2];
        for (int c = 0; c < 3; c++)
            m->projection[c * 4 + r] = a[c] / extent;
        // Puts the snapped focus at 0.5. With an extent of 128 and a texel of 0.125, a focus 10.07
        // along the axis snaps to 10.125, so the offset is 0.5 - 0.0791 = 0.4209, and it stays
        // there until the focus crosses into the next step.
        m->projection[12 + r] = 0.5f - floorf(along / texel + 0.5f) * texel / extent;
    }
    m->projection[15] = 1.0f;
}

// Creates the map in an empty slot, saves the GL state it will disturb and makes the map the draw
// target. After a 1 the caller draws casters and then calls render_end_shadow_map; after a 0 there
// is nothing to end, though the slot may hold a map that still has to be freed.
int render_begin_shadow_map(ShadowMap **slot, const float focus[3], const float light_dir[3], int width, int height)
{
    if (!slot || !focus || !light_dir || width <= 0 || height <= 0 || !finite3(focus) || !size_fits(width, height))
        return 0;
    float f = sqrtf(light_dir[0] * light_dir[0] + light_dir[1] * light_dir[1] + light_dir[2] * light_dir[2]);
    // Written as a negated comparison so that a NaN length is refused along with a zero one.
    if (!(f >= 1e-6f) || !isfinite(f))
        return 0;
    if (!*slot) {
        *slot = create_map();
        if (!*slot)
            return 0;
    }
    ShadowMap *m = *slot;
    // From here on no map is the receiver, even if another one was; it has to be set again once
    // the casters are drawn.
    active_receiver = NULL;
    m->draw_count = 0;
    // Each begin returns to an orthographic map, so perspective and merge_runs count only when set
    // after this call.
    m->perspective = m->merge_runs = 0;

    // Draw and read bindings are saved apart because binding GL_FRAMEBUFFER below replaces both.
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m->saved_framebuffer);
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m->saved_read_framebuffer);
    memcpy(m->saved_viewport, render_pass.viewport, sizeof m->saved_viewport);
    m->scissor_was_on = gl.kivo_glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    m->dither_was_on = gl.kivo_glIsEnabled(GL_DITHER) == GL_TRUE;
    gl.kivo_glGetIntegerv(GL_SCISSOR_BOX, m->saved_scissor);
    // Dithering may nudge a stored byte, and one step in the red byte is 1/256 of the whole depth
    // range.
    gl.kivo_glDisable(GL_DITHER);

    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, m->texture);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m->framebuffer);
    // Storage is kept between frames while the size stays the same.
    if (width != m->width || height != m->height) {
        if (!allocate(m, width, height)) {
            gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)m->saved_framebuffer);
            gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)m->saved_read_framebuffer);
            if (m->dither_was_on)
                gl.kivo_glEnable(GL_DITHER);
            // Forgetting the size makes the next begin try the allocation again instead of drawing
            // into an incomplete framebuffer.
            m->width = m->height = 0;
            return 0;
        }
        m->width = width;
        m->height = height;
    }

    const float forward[3] = {light_dir[0] / f, light_dir[1] / f, light_dir[2] / f};
    sun_projection(m, focus, forward, width);

    gl.kivo_glViewport(0, 0, width, height);
    // Scissor and write masks also limit glClear, so they must be opened before the clear below or
    // old texels would survive.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    // Blending would mix the depth bytes of two casters into a depth that belongs to neither.
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glEnable(GL_DEPTH_TEST);
    gl.kivo_glDepthFunc(render_depth_func_nearer(0));
    gl.kivo_glDepthMask(GL_TRUE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // White unpacks to the farthest depth, 1.0, and alpha 0 is no opacity, so a texel no caster
    // touches holds no shadow.
    gl.kivo_glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    render_clear_depth_value();
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    gl.glUseProgram(m->program);
    gl.glUniformMatrix4fv(m->u.projection, 1, GL_FALSE, m->projection);
    gl.glUniform1f(m->u.reverse, video_reversed_depth ? 1.0f : 0.0f);
    gl.glUniform1i(m->u.perspective, 0);
    gl.glUniform1i(m->u.image, 0);
    return 1;
}

int render_begin_sun_shadow(ShadowMap **slot, const float focus[3], const float light_dir[3])
{
    // A size of 0 is refused by the width check in render_begin_shadow_map, so the sun map is then
    // simply not begun.
    int size = render_shadow_map_size();
    return render_begin_shadow_map(slot, focus, light_dir, size, size);
}

/* ---- casters ---- */

/* What a draw of the caster test needs: the map's three rows taken into
 * the model's space, or the six planes of a perspective map. */
typedef struct CasterTest {
    int perspective;
    float rows[3][4];
    float planes[6][4];
} CasterTest;

// Moving the map's rows into model space once lets every batch box be tested as stored, without
// transforming its corners.
static void caster_test_setup(const ShadowMap *m, const ModelDraw *d, CasterTest *t)
{
    t->perspective = m->perspective;
    float transform[12];
    memcpy(transform, d->rot, 9 * sizeof(float));
    memcpy(transform + 9, d->pos, 3 * sizeof(float));
    if (m->perspective) {
        render_shadow_box_planes(m->projection, transform, t->planes);
        return;
    }
    const float *p = m->projection;
    for (int r = 0; r < 3; r++) {
        // rot is stored by rows and the projection by columns, so this is row r of the projection
        // times column j of the rotation.
        for (int j = 0; j < 3; j++)
            t->rows[r][j] = p[r] * d->rot[j] + p[4 + r] * d->rot[3 + j] + p[8 + r] * d->rot[6 + j];
        t->rows[r][3] = p[r] * d->pos[0] + p[4 + r] * d->pos[1] + p[8 + r] * d->pos[2] + p[12 + r];
    }
}

/* A batch is dropped when its box lies wholly outside the map's box:
 * on some row every corner below 0 or every corner above 1. */
static int caster_visible(const CasterTest *t, const GpuBatch *b)
{
    if (t->perspective)
        return render_box_in_frustum(t->planes, b->box_min, b->box_max);
    for (int r = 0; r < 3; r++) {
        const float *row = t->rows[r];
        // The box's centre and half-size along the row stand in for its eight corners. A centre of
        // 1.2 with a reach of 0.1 ends at 1.1 and is dropped; with a reach of 0.3 it starts at 0.9
        // and is kept.
        float centre = row[3], reach = 0.0f;
        for (int j = 0; j < 3; j++) {
            float c = (b->box_min[j] + b->box_max[j]) * 0.5f, e = (b->box_max[j] - b->box_min[j]) * 0.5f;
            centre += row[j] * c;
            reach += fabsf(row[j]) * e;
        }
        if (centre + reach < 0.0f || centre - reach > 1.0f)
            return 0;
    }
    return 1;
}

// Reflective batches cast nothing, nor do blended ones without an alpha test. Lamp variant 1 casts
// while the lamps are off and variant 2 while they are on; other values cast either way.
static int casts(const GpuBatch *b, const ModelDraw *d)
{
    if (b->reflective || (b->blend && !b->state[RENDER_STATE_ALPHA_TEST]))
        return 0;
    return !((b->lamp_variant == 1 && d->lamps_on) || (b->lamp_variant == 2 && !d->lamps_on));
}

static int same_alpha_test(const GpuBatch *a, const GpuBatch *b)
{
    uint8_t on = a->state[RENDER_STATE_ALPHA_TEST];
    if ((on != 0) != (b->state[RENDER_STATE_ALPHA_TEST] != 0))
        return 0;
    // With the test off on both sides, the function and reference are ignored by the shader and
    // may differ.
    return !on || (a->state[RENDER_STATE_ALPHA_FUNC] == b->state[RENDER_STATE_ALPHA_FUNC] &&
                   a->state[RENDER_STATE_ALPHA_REF] == b->state[RENDER_STATE_ALPHA_REF]);
}

/* The caster program reads a texture only for its alpha, so batches whose
 * textures give none draw the same with any of them bound. */
static int texture_read(const GpuModel *m, const GpuBatch *b)
{
    return b->texture >= 0 && b->texture < m->texture_count && m->textures[b->texture].name &&
           m->textures[b->texture].color_component == 1;
}

// Tells whether next can extend a run in a single draw: its vertices must start exactly where the
// run ends, as 300 does after a batch of 0 to 299. An equal lamp variant carries over the first
// batch's result from casts, so the other conditions of casts are all that is repeated here.
static int joins(const GpuModel *m, const GpuBatch *first, const GpuBatch *next, int32_t run_end)
{
    int same_texture = next->texture == first->texture || (!texture_read(m, first) && !texture_read(m, next));
    return next->first == run_end && same_texture && !next->reflective &&
           !(next->blend && !next->state[RENDER_STATE_ALPHA_TEST]) && next->lamp_variant == first->lamp_variant &&
           same_alpha_test(first, next);
}

/* The texture and alpha-test uniforms of a run, left alone while they
 * repeat the previous run's. */
typedef struct CasterBinding {
    // Zero forces both uploads for the first run of a model, when the uniforms still hold another
    // model's values. A NULL texture cannot serve as that mark because it is a real state, "none".
    int valid;
    const GpuTexture *texture;
    uint8_t test[3];
} CasterBinding;

static void bind_run(const ShadowMap *m, const GpuModel *model, const GpuBatch *b, CasterBinding *last)
{
    /* a texture the program does not read is bound as none: its runs then
     * need no texture state at all */
    const GpuTexture *t = texture_read(model, b) ? &model->textures[b->texture] : NULL;
    const uint8_t test[3] = {(uint8_t)(b->state[RENDER_STATE_ALPHA_TEST] != 0), b->state[RENDER_STATE_ALPHA_FUNC],
                             b->state[RENDER_STATE_ALPHA_REF]};
    const ShadowMapUniforms *u = &m->u;
    if (!last->valid || last->texture != t) {
        if (t) {
            uint32_t k = t->scale;
            gl.kivo_glBindTexture(GL_TEXTURE_2D, t->name);
            // Texture coordinates are scaled by tex_width and tex_height, while wrapping and
            // fetching stay within width and height; all grow by the texture's scale.
            gl.glUniform2f(u->texsize, (float)(k * (uint32_t)t->tex_width), (float)(k * (uint32_t)t->tex_height));
            gl.glUniform2i(u->size, (GLint)(k * (uint32_t)t->width), (GLint)(k * (uint32_t)t->height));
            gl.glUniform2i(u->wrap, t->wrap_s, t->wrap_t);
            // The upper bounds are inclusive, so the scaled end is the last texel of its block: a
            // region of 16 to 31 at scale 2 becomes 32 to 63.
            gl.glUniform4i(u->region, (GLint)(k * t->region[0]), (GLint)(k * (t->region[1] + 1) - 1),
                           (GLint)(k * t->region[2]), (GLint)(k * (t->region[3] + 1) - 1));
            gl.glUniform4i(u->texmode, t->color_component, t->function, (GLint)t->native_alpha, 1);
        } else {
            gl.kivo_glBindTexture(GL_TEXTURE_2D, 0);
            gl.glUniform2f(u->texsize, 1.0f, 1.0f);
            gl.glUniform2i(u->size, 1, 1);
            gl.glUniform2i(u->wrap, 0, 0);
            gl.glUniform4i(u->region, 0, 0, 0, 0);
            // The zero in the last place keeps the shader from fetching, leaving the vertex alpha
            // alone.
            gl.glUniform4i(u->texmode, 0, 0, 0, 0);
        }
        last->texture = t;
    }
    if (!last->valid || memcmp(last->test, test, sizeof test) != 0) {
        gl.glUniform4i(u->alpha_test, test[0], test[1] & 7, test[2], 0);
        memcpy(last->test, test, sizeof test);
    }
    last->valid = 1;
}

// Must run between a successful begin and the end, since it relies on the caster program being in
// use. The negated test also turns away a NaN opacity.
void render_draw_shadow_casters(ShadowMap *map, const GpuModel *model, const ModelDraw *draw, float opacity)
{
    if (!map || !model || !draw || !(opacity > 0.0f))
        return;
    const ShadowMapUniforms *u = &map->u;
    // GL_TRUE transposes on upload, because rot is stored by rows.
    gl.glUniformMatrix3fv(u->rot, 1, GL_TRUE, draw->rot);
    gl.glUniform3fv(u->pos, 1, draw->pos);
    gl.glUniform1f(u->opacity, opacity < 1.0f ? opacity : 1.0f);
    gl.glBindVertexArray(model->vao);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    CasterTest test;
    caster_test_setup(map, draw, &test);
    // Perspective maps draw batch by batch unless merge_runs is set; orthographic ones always
    // merge.
    int merging = !map->perspective || map->merge_runs;
    CasterBinding last = {0, NULL, {0, 0, 0}};
    const GpuBatch *batches = model->batches;
    for (int32_t i = 0; i < model->batch_count; i++) {
        const GpuBatch *b = &batches[i];
        if (!casts(b, draw) || !caster_visible(&test, b))
            continue;
        int32_t count = b->count;
        if (merging)
            while (i + 1 < model->batch_count && joins(model, b, &batches[i + 1], b->first + count) &&
                   caster_visible(&test, &batches[i + 1])) {
                // Moves the outer loop past the batch just absorbed. The batch that stops the run
                // is not consumed and gets its own tests next time round. Batches of 300 and 120
                // vertices become one draw of 420, counted as 140 triangles.
                i++;
                count += batches[i].count;
            }
        // Binding the first batch's state is enough, as joins admitted no batch that would need a
        // different one.
        bind_run(map, model, b, &last);
        gl.kivo_glDrawArrays(GL_TRIANGLES, b->first, count);
        // Left at 0 when every batch was culled, which keeps the map from becoming the receiver.
        map->draw_count++;
        render_pass.stats.draw_calls++;
        render_pass.stats.triangles += (uint32_t)count / 3;
    }
}

void render_end_shadow_map(ShadowMap *map)
{
    if (!map)
        return;
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)map->saved_framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)map->saved_read_framebuffer);
    const int32_t *v = map->saved_viewport;
    gl.kivo_glViewport(v[0], v[1], v[2], v[3]);
    // The scissor box and flags are restored after this call, so the saved values have the last
    // word.
    render_end_3d();
    const int32_t *s = map->saved_scissor;
    gl.kivo_glScissor(s[0], s[1], s[2], s[3]);
    if (map->scissor_was_on)
        gl.kivo_glEnable(GL_SCISSOR_TEST);
    if (map->dither_was_on)
        gl.kivo_glEnable(GL_DITHER);
}

/* ---- the receiver ---- */

void render_set_shadow_receiver(ShadowMap *map)
{
    // A map without a single caster draw is not taken, which spares the model draw from sampling
    // an empty one; a shadow map size of 0 turns receiving off as well.
    active_receiver = map && map->draw_count > 0 && render_shadow_map_size() > 0 ? map : NULL;
}

const ShadowMap *render_get_shadow_receiver(void)
{
    return active_receiver;
}

// Accepts points in the middle 60 percent of the map on each axis, about 38 units either side of
// the centre at an extent of 128. There is no divide by w, so the result suits the orthographic
// projection. A NaN coordinate counts as not covered.
int render_shadow_map_covers(const ShadowMap *map, const float p[3])
{
    if (!map || !p)
        return 0;
    const float *m = map->projection;
    for (int r = 0; r < 3; r++) {
        float v = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        if (!(v >= 0.2f && v <= 0.8f))
            return 0;
    }
    return 1;
}

int render_shadow_receiver_covers(const float p[3])
{
    // With no receiver this passes NULL and the answer is 0.
    return render_shadow_map_covers(active_receiver, p);
}

void render_free_shadow_map(ShadowMap *map)
{
    if (!map)
        return;
    // Otherwise the receiver would point at freed memory. The caller's slot is not touched and
    // must be cleared before it is passed to a begin again.
    if (active_receiver == map)
        active_receiver = NULL;
    gl.glDeleteProgram(map->program);
    gl.kivo_glDeleteTextures(1, &map->texture);
    gl.glDeleteFramebuffers(1, &map->framebuffer);
    gl.glDeleteRenderbuffers(1, &map->depth_buffer);
    free(map);
}
