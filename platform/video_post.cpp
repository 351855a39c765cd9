/*
 * video_post.cpp: the post passes of the scene: the HDR world post (bloom,
 * ambient occlusion, volumetric light or sun shafts, tone curve, sRGB),
 * the edge filter and the speed blur with vignette. Each program is built
 * on first use; one that fails switches its effect off.
 */
#include "platform/platform_local.h"

#include <stdio.h>

// Runs full-screen passes that read one texture and draw into a target the pass owns, so the
// result of one can be the input of another. Each pass builds its program, sizes its target with
// video_post_target, sets uniforms from the shared video_post inputs and draws through
// video_post_draw, which leaves the frame's framebuffer bound. The HDR pass must size its target
// before copy_depth, because the copy's framebuffer borrows that colour texture. When something
// cannot be made, the HDR and edge passes hand back the input image, while the speed pass returns
// 0. video_post_release returns the static state to unbuilt.
static const char *const fullscreen_vertex_text = R"(#version 330 core
out vec2 uv;
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1), (1,1), so it must be drawn as a
// strip of four. The shader above instead takes three vertices, (0,0), (2,0) and (0,2), one
// triangle whose overhang is cut off at the screen edge.
static const char *const strip_vertex_text = R"(#version 330 core
out vec2 uv;
void main()
{
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// ray_at keeps a forward part of 1, so distance_at measures along u_forward; the volume loop
// multiplies by the ray's length to get true distance, marching at most 80 units in 32 steps.
// Light depth is packed in three bytes, red highest: bytes 1, 0, 0 mean 65536 / 16777215. Alpha of
// that texture is how much light a blocked point loses. Points outside the light's box count as
// lit. Bloom takes only what exceeds 1.0, so it must come before the tone curve, which squeezes
// colours into 0 to 1 ahead of the sRGB step.
static const char *const hdr_fragment_text = R"(#version 330 core
in vec2 uv;
out vec4 frag;
uniform sampler2D u_image;
uniform sampler2D u_depth;
uniform sampler2D u_light_depth;
uniform vec2 u_extent;
uniform int u_reversed;
uniform vec3 u_sun;        /* x, y in screen uv, intensity */
uniform vec3 u_sun_colour;
uniform vec3 u_camera, u_right, u_up, u_forward, u_light_dir;
uniform vec2 u_focal, u_clip;
uniform mat4 u_light_proj;
uniform int u_world_on, u_ao_on, u_volume_on, u_light_on;

float raw_depth(vec2 p) { return texture(u_depth, p).r; }
bool is_sky(vec2 p)
{
    float d = raw_depth(p);
    return u_reversed == 1 ? d <= 1e-7 : d >= 0.999999;
}
float distance_at(vec2 p)
{
    float d = raw_depth(p);
    float ndc = u_reversed == 1 ? d : d * 2.0 - 1.0;
    return min(20000.0, abs(u_clip.y / max(abs(ndc - u_clip.x), 1e-9)));
}
vec3 ray_at(vec2 p)
{
    vec2 q = (p * 2.0 - 1.0) / u_focal;
    return u_forward + u_right * q.x + u_up * q.y;
}
vec3 point_at(vec2 p) { return u_camera + ray_at(p) * distance_at(p); }

float light_visibility(vec3 w)
{
    if (u_light_on == 0)
        return 1.0;
    vec4 lp = u_light_proj * vec4(w, 1.0);
    if (abs(lp.w) < 1e-9)
        return 1.0;
    vec3 l = lp.xyz / lp.w * 0.5 + 0.5;
    if (any(lessThan(l, vec3(0.0))) || any(greaterThan(l, vec3(1.0))))
        return 1.0;
    vec4 t = texture(u_light_depth, l.xy);
    vec3 b = floor(t.rgb * 255.0 + 0.5);
    float stored = (b.r * 65536.0 + b.g * 256.0 + b.b) / 16777215.0;
    return l.z - 0.00005 > stored ? 1.0 - t.a : 1.0;
}

void main()
{
    vec2 texel = 1.0 / u_extent;
    vec3 c = texture(u_image, uv).rgb;
    vec3 bloom = vec3(0.0);
    for (int j = -2; j <= 2; j++)
        for (int i = -2; i <= 2; i++)
            bloom += max(texture(u_image, uv + vec2(i, j) * 3.0 * texel).rgb - 1.0, 0.0) / 25.0;
    c += 0.08 * bloom;

    bool sky = is_sky(uv);
    float dist = distance_at(uv);
    vec3 p = point_at(uv);
    vec3 n = cross(dFdx(p), dFdy(p));
    if (u_world_on == 1 && u_ao_on == 1 && !sky && dot(n, n) > 0.0) {
        n = normalize(n);
        if (dot(n, u_camera - p) < 0.0)
            n = -n;
        float radius = min(0.12, 0.6 * abs(u_focal.y) / max(dist, 0.1));
        float sum = 0.0;
        for (int i = 0; i < 8; i++) {
            float a = (float(i) + 0.5) * 0.785398163;
            vec2 dir = vec2(cos(a) * u_extent.y / u_extent.x, sin(a));
            float best = 0.0;
            for (int j = 1; j <= 2; j++) {
                vec2 s = uv + dir * radius * float(j) * 0.5;
                if (any(lessThan(s, vec2(0.0))) || any(greaterThan(s, vec2(1.0))) || is_sky(s))
                    continue;
                vec3 v = point_at(s) - p;
                float l = length(v);
                float facing = max(dot(n, v / max(l, 1e-6)) - 0.08, 0.0) * (1.0 - smoothstep(0.2, 1.5, l));
                best = max(best, facing);
            }
            sum += best;
        }
        c *= clamp(1.0 - 0.16 * sum, 0.25, 1.0);
    }

    bool volume = u_world_on == 1 && u_volume_on == 1;
    if (volume) {
        vec3 ray = ray_at(uv);
        float rl = length(ray);
        vec3 rd = ray / rl;
        float len = min(dist * rl, 80.0);
        c *= exp(-len * 0.0015);
        float dt = len / 32.0;
        float sum = 0.0;
        for (int k = 0; k < 32; k++) {
            float t = (float(k) + 0.5) * dt;
            vec3 w = u_camera + rd * t;
            float density = exp(-max(w.y - u_camera.y, 0.0) * 0.04);
            sum += density * light_visibility(w) * exp(-t * 0.0015) * dt * 0.0015;
        }
        float g = 0.6;
        float cs = dot(rd, u_light_dir);
        float phase = (1.0 - g * g) / pow(max(1.0 + g * g - 2.0 * g * cs, 1e-4), 1.5);
        c += u_sun_colour * sum * phase * 0.15;
    }
    if (u_sun.z > 0.0 && !volume) {
        float aspect = u_extent.x / u_extent.y;
        float shafts = 0.0;
        for (int i = 0; i < 48; i++) {
            float t = float(i) / 48.0;
            vec2 s = mix(uv, u_sun.xy, t);
            if (!is_sky(s))
                continue;
            vec2 d = (s - u_sun.xy) * vec2(aspect, 1.0);
            shafts += exp(-5.0 * length(d)) * (1.0 - 0.4 * t) / 48.0;
        }
        c += u_sun_colour * shafts * 0.3 * u_sun.z;
    }

    c = max(c, 0.0);
    c = clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    c = mix(1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, 12.92 * c, lessThan(c, vec3(0.0031308)));
    frag = vec4(c, 1.0);
}
)";

