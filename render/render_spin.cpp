/*
 * render_spin.cpp: spin-blurred wheel textures, built on the GPU the way
 * the console built them: each pass draws the image and a copy turned by
 * the pass angle into alternate lines of a double-height strip and folds
 * the strip back to a square with linear filtering, which averages the
 * two; every pass doubles the number of turned copies.
 */
#include "render/render_local.h"

#include <math.h>

// The size cap bounds the side of the blurred square in texels. The pass cap bounds the copies at
// 2 to the 31st and keeps the shifts below well inside 64 bits.
enum { SPIN_MAX_SIZE = 64, SPIN_MAX_PASSES = 31 };

typedef struct SpinProgram {
    GLuint program;
    // Stays set for the life of the process, so a program that failed to build is not tried again.
    int failed;
    GLint points, extent, source, scanmask, copy_pass;
} SpinProgram;

static SpinProgram spin;

// Takes corner positions in target pixels and divides by the extent to reach clip space. The
// corner number gives the uv in the order (0,0), (1,0), (1,1), (0,1), so callers must list their
// points in that order.
const char render_spin_vertex_text[] =
    "#version 330 core\nuniform vec3 points[4];uniform vec2 extent;out vec2 uv;\nvoid main(){int "
    "i=gl_VertexID;uv=vec2(i==1||i==2?1.:0.,i>=2?1.:0.);gl_Position=vec4(points[i].xy/extent*2.-1.,0.,1.);}\n";
const char render_spin_fragment_text[] =
    "#version 330 core\nuniform sampler2D source;uniform int scanmask,copy_pass;in vec2 uv;out vec4 color;\nvoid "
    "main(){if(scanmask==1&&(int(gl_FragCoord.y)&1)==0)discard;vec2 "
    "p=copy_pass==1?vec2(uv.x,(1.+2.*uv.y)/3.):uv;color=texture(source,p);}\n";

static int spin_ready(void)
{
    if (spin.program)
        return 1;
    if (spin.failed)
        return 0;
    spin.program = video_build_program(render_spin_vertex_text, render_spin_fragment_text);
    if (!spin.program) {
        spin.failed = 1;
        return 0;
    }
    spin.points = gl.glGetUniformLocation(spin.program, "points");
    spin.extent = gl.glGetUniformLocation(spin.program, "extent");
    spin.source = gl.glGetUniformLocation(spin.program, "source");
    spin.scanmask = gl.glGetUniformLocation(spin.program, "scanmask");
    spin.copy_pass = gl.glGetUniformLocation(spin.program, "copy_pass");
    return 1;
}

// Expects the spin program in use, the target and an empty vertex array bound, and the source
// texture on unit 0. The z of each point is ignored by the shader.
static void draw_fan(const float points[12], float extent_x, float extent_y, int scanmask, int copy_pass)
{
    gl.glUniform3fv(spin.points, 4, points);
    gl.glUniform2f(spin.extent, extent_x, extent_y);
    gl.glUniform1i(spin.scanmask, scanmask);
    gl.glUniform1i(spin.copy_pass, copy_pass);
    gl.kivo_glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    render_pass.stats.spin_quads++;
}

/* The d x d square turned by `a` about its centre and stretched twice in
 * height into the strip's upper two thirds, `o` lines up or down. */
static void turned_square(float d, float a, float o, float out[12])
{
    float h = d * 0.5f, c = cosf(a), s = sinf(a);
    float p = (c + s) * h, q = (c - s) * h;
    const float corners[4][2] = {{h - q, 2.0f * (h - p) + d + o},
                                 {h + p, 2.0f * (h - q) + d + o},
                                 {h + q, 2.0f * (h + p) + d + o},
                                 {h - p, 2.0f * (h + q) + d + o}};
    for (int i = 0; i < 4; i++) {
        out[i * 3] = corners[i][0];
        out[i * 3 + 1] = corners[i][1];
        out[i * 3 + 2] = 0.0f;
    }
}

// Filter and wrap belong to the texture object, so changing them for a pass would alter how other
// draws see the caller's texture. Both helpers act on the texture bound to the active unit, which
// must be the same for the read and the write.
typedef struct TextureParameters {
    GLint min_filter, mag_filter, wrap_s, wrap_t;
} TextureParameters;

static void read_parameters(TextureParameters *t)
{
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &t->min_filter);
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &t->mag_filter);
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &t->wrap_s);
    gl.kivo_glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t->wrap_t);
}

static void write_parameters(const TextureParameters *t)
{
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->min_filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->mag_filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->wrap_s);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->wrap_t);
}

