/*
 * render_layer.cpp: layers, 3D drawing redirected into a target of the
 * viewport's size and composed back with a constant alpha on the
 * console's 1/128 scale, optionally accumulating several jittered samples
 * into their mean first.
 */
#include "render/render_local.h"

#include "sim/core/helpers/guest_helpers.h"

// Between begin and end, 3D drawing goes into this one shared layer's own colour and depth
// targets, while the caller's target and scissor are kept aside. Ending it puts those back and
// draws the colour texture over them as a full-screen triangle. With several samples, each begin
// and end pair blends its image into a second texture, and only the last pair draws to the
// caller's target. Layers do not nest: active refuses a second begin and makes an end without a
// begin do nothing.
typedef struct RenderLayer {
    int active;
    RenderTargetSave save;
    int scissor_on;
    GLint scissor[4];
    GLuint fbo, colour, depth;
    int width, height;
    GLuint accum_fbo, accum;
    int accum_width, accum_height;
    GLuint copy_program;
    GLint copy_image;
} RenderLayer;

// The GL objects stay here between layers and are made on first use; the textures are specified
// again only when the viewport's size changes.
static RenderLayer layer;

const char render_copy_fragment_text[] = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main()
{
    color = texture(image, uv);
}
)";

// Returns 0 without a layer when one is active, the main program is not there, the viewport is
// empty or the target is incomplete. The caller's target is then still in force.
int render_begin_layer(int copy_scene)
{
    const int *v = render_pass.viewport;
    if (layer.active || !render_main.program || v[2] <= 0 || v[3] <= 0)
        return 0;
    render_save_target(&layer.save);
    layer.scissor_on = gl.kivo_glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    gl.kivo_glGetIntegerv(GL_SCISSOR_BOX, layer.scissor);
    if (!layer.fbo)
        gl.glGenFramebuffers(1, &layer.fbo);
    if (!layer.colour || layer.width != v[2] || layer.height != v[3]) {
        render_size_texture(&layer.colour, v[2], v[3], GL_NEAREST);
        render_size_depth(&layer.depth, v[2], v[3]);
        layer.width = v[2];
        layer.height = v[3];
    }
    if (!render_bind_target(layer.fbo, layer.colour, layer.depth)) {
        render_restore_target(&layer.save);
        return 0;
    }
    // Clears obey the scissor and the write masks, and the blit below obeys the scissor, so all of
    // them are opened first.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glDepthMask(GL_TRUE);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    render_clear_depth_value();
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (copy_scene) {
        // The scene is read from the framebuffer saved above, at the viewport's place in it, and
        // lands at the layer's origin.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)layer.save.framebuffer);
        gl.glBlitFramebuffer(v[0], v[1], v[0] + v[2], v[1] + v[3], 0, 0, v[2], v[3], GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, layer.fbo);
    }
    int w = v[2], h = v[3];
    // v points into this same viewport, so the offset may be zeroed only after the blit has used
    // it.
    render_pass.viewport[0] = render_pass.viewport[1] = 0;
    gl.kivo_glViewport(0, 0, w, h);
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(0, 0, w, h);
    layer.active = 1;
    return 1;
}

void render_end_layer(float opacity, int additive)
{
    render_end_layer_ex(opacity, additive, 0, 1);
}

// The scissor is restored by hand because RenderTargetSave does not hold it. The saved values are
// only read, so this can run twice for one layer, as it does when samples accumulate.
static void restore_layer_target(void)
{
    render_restore_target(&layer.save);
    if (layer.scissor_on)
        gl.kivo_glEnable(GL_SCISSOR_TEST);
    else
        gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(layer.scissor[0], layer.scissor[1], layer.scissor[2], layer.scissor[3]);
}

/* One full-screen triangle of a texture, blended with a constant alpha
 * into the colour channels only. */
static void draw_constant(GLuint texture, float alpha, GLenum destination)
{
    gl.glUseProgram(layer.copy_program);
    gl.glUniform1i(layer.copy_image, 0);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
    gl.kivo_glEnable(GL_BLEND);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.kivo_glBlendColor(0.0f, 0.0f, 0.0f, alpha);
    // The colour becomes texture * alpha + target * destination factor, while the target's alpha
    // is kept. Blending and the empty vertex array stay set for the callers to undo.
    gl.glBlendFuncSeparate(GL_CONSTANT_ALPHA, destination, GL_ZERO, GL_ONE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl.glBindVertexArray(render_empty_vertex_array());
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

/* Sample k of n goes into the mean kept in the accumulation target. */
static void accumulate(int sample)
{
    if (!layer.accum_fbo)
        gl.glGenFramebuffers(1, &layer.accum_fbo);
    if (!layer.accum || layer.accum_width != layer.width || layer.accum_height != layer.height) {
        render_size_texture(&layer.accum, layer.width, layer.height, GL_NEAREST);
        layer.accum_width = layer.width;
        layer.accum_height = layer.height;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, layer.accum_fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.accum, 0);
    gl.kivo_glViewport(0, 0, layer.width, layer.height);
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    // Sample 0 starts a new mean, so the samples must come in order from 0 and at one size, since
    // a resize makes the texture anew.
    if (sample == 0) {
        gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
    }
    // Weights of 1, 1/2, 1/3 and so on keep a running mean. After samples A and B the target holds
    // (A + B) / 2, and C at 1/3 makes it 2/3 * (A + B) / 2 + C / 3 = (A + B + C) / 3.
    float c = (float)guest_alpha_byte_rz(1.0f / (float)(sample + 1)) / 128.0f;
    draw_constant(layer.colour, c, GL_ONE_MINUS_CONSTANT_ALPHA);
    restore_layer_target();
}

// Opacity and additive count only for the last sample, or when samples is below 2.
void render_end_layer_ex(float opacity, int additive, int sample, int samples)
{
    if (!layer.active)
        return;
    // The 3D pass ends while the layer is still bound, so anything it still draws lands in the
    // layer.
    render_end_3d();
    restore_layer_target();
    if (!layer.copy_program) {
        layer.copy_program = render_build_fullscreen(render_copy_fragment_text);
        if (!layer.copy_program) {
            // Without the copy program the layer's image is dropped, but active is cleared so that
            // later layers can begin. The build is tried again at the next end.
            layer.active = 0;
            return;
        }
        layer.copy_image = gl.glGetUniformLocation(layer.copy_program, "image");
    }
    GLuint image = layer.colour;
    if (samples >= 2) {
        accumulate(sample);
        // An earlier sample leaves the caller's target untouched and frees the layer for the next
        // begin.
        if (sample + 1 < samples) {
            gl.kivo_glDisable(GL_BLEND);
            gl.glBindVertexArray(0);
            layer.active = 0;
            return;
        }
        image = layer.accum;
    }
    float c = (float)guest_alpha_byte_rz(opacity) / 128.0f;
    // Needed for the single-sample path, which does not pass through accumulate; otherwise the
    // triangle could fail against the scene's depth.
    gl.kivo_glDisable(GL_DEPTH_TEST);
    draw_constant(image, c, additive ? GL_ONE : GL_ONE_MINUS_CONSTANT_ALPHA);
    gl.kivo_glDisable(GL_BLEND);
    gl.glBindVertexArray(0);
    layer.active = 0;
}
