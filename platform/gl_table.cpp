/* gl_table.cpp: the OpenGL entry-point table, the depth convention and
 * shader compiling and linking with their logs. */
#include "platform/platform_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

GlTable gl;
int video_reversed_depth;

// Stops the build when the table and the required count disagree, for instance after an entry is
// added to only one of them.
static_assert(sizeof(GlTable) == (KIVO_GL_REQUIRED_ENTRIES + 1) * sizeof(void *),
              "GlTable holds the required entries plus glMemoryBarrier");

struct GlEntryName {
    const char *field;
    size_t offset;
};

// Pairs each field's name with its offset from the same list, so the loader cannot store a pointer
// in the wrong field.
#define KIVO_GL_NAME(ret, name, params) {#name, offsetof(GlTable, name)},
static const GlEntryName gl_entry_names[] = {KIVO_GL_ENTRIES(KIVO_GL_NAME)};
#undef KIVO_GL_NAME

static void *gl_lookup(const char *gl_name)
{
    if (vk_active())
        return vk_get_gl_proc(gl_name);
    return SDL_GL_GetProcAddress(gl_name);
}

// Goes on after a missing entry so that every missing name is printed in one run; returns 0 if
// there was one.
int video_load_gl_table(void)
{
    int complete = 1;
    for (const GlEntryName &entry : gl_entry_names) {
        const char *gl_name = entry.field;
        // The prefix belongs to the field name only: kivo_glGetError is looked up as glGetError.
        if (strncmp(gl_name, "kivo_", 5) == 0)
            gl_name += 5;
        void *proc = gl_lookup(gl_name);
        memcpy((char *)&gl + entry.offset, &proc, sizeof proc);
        if (!proc) {
            fprintf(stderr, "OpenGL: missing %s\n", entry.field);
            complete = 0;
        }
    }
    // Optional: a null pointer here does not affect the result, so test it before calling.
    void *barrier = gl_lookup("glMemoryBarrier");
    memcpy(&gl.glMemoryBarrier, &barrier, sizeof barrier);
    return complete;
}

// Needs the loaded table. Returns 1 when depth runs from 1 at the near plane to 0 at the far
// plane.
int video_setup_reversed_depth(void)
{
    int reversed = 0;
    if (vk_active()) {
        reversed = 1; /* the back end's clip space is already 0..1 */
    } else {
        PFNGLCLIPCONTROLPROC clip_control = (PFNGLCLIPCONTROLPROC)SDL_GL_GetProcAddress("glClipControl");
        if (clip_control && !getenv("KIVO_CLASSIC_DEPTH")) {
            // Older errors are drained first, so the check below reports on clip_control alone.
            while (gl.kivo_glGetError() != GL_NO_ERROR) {
            }
            clip_control(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
            if (gl.kivo_glGetError() == GL_NO_ERROR)
                reversed = 1;
            else
                clip_control(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        }
    }
    video_reversed_depth = reversed;
    // With far at 0, nearer fragments have greater depth, so both the comparison and the clear
    // value are turned around.
    if (reversed) {
        gl.kivo_glDepthFunc(GL_GEQUAL);
        gl.kivo_glClearDepth(0.0);
    }
    return reversed;
}

// Takes zero-terminated source. Returns a shader the caller must delete, or 0 after printing the
// log.
GLuint video_compile_shader(GLenum type, const char *text)
{
    GLuint shader = gl.glCreateShader(type);
    if (!shader)
        return 0;
    gl.glShaderSource(shader, 1, &text, NULL);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        GLsizei length = 0;
        gl.glGetShaderInfoLog(shader, sizeof log, &length, log);
        // Keeps the terminator inside the buffer whatever length the driver reports: -1 becomes 0,
        // and 2048 becomes 2047.
        log[length < 0 ? 0 : (length >= (GLsizei)sizeof log ? (GLsizei)sizeof log - 1 : length)] = 0;
        fprintf(stderr, "OpenGL shader: %s\n", log);
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint video_build_program(const char *vertex_text, const char *fragment_text)
{
    GLuint vs = video_compile_shader(GL_VERTEX_SHADER, vertex_text);
    // Compiled even when the vertex shader failed, so one run shows both logs.
    GLuint fs = video_compile_shader(GL_FRAGMENT_SHADER, fragment_text);
    if (!vs || !fs) {
        if (vs)
            gl.glDeleteShader(vs);
        if (fs)
            gl.glDeleteShader(fs);
        return 0;
    }
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    /* flagged for deletion now; they live as long as the program needs them */
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        GLsizei length = 0;
        gl.glGetProgramInfoLog(program, sizeof log, &length, log);
        log[length < 0 ? 0 : (length >= (GLsizei)sizeof log ? (GLsizei)sizeof log - 1 : length)] = 0;
        fprintf(stderr, "OpenGL program: %s\n", log);
        // Also lets go of the two shaders already flagged for deletion.
        gl.glDeleteProgram(program);
        return 0;
    }
    return program;
}
