/*
 * render_program_text.cpp: the GLSL sources of the main 3D program. The
 * vertex stage lights, fogs and projects the console's way; the fragment
 * stage samples textures texel by texel where the hardware sampler cannot
 * follow the console (region wraps, console mip levels, point-sampled
 * upscales), applies the 1/128 alpha scale, the alpha test with its
 * pass/fail split and the destination-alpha test, and optionally lights
 * per pixel. After the console colour come the modern steps: the sun's
 * shadow map, physically based shading with a GGX environment integral
 * and a filmic curve, daylight with its sky, clouds and haze, the night
 * blend and the car lamps with their shadow atlas. The sky and cloud
 * functions are shared with the cloud cache (render_sky_glsl.inc).
 */
#include "render/render_local.h"

/* What both stages light with: the console's three fixed lights, the
 * scene lights (with the console's vertex-light clamp and its cheap
 * powers e^4, e^8, e^16), and the sphere map of reflective batches. The
 * viewer direction is the stage's own: distant for vertices, the ray for
 * pixels. */
#define RENDER_LIGHTING_GLSL                                                                                    \
    "uniform vec3 u_r, u_u, u_f;\n"                                                                             \
    "uniform int u_specular_only, u_nlights;\n"                                                                \
    "uniform vec3 u_ldir[4], u_lamb[4], u_ldif[4], u_lspe[4];\n"                                               \
    "uniform float u_lspec_scale, u_lvertex;\n"                                                                 \
    "const vec3 console_dir[3] = vec3[3](vec3(0.57735, 0.57735, 0.57735), vec3(0.0, 0.9759, -0.2182),\n"        \
    "                                    vec3(-1.0, 0.0, 0.0));\n"                                             \
    "const float console_diffuse[3] = float[3](1.0, 60.0 / 255.0, 216.0 / 255.0);\n"                           \
    "const float console_specular[3] = float[3](239.0 / 255.0, 108.0 / 255.0, 198.0 / 255.0);\n"               \
    "void console_lighting(vec3 n, vec3 view, float shine, bool no_spec, vec3 amb, vec3 dif, vec3 spe,\n"       \
    "                      out vec3 light, out vec3 spec)\n"                                                   \
    "{\n"                                                                                                       \
    "    float diffuse_sum = 0.0, specular_sum = 0.0;\n"                                                        \
    "    for (int i = 0; i < 3; i++) {\n"                                                                       \
    "        float d = dot(n, console_dir[i]);\n"                                                              \
    "        diffuse_sum += console_diffuse[i] * max(0.0, d);\n"                                              \
    "        vec3 h = console_dir[i] + view;\n"                                                                \
    "        float hl = length(h);\n"                                                                          \
    "        if (d > 0.0 && hl > 1e-6 && !no_spec)\n"                                                          \
    "            specular_sum += console_specular[i] * pow(max(0.0, dot(n, h / hl)), shine);\n"                \
    "    }\n"                                                                                                   \
    "    light = amb * (50.0 / 255.0) + dif * diffuse_sum;\n"                                                  \
    "    spec = spe * specular_sum * 0.18;\n"                                                                  \
    "}\n"                                                                                                       \
    "void scene_lighting(vec3 n, vec3 view, float shine, bool no_spec, vec3 amb, vec3 dif, vec3 spe,\n"         \
    "                    out vec3 light, out vec3 spec)\n"                                                     \
    "{\n"                                                                                                       \
    "    vec3 ambient_sum = vec3(0.0), diffuse_light = vec3(0.0), specular_light = vec3(0.0);\n"               \
    "    for (int i = 0; i < 4; i++) {\n"                                                                       \
    "        if (i >= u_nlights)\n"                                                                            \
    "            break;\n"                                                                                     \
    "        ambient_sum += u_lamb[i];\n"                                                                      \
    "        vec3 ld = u_ldir[i];\n"                                                                            \
    "        if (length(ld) < 1e-6)\n"                                                                         \
    "            continue;\n"                                                                                  \
    "        float d = max(0.0, dot(n, ld));\n"                                                                \
    "        vec3 h = ld + view;\n"                                                                            \
    "        float hl = length(h);\n"                                                                          \
    "        float s = 0.0;\n"                                                                                 \
    "        if (d > 0.0 && hl > 1e-6 && !no_spec) {\n"                                                        \
    "            float e = max(0.0, dot(n, h / hl));\n"                                                        \
    "            if (u_lvertex > 0.0) {\n"                                                                     \
    "                s = e * e;\n"                                                                             \
    "                s *= s;\n"                                                                                \
    "                if (shine >= 6.0)\n"                                                                      \
    "                    s *= s;\n"                                                                            \
    "                if (shine >= 12.0)\n"                                                                     \
    "                    s *= s;\n"                                                                            \
    "            } else {\n"                                                                                   \
    "                s = pow(e, shine);\n"                                                                     \
    "            }\n"                                                                                          \
    "        }\n"                                                                                              \
    "        diffuse_light += u_ldif[i] * d;\n"                                                                \
    "        specular_light += u_lspe[i] * s;\n"                                                               \
    "    }\n"                                                                                                   \
    "    if (u_lvertex > 0.0) {\n"                                                                             \
    "        vec3 sum = spe * specular_light;\n"                                                               \
    "        if (u_specular_only == 0)\n"                                                                      \
    "            sum += amb * ambient_sum + dif * diffuse_light;\n"                                           \
    "        light = clamp(sum, 0.0, u_lvertex);\n"                                                            \
    "        spec = vec3(0.0);\n"                                                                              \
    "    } else {\n"                                                                                           \
    "        light = amb * ambient_sum + dif * diffuse_light;\n"                                              \
    "        spec = spe * specular_light * u_lspec_scale;\n"                                                  \
    "    }\n"                                                                                                   \
    "}\n"                                                                                                       \
    "vec2 sphere_map(vec3 n, vec3 i)\n"                                                                        \
    "{\n"                                                                                                       \
    "    vec3 nn = vec3(dot(n, u_r), dot(n, u_u), -dot(n, u_f));\n"                                           \
    "    vec3 r = i - 2.0 * dot(i, nn) * nn;\n"                                                               \
    "    r.z += 1.0;\n"                                                                                        \
    "    float m = 2.0 * length(r);\n"                                                                         \
    "    return m > 1e-8 ? vec2(0.5 + r.x / m, 0.5 - r.y / m) : vec2(0.5);\n"                                  \
    "}\n"