static const char *const edge_fragment_text = R"(#version 330 core
in vec2 uv;
out vec4 frag;
uniform sampler2D u_image;
uniform vec2 u_extent;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main()
{
    vec2 texel = 1.0 / u_extent;
    vec3 centre = texture(u_image, uv).rgb;
    float m = luma(centre);
    float nw = luma(texture(u_image, uv + vec2(-1.0, -1.0) * texel).rgb);
    float ne = luma(texture(u_image, uv + vec2(1.0, -1.0) * texel).rgb);
    float sw = luma(texture(u_image, uv + vec2(-1.0, 1.0) * texel).rgb);
    float se = luma(texture(u_image, uv + vec2(1.0, 1.0) * texel).rgb);
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) {
        frag = vec4(centre, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 0.0078125);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * texel;
    vec3 a = 0.5 * (texture(u_image, uv - dir / 6.0).rgb + texture(u_image, uv + dir / 6.0).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(u_image, uv - dir * 0.5).rgb + texture(u_image, uv + dir * 0.5).rgb);
    float lb = luma(b);
    frag = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

static const char *const speed_fragment_text = R"(#version 330 core
in vec2 uv;
out vec4 frag;
uniform sampler2D u_image;
uniform float u_blur;
uniform float u_vignette;
void main()
{
    vec3 c;
    if (u_blur > 0.0001) {
        vec3 sum = vec3(0.0);
        float weights = 0.0;
        for (int i = 0; i <= 5; i++) {
            float t = float(i) / 5.0;
            float w = 1.0 - t;
            sum += texture(u_image, uv - (uv - 0.5) * u_blur * t).rgb * w;
            weights += w;
        }
        c = sum / weights;
    } else {
        c = texture(u_image, uv).rgb;
    }
    if (u_vignette > 0.001)
        c *= 1.0 - smoothstep(0.35, 0.80, distance(uv, vec2(0.5))) * 0.55 * u_vignette;
    frag = vec4(c, 1.0);
}
)";

