/*
 * render_program_text.cpp: the GLSL sources of the main 3D program. The
 * vertex stage lights, fogs and projects the console's way; the fragment
 * stage samples textures texel by texel where the hardware sampler cannot
 * follow the console (region wraps, console mip levels, point-sampled
 * upscales), applies the 1/128 alpha scale, the alpha test with its
 * pass/fail split and the destination-alpha test, and optionally lights
 * per pixel. The modern shading terms (sun shadows, daylight, car lamps)
 * keep their uniforms here; the shadow-map, sky and lamp code adds their
 * steps after the console colour.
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
noperspective out float v_fog;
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

    if (u_fog.x < 0.0) {
        v_fog = 1.0;
    } else {
        float fz = max(z, 1e-6);
        v_fog = floor(min(255.0, u_fog.y + u_fog.x * min(fz, u_fog.z) / fz)) / 255.0;
    }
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

const char render_main_fragment_text[] = "#version 330 core\n" RENDER_LIGHTING_GLSL R"(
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
uniform vec3 u_sun_direction, u_sun_color, u_sky_color, u_haze_color;
uniform float u_sky_seconds;
uniform int u_night_sky, u_cloud_cache;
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
noperspective in float v_fog;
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

void main()
{
    vec2 scaled = v_uv * u_texsize;
    vec2 dx = dFdx(scaled), dy = dFdy(scaled);
    float lod = log2(max(max(length(dx), length(dy)), 1e-8));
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

    if (u_hdr == 1)
        colour = srgb_to_linear(colour);
    colour = mix(u_hdr == 1 ? srgb_to_linear(u_fogcol) : u_fogcol, colour, v_fog);
    if (u_grade.z > 0.0) {
        float l = dot(colour, vec3(0.299, 0.587, 0.114));
        vec3 graded = clamp(mix(vec3(l), colour, u_grade.x) * u_grade_rgb + u_grade.y, 0.0, 1.0);
        colour = mix(colour, graded, u_grade.z);
    }
    frag = vec4(colour, clamp(a, 0.0, 1.0) * u_fade);
}
)";