// The #version line has to come first in the joined text, and the lighting block next, because
// main uses its functions and its uniforms (u_r, u_u, u_f, u_nlights, u_specular_only, u_lvertex)
// without declaring them. The fragment text joins the same block, so an edit there changes both
// the per-vertex and the per-pixel result. The out variables must match the fragment stage's in
// variables by name and type, or the program won't link.
const char render_main_vertex_text[] = "#version 330 core\n" RENDER_LIGHTING_GLSL R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_rgb;
layout(location = 4) in vec3 a_amb;
layout(location = 5) in vec3 a_spec;
layout(location = 6) in vec2 a_shine_alpha;
layout(location = 7) in vec4 a_bone;
layout(location = 8) in vec4 a_weight;
layout(location = 9) in vec3 a_morph_pos;
layout(location = 10) in vec3 a_morph_normal;
layout(location = 11) in vec2 a_morph_uv;
layout(location = 12) in vec4 a_morph_rgba;

uniform mat3 u_rot;
uniform vec3 u_pos, u_cam;
uniform vec2 u_focal, u_jitter, u_clip;
uniform int u_mode, u_flat, u_reflect, u_mirror;
uniform float u_shadow_alpha;
uniform vec3 u_shadow_rgb;
uniform float u_cscale;
uniform vec2 u_envk;
uniform vec3 u_fog;
uniform int u_skinned;
uniform mat4 u_palette[20];
uniform float u_morph;
uniform int u_morph_color, u_colorop;
uniform vec3 u_colormul, u_coloradd;
uniform float u_valpha;

out float v_floor;
out vec3 v_light, v_spec;
out vec2 v_envuv, v_uv;
out float v_alpha;
/* The fog factor interpolated linearly on the screen, as the console's
 * per-vertex fog is: carried as (factor x w, w) with perspective
 * correction, whose quotient is the screen-linear factor. (Mesa's
 * software rasteriser loses noperspective values on triangles it clips.) */
out vec2 v_fog;
out vec3 v_normal, v_ray, v_world, v_diffuse, v_ambient, v_specular;
out float v_shine;

vec3 safe_normalize(vec3 v)
{
    float l = length(v);
    return l > 0.0 ? v / l : vec3(0.0);
}

void main()
{
    vec3 p = a_pos, nrm = a_normal, colour = a_rgb;
    vec2 uv = a_uv;
    float alpha = a_shine_alpha.y, shine = a_shine_alpha.x;
    if (u_morph > 0.0) {
        p = mix(p, a_morph_pos, u_morph);
        nrm = mix(nrm, a_morph_normal, u_morph);
        uv = mix(uv, a_morph_uv, u_morph);
        if (u_morph_color == 1) {
            colour = mix(colour, a_morph_rgba.rgb, u_morph);
            alpha = mix(alpha, a_morph_rgba.a, u_morph);
        }
    }
    if (u_skinned == 1 && a_weight.x + a_weight.y + a_weight.z + a_weight.w > 0.0) {
        ivec4 b = clamp(ivec4(a_bone), ivec4(0), ivec4(19));
        mat4 m = u_palette[b.x] * a_weight.x + u_palette[b.y] * a_weight.y + u_palette[b.z] * a_weight.z +
                 u_palette[b.w] * a_weight.w;
        p = (m * vec4(p, 1.0)).xyz;
        nrm = mat3(m) * nrm;
    }
    vec3 world = u_rot * p + u_pos;
    v_floor = world.y;
    v_world = world;
    vec3 w = world;
    vec3 wn = u_rot * nrm;
    if (u_mirror == 1) {
        w.y = -w.y;
        wn.y = -wn.y;
    }
    w -= u_cam;
    float x = dot(w, u_r), y = dot(w, u_u), z = dot(w, u_f);
    v_normal = wn;
    v_ray = w;
    v_diffuse = a_rgb;
    v_ambient = a_amb;
    v_specular = a_spec;
    v_shine = shine;
    v_uv = uv;
    gl_Position = vec4(x * u_focal.x + u_jitter.x * z, y * u_focal.y + u_jitter.y * z, z * u_clip.x + u_clip.y, z);

    float fog = 1.0;
    if (u_fog.x >= 0.0) {
        float fz = max(z, 1e-6);
        fog = floor(min(255.0, u_fog.y + u_fog.x * min(fz, u_fog.z) / fz)) / 255.0;
    }
    v_fog = vec2(fog * z, z);
    v_alpha = u_mode == 2 ? min(alpha * u_shadow_alpha, 1.0) : alpha * u_valpha;

    if (u_mode != 0) {
        vec3 light = u_mode == 1 ? (u_specular_only == 1 ? vec3(0.0) : colour * u_cscale) : a_rgb + u_shadow_rgb;
        if (u_colorop == 1)
            light = light * u_colormul + u_coloradd;
        v_light = light;
        v_spec = vec3(0.0);
        v_envuv = vec2(0.5);
        return;
    }

    vec3 n = safe_normalize(wn);
    vec3 v = -u_f;
    vec3 light, spec;
    console_lighting(n, v, shine, false, a_amb, a_rgb, a_spec, light, spec);
    v_envuv = sphere_map(n, normalize(vec3(x, y, -max(z, 1e-6))));
    if (u_reflect == 1 || u_flat == 1) {
        light = a_rgb;
        spec = vec3(0.0);
    }
    if (u_nlights > 0 && u_flat == 0 && u_reflect == 0)
        scene_lighting(n, v, shine, false, a_amb, a_rgb, a_spec, light, spec);
    if (u_specular_only == 1 && u_lvertex <= 0.0) {
        light = spec;
        spec = vec3(0.0);
    }
    if (u_reflect == 1 && u_envk != vec2(0.0)) {
        light = a_rgb * (u_envk.x + u_envk.y * min(dot(w, n), 0.0) / max(length(w), 1e-6));
        spec = vec3(0.0);
    }
    v_light = light;
    v_spec = spec;
}
)";