// Remembering a failure keeps a broken shader from being compiled again on each frame; program is
// nonzero only in state 1.
struct PostProgram {
    int state; /* 0 not built, 1 built, -1 failed */
    GLuint program;
};

static PostProgram hdr_program, edge_program, speed_program;
// One target per pass, since sampling a texture while drawing into it is undefined in GL.
static PostTarget hdr_target, edge_target, speed_target;
static GLuint depth_copy_fbo, depth_copy_texture;
// The size and depth mode the copy was allocated for; a width of 0 forces a new allocation.
static int depth_copy_w, depth_copy_h, depth_copy_reversed;
// speed_disabled holds until video_post_release; the other flag limits the message to one print.
static int speed_unavailable_reported, speed_disabled;

// The sources are read only on the first call for p. Later calls just repeat the first result, 1
// for usable and 0 for failed.
static int build(PostProgram *p, const char *vertex, const char *fragment)
{
    if (!p->state) {
        p->program = video_build_program(vertex, fragment);
        p->state = p->program ? 1 : -1;
    }
    return p->state > 0;
}

// Returns 1 when t is ready at this size, 0 when its framebuffer is incomplete. The GL names
// survive a resize, but the old picture does not. The filter takes effect only when storage is
// allocated, so asking for another filter at the same size changes nothing.
int video_post_target(PostTarget *t, int width, int height, GLenum filter)
{
    if (!t->texture) {
        gl.kivo_glGenTextures(1, &t->texture);
        gl.glGenFramebuffers(1, &t->fbo);
    }
    // A new or failed target has size 0 by 0, so it goes on to allocate.
    if (t->width == width && t->height == height)
        return 1;
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, t->texture);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)filter);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
    int complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Rebound before the result is tested, so both exits leave the frame's framebuffer in place.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
    if (!complete) {
        t->width = t->height = 0;
        return 0;
    }
    t->width = width;
    t->height = height;
    return 1;
}

// Clearing the names and size makes a second call do nothing to GL and lets video_post_target
// start afresh.
void video_post_target_free(PostTarget *t)
{
    if (t->texture) {
        gl.kivo_glDeleteTextures(1, &t->texture);
        gl.glDeleteFramebuffers(1, &t->fbo);
    }
    *t = PostTarget{0, 0, 0, 0};
}

// The caller must already have chosen the program, set its uniforms and bound its textures, and
// mode and vertices must suit its vertex shader. Only the framebuffer is put back afterwards: the
// viewport, the disabled tests and the vertex array stay as set here.
void video_post_draw(const PostTarget *t, GLenum mode, int vertices)
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    gl.kivo_glViewport(0, 0, t->width, t->height);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The shaders use only gl_VertexID, but the core profile still refuses to draw without a bound
    // vertex array.
    gl.glBindVertexArray(video_post_vertex_array());
    gl.kivo_glDrawArrays(mode, 0, vertices);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
}

static void bind_unit(int unit, GLuint texture)
{
    gl.kivo_glActiveTexture(GL_TEXTURE0 + unit);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, texture);
}

// An unused uniform gives -1, which the glUniform calls silently ignore.
static GLint loc(GLuint program, const char *name)
{
    return gl.glGetUniformLocation(program, name);
}

