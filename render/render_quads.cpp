/*
 * render_quads.cpp: camera-space quads (the course particles) drawn with
 * a small program of their own inside a 3D pass: depth-tested against the
 * scene without writing depth, alpha-blended, additive or alpha-tested,
 * and the main program in use again afterwards.
 */
#include "render/render_local.h"

#include <stdlib.h>
#include <string.h>

// Caller-supplied corners are turned into triangles on the CPU, uploaded whole and drawn in one
// call. render_draw_quads first has quads_ready build the program, vertex array and buffer on
// first use, then has expand fill a CPU array that grows as needed and is reused. Both keep their
// results in one file-wide state, so calls must come one at a time on the thread that owns the GL
// context. The pass's aspect is read during the draw, so a 3D pass has to be set up first.
enum { QUAD_CORNER_FLOATS = 9, QUAD_VERTICES = 6 };

// A nonzero program doubles as the ready flag. failed remembers a build that did not work, so
// later draws return at once instead of compiling again every frame.
typedef struct QuadProgram {
    GLuint program;
    int failed;
    GLint focal, clip, image, test;
    GLuint vao, vbo;
    float *vertices; /* expanded vertices, kept between calls */
    size_t capacity; /* in quads */
} QuadProgram;

static QuadProgram quads_state;

// Input is in camera space with the view along negative z, so -a_pos.z is the distance ahead. It
// also goes into w for the perspective divide, which means points behind the camera get a negative
// w and are clipped.
const char render_quad_vertex_text[] = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform vec2 focal, clip;
out vec2 uv;
out vec4 colour;
void main()
{
    float z = -a_pos.z;
    gl_Position = vec4(a_pos.x * focal.x, a_pos.y * focal.y, z * clip.x + clip.y, z);
    uv = a_uv;
    colour = a_colour;
}
)";

// Texture alpha counts as full at 128 of 255: a stored 128 gives 128/255 * 255/128 = 1.0 before
// the vertex alpha is applied. The test drops just the texels whose own alpha is zero, whatever
// the vertex colour.
const char render_quad_fragment_text[] = R"(#version 330 core
uniform sampler2D image;
uniform int test;
in vec2 uv;
in vec4 colour;
out vec4 frag;
void main()
{
    vec4 t = texture(image, uv);
    if (test == 1 && t.a <= 0.0)
        discard;
    frag = vec4(t.rgb * colour.rgb, t.a * 255.0 / 128.0 * colour.a);
}
)";

static int quads_ready(void)
{
    QuadProgram *q = &quads_state;
    if (q->program)
        return 1;
    if (q->failed)
        return 0;
    q->program = video_build_program(render_quad_vertex_text, render_quad_fragment_text);
    if (!q->program) {
        q->failed = 1;
        return 0;
    }
    q->focal = gl.glGetUniformLocation(q->program, "focal");
    q->clip = gl.glGetUniformLocation(q->program, "clip");
    q->image = gl.glGetUniformLocation(q->program, "image");
    q->test = gl.glGetUniformLocation(q->program, "test");
    gl.glGenVertexArrays(1, &q->vao);
    gl.glGenBuffers(1, &q->vbo);
    gl.glBindVertexArray(q->vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, q->vbo);
    GLsizei stride = QUAD_CORNER_FLOATS * sizeof(float);
    // Each pointer call records the buffer bound at that moment into the vertex array. Offsets
    // follow the nine floats of a corner: position at 0, texture coordinates at 3, colour at 5.
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void *)0);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (const void *)(3 * sizeof(float)));
    gl.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (const void *)(5 * sizeof(float)));
    for (GLuint i = 0; i < 3; i++)
        gl.glEnableVertexAttribArray(i);
    gl.glBindVertexArray(0);
    return 1;
}

/* Six vertices per quad, the triangles (0, 1, 2) and (1, 3, 2). */
static float *expand(const float *quads, int count)
{
    QuadProgram *q = &quads_state;
    // Capacity never shrinks. If realloc fails, the old block and its capacity stay valid, so a
    // later smaller batch can still be drawn. Ten quads need 10 * 6 * 9 = 540 floats.
    if ((size_t)count > q->capacity) {
        float *grown = (float *)realloc(q->vertices, (size_t)count * QUAD_VERTICES * QUAD_CORNER_FLOATS * sizeof(float));
        if (!grown)
            return NULL;
        q->vertices = grown;
        q->capacity = (size_t)count;
    }
    static const int order[QUAD_VERTICES] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < count; i++)
        for (int v = 0; v < QUAD_VERTICES; v++)
            memcpy(q->vertices + ((size_t)i * QUAD_VERTICES + v) * QUAD_CORNER_FLOATS,
                   quads + ((size_t)i * 4 + order[v]) * QUAD_CORNER_FLOATS, QUAD_CORNER_FLOATS * sizeof(float));
    return q->vertices;
}

void render_draw_quads(const uint32_t *texture, const ModelDraw *draw, const float *quads, int count, int mode)
{
    if (!texture || !draw || !quads || count <= 0 || !quads_ready())
        return;
    float *vertices = expand(quads, count);
    if (!vertices)
        return;
    QuadProgram *q = &quads_state;
    gl.glUseProgram(q->program);
    float ky = (draw->focal_y > 0.0f ? draw->focal_y : draw->focal_x) / 224.0f;
    gl.glUniform2f(q->focal, draw->focal_x / 320.0f * render_pass.aspect, ky);
    // The offset is added to both planes after the defaults are chosen, which shifts the whole
    // depth mapping. With near and far both 0 and an offset of 0, the range becomes 0.2 to 20000.
    float near = (draw->near > 0.0f ? draw->near : 0.2f) + draw->depth_offset;
    float far = (draw->far > draw->near ? draw->far : 20000.0f) + draw->depth_offset;
    float clip[2];
    render_depth_clip(near, far, clip);
    gl.glUniform2fv(q->clip, 1, clip);
    gl.glUniform1i(q->image, 0);
    gl.glUniform1i(q->test, mode == 2);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture[0]);

    gl.kivo_glEnable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_POLYGON_OFFSET_FILL);
    gl.kivo_glDepthFunc(render_depth_func_nearer(1));
    gl.kivo_glDepthMask(GL_FALSE);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Mode 2 writes surviving texels opaquely, mode 1 adds them to the scene, and any other value
    // is ordinary alpha blending.
    if (mode == 2) {
        gl.kivo_glDisable(GL_BLEND);
    } else {
        gl.kivo_glEnable(GL_BLEND);
        gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.glBlendFuncSeparate(GL_SRC_ALPHA, mode == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    }
    gl.glBindVertexArray(q->vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, q->vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * QUAD_VERTICES * QUAD_CORNER_FLOATS * (GLsizeiptr)sizeof(float),
                    vertices, GL_STREAM_DRAW);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, count * QUAD_VERTICES);

    // Masks are reopened because they would also limit later clears. Blend, cull and depth-test
    // settings stay as this draw left them.
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glDepthMask(GL_TRUE);
    gl.glUseProgram(render_main.program);
}