// The included sky text is joined between the lighting block and the raw string, so it must expand
// to string literals. The code after it relies on names it doesn't declare itself, among them
// SKY_PI, u_sun_direction, u_sun_color, u_sky_color, sky_uv, cloud_volume, cloud_sun_reference and
// clear_atmosphere_sky. In main the discards come first, then the console colour, then the modern
// steps, then fog and grading. A new uniform also needs an entry in RENDER_MAIN_UNIFORMS before
// the renderer has a location for it.
const char render_main_fragment_text[] = "#version 330 core\n" RENDER_LIGHTING_GLSL
#include "render/render_sky_glsl.inc"
    R"(
uniform vec3 u_cam;
uniform int u_mode, u_flat, u_reflect, u_mirror;
uniform int u_local_lights;
uniform float u_untex;
uniform vec2 u_envk;
uniform sampler2D u_tex, u_dest, u_envtex;
uniform ivec2 u_envsize;
uniform int u_has_tex;
uniform vec2 u_texsize;
uniform ivec2 u_size, u_wrap;
uniform ivec4 u_region;
uniform int u_cc, u_tfx, u_native, u_nearest, u_mip_count, u_minify, u_filtering;
uniform int u_atest, u_afunc;
uniform float u_aref;
uniform int u_pass, u_date, u_date_bit;
uniform float u_fade;
uniform vec3 u_fogcol, u_grade, u_grade_rgb;
uniform int u_material_shading, u_skip_material_light;
uniform int u_measure_no_env, u_measure_no_spec, u_measure_ggx_samples;
uniform int u_modern_lighting, u_hdr, u_daylight, u_authored_environment;
uniform float u_authored_night;
uniform vec3 u_haze_color;
uniform int u_cloud_cache;
uniform sampler2D u_cloud_volume, u_cloud_shadow;
uniform vec2 u_cloud_origin;
uniform int u_linear_environment;
uniform sampler2D u_environment_linear;
uniform int u_shadow_on;
uniform sampler2D u_shadow_map;
uniform mat4 u_shadow_projection;
uniform int u_car_lamp_count;
uniform vec4 u_car_lamp_position[24], u_car_lamp_direction[24], u_car_lamp_color[24];
uniform int u_lamp_lens, u_lamp_shadow_mask;
uniform sampler2D u_lamp_shadow_map;
uniform mat4 u_lamp_shadow_projection[24];

in float v_floor;
in vec3 v_light, v_spec;
in vec2 v_envuv, v_uv;
in float v_alpha;
in vec2 v_fog;
in vec3 v_normal, v_ray, v_world, v_diffuse, v_ambient, v_specular;
in float v_shine;
out vec4 frag;

/* One coordinate through the console's wrap mode; n is the size. */
int wrap_texel(int a, int n, int mode, int lo, int hi)
{
    if (mode == 0)
        a = a - n * int(floor(float(a) / float(n)));
    else if (mode == 3)
        a = (a & lo) | hi;
    else if (mode == 2)
        a = clamp(a, lo, hi);
    return clamp(a, 0, n - 1);
}

vec4 texel_at(ivec2 t, int level, ivec2 size, ivec4 region)
{
    int x = wrap_texel(t.x, size.x, u_wrap.x, region.x, region.y);
    int y = wrap_texel(t.y, size.y, u_wrap.y, region.z, region.w);
    return texelFetch(u_tex, ivec2(x, y), level);
}

vec4 bilinear_level(vec2 p, int level, ivec2 size, ivec4 region)
{
    vec2 b = floor(p);
    vec2 f = p - b;
    ivec2 i = ivec2(b);
    vec4 a = texel_at(i, level, size, region), c = texel_at(i + ivec2(1, 0), level, size, region);
    vec4 d = texel_at(i + ivec2(0, 1), level, size, region), e = texel_at(i + ivec2(1, 1), level, size, region);
    return mix(mix(a, c, f.x), mix(d, e, f.x), f.y);
}

/* One console mip level: size and region shifted right by the level. */
vec4 sample_level(int k)
{
    ivec2 size = max(u_size >> k, ivec2(1));
    ivec4 region = u_region >> k;
    vec2 p = v_uv * u_texsize / float(1 << k) - 0.5;
    if (u_minify < 4)
        return texel_at(ivec2(floor(p + 0.5)), k, size, region);
    return bilinear_level(p, k, size, region);
}