/* The scene's depth, copied by a blit into a texture of the same format.
 * Its framebuffer also carries the HDR output as colour, so it is complete
 * on every driver; the HDR pass itself draws through a framebuffer without
 * the depth texture. */
static int copy_depth(GLuint scene_fbo, int w, int h)
{
    if (!depth_copy_fbo) {
        gl.glGenFramebuffers(1, &depth_copy_fbo);
        gl.kivo_glGenTextures(1, &depth_copy_texture);
    }
    // A change of depth mode needs new storage even at the same size, because the format differs.
    if (depth_copy_w != w || depth_copy_h != h || depth_copy_reversed != video_reversed_depth) {
        bind_unit(0, depth_copy_texture);
        // GL blits depth only between matching formats, so this choice must follow the format of
        // the scene's own depth buffer.
        if (video_reversed_depth)
            gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, NULL);
        else
            gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL,
                                 GL_UNSIGNED_INT_24_8, NULL);
        // Blending neighbouring depths would invent surfaces between near and far objects.
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, depth_copy_fbo);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hdr_target.texture, 0);
        // The packed format goes to the combined attachment point; the float format has no stencil
        // part.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, video_reversed_depth ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                  GL_TEXTURE_2D, depth_copy_texture, 0);
        int complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
        if (!complete) {
            depth_copy_w = depth_copy_h = 0;
            return 0;
        }
        depth_copy_w = w;
        depth_copy_h = h;
        depth_copy_reversed = video_reversed_depth;
    }
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depth_copy_fbo);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // GL_FRAMEBUFFER resets both the read and the draw binding that were split for the blit.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, video_frame_framebuffer());
    return 1;
}

// Returns the processed texture, still owned here, or image itself when the program, target or
// depth copy is unavailable. In that case the tone curve and sRGB step are skipped too.
GLuint video_post_hdr(GLuint image, int w, int h, GLuint scene_fbo)
{
    if (!build(&hdr_program, fullscreen_vertex_text, hdr_fragment_text))
        return image;
    // Must be read before video_post_target stores the new size. After a failed allocation the
    // stored size is 0, so the retry counts as a change as well.
    int size_changed = hdr_target.width != w || hdr_target.height != h;
    if (!video_post_target(&hdr_target, w, h, GL_LINEAR))
        return image;
    if (size_changed)
        depth_copy_w = 0; /* re-attach the new colour texture */
    if (!copy_depth(scene_fbo, w, h))
        return image;
    const VideoPostInputs *in = &video_post;
    const VideoWorldView *v = &in->view;
    GLuint p = hdr_program.program;
    gl.glUseProgram(p);
    gl.glUniform1i(loc(p, "u_image"), 0);
    gl.glUniform1i(loc(p, "u_depth"), 1);
    gl.glUniform1i(loc(p, "u_light_depth"), 2);
    gl.glUniform2f(loc(p, "u_extent"), (float)w, (float)h);
    gl.glUniform1i(loc(p, "u_reversed"), video_reversed_depth);
    gl.glUniform3f(loc(p, "u_sun"), in->sun_x, in->sun_y, in->sun_intensity);
    gl.glUniform3fv(loc(p, "u_sun_colour"), 1, in->sun_colour);
    gl.glUniform3fv(loc(p, "u_camera"), 1, v->camera);
    gl.glUniform3fv(loc(p, "u_right"), 1, v->right);
    gl.glUniform3fv(loc(p, "u_up"), 1, v->up);
    gl.glUniform3fv(loc(p, "u_forward"), 1, v->forward);
    gl.glUniform3fv(loc(p, "u_light_dir"), 1, v->light_dir);
    // ray_at divides by the focal values, so a zero is replaced by 1.
    gl.glUniform2f(loc(p, "u_focal"), v->focal[0] != 0.0f ? v->focal[0] : 1.0f, v->focal[1] != 0.0f ? v->focal[1] : 1.0f);
    gl.glUniform2fv(loc(p, "u_clip"), 1, v->clip);
    gl.glUniformMatrix4fv(loc(p, "u_light_proj"), 1, GL_FALSE, v->light_proj);
    gl.glUniform1i(loc(p, "u_world_on"), v->world != 0);
    gl.glUniform1i(loc(p, "u_ao_on"), in->ao);
    // Volumetric light needs both mode 2 and a world view; when it runs, the shader leaves out the
    // sun shafts.
    gl.glUniform1i(loc(p, "u_volume_on"), in->light_mode == 2 && v->world);
    // Without a light depth texture the shader treats each point as lit and never samples unit 2.
    gl.glUniform1i(loc(p, "u_light_on"), v->light_depth != 0);
    // Unit 0 is bound last so that it is the active unit when the pass ends.
    bind_unit(2, v->light_depth);
    bind_unit(1, depth_copy_texture);
    bind_unit(0, image);
    video_post_draw(&hdr_target, GL_TRIANGLES, 3);
    return hdr_target.texture;
}

