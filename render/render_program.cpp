/*
 * render_program.cpp: the main 3D program, built on first need and kept
 * for the run, with every uniform location looked up once; the shared
 * full-screen vertex stage of the auxiliary passes; and the developer
 * switches, read at most once per 3D pass.
 */
#include "render/render_local.h"

#include <stdlib.h>
#include <string.h>

// A nonzero program means ready and failed makes a bad build final, so callers can ask again
// without a second compile.
RenderMainProgram render_main;

#define RENDER_UNIFORM_NAME(name) #name,
static const char *const uniform_names[] = {RENDER_MAIN_UNIFORMS(RENDER_UNIFORM_NAME)};
#undef RENDER_UNIFORM_NAME

// This checks the count alone: two swapped names would still compile, so the name list must keep
// the field order of RenderMainUniforms.
static_assert(sizeof(RenderMainUniforms) == sizeof uniform_names / sizeof uniform_names[0] * sizeof(GLint),
              "one location per uniform name");

int render_init_main_program(void)
{
    if (render_main.program)
        return 1;
    if (render_main.failed)
        return 0;
    GLuint program = video_build_program(render_main_vertex_text, render_main_fragment_text);
    if (!program) {
        render_main.failed = 1;
        return 0;
    }
    // The struct is filled by position as a plain GLint array. GL returns -1 for a name the linked
    // program doesn't use, and setting location -1 has no effect.
    GLint *locations = (GLint *)&render_main.u;
    for (size_t i = 0; i < sizeof uniform_names / sizeof uniform_names[0]; i++)
        locations[i] = gl.glGetUniformLocation(program, uniform_names[i]);
    // Stored last, so a nonzero program implies that its locations are filled too.
    render_main.program = program;
    return 1;
}

/* ---- full-screen passes ---- */

const char render_fullscreen_vertex_text[] = R"(#version 330 core
out vec2 uv;
void main()
{
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each call builds a new program for the caller to keep; 0 means failure. Drawn with three
// vertices and no attributes: corners (-1,-1), (3,-1) and (-1,3) cover the screen in one triangle.
GLuint render_build_fullscreen(const char *fragment_text)
{
    return video_build_program(render_fullscreen_vertex_text, fragment_text);
}

GLuint render_empty_vertex_array(void)
{
    static GLuint vao;
    // A core profile needs a bound vertex array for a draw even when no attribute is read.
    if (!vao)
        gl.glGenVertexArrays(1, &vao);
    return vao;
}

/* ---- developer switches ---- */

static const char *const switch_names[RENDER_SW_COUNT] = {
    "KIVO_RENDER_REFERENCE",
    "KIVO_VK_REPEAT_COMMANDS",
    "KIVO_RENDER_NO_BATCH",
    "KIVO_FLAT_VISIBILITY",
    "KIVO_DISABLE_CULL",
    "KIVO_NO_REFLECT",
    "KIVO_ONLY_REFLECT",
    "KIVO_DATE_FULL",
    "KIVO_MEASURE_LIGHTS",
    "KIVO_MEASURE_SKIP_MATERIAL_LIGHT",
    "KIVO_MEASURE_NO_ENV",
    "KIVO_MEASURE_NO_SPEC",
    "KIVO_MEASURE_GGX_SAMPLES",
    "KIVO_REFLECTION_CPU",
    "KIVO_CLOUD_REFERENCE",
    "KIVO_REFLECTION_REFERENCE",
};

typedef struct SwitchCache {
    uint32_t serial; /* pass serial of the reading, 0 = never read */
    int set;
    int has_value;
    int value;
    int leads_one;
} SwitchCache;

static SwitchCache switches[RENDER_SW_COUNT];

static const SwitchCache *switch_read(RenderSwitch which)
{
    SwitchCache *c = &switches[which];
    /* the serial of a pass is never 0, so a first reading always happens */
    if (c->serial == render_pass.serial && c->serial != 0)
        return c;
    const char *text = getenv(switch_names[which]);
    c->serial = render_pass.serial;
    // An empty variable counts as set, but has no value and doesn't lead with 1.
    c->set = text != NULL;
    c->has_value = 0;
    c->leads_one = text && text[0] == '1';
    if (text && *text) {
        char *end = NULL;
        long v = strtol(text, &end, 10);
        // The whole text must be a number: 12 gives a value, 1x gives none although leads_one is
        // 1.
        if (end && *end == 0 && v >= -2147483647L && v <= 2147483647L) {
            c->has_value = 1;
            c->value = (int)v;
        }
    }
    return c;
}

// A zero serial forces a fresh getenv, even within the same pass.
void render_switches_forget(void)
{
    memset(switches, 0, sizeof switches);
}

int render_switch_set(RenderSwitch which)
{
    return switch_read(which)->set;
}

int render_switch_leads_one(RenderSwitch which)
{
    return switch_read(which)->leads_one;
}

int render_switch_int(RenderSwitch which, int *value)
{
    const SwitchCache *c = switch_read(which);
    // Without a valid number the caller's variable stays untouched, so it can hold a default
    // beforehand.
    if (c->has_value)
        *value = c->value;
    return c->has_value;
}