vec4 sample_texture(float lod)
{
    vec2 scaled = v_uv * u_texsize;
    if (u_filtering > 0 && u_wrap.x < 2 && u_wrap.y < 2) {
        vec2 at = scaled / vec2(u_size);
        return textureGrad(u_tex, at, dFdx(at), dFdy(at));
    }
    if (u_mip_count > 0 && u_minify >= 2 && lod > 0.0) {
        float l = clamp(lod, 0.0, float(u_mip_count));
        if (u_minify == 2 || u_minify == 4)
            return sample_level(int(floor(l + 0.5)));
        int k = int(floor(l));
        return mix(sample_level(k), sample_level(min(k + 1, u_mip_count)), fract(l));
    }
    if (u_nearest > 0) {
        int s = u_nearest;
        ivec2 t = ivec2(floor(scaled / float(s))) * s + s / 2;
        return texel_at(t, 0, u_size, u_region);
    }
    if (u_wrap.x < 2 && u_wrap.y < 2)
        return texture(u_tex, scaled / vec2(u_size));
    return bilinear_level(scaled - 0.5, 0, u_size, u_region);
}

bool alpha_passes(float c)
{
    float r = u_aref;
    if (u_afunc == 1)
        return true;
    if (u_afunc == 2)
        return c < r;
    if (u_afunc == 3)
        return c <= r;
    if (u_afunc == 4)
        return c == r;
    if (u_afunc == 5)
        return c >= r;
    if (u_afunc == 6)
        return c > r;
    if (u_afunc == 7)
        return c != r;
    return false;
}

vec3 environment_at(vec2 uv)
{
    if (u_envsize.x <= 0 || u_envsize.y <= 0)
        return vec3(0.0);
    vec2 p = uv * vec2(u_envsize) - 0.5;
    vec2 b = floor(p);
    vec2 f = p - b;
    ivec2 i = ivec2(b), hi = u_envsize - 1;
    vec3 a = texelFetch(u_envtex, clamp(i, ivec2(0), hi), 0).rgb;
    vec3 c = texelFetch(u_envtex, clamp(i + ivec2(1, 0), ivec2(0), hi), 0).rgb;
    vec3 d = texelFetch(u_envtex, clamp(i + ivec2(0, 1), ivec2(0), hi), 0).rgb;
    vec3 e = texelFetch(u_envtex, clamp(i + ivec2(1, 1), ivec2(0), hi), 0).rgb;
    return mix(mix(a, c, f.x), mix(d, e, f.x), f.y);
}

