/*
 * video_upscale.cpp: the spatial upscaler of the scene: an edge-adaptive
 * upscale (a 4 x 4 windowed-sinc-like kernel stretched along the local
 * edge direction, clamped to the central texels to avoid ringing) and a
 * contrast-adaptive sharpening pass on the result. Both need GL 4; on an
 * older context the upscaler is unavailable.
 */
#include "platform/platform_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Enlarges a texture in two full-screen passes: the first resamples it into upscale_target, the
// second sharpens that into sharpen_target, whose texture is handed back. The programs are built
// on the first run and the outcome, good or bad, is remembered until video_upscale_release. Both
// targets belong to this code, so a returned texture must not be deleted by the caller and holds
// its picture only until the next run. A result of 0 means that no upscaled picture was made.
static const char *const upscale_vertex_text = R"(#version 430 core
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The luma gradients of the four texels around the sample point, weighted bilinearly, give dir,
// which points across the edge, and len, which runs from 0 (flat) to 1 (clean edge). The offsets
// are rotated into that frame and scaled by axes: up to 1.41 across the edge and down to 0.5 along
// it, so the kernel reaches further along the edge. A gradient near zero falls back on a
// horizontal dir, since normalising it would divide by almost nothing. Alpha skips the kernel and
// is sampled on its own.
static const char *const edge_upscale_fragment_text = R"(#version 430 core
uniform uvec4 u_con0; /* scale x, y; offset x, y (input texels per output pixel) */
uniform uvec4 u_con1; /* input size, output size */
uniform uvec4 u_con2; /* edge-length influence on stretch, squeeze and window */
uniform uvec4 u_con3; /* kernel clip and weight floor */
uniform sampler2D u_src;
uniform vec2 u_size;
out vec4 frag;

ivec2 in_size;
vec3 fetch(ivec2 p) { return texelFetch(u_src, clamp(p, ivec2(0), in_size - 1), 0).rgb; }
float luma(vec3 c) { return c.g + 0.5 * (c.r + c.b); }

/* direction and edge length contributed by one of the four centre texels */
void edge_at(ivec2 p, float w, inout vec2 dir, inout float len)
{
    float c = luma(fetch(p));
    float l = luma(fetch(p + ivec2(-1, 0))), r = luma(fetch(p + ivec2(1, 0)));
    float u = luma(fetch(p + ivec2(0, -1))), d = luma(fetch(p + ivec2(0, 1)));
    float dx = r - l, dy = d - u;
    float lx = clamp(abs(dx) / max(max(abs(r - c), abs(c - l)), 1.0 / 32768.0), 0.0, 1.0);
    float ly = clamp(abs(dy) / max(max(abs(d - c), abs(c - u)), 1.0 / 32768.0), 0.0, 1.0);
    dir += vec2(dx, dy) * w;
    len += (lx * lx + ly * ly) * w;
}

void main()
{
    vec4 con0 = uintBitsToFloat(u_con0), con2 = uintBitsToFloat(u_con2), con3 = uintBitsToFloat(u_con3);
    in_size = textureSize(u_src, 0);
    vec2 pp = floor(gl_FragCoord.xy) * con0.xy + con0.zw;
    vec2 base = floor(pp);
    vec2 f = pp - base;
    ivec2 b = ivec2(base);

    vec2 dir = vec2(0.0);
    float len = 0.0;
    edge_at(b, (1.0 - f.x) * (1.0 - f.y), dir, len);
    edge_at(b + ivec2(1, 0), f.x * (1.0 - f.y), dir, len);
    edge_at(b + ivec2(0, 1), (1.0 - f.x) * f.y, dir, len);
    edge_at(b + ivec2(1, 1), f.x * f.y, dir, len);
    float d2 = dot(dir, dir);
    dir = d2 < 1.0 / 32768.0 ? vec2(1.0, 0.0) : dir * inversesqrt(d2);
    len = len * 0.5;
    len *= len;
    float stretch = 1.0 / max(abs(dir.x), abs(dir.y));
    vec2 axes = vec2(1.0 + (stretch - 1.0) * len * con2.x, 1.0 - con2.y * len);
    float window = 0.5 - con2.z * len;
    float clip_d2 = 1.0 / window;

    vec3 sum = vec3(0.0);
    float weights = 0.0;
    vec3 lo = vec3(1e9), hi = vec3(-1e9);
    for (int j = -1; j <= 2; j++) {
        for (int i = -1; i <= 2; i++) {
            vec3 c = fetch(b + ivec2(i, j));
            if (i >= 0 && i <= 1 && j >= 0 && j <= 1) {
                lo = min(lo, c);
                hi = max(hi, c);
            }
            vec2 v = vec2(float(i), float(j)) - f;
            vec2 r = vec2(dot(v, dir), dot(v, vec2(-dir.y, dir.x))) * axes;
            float x2 = min(dot(r, r), clip_d2);
            float wb = 0.4 * x2 - 1.0;
            float wa = window * x2 - 1.0;
            float w = (1.5625 * wb * wb - 0.5625) * (wa * wa);
            sum += c * w;
            weights += w;
        }
    }
    vec3 c = sum / max(weights, con3.x);
    frag = vec4(clamp(c, lo, hi), texture(u_src, gl_FragCoord.xy / u_size).a);
}
)";

