/*
 * render_face.cpp: faces, square off-screen targets for environment faces,
 * race reflections and the road sheen: begin and end (with the read-back,
 * top row first), the copy into another framebuffer, and the sheen's
 * diagonal box blur and its composition weighted by the scene's
 * destination alpha.
 */
#include "render/render_local.h"

#include <stdlib.h>
#include <string.h>

// One static face serves every user, so only one can be open at a time. begin_face saves the
// caller's target and redirects drawing to the square; the caller draws its scene, then closes
// with render_end_face or render_finish_sheen, which restore that target. render_blit_face copies
// the picture out while the face is open. Textures are kept between uses and resized only when the
// requested size changes.
enum { FACE_MAX = 2048 };

typedef struct RenderFace {
    int size; /* 0 = never made */
    GLuint fbo, colour, depth;
    RenderTargetSave save;
    GLuint sheen_program;
    int sheen_failed;
    GLint sheen_image, sheen_shift, sheen_range, sheen_tint, sheen_linear;
    GLuint blur_fbo, blur;
    // Kept apart from size because the blur texture is resized only when blur passes run, which
    // may be long after the face itself changed.
    int blur_size;
} RenderFace;

static RenderFace face;

// range trims the picture at its right and bottom edges: u runs from 0 to range and v from 1 -
// range to 1. With linear_output exactly 1 the tinted colour is decoded from sRGB, channel by
// channel, so 0.5 becomes about 0.214.
const char render_sheen_fragment_text[] = R"(#version 330 core
uniform sampler2D image;
uniform vec2 shift;
uniform float range;
uniform vec3 tint;
uniform int linear_output;
in vec2 uv;
out vec4 color;
void main()
{
    vec3 c = texture(image, vec2(uv.x * range, 1.0 - (1.0 - uv.y) * range) + shift).rgb * tint;
    if (linear_output == 1) {
        c = clamp(c, 0.0, 1.0);
        c = mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
    }
    color = vec4(c, 1.0);
}
)";

static int begin_face(int size)
{
    video_flush_quads();
    // A return of 0 means the caller's target is in place and no face is open, so the end call
    // must be left out. The upper limit also protects the row buffer in render_end_face.
    if (!render_main.program || size < 1 || size > FACE_MAX)
        return 0;
    if (size != face.size) {
        if (!face.fbo)
            gl.glGenFramebuffers(1, &face.fbo);
        render_size_texture(&face.colour, size, size, GL_NEAREST);
        render_size_depth(&face.depth, size, size);
        face.size = size;
    }
    render_save_target(&face.save);
    if (!render_bind_target(face.fbo, face.colour, face.depth)) {
        render_restore_target(&face.save);
        return 0;
    }
    int *v = render_pass.viewport;
    v[0] = v[1] = 0;
    v[2] = v[3] = size;
    render_pass.aspect = 1.0f;
    gl.kivo_glViewport(0, 0, size, size);
    // Clearing obeys the scissor box and the write masks, so all of them are opened before
    // glClear; otherwise parts of the last picture or its depth could remain.
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(0, 0, size, size);
    gl.kivo_glDepthMask(GL_TRUE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    render_clear_depth_value();
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    render_grow_date_texture(size, size);
    return 1;
}

int render_begin_face(int size)
{
    return begin_face(size);
}

int render_begin_sheen(int size)
{
    if (!begin_face(size))
        return 0;
    // The square takes the proportions of the saved view, so the scene is squeezed into it and
    // comes out right when render_finish_sheen stretches it over the viewport.
    render_pass.aspect = face.save.aspect;
    return 1;
}

// rgba may be NULL to skip the read-back; otherwise it must hold size * size * 4 bytes, 262144 for
// a 256 face.
void render_end_face(uint8_t *rgba)
{
    if (!face.size)
        return;
    render_end_3d();
    if (rgba) {
        render_pass.stats.read_backs++;
        int size = face.size;
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, face.fbo);
        gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.kivo_glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        size_t row = (size_t)size * 4;
        uint8_t line[FACE_MAX * 4];
        // OpenGL returns the bottom row first, so rows are swapped from the outside in. With size
        // 5, rows 0 and 4 and rows 1 and 3 change places, and row 2 stays.
        for (int y = 0; y < size / 2; y++) {
            uint8_t *a = rgba + (size_t)y * row, *b = rgba + (size_t)(size - 1 - y) * row;
            memcpy(line, a, row);
            memcpy(a, b, row);
            memcpy(b, line, row);
        }
    }
    render_restore_target(&face.save);
}

void render_blit_face(uint32_t framebuffer, int x)
{
    if (!face.size)
        return;
    // A blit is clipped by the scissor box, and begin_face sets that to the face's own square; a
    // copy placed at x = size or beyond would be lost.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, face.fbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    gl.glBlitFramebuffer(0, 0, face.size, face.size, x, 0, x + face.size, face.size, GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
}

