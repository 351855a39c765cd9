/*
 * render_shadow.cpp: the two screen-space soft shadows and the depth terms
 * every projection of the renderer shares. The planar shadow projects
 * models along a light direction onto a plane into a half-resolution
 * mask, blurs it and composes it on that plane with a reconstructed
 * depth, so that nearer objects hide it; the ground shadow projects a
 * model from a point light onto y = 0 into a fixed 320 x 224 mask, blurs
 * it twice with a wide kernel and darkens the scene with it.
 */
#include "render/render_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Both shadows follow the same path: flatten geometry into the alpha of a mask, blur it
// horizontally into a second texture, then blur vertically while blending onto the scene. The
// planar one is split into begin, any number of model draws, and end, with its GL objects, camera
// and saved target held in a PlanarShadow the caller keeps. The ground one does it all in a single
// call on file-wide state. Both read the viewport and aspect of the current pass, so they belong
// inside a 3D pass.
enum { MASK_MAX_WIDTH = 1024, GROUND_WIDTH = 320, GROUND_HEIGHT = 224 };

// The pair gives depth as out[0] + out[1] / z once the projection divides by w = z. Normally near
// lands on -1 and far on 1; with reversed depth near lands on 1 and far on 0. The two distances
// must differ, since their difference is the divisor.
void render_depth_clip(float near, float far, float out[2])
{
    float range = far - near;
    if (video_reversed_depth) {
        out[0] = -near / range;
        out[1] = near * far / range;
    } else {
        out[0] = (near + far) / range;
        out[1] = -2.0f * near * far / range;
    }
}

/* The projection of the main program, for the mask and cast programs. */
#define SHADOW_PROJECT_GLSL                                                                                     \
    "uniform vec3 cam, r, u, f;\n"                                                                              \
    "uniform vec2 focal, clip;\n"                                                                               \
    "vec4 project(vec3 w)\n"                                                                                    \
    "{\n"                                                                                                       \
    "    vec3 d = w - cam;\n"                                                                                   \
    "    float z = dot(d, f);\n"                                                                                \
    "    return vec4(dot(d, r) * focal.x, dot(d, u) * focal.y, z * clip.x + clip.y, z);\n"                      \
    "}\n"

// Each vertex slides along the light direction until its signed height h over the plane is zero.
// For the plane y = 0, direction (1, -1, 0) and point (0, 3, 0), h is 3 and the dot product -1, so
// the point moves to (3, 0, 0). A direction parallel to the plane would divide by zero, which
// render_begin_planar_shadow rules out.
const char render_mask_vertex_text[] = "#version 330 core\n"
                                       "layout(location = 0) in vec3 a_pos;\n"
                                       "uniform mat3 rot;\n"
                                       "uniform vec3 pos, direction;\n"
                                       "uniform vec4 plane;\n" SHADOW_PROJECT_GLSL
                                       "void main()\n"
                                       "{\n"
                                       "    vec3 w = rot * a_pos + pos;\n"
                                       "    float h = dot(plane.xyz, w) + plane.w;\n"
                                       "    w -= direction * h / dot(plane.xyz, direction);\n"
                                       "    gl_Position = project(w);\n"
                                       "}\n";