vec3 srgb_to_linear(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

/* The vertex stage's lighting again for one pixel (material shading). */
void pixel_lighting(inout vec3 light, inout vec3 spec, inout vec2 envuv)
{
    float nl = length(v_normal), rl = length(v_ray);
    vec3 n = v_normal / max(nl, 1e-8), ray = v_ray / max(rl, 1e-8);
    if (u_reflect == 1) {
        envuv = sphere_map(n, vec3(dot(ray, u_r), dot(ray, u_u), -dot(ray, u_f)));
        light = v_diffuse;
        if (u_envk != vec2(0.0))
            light *= u_envk.x + u_envk.y * min(dot(ray, n), 0.0);
        spec = vec3(0.0);
        return;
    }
    if (u_flat == 1)
        return;
    bool no_spec = u_measure_no_spec == 1;
    if (u_nlights > 0)
        scene_lighting(n, -ray, v_shine, no_spec, v_ambient, v_diffuse, v_specular, light, spec);
    else
        console_lighting(n, -ray, v_shine, no_spec, v_ambient, v_diffuse, v_specular, light, spec);
    if (u_specular_only == 1 && u_lvertex <= 0.0) {
        light = spec;
        spec = vec3(0.0);
    }
}

/* ---- modern steps: colour spaces ---- */

vec3 linear_to_srgb(vec3 c)
{
    c = max(c, vec3(0.0));
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

float luma(vec3 c)
{
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

/* The filmic curve, then the display encoding. */
vec3 modern_display(vec3 c)
{
    c = max(c, vec3(0.0));
    c = clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    return linear_to_srgb(c);
}

/* The curve undone for a display value (before its encoding). */
vec3 inverse_tone(vec3 y)
{
    vec3 a = 2.51 - 2.43 * y, b = 0.03 - 0.59 * y;
    return max((-b + sqrt(b * b + 0.56 * a * y)) / (2.0 * a), vec3(0.0));
}

float safe_smoothstep(float e0, float e1, float x)
{
    float t = clamp((x - e0) / max(e1 - e0, 1e-6), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

vec3 safe_unit(vec3 v)
{
    float l = length(v);
    return l > 1e-6 ? v / l : vec3(0.0);
}

/* ---- sun shadow map ---- */

/* Four texels around one tap compared with the receiver's plane: each
 * occluding texel adds its opacity and a contact term that fades with
 * the gap behind the caster. */
void shadow_tap(vec2 at, vec3 q, vec2 slope, float bias, float extent, ivec2 size, float weight, inout float occlusion,
                inout float contact)
{
    vec2 p = at * vec2(size) - 0.5;
    vec2 b = floor(p);
    vec2 f = p - b;
    ivec2 i = ivec2(b);
    for (int k = 0; k < 4; k++) {
        ivec2 o = ivec2(k & 1, k >> 1);
        ivec2 t = i + o;
        if (t.x < 0 || t.y < 0 || t.x >= size.x || t.y >= size.y)
            continue;
        float w = (o.x == 1 ? f.x : 1.0 - f.x) * (o.y == 1 ? f.y : 1.0 - f.y) * weight;
        vec4 s = texelFetch(u_shadow_map, t, 0);
        vec3 bytes = floor(s.rgb * 255.0 + 0.5);
        float depth = (bytes.r * 65536.0 + bytes.g * 256.0 + bytes.b) / 16777215.0;
        float receiver = q.z + dot(slope, (vec2(t) + 0.5) / vec2(size) - q.xy);
        if (depth >= receiver - bias)
            continue;
        occlusion += w * s.a;
        contact += w * s.a * exp(-(receiver - depth) * extent * 0.5);
    }
}

/* Visibility of the sun at this pixel (1 lit) and the contact term. */
float shadow_visibility(vec4 q, vec3 qdx, vec3 qdy, out float contact)
{
    contact = 0.0;
    if (any(lessThan(q.xyz, vec3(0.0))) || any(greaterThan(q.xyz, vec3(1.0))))
        return 1.0;
    ivec2 size = textureSize(u_shadow_map, 0);
    /* the map's edge in world units from its first row (right / edge) */
    float extent = 1.0 / max(length(vec3(u_shadow_projection[0][0], u_shadow_projection[1][0],
                                         u_shadow_projection[2][0])), 1e-6);
    float spacing = (extent > 64.0 ? 0.18 : 0.09) / extent;
    float bias = 0.25 / float(size.x);
    /* the receiver's depth slope across the map from its screen derivatives */
    vec2 slope = vec2(0.0);
    float det = qdx.x * qdy.y - qdx.y * qdy.x;
    if (abs(det) > 1e-12)
        slope = clamp(vec2(qdy.y * qdx.z - qdx.y * qdy.z, qdx.x * qdy.z - qdy.x * qdx.z) / det, -4.0, 4.0);
    float occlusion = 0.0, touching = 0.0, total = 0.0;
    if (u_shadow_on == 2) {
        for (int k = 0; k < 4; k++) {
            vec2 o = (vec2(k & 1, k >> 1) - 0.5) * 1.776;
            shadow_tap(q.xy + o * spacing, q.xyz, slope, bias, extent, size, 1.0, occlusion, touching);
            total += 1.0;
        }
    } else {
        for (int k = 0; k < 16; k++) {
            vec2 o = vec2(k & 3, k >> 2) - 1.5;
            float w = exp(-dot(o, o) * 0.5);
            shadow_tap(q.xy + o * spacing, q.xyz, slope, bias, extent, size, w, occlusion, touching);
            total += w;
        }
    }
    contact = touching / total;
    return 1.0 - occlusion / total;
}

/* ---- daylight ---- */

float cloud_sun_visibility(vec3 p)
{
    if (u_cloud_cache == 1) {
        vec2 at = (p.xz - u_cloud_origin) / 8192.0 + 0.5;
        if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0))))
            return 1.0;
        return texture(u_cloud_shadow, at).r;
    }
    return cloud_sun_reference(p);
}

/* The clouds of a ray: the cache's volume texture, else marched. */
vec4 cloud_sample(vec3 ray)
{
    if (u_cloud_cache == 1)
        return ray.y <= 0.015 ? vec4(0.0, 0.0, 0.0, 1.0) : texture(u_cloud_volume, sky_uv(ray));
    return cloud_volume(ray, u_cam);
}

vec3 scene_sky(vec3 ray)
{
    if (u_cloud_cache == 1 && ray.y > 0.015 && u_sun_direction.y > -0.12) {
        /* near the sun the clouds' bright rim needs every pixel */
        if (dot(ray, u_sun_direction) > 0.999) {
            vec4 c = cloud_volume(ray, u_cam);
            return clear_atmosphere_sky(ray) * c.a + c.rgb;
        }
        return texture(u_cloud_volume, sky_uv(ray)).rgb;
    }
    vec4 c = cloud_sample(ray);
    return clear_atmosphere_sky(ray) * c.a + c.rgb;
}

vec3 daylight_ambient(vec3 n, float contact, float cloud_sun)
{
    return (u_sky_color * 0.330863143 + u_sun_color * (1.0 - cloud_sun) * 0.5) * (0.12 + 0.88 * (0.5 + 0.5 * n.y)) *
           (1.0 - contact * 0.8);
}

/* The light the baked vertex colours were made under. */
vec3 reference_irradiance(vec3 n)
{
    if (u_authored_environment == 1)
        return u_sky_color * 0.330863143 * (0.12 + 0.88 * (0.5 + 0.5 * n.y)) +
               u_sun_color * max(dot(n, u_sun_direction), 0.0);
    const vec3 noon = vec3(0.0, 0.819152044, -0.573576436);
    vec3 t = exp(-vec3(0.0428, 0.1, 0.24414) / 0.819152044);
    vec3 direct = t / luma(t);
    vec3 sky = vec3(0.65, 0.78, 1.0) * (0.65 + 0.35 * 0.819152044);
    return sky * 0.330863143 * (0.12 + 0.88 * (0.5 + 0.5 * n.y)) + direct * max(dot(n, noon), 0.0);
}

vec3 daylight_shade(vec3 colour, vec3 n, float visibility, float contact, float cloud_sun, inout bool is_linear)
{
    vec3 ray = safe_unit(v_ray);
    if (u_daylight >= 2) {
        float level = u_daylight == 3 ? 0.5 : 1.0;
        vec3 sky = scene_sky(ray);
        if (u_hdr == 1) {
            is_linear = true;
            return sky * level;
        }
        return modern_display(sky) * level;
    }
    if (u_mode == 1) {
        vec3 base = srgb_to_linear(colour);
        if (u_authored_environment == 1)
            base = inverse_tone(base);
        float nl = max(dot(n, u_sun_direction), 0.0);
        vec3 light = daylight_ambient(n, contact, cloud_sun) + u_sun_color * nl * visibility * cloud_sun;
        colour = base * light / max(reference_irradiance(n), vec3(1e-6));
        if (u_hdr == 1)
            is_linear = true;
        else
            colour = modern_display(colour);
    }
    float haze = (1.0 - exp(-length(v_ray) * 0.00012)) * 0.55;
    return mix(colour, u_haze_color * (0.45 + 0.55 * pow(max(dot(ray, u_sun_direction), 0.0), 16.0)), haze);
}

/* ---- modern shading ---- */

float ggx_distribution(float nh, float a2)
{
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (SKY_PI * d * d);
}

float ggx_visibility(float nl, float nv, float a2, float floor_value)
{
    return 0.5 / max(nl * sqrt(nv * nv * (1.0 - a2) + a2) + nv * sqrt(nl * nl * (1.0 - a2) + a2), floor_value);
}

float schlick(float vh)
{
    return pow(1.0 - clamp(vh, 0.0, 1.0), 5.0);
}

vec3 environment_texel(ivec2 at)
{
    vec3 c = texelFetch(u_envtex, clamp(at, ivec2(0), u_envsize - 1), 0).rgb;
    return srgb_to_linear(c * 2.0);
}

/* The environment's light from a world direction, through the sphere
 * map as the console reflection reads it. */
vec3 environment_radiance(vec3 l)
{
    vec3 r = vec3(dot(l, u_r), dot(l, u_u), -dot(l, u_f));
    r.z += 1.0;
    float m = 2.0 * length(r);
    vec2 uv = m > 1e-8 ? vec2(0.5 + r.x / m, 0.5 - r.y / m) : vec2(0.5);
    if (u_linear_environment == 1)
        return texture(u_environment_linear, uv).rgb;
    vec2 p = uv * vec2(u_envsize) - 0.5;
    vec2 b = floor(p);
    vec2 f = p - b;
    ivec2 i = ivec2(b);
    vec3 a = environment_texel(i), c = environment_texel(i + ivec2(1, 0));
    vec3 d = environment_texel(i + ivec2(0, 1)), e = environment_texel(i + ivec2(1, 1));
    return mix(mix(a, c, f.x), mix(d, e, f.x), f.y);
}

uint bit_reverse(uint v)
{
    v = ((v >> 1u) & 0x55555555u) | ((v & 0x55555555u) << 1u);
    v = ((v >> 2u) & 0x33333333u) | ((v & 0x33333333u) << 2u);
    v = ((v >> 4u) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4u);
    v = ((v >> 8u) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8u);
    return (v >> 16u) | (v << 16u);
}

/* The environment reflected by a GGX lobe, importance-sampled over a
 * Hammersley set. */
vec3 environment_ggx(vec3 n, vec3 v, float nv, float roughness)
{
    int count = u_measure_ggx_samples;
    if (count <= 0 || u_envsize.x <= 0 || u_envsize.y <= 0)
        return vec3(0.0);
    float a = max(roughness * roughness, 0.001), a2 = a * a;
    vec3 side = abs(n.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 tx = normalize(cross(side, n)), ty = cross(n, tx);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < count; i++) {
        float phi = 2.0 * SKY_PI * (float(i) + 0.5) / float(count);
        float x2 = float(bit_reverse(uint(i))) * 2.3283064365386963e-10;
        float ct = sqrt((1.0 - x2) / (1.0 + (a2 - 1.0) * x2));
        float st = sqrt(max(1.0 - ct * ct, 0.0));
        vec3 h = tx * (st * cos(phi)) + ty * (st * sin(phi)) + n * ct;
        float vh = dot(v, h);
        vec3 l = 2.0 * vh * h - v;
        float nl = dot(n, l);
        if (nl <= 0.0 || vh <= 0.0)
            continue;
        sum += environment_radiance(l) * 4.0 * ggx_visibility(nl, nv, a2, 1e-5) * nl * vh / max(dot(n, h), 0.001) *
               (0.04 + 0.96 * schlick(vh));
    }
    return sum / float(count);
}

/* Lit batches with scene lights, or with the sun in daylight, as
 * physically based materials; sets is_linear when the result is linear. */
vec3 modern_shade(vec3 console_colour, vec3 texel, vec2 normal_change, float visibility, float contact,
                  float cloud_sun, inout bool is_linear)
{
    float length_n = length(v_normal);
    if (length_n < 1e-6)
        return console_colour * visibility;
    is_linear = u_hdr == 1;
    vec3 n = v_normal / length_n;
    vec3 v = -safe_unit(v_ray);
    float nv = max(dot(n, v), 0.001);
    bool daylight = u_daylight > 0, local = u_local_lights == 1;
    vec3 albedo = clamp(texel * (daylight && u_has_tex == 1 ? 255.0 / 128.0 : 1.0), 0.0, 1.0);
    vec3 base = srgb_to_linear(albedo) * clamp(v_diffuse, 0.0, 1.0);
    vec3 f0 = 0.04 * clamp(v_specular, 0.0, 1.0);
    float roughness = clamp(sqrt(2.0 / (max(v_shine, 0.0) + 2.0)), 0.08, 1.0);
    float r2 = roughness * roughness;
    float a2 = clamp(r2 * r2 + max(normal_change.x, normal_change.y), 0.0001, 1.0);
    if (u_reflect == 1) {
        if (!daylight)
            return is_linear ? srgb_to_linear(console_colour) : console_colour;
        vec3 sum = u_measure_no_env == 1 ? vec3(0.0) : environment_ggx(n, v, nv, 0.1);
        if (!local) {
            vec3 l = u_sun_direction;
            vec3 h = safe_unit(l + v);
            float nl = max(dot(n, l), 0.0);
            sum += ggx_distribution(max(dot(n, h), 0.0), 0.0001) * ggx_visibility(nl, nv, 0.0001, 1e-6) *
                   (0.04 + 0.96 * schlick(dot(v, h))) * nl * SKY_PI * u_sun_color * visibility * cloud_sun;
        }
        vec3 c = sum * clamp(v_diffuse, 0.0, 1.0) * clamp(u_envk.x, 0.0, 1.0);
        return is_linear ? c : modern_display(c);
    }
    bool sun = daylight && !local;
    int count = sun ? 1 : u_nlights;
    vec3 total = vec3(0.0);
    for (int i = 0; i < 4; i++) {
        if (i >= count)
            break;
        vec3 l = sun ? u_sun_direction : u_ldir[i];
        if (length(l) < 1e-6)
            continue;
        l = normalize(l);
        vec3 h = safe_unit(l + v);
        float nl = max(dot(n, l), 0.0);
        float vh = dot(v, h);
        vec3 fresnel = f0 + (1.0 - f0) * schlick(vh);
        vec3 diffuse = u_specular_only == 1 ? vec3(0.0) : (1.0 - fresnel) * base / SKY_PI;
        vec3 specular = u_measure_no_spec == 1 ? vec3(0.0)
                                              : ggx_distribution(dot(n, h), a2) * ggx_visibility(nl, nv, a2, 1e-5) * fresnel;
        float scale = !sun && u_lvertex > 0.0 ? 1.0 / u_lvertex : 1.0;
        vec3 tint = vec3(1.0);
        if (i == 0 && !daylight && !local && l.y > 0.0) {
            vec3 t = exp(-vec3(0.0428, 0.1, 0.24414) / max(l.y, 0.08));
            tint = t / max(luma(t), 1e-4);
        }
        vec3 light_diffuse = sun ? u_sun_color : u_ldif[i], light_specular = sun ? u_sun_color : u_lspe[i];
        total += (diffuse * light_diffuse + specular * light_specular * u_lspec_scale) * nl * (local ? 1.0 : visibility) *
                 (sun ? cloud_sun : 1.0) * scale * SKY_PI * tint;
        if (u_specular_only == 0) {
            if (sun)
                total += base * daylight_ambient(n, contact, cloud_sun);
            else
                total += srgb_to_linear(texel) * max(v_ambient, vec3(0.0)) * max(u_lamb[i], vec3(0.0)) *
                         (local ? vec3(1.0) : mix(vec3(0.85, 0.78, 0.68), vec3(0.78, 0.88, 1.0), 0.5 + 0.5 * n.y)) *
                         scale;
        }
    }
    return is_linear ? total : modern_display(total);
}

/* ---- car lamps ---- */

float car_lamp_visibility(int i)
{
    if ((u_lamp_shadow_mask & (1 << i)) == 0)
        return 1.0;
    vec4 q = u_lamp_shadow_projection[i] * vec4(v_world, 1.0);
    if (q.w <= 0.05)
        return 1.0;
    vec2 p = q.xy / q.w;
    if (any(lessThan(p, vec2(0.0))) || any(greaterThan(p, vec2(1.0))) || q.z > 1.0)
        return 1.0;
    vec2 tile = vec2(float(i % 6), float(i / 6));
    float bias = 0.03 / max(u_car_lamp_position[i].w, 1e-6);
    float lit = 0.0;
    for (int k = 0; k < 4; k++) {
        vec2 at = clamp(p + (vec2(k & 1, k >> 1) - 0.5) / 256.0, 0.5 / 256.0, 255.5 / 256.0);
        vec4 s = texture(u_lamp_shadow_map, (tile + at) / vec2(6.0, 4.0));
        vec3 bytes = floor(s.rgb * 255.0 + 0.5);
        float depth = (bytes.r * 65536.0 + bytes.g * 256.0 + bytes.b) / 16777215.0;
        lit += q.z - bias <= depth ? 1.0 : 1.0 - s.a;
    }
    return lit * 0.25;
}

vec3 car_lamp_shade(vec3 colour, vec3 texel, vec3 n)
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 24; i++) {
        if (i >= u_car_lamp_count)
            break;
        vec3 position = u_car_lamp_position[i].xyz, direction = u_car_lamp_direction[i].xyz;
        float range = max(u_car_lamp_position[i].w, 1e-6), cutoff = u_car_lamp_color[i].w;
        vec3 delta = v_world - position;
        float dist = length(delta);
        vec3 ray = delta / max(dist, 1e-5);
        float cone = safe_smoothstep(u_car_lamp_direction[i].w, 1.0, dot(ray, direction));
        if (cutoff > 0.0) {
            /* the beam's top edge, rising towards the right axis */
            vec3 forward = safe_unit(direction);
            vec3 right = safe_unit(cross(vec3(0.0, 1.0, 0.0), forward));
            vec3 up = cross(forward, right);
            float ahead = max(dot(ray, forward), 1e-5);
            float limit = cutoff + max(dot(ray, right) / ahead, 0.0) * 0.267949;
            cone *= 1.0 - smoothstep(limit - 0.003, limit + 0.003, dot(ray, up) / ahead);
        }
        float fall = max(1.0 - dist / range, 0.0);
        float falloff = fall * fall / (1.0 + dist * dist * 0.06);
        vec3 c = u_car_lamp_color[i].rgb;
        sum += c * cone * falloff * max(dot(n, -ray), 0.0) * car_lamp_visibility(i);
        if (u_mode == 0 && u_lamp_lens == 1 && dist < 0.22) {
            float glow = 1.0 - dist / 0.22;
            sum += c * glow * glow * 3.0;
        }
    }
    if (dot(sum, sum) < 1e-12)
        return colour;
    vec3 addition = srgb_to_linear(texel) * sum;
    return u_hdr == 1 ? colour + addition : linear_to_srgb(srgb_to_linear(colour) + addition);
}