static void texture_filter(GLuint texture, GLint filter)
{
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Needs the sheen program and a vertex array already bound. Linear filtering matters for the blur,
// whose shifts fall between texels.
static void sheen_draw(GLuint source, float shift_x, float shift_y, float range, const float tint[3], int linear)
{
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    texture_filter(source, GL_LINEAR);
    gl.glUniform1i(face.sheen_image, 0);
    gl.glUniform2f(face.sheen_shift, shift_x, shift_y);
    gl.glUniform1f(face.sheen_range, range);
    gl.glUniform3f(face.sheen_tint, tint[0], tint[1], tint[2]);
    gl.glUniform1i(face.sheen_linear, linear);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
}

static int build_sheen(void)
{
    if (face.sheen_program)
        return 1;
    if (face.sheen_failed)
        return 0;
    face.sheen_program = render_build_fullscreen(render_sheen_fragment_text);
    if (!face.sheen_program) {
        face.sheen_failed = 1;
        return 0;
    }
    GLuint p = face.sheen_program;
    face.sheen_image = gl.glGetUniformLocation(p, "image");
    face.sheen_shift = gl.glGetUniformLocation(p, "shift");
    face.sheen_range = gl.glGetUniformLocation(p, "range");
    face.sheen_tint = gl.glGetUniformLocation(p, "tint");
    face.sheen_linear = gl.glGetUniformLocation(p, "linear_output");
    return 1;
}

/* Half-texel diagonal box blurs, alternating between the face and the
 * second texture; the texture written last. */
static GLuint blur_passes(int passes)
{
    int size = face.size;
    if (!face.blur_fbo)
        gl.glGenFramebuffers(1, &face.blur_fbo);
    // Also covers the first use, when there is no blur texture yet.
    if (!face.blur || face.blur_size != size) {
        render_size_texture(&face.blur, size, size, GL_NEAREST);
        face.blur_size = size;
    }
    static const float white[3] = {1.0f, 1.0f, 1.0f};
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glViewport(0, 0, size, size);
    GLuint last = face.colour;
    for (int i = 0; i < passes; i++) {
        int even = (i & 1) == 0;
        GLuint target_fbo = even ? face.blur_fbo : face.fbo;
        // Source and target are never the same texture. Three passes go face to blur, blur to
        // face, face to blur, so the result is in blur; after two it is back in the face's colour
        // texture.
        GLuint target = even ? face.blur : face.colour, source = even ? face.colour : face.blur;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
        if (even)
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, face.blur, 0);
        // Half a texel right and down lands on the corner shared by four texels, so linear
        // filtering returns their average. The picture drifts by half a texel with each pass, and
        // edge texels are repeated at the right and bottom.
        sheen_draw(source, 0.5f / (float)size, -0.5f / (float)size, 1.0f, white, 0);
        last = target;
    }
    return last;
}

void render_finish_sheen(const float tint[3], int passes, int unused)
{
    (void)unused;
    if (!face.size)
        return;
    render_end_3d();
    int built = build_sheen();
    GLuint last = face.colour;
    if (built) {
        gl.glUseProgram(face.sheen_program);
        gl.glBindVertexArray(render_empty_vertex_array());
        if (passes > 0)
            last = blur_passes(passes);
    }
    // The blur has changed framebuffer and viewport, so the scene's target must be back before the
    // composition. This also happens when the program could not be built; then no sheen is added.
    render_restore_target(&face.save);
    const int *v = render_pass.viewport;
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(v[0], v[1], v[2], v[3]);
    if (!built)
        return;
    gl.kivo_glEnable(GL_BLEND);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Colour becomes source * destination alpha + destination: a sheen of 0.8 over 0.4 with alpha
    // 0.25 gives 0.6. Alpha is replaced by the shader's 1, so the weight is used up and a second
    // sheen over the same pixels would count in full.
    gl.glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE, GL_ONE, GL_ZERO);
    int size = face.size;
    // Leaves out the edge spoiled by the blur: size 256 with 4 passes gives 252.5 / 256, cutting
    // 3.5 texels. Without passes it is 256.5 / 256, where clamping repeats the edge.
    float range = ((float)size - ((float)(passes > 0 ? passes : 0) - 0.5f)) / (float)size;
    static const float none[3] = {0.0f, 0.0f, 0.0f};
    sheen_draw(last, 0.0f, 0.0f, range, tint ? tint : none, video_hdr_scene_bound());
    gl.kivo_glDisable(GL_BLEND);
    // begin_face does not set the filter again while the size stays the same, so nearest filtering
    // is put back here for the next user.
    texture_filter(face.colour, GL_NEAREST);
    if (face.blur)
        texture_filter(face.blur, GL_NEAREST);
    gl.glBindVertexArray(0);
}

void render_finish_sheen_plain(const float tint[3], int passes)
{
    render_finish_sheen(tint, passes, 0);
}