// Coverage is carried in alpha: 1 where a model lands, against the cleared 0 elsewhere. The blurs
// read that channel alone.
const char render_black_fragment_text[] = R"(#version 330 core
out vec4 frag;
void main()
{
    frag = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

// A three-tap kernel whose weights add up to 1, so solid areas keep their strength. step picks the
// axis, letting the blur pass handle the horizontal half and the compose pass the vertical half.
#define SHADOW_BLUR_GLSL                                                                                        \
    "uniform sampler2D image;\n"                                                                                \
    "uniform vec2 step;\n"                                                                                      \
    "in vec2 uv;\n"                                                                                             \
    "float blurred()\n"                                                                                         \
    "{\n"                                                                                                       \
    "    return 0.5 * texture(image, uv).a + 0.25 * (texture(image, uv - step).a + texture(image, uv + step).a);\n" \
    "}\n"

const char render_blur_fragment_text[] = "#version 330 core\n" SHADOW_BLUR_GLSL "out vec4 frag;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    frag = vec4(0.0, 0.0, 0.0, blurred());\n"
                                         "}\n";

// For each pixel a view ray is rebuilt and cut with the plane. The ray has a forward component of
// exactly 1, so t is the view distance z and clip.x + clip.y / t matches the depth the projection
// would give. Rays nearly parallel to the plane, or meeting it behind the camera, are dropped.
// Without reversed depth the result spans -1 to 1 and must be remapped to 0 to 1 for gl_FragDepth.
const char render_compose_fragment_text[] =
    "#version 330 core\n" SHADOW_BLUR_GLSL "uniform vec3 cam, r, u, f, tint;\n"
    "uniform vec4 plane;\n"
    "uniform vec2 focal, clip;\n"
    "uniform float opacity;\n"
    "uniform int reverse;\n"
    "out vec4 frag;\n"
    "void main()\n"
    "{\n"
    "    float a = blurred();\n"
    "    if (a < 0.001)\n"
    "        discard;\n"
    "    vec2 q = (uv * 2.0 - 1.0) / focal;\n"
    "    vec3 ray = f + r * q.x + u * q.y;\n"
    "    float den = dot(plane.xyz, ray);\n"
    "    if (abs(den) < 0.00001)\n"
    "        discard;\n"
    "    float t = -(dot(plane.xyz, cam) + plane.w) / den;\n"
    "    if (t <= 0.0)\n"
    "        discard;\n"
    "    float depth = clip.x + clip.y / t;\n"
    "    gl_FragDepth = reverse == 1 ? depth : depth * 0.5 + 0.5;\n"
    "    frag = vec4(tint, a * opacity);\n"
    "}\n";

// Index 0 of fbo and texture holds the raw mask, index 1 its horizontally blurred copy. Camera,
// plane and clip values are copied at begin because the compose step at the end has to rebuild the
// same view. A width and height of 0 mean the textures have no usable storage yet.
struct PlanarShadow {
    GLuint mask, blur, compose;
    GLuint fbo[2], texture[2];
    GLuint vao;
    RenderShadowCamera mask_camera, compose_camera;
    GLint mask_rot, mask_pos, mask_direction;
    GLint blur_image, blur_step, compose_image, compose_step, compose_opacity, compose_tint, compose_reverse;
    int width, height;
    RenderTargetSave save;
    float plane[4];
    float cam[3], right[3], up[3], forward[3];
    float focal[2], clip[2];
};

static void camera_locations(GLuint program, RenderShadowCamera *c)
{
    c->cam = gl.glGetUniformLocation(program, "cam");
    c->r = gl.glGetUniformLocation(program, "r");
    c->u = gl.glGetUniformLocation(program, "u");
    c->f = gl.glGetUniformLocation(program, "f");
    c->plane = gl.glGetUniformLocation(program, "plane");
    c->focal = gl.glGetUniformLocation(program, "focal");
    c->clip = gl.glGetUniformLocation(program, "clip");
}

PlanarShadow *render_create_planar_shadow(void)
{
    if (!render_init_main_program())
        return NULL;
    PlanarShadow *s = (PlanarShadow *)calloc(1, sizeof *s);
    if (!s)
        return NULL;
    // Each build runs only if the one before succeeded, so a nonzero compose proves all three
    // exist and a zero one leaves at most two programs to delete.
    s->mask = video_build_program(render_mask_vertex_text, render_black_fragment_text);
    s->blur = s->mask ? render_build_fullscreen(render_blur_fragment_text) : 0;
    s->compose = s->blur ? render_build_fullscreen(render_compose_fragment_text) : 0;
    if (!s->compose) {
        if (s->mask)
            gl.glDeleteProgram(s->mask);
        if (s->blur)
            gl.glDeleteProgram(s->blur);
        free(s);
        return NULL;
    }
    camera_locations(s->mask, &s->mask_camera);
    camera_locations(s->compose, &s->compose_camera);
    s->mask_rot = gl.glGetUniformLocation(s->mask, "rot");
    s->mask_pos = gl.glGetUniformLocation(s->mask, "pos");
    s->mask_direction = gl.glGetUniformLocation(s->mask, "direction");
    s->blur_image = gl.glGetUniformLocation(s->blur, "image");
    s->blur_step = gl.glGetUniformLocation(s->blur, "step");
    s->compose_image = gl.glGetUniformLocation(s->compose, "image");
    s->compose_step = gl.glGetUniformLocation(s->compose, "step");
    s->compose_opacity = gl.glGetUniformLocation(s->compose, "opacity");
    s->compose_tint = gl.glGetUniformLocation(s->compose, "tint");
    s->compose_reverse = gl.glGetUniformLocation(s->compose, "reverse");
    gl.glGenFramebuffers(2, s->fbo);
    // Just the names are created here; size_mask gives the textures storage once the viewport is
    // known. The vertex array stays without attributes, yet a core profile needs one bound even
    // for the fullscreen triangle.
    gl.kivo_glGenTextures(2, s->texture);
    gl.glGenVertexArrays(1, &s->vao);
    return s;
}

// The caller's own pointer is not cleared. render_begin_planar_shadow reuses any non-null slot, so
// the slot must be set to null after this call if it is to be used again.
void render_free_planar_shadow(PlanarShadow *s)
{
    if (!s)
        return;
    gl.glDeleteProgram(s->mask);
    gl.glDeleteProgram(s->blur);
    gl.glDeleteProgram(s->compose);
    gl.glDeleteFramebuffers(2, s->fbo);
    gl.kivo_glDeleteTextures(2, s->texture);
    gl.glDeleteVertexArrays(1, &s->vao);
    free(s);
}

// glUniform calls act on the program in use, so the program that c was looked up from must be made
// current first.
void render_shadow_set_camera(const RenderShadowCamera *c, const PlanarShadow *s)
{
    gl.glUniform3fv(c->cam, 1, s->cam);
    gl.glUniform3fv(c->r, 1, s->right);
    gl.glUniform3fv(c->u, 1, s->up);
    gl.glUniform3fv(c->f, 1, s->forward);
    gl.glUniform4fv(c->plane, 1, s->plane);
    gl.glUniform2fv(c->focal, 1, s->focal);
    gl.glUniform2fv(c->clip, 1, s->clip);
}

// Focal lengths are given for a 320 x 224 picture, and a focal_y that is not positive falls back
// to focal_x. With focal_x 320, focal_y 0 and aspect 1 the pair is 1.0 and about 1.43.
static void focal_pair(const ModelDraw *d, float out[2])
{
    out[0] = d->focal_x / 320.0f * render_pass.aspect;
    out[1] = (d->focal_y > 0.0f ? d->focal_y : d->focal_x) / 224.0f;
}

/* Both mask textures at the mask size; 0 when a framebuffer is incomplete. */
static int size_mask(PlanarShadow *s, int width, int height)
{
    if (width == s->width && height == s->height)
        return 1;
    for (int i = 0; i < 2; i++) {
        render_size_texture(&s->texture[i], width, height, GL_LINEAR);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, s->fbo[i]);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->texture[i], 0);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Zeroing the size makes the next call try again, because the requested sizes are at
            // least 1 and can't match it.
            s->width = s->height = 0;
            return 0;
        }
    }
    s->width = width;
    s->height = height;
    return 1;
}

