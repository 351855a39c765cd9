/*
 * render_pass.cpp: 3D passes on the virtual screen: the begin (2D quads
 * flushed, viewport and scissor, depth and destination alpha cleared, the
 * pass switches read, the environment image uploaded when it changed, the
 * destination-alpha texture sized), the clipped variants, the end that
 * hands the 2D batch its state back, and the small target helpers the
 * layers, faces and shadows share.
 */
#include "render/render_local.h"

#include <stdio.h>

// State of the current pass, shared by the functions below. Its viewport is in pixels and is the
// copy that saving, clipping and clearing rely on, so it has to match what was given to GL.
RenderPass render_pass;

// Sets the clear value to the far plane, which is 0 with reversed depth and 1 otherwise.
void render_clear_depth_value(void)
{
    gl.kivo_glClearDepth(video_reversed_depth ? 0.0 : 1.0);
}

// With reversed depth nearer fragments have greater values, so the comparison flips along with the
// clear value above; the two must agree or nothing would pass against a cleared buffer.
GLenum render_depth_func_nearer(int or_equal)
{
    if (video_reversed_depth)
        return or_equal ? GL_GEQUAL : GL_GREATER;
    return or_equal ? GL_LEQUAL : GL_LESS;
}

// Creates the texture if the name is 0, and allocates storage anew on each call, so earlier
// contents are lost. Only level 0 is defined, so the filter must not be a mipmap one. The texture
// stays bound on unit 0.
void render_size_texture(GLuint *texture, int width, int height, GLint filter)
{
    if (!*texture)
        gl.kivo_glGenTextures(1, texture);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, *texture);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void render_size_depth(GLuint *renderbuffer, int width, int height)
{
    if (!*renderbuffer)
        gl.glGenRenderbuffers(1, renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, video_reversed_depth ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24,
                             width, height);
}

// Attaches both images and reports whether the framebuffer is complete. It replaces the draw and
// the read binding and leaves them so, even on failure; render_save_target and
// render_restore_target bracket such a change.
int render_bind_target(GLuint framebuffer, GLuint colour, GLuint depth)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The viewport is taken from render_pass rather than asked of GL, so a viewport set only in GL is
// not saved. The scissor box is not part of the save.
void render_save_target(RenderTargetSave *save)
{
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &save->framebuffer);
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &save->read_framebuffer);
    for (int i = 0; i < 4; i++)
        save->viewport[i] = render_pass.viewport[i];
    save->aspect = render_pass.aspect;
}

void render_restore_target(const RenderTargetSave *save)
{
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)save->framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)save->read_framebuffer);
    for (int i = 0; i < 4; i++)
        render_pass.viewport[i] = save->viewport[i];
    render_pass.aspect = save->aspect;
    gl.kivo_glViewport(save->viewport[0], save->viewport[1], save->viewport[2], save->viewport[3]);
}

void render_grow_date_texture(int width, int height)
{
    RenderPass *p = &render_pass;
    if (p->date_texture && p->date_width >= width && p->date_height >= height)
        return;
    // Each side grows on its own and never shrinks here: a texture of 800x600 asked for 640x720
    // becomes 800x720. Its contents are lost.
    int w = p->date_width > width ? p->date_width : width;
    int h = p->date_height > height ? p->date_height : height;
    render_size_texture(&p->date_texture, w, h, GL_NEAREST);
    p->date_width = w;
    p->date_height = h;
}

/* The environment image is uploaded when it changed or was invalidated. */
static void update_environment(const AssetTexture *env)
{
    RenderPass *p = &render_pass;
    // Images are compared by pointer, so new pixels behind the same pointer go unnoticed unless
    // render_invalidate_environment was called.
    if (env == p->environment && !p->env_invalid)
        return;
    p->env_generation++;
    p->env_invalid = 0;
    p->environment = env;
    int w = env ? (int)env->used_width : 0, h = env ? (int)env->used_height : 0;
    // An image of unchanged size reuses the texture's storage; other cases delete the texture and
    // create a new one.
    if (env && env->pixels && p->env_texture && p->env_width == w && p->env_height == h) {
        gl.kivo_glActiveTexture(GL_TEXTURE0);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, p->env_texture);
        gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.kivo_glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, env->pixels);
        return;
    }
    if (p->env_texture)
        gl.kivo_glDeleteTextures(1, &p->env_texture);
    p->env_texture = 0;
    p->env_width = p->env_height = 0;
    if (env) {
        p->env_texture = render_create_texture_rgba(w, h, env->pixels, NULL);
        // The size is recorded only on success. After a failure the same image is not tried again
        // until it is invalidated or another one has been used.
        if (p->env_texture) {
            p->env_width = w;
            p->env_height = h;
        }
    }
}