static const char *const sharpen_fragment_text = R"(#version 430 core
uniform uvec4 u_con; /* x: sharpness as float bits (1 = strongest) */
uniform int u_unpremultiply;
uniform sampler2D u_src;
out vec4 frag;
void main()
{
    ivec2 size = textureSize(u_src, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 e = texelFetch(u_src, p, 0);
    vec3 n = texelFetch(u_src, clamp(p + ivec2(0, -1), ivec2(0), size - 1), 0).rgb;
    vec3 w = texelFetch(u_src, clamp(p + ivec2(-1, 0), ivec2(0), size - 1), 0).rgb;
    vec3 x = texelFetch(u_src, clamp(p + ivec2(1, 0), ivec2(0), size - 1), 0).rgb;
    vec3 s = texelFetch(u_src, clamp(p + ivec2(0, 1), ivec2(0), size - 1), 0).rgb;
    vec3 lo = min(min(n, w), min(x, s));
    vec3 hi = max(max(n, w), max(x, s));
    /* the strongest negative lobe that keeps the result inside 0..1 */
    vec3 hit_lo = lo / max(4.0 * hi, 1.0 / 32768.0);
    vec3 hit_hi = (1.0 - hi) / min(4.0 * lo - 4.0, -1.0 / 32768.0);
    vec3 lobes = max(-hit_lo, hit_hi);
    float lobe = clamp(max(lobes.r, max(lobes.g, lobes.b)), -0.1875, 0.0) * uintBitsToFloat(u_con.x);
    vec3 c = (lobe * (n + w + x + s) + e.rgb) / (4.0 * lobe + 1.0);
    if (u_unpremultiply == 1 && e.a > 0.0)
        c /= e.a;
    frag = vec4(c, e.a);
}
)";

static int upscale_state; /* 0 not built, 1 built, -1 unavailable */
static GLuint edge_upscale_program, sharpen_program;
static PostTarget upscale_target, sharpen_target;

// Call it only once video_init has stored gl_major: before that the version reads 0, and the
// failure is kept until video_upscale_release.
int video_upscale_build(void)
{
    if (upscale_state)
        return upscale_state > 0;
    if (video_state.gl_major > 3) {
        edge_upscale_program = video_build_program(upscale_vertex_text, edge_upscale_fragment_text);
        sharpen_program = edge_upscale_program ? video_build_program(upscale_vertex_text, sharpen_fragment_text) : 0;
    }
    // Also taken when only the sharpening program failed; the first program is then deleted, so
    // that either both exist or neither does.
    if (!edge_upscale_program || !sharpen_program) {
        if (edge_upscale_program)
            gl.glDeleteProgram(edge_upscale_program);
        edge_upscale_program = 0;
        fprintf(stderr, "FSR: shaders unavailable, textures are not upscaled\n");
        upscale_state = -1;
        return 0;
    }
    upscale_state = 1;
    return 1;
}

// Copies the bit pattern without converting the value, for the shaders to undo with
// uintBitsToFloat: 1.0f becomes 0x3F800000.
static GLuint float_bits(float f)
{
    GLuint u;
    memcpy(&u, &f, sizeof u);
    return u;
}