// Returns 1 with the mask framebuffer bound and the mask program in use, ready for model draws;
// render_end_planar_shadow must then follow to bring back the saved target. On 0 nothing is left
// to end. The slot is filled on first use, and a failed creation is attempted again on the next
// call.
int render_begin_planar_shadow(PlanarShadow **slot, const ModelDraw *camera, const float plane[4],
                               const float direction[3])
{
    if (!slot || !camera || !plane || !direction)
        return 0;
    float facing = plane[0] * direction[0] + plane[1] * direction[1] + plane[2] * direction[2];
    const int *v = render_pass.viewport;
    // Written as a negated comparison so that a NaN is refused too. The limit keeps the shader's
    // division by this dot product from stretching shadows without bound.
    if (!(fabsf(facing) >= 0.1f) || v[2] <= 0 || v[3] <= 0)
        return 0;
    if (!*slot)
        *slot = render_create_planar_shadow();
    PlanarShadow *s = *slot;
    if (!s)
        return 0;
    // Saving comes before size_mask because resizing binds the mask framebuffers; the failure path
    // below relies on this copy.
    render_save_target(&s->save);
    memcpy(s->plane, plane, sizeof s->plane);
    memcpy(s->cam, camera->cam, sizeof s->cam);
    memcpy(s->right, camera->right, sizeof s->right);
    memcpy(s->up, camera->up, sizeof s->up);
    memcpy(s->forward, camera->forward, sizeof s->forward);
    focal_pair(camera, s->focal);
    render_depth_clip(camera->near > 0.0f ? camera->near : 0.2f, 20000.0f, s->clip);
    int w = v[2] / 2, h = v[3] / 2;
    // The height is scaled before the width is overwritten, to keep the proportions. A 2560 x 1440
    // viewport halves to 1280 x 720, then becomes 1024 x 576. Very flat viewports could round down
    // to 0, hence the minimum of 1.
    if (w > MASK_MAX_WIDTH) {
        h = h * MASK_MAX_WIDTH / w;
        w = MASK_MAX_WIDTH;
    }
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    if (!size_mask(s, w, h)) {
        render_restore_target(&s->save);
        return 0;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s->fbo[0]);
    gl.kivo_glViewport(0, 0, w, h);
    // Scissor and colour mask also apply to glClear, so both are opened before it. With blending
    // off, overlapping models write the same alpha of 1 and don't darken the shadow twice.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDepthMask(GL_FALSE);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT);
    gl.glUseProgram(s->mask);
    render_shadow_set_camera(&s->mask_camera, s);
    gl.glUniform3fv(s->mask_direction, 1, direction);
    return 1;
}