static void make_targets(GpuTexture *t, int d)
{
    for (int i = 0; i < 2; i++) {
        if (!t->spin_framebuffers[i])
            gl.glGenFramebuffers(1, &t->spin_framebuffers[i]);
    }
    // spin_size is written by the caller after its passes, so here it still holds the size of the
    // existing textures.
    if (d == t->spin_size && t->spin_textures[0] && t->spin_textures[1])
        return;
    // Texture 0 is the strip, three squares high; texture 1 is the folded square, which is both
    // the source of the next pass and the final result.
    render_size_texture(&t->spin_textures[0], d, 3 * d, GL_LINEAR);
    render_size_texture(&t->spin_textures[1], d, d, GL_LINEAR);
    for (int i = 0; i < 2; i++) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t->spin_framebuffers[i]);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->spin_textures[i], 0);
    }
}

int render_spin_blur_texture(GpuTexture *t, unsigned steps, float angle)
{
    if (!t)
        return 0;
    // The result depends on steps and angle, so an unchanged pair with a finished texture is
    // returned without drawing.
    if (steps == (unsigned)t->spin_steps && angle == t->spin_angle && t->spin_textures[1]) {
        render_pass.stats.spin_reused++;
        return 1;
    }
    if (!spin_ready() || t->tex_width < 1)
        return 0;
    int d = t->tex_width < SPIN_MAX_SIZE ? t->tex_width : SPIN_MAX_SIZE;
    int passes = 1;
    // Finds the smallest count, at least 1, for which 2 to that power reaches `steps`: 2 gives 1
    // pass, 5 gives 3 and 16 gives 4.
    while (passes < SPIN_MAX_PASSES && (1ull << passes) < steps)
        passes++;

    GLint draw_fbo = 0, read_fbo = 0, viewport[4];
    GLfloat clear[4];
    // Must come before make_targets, which binds framebuffers of its own.
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo);
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo);
    gl.kivo_glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean scissor = gl.kivo_glIsEnabled(GL_SCISSOR_TEST);
    gl.kivo_glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    make_targets(t, d);

    // A scissor or a colour mask would also limit the clear below. Scissor is put back at the end;
    // blending, depth test, culling, polygon offset, colour mask and program are not, so the
    // caller must set what it needs next.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_POLYGON_OFFSET_FILL);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glUseProgram(spin.program);
    gl.glUniform1i(spin.source, 0);
    gl.glBindVertexArray(render_empty_vertex_array());
    float fd = (float)d;
    // Each pass averages its source with a copy turned by half the previous pass's angle. For an
    // angle A, the first pass holds copies at 0 and A/2, the second at 0, A/4, A/2 and 3A/4,
    // evenly spread over the sweep.
    for (int k = 0; k < passes; k++) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t->spin_framebuffers[0]);
        gl.kivo_glViewport(0, 0, d, 3 * d);
        gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
        // The first pass reads the original image, later ones the square folded by the pass
        // before.
        GLuint source = k == 0 ? t->name : t->spin_textures[1];
        gl.kivo_glBindTexture(GL_TEXTURE_2D, source);
        TextureParameters saved;
        read_parameters(&saved);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The image's own repeat setting matters just for the first pass; the folded squares
        // clamp, so that turned corners do not pull in the opposite edge.
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, k == 0 && t->wrap_s == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, k == 0 && t->wrap_t == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        float quad[12];
        // The unturned copy fills all lines first, then the turned one overwrites the odd lines.
        // The other order would wipe out the turned copy.
        turned_square(fd, 0.0f, -0.4f, quad);
        draw_fan(quad, fd, 3.0f * fd, 0, 0);
        turned_square(fd, angle / (float)(1ull << (k + 1)), 0.5f, quad);
        draw_fan(quad, fd, 3.0f * fd, 1, 0);
        write_parameters(&saved);

        gl.glBindFramebuffer(GL_FRAMEBUFFER, t->spin_framebuffers[1]);
        gl.kivo_glViewport(0, 0, d, d);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, t->spin_textures[0]);
        const float square[12] = {0, 0, 0, fd, 0, 0, fd, fd, 0, 0, fd, 0};
        draw_fan(square, fd, fd, 0, 1);
    }
    // Stored once the passes are drawn; these values feed the reuse test at the top and the size
    // test in make_targets.
    t->spin_steps = (int32_t)steps;
    t->spin_angle = angle;
    t->spin_size = d;
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw_fbo);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read_fbo);
    gl.kivo_glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor)
        gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glClearColor(clear[0], clear[1], clear[2], clear[3]);
    gl.glBindVertexArray(0);
    return 1;
}