void render_begin_3d(float x, float y, float w, float h, const AssetTexture *environment)
{
    RenderPass *p = &render_pass;
    // The serial skips 0 when it wraps around.
    if (++p->serial == 0)
        p->serial = 1;
    // Counts restart here and not at the end, so the overlay can still read those of the latest
    // pass after it is over.
    p->stats = PassStats{};
    // The reference switch turns off caching and batching whatever the other switches say.
    if (render_switch_set(RENDER_SW_REFERENCE)) {
        p->state_caching = 0;
        p->batching = 0;
    } else {
        p->state_caching = !(video_vulkan_active() && render_switch_set(RENDER_SW_VK_REPEAT));
        p->batching = !render_switch_set(RENDER_SW_NO_BATCH);
    }
    p->spatial_visibility = render_settings.spatial_visibility && !render_switch_set(RENDER_SW_FLAT_VISIBILITY);
    p->reflection_texture = 0;
    p->reflection_width = p->reflection_height = 0;
    // Waiting 2D quads must be drawn before the viewport, scissor and masks change under them.
    video_flush_quads();
    // Without the program the pass stops here: viewport, aspect and environment keep their old
    // values. The clears and the clipped begin test render_main.program for the same reason.
    if (!render_init_main_program())
        return;
    // Only a pass that spans the full 640-unit width gets the screen's aspect factor; one at x 100
    // and 400 wide gets 1.0.
    p->aspect = x <= 0.0f && w >= 640.0f ? video_aspect_factor() : 1.0f;
    video_virtual_to_pixels(x, y, w, h, &p->viewport[0], &p->viewport[1], &p->viewport[2], &p->viewport[3]);
    gl.kivo_glViewport(p->viewport[0], p->viewport[1], p->viewport[2], p->viewport[3]);
    // glClear ignores the viewport, so the scissor is what confines the clears below to this
    // pass's area.
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(p->viewport[0], p->viewport[1], p->viewport[2], p->viewport[3]);
    gl.kivo_glDepthMask(GL_TRUE);
    render_clear_depth_value();
    gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
    // Masking the colour channels lets the clear set destination alpha to 1 while the 2D picture
    // underneath stays.
    gl.kivo_glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    update_environment(environment);
    // The texture is measured from the window's origin, not the viewport's: a viewport at x 100
    // and 800 wide needs 900 columns.
    int right = p->viewport[0] + p->viewport[2], top = p->viewport[1] + p->viewport[3];
    if (!p->date_texture || p->date_width < right || p->date_height < top) {
        render_size_texture(&p->date_texture, right > 1 ? right : 1, top > 1 ? top : 1, GL_NEAREST);
        p->date_width = right > 1 ? right : 1;
        p->date_height = top > 1 ? top : 1;
    }
}

/* The new viewport's box cut by the scissor box in force. */
static void begin_clipped(float x, float y, float w, float h, const AssetTexture *environment)
{
    video_flush_quads();
    // The caller's scissor box has to be read first, because render_begin_3d replaces it with the
    // viewport.
    int clipped = gl.kivo_glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint box[4] = {0, 0, 0, 0};
    if (clipped)
        gl.kivo_glGetIntegerv(GL_SCISSOR_BOX, box);
    render_begin_3d(x, y, w, h, environment);
    render_pass.aspect = 1.0f;
    if (!clipped || !render_main.program)
        return;
    const int *v = render_pass.viewport;
    // The overlap of both boxes: a box at 100,100 of 200x200 and a viewport at 200,50 of 300x100
    // leave 200,100 of 100x50. Boxes that do not meet give size 0, which clips everything; a
    // negative size would be a GL error.
    int x0 = box[0] > v[0] ? box[0] : v[0];
    int y0 = box[1] > v[1] ? box[1] : v[1];
    int x1 = box[0] + box[2] < v[0] + v[2] ? box[0] + box[2] : v[0] + v[2];
    int y1 = box[1] + box[3] < v[1] + v[3] ? box[1] + box[3] : v[1] + v[3];
    gl.kivo_glScissor(x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0);
}

void render_begin_3d_clipped(float x, float y, float w, float h, const AssetTexture *environment)
{
    begin_clipped(x, y, w, h, environment);
}

void render_begin_3d_clipped_plain(float x, float y, float w, float h)
{
    // A null environment deletes the current environment texture, so the next pass that has one
    // uploads it again.
    begin_clipped(x, y, w, h, NULL);
}

static void report_lights(void)
{
    RenderPass *p = &render_pass;
    if (!render_switch_set(RENDER_SW_MEASURE_LIGHTS) || p->light_draws == 0)
        return;
    // Prints on every 60th counted pass and then restarts the sums: 300 lights over 120 draws
    // print an average of 2.50.
    if (++p->light_passes % 60 != 0)
        return;
    fprintf(stderr, "render: lights max=%u avg=%.2f draws=%u\n", p->light_max,
            (double)p->light_total / (double)p->light_draws, p->light_draws);
    p->light_draws = p->light_total = p->light_max = 0;
}

// Puts depth test, culling, offset, masks and scissor back to fixed values. A scissor that was on
// before a clipped pass is not turned on again.
void render_end_3d(void)
{
    report_lights();
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_POLYGON_OFFSET_FILL);
    gl.kivo_glDepthMask(GL_TRUE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.glBindVertexArray(0);
}

float render_get_pass_aspect(void)
{
    return render_pass.aspect;
}

// Overwrites destination alpha over the whole viewport without touching colour, and leaves the
// scissor box set to that viewport.
void render_clear_alpha(float value)
{
    if (!render_main.program)
        return;
    const int *v = render_pass.viewport;
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(v[0], v[1], v[2], v[3]);
    gl.kivo_glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, value);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Clears within the scissor box in force, so a clipped pass clears only its visible part. Depth
// writes stay enabled afterwards.
void render_clear_depth(void)
{
    if (!render_main.program)
        return;
    gl.kivo_glDepthMask(GL_TRUE);
    render_clear_depth_value();
    gl.kivo_glClear(GL_DEPTH_BUFFER_BIT);
}

// render_begin_3d resets the source, so this has to be called after it, in each pass that wants
// one.
void render_set_reflection_source(uint32_t texture, int width, int height)
{
    render_pass.env_generation++;
    render_pass.reflection_texture = texture;
    render_pass.reflection_width = width;
    render_pass.reflection_height = height;
}

// Takes effect at the next begin, which uploads the image even if its pointer is the same.
void render_invalidate_environment(void)
{
    render_pass.env_invalid = 1;
}

PassStats *render_get_pass_stats(PassStats *out)
{
    if (out)
        *out = render_pass.stats;
    return out;
}