// Relies on the program and target left by a successful begin, so no other program may be put in
// use between the two. The transform is nine rotation floats stored by rows, which GL_TRUE
// transposes for GL, followed by three for the position.
void render_draw_planar_shadow_model(PlanarShadow *s, GpuModel *model, const float transform[12])
{
    if (!s || !model || !transform)
        return;
    gl.glUniformMatrix3fv(s->mask_rot, 1, GL_TRUE, transform);
    gl.glUniform3fv(s->mask_pos, 1, transform + 9);
    gl.glBindVertexArray(model->vao);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, model->vertex_count);
    render_pass.stats.draw_calls++;
    render_pass.stats.triangles += (uint32_t)model->vertex_count / 3;
}

static void fullscreen_triangle(void)
{
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    render_pass.stats.draw_calls++;
    render_pass.stats.triangles++;
}

void render_end_planar_shadow(PlanarShadow *s, float opacity, const float tint[3])
{
    if (!s)
        return;
    // The viewport is still the mask size set at begin, so this pass covers the whole second
    // texture. One step is one texel of the mask.
    gl.glUseProgram(s->blur);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s->fbo[1]);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, s->texture[0]);
    gl.glUniform1i(s->blur_image, 0);
    gl.glUniform2f(s->blur_step, 1.0f / (float)s->width, 0.0f);
    gl.glBindVertexArray(s->vao);
    fullscreen_triangle();

    // From here on drawing goes to the scene again. The scissor confines the compose triangle to
    // the pass's viewport.
    render_restore_target(&s->save);
    const int *v = render_pass.viewport;
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(v[0], v[1], v[2], v[3]);
    gl.glUseProgram(s->compose);
    render_shadow_set_camera(&s->compose_camera, s);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, s->texture[1]);
    gl.glUniform1i(s->compose_image, 0);
    gl.glUniform2f(s->compose_step, 0.0f, 1.0f / (float)s->height);
    float o = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
    gl.glUniform1f(s->compose_opacity, o);
    static const float black[3] = {0.0f, 0.0f, 0.0f};
    gl.glUniform3fv(s->compose_tint, 1, tint ? tint : black);
    gl.glUniform1i(s->compose_reverse, video_reversed_depth);
    gl.kivo_glEnable(GL_DEPTH_TEST);
    gl.kivo_glDepthFunc(render_depth_func_nearer(1));
    // The plane depth written by the shader is tested so scene objects can hide the shadow, but it
    // is not stored, so later draws are unaffected by it.
    gl.kivo_glDepthMask(GL_FALSE);
    gl.kivo_glEnable(GL_BLEND);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Colour is mixed towards the tint while the target's alpha is kept. A blurred coverage of 0.5
    // at opacity 0.6 gives 0.3, so with a black tint 70% of the scene colour remains.
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    fullscreen_triangle();
    render_end_3d();
}