// image may be the HDR pass's output, because this pass draws into a target of its own.
GLuint video_post_edge(GLuint image, int w, int h)
{
    if (!build(&edge_program, fullscreen_vertex_text, edge_fragment_text))
        return image;
    if (!video_post_target(&edge_target, w, h, GL_LINEAR))
        return image;
    GLuint p = edge_program.program;
    gl.glUseProgram(p);
    gl.glUniform1i(loc(p, "u_image"), 0);
    gl.glUniform2f(loc(p, "u_extent"), (float)w, (float)h);
    bind_unit(0, image);
    video_post_draw(&edge_target, GL_TRIANGLES, 3);
    return edge_target.texture;
}

// On success returns the texture and stores its framebuffer in *fbo. On failure returns 0 and
// leaves *fbo untouched, so the caller must check the result first.
GLuint video_post_speed(GLuint image, int w, int h, GLuint *fbo)
{
    const VideoPostInputs *in = &video_post;
    if (speed_disabled)
        return 0;
    if (!build(&speed_program, strip_vertex_text, speed_fragment_text)) {
        if (!speed_unavailable_reported)
            fprintf(stderr, "speed: post shader unavailable; blur/vignette off\n");
        speed_unavailable_reported = 1;
        speed_disabled = 1;
        // Clearing the settings shows other readers of video_post that the effects are off.
        video_post.speed_blur = video_post.vignette = 0;
        return 0;
    }
    // Unlike in the other passes, a failed target is not retried on the next call.
    if (!video_post_target(&speed_target, w, h, GL_LINEAR)) {
        speed_disabled = 1;
        video_post.speed_blur = video_post.vignette = 0;
        return 0;
    }
    GLuint p = speed_program.program;
    gl.glUseProgram(p);
    gl.glUniform1i(loc(p, "u_image"), 0);
    // A blur_amount of 50 at speed_level 0.5 gives 0.5 * 0.08 * 0.5 = 0.02, the fraction of the
    // way to the centre the last sample would reach.
    gl.glUniform1f(loc(p, "u_blur"), in->speed_blur ? (float)in->blur_amount / 100.0f * 0.08f * in->speed_level : 0.0f);
    gl.glUniform1f(loc(p, "u_vignette"), in->vignette ? in->speed_level : 0.0f);
    bind_unit(0, image);
    video_post_draw(&speed_target, GL_TRIANGLE_STRIP, 4);
    *fbo = speed_target.fbo;
    return speed_target.texture;
}

// Needs the GL context that made the objects to be current. Afterwards the next pass builds what
// it needs again.
void video_post_release(void)
{
    PostProgram *programs[3] = {&hdr_program, &edge_program, &speed_program};
    for (PostProgram *p : programs) {
        if (p->program)
            gl.glDeleteProgram(p->program);
        *p = PostProgram{0, 0};
    }
    video_post_target_free(&hdr_target);
    video_post_target_free(&edge_target);
    video_post_target_free(&speed_target);
    if (depth_copy_fbo) {
        gl.glDeleteFramebuffers(1, &depth_copy_fbo);
        gl.kivo_glDeleteTextures(1, &depth_copy_texture);
    }
    depth_copy_fbo = depth_copy_texture = 0;
    // The zero size is enough to force a new depth texture, so depth_copy_reversed can keep its
    // old value.
    depth_copy_w = depth_copy_h = 0;
    speed_unavailable_reported = speed_disabled = 0;
}