void main()
{
    vec2 scaled = v_uv * u_texsize;
    vec2 dx = dFdx(scaled), dy = dFdy(scaled);
    float lod = log2(max(max(length(dx), length(dy)), 1e-8));
    /* what the modern steps derive across the screen, taken while every
     * pixel of the quad still runs */
    vec3 geometric = cross(dFdx(v_world), dFdy(v_world));
    vec3 unit_normal = v_normal / max(length(v_normal), 1e-8);
    vec3 ndx = dFdx(unit_normal), ndy = dFdy(unit_normal);
    vec2 normal_change = vec2(dot(ndx, ndx), dot(ndy, ndy));
    vec4 shadow_q = u_shadow_projection * vec4(v_world, 1.0);
    vec3 shadow_dx = dFdx(shadow_q.xyz), shadow_dy = dFdy(shadow_q.xyz);
    if (u_mirror == 1 && v_floor < 0.0)
        discard;

    vec3 t = vec3(1.0);
    float console_alpha = 128.0;
    if (u_has_tex == 1) {
        vec4 s = sample_texture(lod);
        t = s.rgb;
        console_alpha = u_native == 1 ? s.a * 255.0 : 128.0;
    }

    float a = v_alpha;
    if (u_has_tex == 1 && u_cc == 1) {
        a = console_alpha / 128.0;
        if (u_tfx == 0)
            a *= v_alpha;
        else if (u_tfx == 2)
            a += v_alpha;
    }
    a = floor(clamp(a * 128.0, 0.0, 255.0) + 0.5) / 128.0;

    if (u_atest == 1) {
        bool passes = alpha_passes(a * 128.0);
        if (u_pass == 1 && !passes)
            discard;
        if (u_pass == 2 && passes)
            discard;
    }
    if (u_date == 1) {
        bool set = texelFetch(u_dest, ivec2(gl_FragCoord.xy), 0).a >= 0.999;
        if (set != (u_date_bit == 1))
            discard;
    }

    vec3 light = v_light, spec = v_spec;
    vec2 envuv = v_envuv;
    if (u_material_shading == 1 && u_skip_material_light == 0)
        pixel_lighting(light, spec, envuv);

    vec3 colour;
    if (u_reflect == 1)
        colour = environment_at(envuv) * light;
    else
        colour = min(vec3(1.0), t * light * (u_has_tex == 1 ? 1.0 : u_untex) + spec);

    /* the modern steps: sun shadow, modern shading, daylight, linear
     * light, the authored night, car lamps */
    vec3 before = colour;
    float contact = 0.0, visibility = 1.0;
    if (u_shadow_on > 0)
        visibility = shadow_visibility(shadow_q, shadow_dx, shadow_dy, contact);
    vec3 facing = length(v_normal) < 1e-5 ? geometric : v_normal;
    facing /= max(length(facing), 1e-5);
    if (dot(facing, v_ray) > 0.0)
        facing = -facing;
    float cloud_sun = u_daylight > 0 ? cloud_sun_visibility(v_world) : 1.0;
    bool is_linear = false;
    if (u_modern_lighting == 1 && u_mode == 0 && u_flat == 0 && u_nlights > 0)
        colour = modern_shade(colour, t, normal_change, visibility, contact, cloud_sun, is_linear);
    else if (u_daylight == 0)
        colour *= visibility;
    if (u_daylight > 0) {
        if (u_reflect == 1)
            colour *= 1.0 - contact * 0.65;
        colour = daylight_shade(colour, facing, visibility, contact, cloud_sun, is_linear);
    }
    if (u_hdr == 1 && !is_linear)
        colour = srgb_to_linear(colour);
    if (u_daylight == 1 && u_authored_night > 0.0) {
        vec3 back = before;
        if (u_hdr == 1) {
            back = srgb_to_linear(back);
            if (u_mode == 1 && u_authored_environment == 1)
                back = inverse_tone(back);
        }
        colour = mix(colour, back, clamp(u_authored_night, 0.0, 1.0));
    }
    if (u_car_lamp_count > 0 && u_daylight < 2 && u_mode != 2 && u_reflect == 0)
        colour = car_lamp_shade(colour, t, facing);
    float fog = v_fog.y > 0.0 ? v_fog.x / v_fog.y : 1.0;
    colour = mix(u_hdr == 1 ? srgb_to_linear(u_fogcol) : u_fogcol, colour, fog);
    if (u_grade.z > 0.0) {
        float l = dot(colour, vec3(0.299, 0.587, 0.114));
        vec3 graded = clamp(mix(vec3(l), colour, u_grade.x) * u_grade_rgb + u_grade.y, 0.0, 1.0);
        colour = mix(colour, graded, u_grade.z);
    }
    frag = vec4(colour, clamp(a, 0.0, 1.0) * u_fade);
}
)";