GLuint video_upscale_run(GLuint image, int w, int h, int out_w, int out_h)
{
    if (!video_upscale_build())
        return 0;
    GLboolean blend = gl.kivo_glIsEnabled(GL_BLEND), scissor = gl.kivo_glIsEnabled(GL_SCISSOR_TEST),
              depth = gl.kivo_glIsEnabled(GL_DEPTH_TEST);
    GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0}, program = 0, vao = 0, unit = 0, texture = 0;
    gl.kivo_glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl.kivo_glGetIntegerv(GL_VIEWPORT, viewport);
    gl.kivo_glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.kivo_glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    gl.kivo_glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    gl.kivo_glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);

    GLuint result = 0;
    // The sharpening pass fetches exact texels at the same size, so the first target needs no
    // filtering; the second is linear for whoever samples the result.
    if (video_post_target(&upscale_target, out_w, out_h, GL_NEAREST) &&
        video_post_target(&sharpen_target, out_w, out_h, GL_LINEAR)) {
        float sx = (float)w / (float)out_w, sy = (float)h / (float)out_h;
        gl.glUseProgram(edge_upscale_program);
        GLuint p = edge_upscale_program;
        // Maps output pixel centres to input texel positions. From 960 to 1920 wide the scale is
        // 0.5 and the offset -0.25, so output pixels 0 and 1 land at -0.25 and 0.25; positions
        // outside the image are clamped by the shader's fetch.
        gl.glUniform4ui(gl.glGetUniformLocation(p, "u_con0"), float_bits(sx), float_bits(sy),
                        float_bits(0.5f * sx - 0.5f), float_bits(0.5f * sy - 0.5f));
        gl.glUniform4ui(gl.glGetUniformLocation(p, "u_con1"), (GLuint)w, (GLuint)h, (GLuint)out_w, (GLuint)out_h);
        // The third value widens the window on edges: len 0 gives 0.5 and a cut at squared
        // distance 2, len 1 gives 0.21 and a cut near 4.76.
        gl.glUniform4ui(gl.glGetUniformLocation(p, "u_con2"), float_bits(1.0f), float_bits(0.5f), float_bits(0.29f),
                        0);
        gl.glUniform4ui(gl.glGetUniformLocation(p, "u_con3"), float_bits(1e-5f), 0, 0, 0);
        gl.glUniform1i(gl.glGetUniformLocation(p, "u_src"), 0);
        gl.glUniform2f(gl.glGetUniformLocation(p, "u_size"), (float)out_w, (float)out_h);
        gl.kivo_glActiveTexture(GL_TEXTURE0);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, image);
        // Three vertices suffice: gl_VertexID 0, 1 and 2 give the corners (-1, -1), (3, -1) and
        // (-1, 3), one triangle that covers the whole target.
        video_post_draw(&upscale_target, GL_TRIANGLES, 3);

        gl.glUseProgram(sharpen_program);
        p = sharpen_program;
        // About 0.71 of the strongest sharpening, which would be 1.
        gl.glUniform4ui(gl.glGetUniformLocation(p, "u_con"), float_bits(exp2f(-0.5f)), 0, 0, 0);
        gl.glUniform1i(gl.glGetUniformLocation(p, "u_unpremultiply"), 0);
        gl.glUniform1i(gl.glGetUniformLocation(p, "u_src"), 0);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, upscale_target.texture);
        video_post_draw(&sharpen_target, GL_TRIANGLES, 3);
        result = sharpen_target.texture;
    }

    (blend ? gl.kivo_glEnable : gl.kivo_glDisable)(GL_BLEND);
    (scissor ? gl.kivo_glEnable : gl.kivo_glDisable)(GL_SCISSOR_TEST);
    (depth ? gl.kivo_glEnable : gl.kivo_glDisable)(GL_DEPTH_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
    gl.kivo_glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl.glUseProgram((GLuint)program);
    gl.glBindVertexArray((GLuint)vao);
    // The unit is selected before the bind, because the saved binding is that of the unit active
    // on entry.
    gl.kivo_glActiveTexture((GLenum)unit);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    return result;
}

void video_upscale_release(void)
{
    if (edge_upscale_program)
        gl.glDeleteProgram(edge_upscale_program);
    if (sharpen_program)
        gl.glDeleteProgram(sharpen_program);
    edge_upscale_program = sharpen_program = 0;
    // Back to not built, so the next run compiles again, even after an earlier failure. The GL
    // context must still be current here.
    upscale_state = 0;
    video_post_target_free(&upscale_target);
    video_post_target_free(&sharpen_target);
}