/* ---- the ground shadow ---- */

const char render_cast_vertex_text[] = "#version 330 core\n"
                                       "layout(location = 0) in vec3 a_pos;\n"
                                       "uniform mat3 rot;\n"
                                       "uniform vec3 pos, light, cam, r, u, f;\n"
                                       "uniform vec2 focal;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    vec3 w = rot * a_pos + pos;\n"
                                       "    float den = light.y - w.y;\n"
                                       "    if (den <= 0.01) {\n"
                                       "        gl_Position = vec4(2.0, 2.0, 0.0, 1.0);\n"
                                       "        return;\n"
                                       "    }\n"
                                       "    w = light + (w - light) * (light.y / max(0.01, den));\n"
                                       "    w.y = 0.0;\n"
                                       "    vec3 d = w - cam;\n"
                                       "    float z = dot(d, f);\n"
                                       "    gl_Position = vec4(dot(d, r) * focal.x, dot(d, u) * focal.y, z - 0.4, z);\n"
                                       "}\n";

// Five fetches stand in for a nine-tap Gaussian: at a step of one texel, the fractional offsets
// let linear filtering average two neighbours per fetch. The weights add up to about 1, so
// darkness alone sets the final strength.
const char render_wide_blur_fragment_text[] = R"(#version 330 core
uniform sampler2D image;
uniform vec2 step;
uniform float darkness;
in vec2 uv;
out vec4 frag;
void main()
{
    float a = 0.227027 * texture(image, uv).a;
    a += 0.316216 * (texture(image, uv - step * 1.384615).a + texture(image, uv + step * 1.384615).a);
    a += 0.070270 * (texture(image, uv - step * 3.230769).a + texture(image, uv + step * 3.230769).a);
    frag = vec4(0.0, 0.0, 0.0, a * darkness);
}
)";

typedef struct GroundShadow {
    int failed;
    GLuint cast, blur;
    GLuint fbo[2], texture[2];
    GLuint vao;
    GLint rot, pos, light, cam, r, u, f, focal;
    GLint image, step, darkness;
} GroundShadow;

static GroundShadow ground;

static int ground_ready(void)
{
    GroundShadow *g = &ground;
    // failed has to be checked before cast, because an incomplete framebuffer sets failed while
    // the programs remain, and cast would then look ready.
    if (g->failed)
        return 0;
    if (g->cast)
        return 1;
    g->cast = video_build_program(render_cast_vertex_text, render_black_fragment_text);
    g->blur = g->cast ? render_build_fullscreen(render_wide_blur_fragment_text) : 0;
    if (!g->blur) {
        if (g->cast)
            gl.glDeleteProgram(g->cast);
        g->cast = 0;
        g->failed = 1;
        return 0;
    }
    g->rot = gl.glGetUniformLocation(g->cast, "rot");
    g->pos = gl.glGetUniformLocation(g->cast, "pos");
    g->light = gl.glGetUniformLocation(g->cast, "light");
    g->cam = gl.glGetUniformLocation(g->cast, "cam");
    g->r = gl.glGetUniformLocation(g->cast, "r");
    g->u = gl.glGetUniformLocation(g->cast, "u");
    g->f = gl.glGetUniformLocation(g->cast, "f");
    g->focal = gl.glGetUniformLocation(g->cast, "focal");
    g->image = gl.glGetUniformLocation(g->blur, "image");
    g->step = gl.glGetUniformLocation(g->blur, "step");
    g->darkness = gl.glGetUniformLocation(g->blur, "darkness");
    gl.glGenFramebuffers(2, g->fbo);
    for (int i = 0; i < 2; i++) {
        render_size_texture(&g->texture[i], GROUND_WIDTH, GROUND_HEIGHT, GL_LINEAR);
        // Samples beyond the mask read the default border, which is transparent, so the wide blur
        // fades out at the edges instead of smearing a shadow that touches them.
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, g->fbo[i]);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->texture[i], 0);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            g->failed = 1;
    }
    gl.glGenVertexArrays(1, &g->vao);
    return !g->failed;
}

// Returns 1 when the shadow was drawn and 0 when it was skipped. The negated comparisons also
// refuse NaN, and the light must stand more than 0.1 above the ground. After success the blur
// program is still in use and no vertex array is bound.
int render_draw_ground_shadow(GpuModel *model, const ModelDraw *draw, const float light[3], float darkness,
                              float blur)
{
    if (ground.failed || !model || !draw || !light || !(darkness > 0.0f) || !(light[1] > 0.1f))
        return 0;
    RenderTargetSave saved;
    // The target is saved before ground_ready since its first run binds framebuffers of its own.
    render_save_target(&saved);
    if (!ground_ready()) {
        render_restore_target(&saved);
        return 0;
    }
    GroundShadow *g = &ground;
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.kivo_glViewport(0, 0, GROUND_WIDTH, GROUND_HEIGHT);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, g->fbo[0]);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT);

    gl.glUseProgram(g->cast);
    gl.glUniformMatrix3fv(g->rot, 1, GL_TRUE, draw->rot);
    gl.glUniform3fv(g->pos, 1, draw->pos);
    gl.glUniform3fv(g->light, 1, light);
    gl.glUniform3fv(g->cam, 1, draw->cam);
    gl.glUniform3fv(g->r, 1, draw->right);
    gl.glUniform3fv(g->u, 1, draw->up);
    gl.glUniform3fv(g->f, 1, draw->forward);
    float focal[2];
    focal_pair(draw, focal);
    gl.glUniform2fv(g->focal, 1, focal);
    gl.glBindVertexArray(model->vao);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, model->vertex_count);

    // A blur of 4 spaces the taps by one texel step, and a negative value becomes 0. At 0 every
    // tap hits the same spot, leaving the mask unsoftened.
    float radius = fmaxf(blur * 0.25f, 0.0f);
    gl.glUseProgram(g->blur);
    gl.glUniform1i(g->image, 0);
    gl.glBindVertexArray(g->vao);
    // No clear is needed for the second texture, as the triangle overwrites every pixel with
    // blending off. Darkness stays at 1 here so that it is applied once, in the final pass.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, g->fbo[1]);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, g->texture[0]);
    gl.glUniform2f(g->step, radius / (float)GROUND_WIDTH, 0.0f);
    gl.glUniform1f(g->darkness, 1.0f);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);

    render_restore_target(&saved);
    const int *v = render_pass.viewport;
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    gl.kivo_glScissor(v[0], v[1], v[2], v[3]);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, g->texture[1]);
    gl.glUniform2f(g->step, 0.0f, radius / (float)GROUND_HEIGHT);
    // Capping at 1 keeps the blend factor in range; at full coverage and darkness 1 the scene
    // colour goes to black.
    gl.glUniform1f(g->darkness, fminf(1.0f, darkness));
    gl.kivo_glEnable(GL_BLEND);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.glBindVertexArray(0);
    return 1;
}
