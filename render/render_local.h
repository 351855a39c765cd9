/*
 * render_local.h: what the renderer's files share: the main program and
 * its uniform locations, the pass state with its statistics and cached
 * developer switches, the renderer switches and the quality settings.
 */
#ifndef KIVO_RENDER_RENDER_LOCAL_H
#define KIVO_RENDER_RENDER_LOCAL_H

#include "render/render.h"

#include "platform/video.h"

/* The video header brings the Windows headers with their "near" and "far"
 * along. */
#undef near
#undef far

/* ---- the main program ---- */

#define RENDER_MAIN_UNIFORMS(X)                                                                               \
    X(u_rot) X(u_pos) X(u_cam) X(u_r) X(u_u) X(u_f) X(u_focal) X(u_jitter) X(u_clip) X(u_mode) X(u_flat)     \
    X(u_reflect) X(u_specular_only) X(u_mirror) X(u_nlights) X(u_ldir) X(u_lamb) X(u_ldif) X(u_lspe)          \
    X(u_lspec_scale) X(u_lvertex) X(u_local_lights) X(u_shadow_alpha) X(u_shadow_rgb) X(u_cscale) X(u_untex) \
    X(u_envk) X(u_tex) X(u_dest) X(u_envtex) X(u_envsize) X(u_has_tex) X(u_texsize) X(u_size) X(u_wrap)      \
    X(u_region) X(u_cc) X(u_tfx) X(u_native) X(u_nearest) X(u_mip_count) X(u_minify) X(u_filtering)          \
    X(u_atest) X(u_afunc) X(u_aref) X(u_pass) X(u_date) X(u_date_bit) X(u_fade) X(u_fog) X(u_fogcol)         \
    X(u_grade) X(u_grade_rgb) X(u_skinned) X(u_palette) X(u_morph) X(u_morph_color) X(u_colorop)             \
    X(u_colormul) X(u_coloradd) X(u_valpha) X(u_material_shading) X(u_skip_material_light)                   \
    X(u_measure_no_env) X(u_measure_no_spec) X(u_measure_ggx_samples) X(u_modern_lighting) X(u_hdr)           \
    X(u_daylight) X(u_authored_environment) X(u_authored_night) X(u_sun_direction) X(u_sun_color)             \
    X(u_sky_color) X(u_haze_color) X(u_sky_seconds) X(u_night_sky) X(u_cloud_cache) X(u_cloud_volume)         \
    X(u_cloud_shadow) X(u_cloud_origin) X(u_linear_environment) X(u_environment_linear) X(u_shadow_on)        \
    X(u_shadow_map) X(u_shadow_projection) X(u_car_lamp_count) X(u_car_lamp_position)                        \
    X(u_car_lamp_direction) X(u_car_lamp_color) X(u_lamp_lens) X(u_lamp_shadow_mask) X(u_lamp_shadow_map)    \
    X(u_lamp_shadow_projection)

#define RENDER_UNIFORM_FIELD(name) GLint name;
typedef struct RenderMainUniforms {
    RENDER_MAIN_UNIFORMS(RENDER_UNIFORM_FIELD)
} RenderMainUniforms;
#undef RENDER_UNIFORM_FIELD

typedef struct RenderMainProgram {
    GLuint program;
    int failed;
    RenderMainUniforms u;
} RenderMainProgram;
extern RenderMainProgram render_main;

/* The GLSL sources of every program, for their builds and the shader
 * check of the tests. */
extern const char render_main_vertex_text[], render_main_fragment_text[];
extern const char render_fullscreen_vertex_text[];
extern const char render_copy_fragment_text[], render_sheen_fragment_text[];
extern const char render_quad_vertex_text[], render_quad_fragment_text[];
extern const char render_spin_vertex_text[], render_spin_fragment_text[];
extern const char render_mask_vertex_text[], render_black_fragment_text[], render_blur_fragment_text[];
extern const char render_compose_fragment_text[], render_cast_vertex_text[], render_wide_blur_fragment_text[];
extern const char render_caster_vertex_text[], render_caster_fragment_text[];
extern const char render_cloud_fragment_text[], render_linear_environment_fragment_text[];
extern const char render_env_vertex_text[], render_env_atlas_fragment_text[], render_env_blend_fragment_text[];

/* Texture units of the main program. */
enum {
    RENDER_UNIT_TEXTURE = 0,
    RENDER_UNIT_DEST = 1,
    RENDER_UNIT_ENVIRONMENT = 2,
    RENDER_UNIT_SHADOW = 3,
    RENDER_UNIT_LAMP_SHADOW = 4,
    RENDER_UNIT_CLOUD_VOLUME = 5,
    RENDER_UNIT_CLOUD_SHADOW = 6,
    RENDER_UNIT_LINEAR_ENVIRONMENT = 7,
    RENDER_UNIT_ENVIRONMENT_SOURCE = 8 /* what the linear environment is made from */
};

/* ---- developer switches, read at most once per 3D pass ---- */

typedef enum RenderSwitch {
    RENDER_SW_REFERENCE,
    RENDER_SW_VK_REPEAT,
    RENDER_SW_NO_BATCH,
    RENDER_SW_FLAT_VISIBILITY,
    RENDER_SW_DISABLE_CULL,
    RENDER_SW_NO_REFLECT,
    RENDER_SW_ONLY_REFLECT,
    RENDER_SW_DATE_FULL,
    RENDER_SW_MEASURE_LIGHTS,
    RENDER_SW_MEASURE_SKIP_MATERIAL_LIGHT,
    RENDER_SW_MEASURE_NO_ENV,
    RENDER_SW_MEASURE_NO_SPEC,
    RENDER_SW_MEASURE_GGX_SAMPLES,
    RENDER_SW_REFLECTION_CPU,
    RENDER_SW_CLOUD_REFERENCE,
    RENDER_SW_REFLECTION_REFERENCE,
    RENDER_SW_COUNT
} RenderSwitch;

/* 1 when the variable is set (any value) in this pass. */
int render_switch_set(RenderSwitch which);
/* Its value as an integer: 1 with *value when it holds one, else 0. */
int render_switch_int(RenderSwitch which, int *value);
/* 1 when its value begins with "1". */
int render_switch_leads_one(RenderSwitch which);
/* Every variable read again at its next use, whatever the pass. */
void render_switches_forget(void);

/* ---- pass state ---- */

typedef struct RenderPass {
    uint32_t serial;
    int viewport[4]; /* x, y, width, height in pixels */
    float aspect;
    int state_caching, batching, spatial_visibility;
    /* the environment image of reflective batches */
    const AssetTexture *environment;
    GLuint env_texture;
    int env_width, env_height;
    uint32_t env_generation;
    int env_invalid;
    GLuint reflection_texture;
    int reflection_width, reflection_height;
    GLuint date_texture;
    int date_width, date_height;
    GLuint date_fbo; /* the copy target of the destination-alpha test */
    PassStats stats;
    /* light statistics, reported by the pass end under KIVO_MEASURE_LIGHTS */
    uint32_t light_draws, light_total, light_max, light_passes;
} RenderPass;
extern RenderPass render_pass;

/* The switches that are not quality settings. */
typedef struct RenderSwitches {
    int car_lamps, car_shadows, daylight, material_shading;
} RenderSwitches;
extern RenderSwitches render_switches;

typedef struct RenderSettings {
    int modern_lighting, night_sky, reflection_quality, shadow_maps, shadow_filter;
    int texture_filtering, texture_smoothing, spatial_visibility, resident_reflections;
} RenderSettings;
extern RenderSettings render_settings;

/* The destination-alpha texture grows to at least width x height. */
void render_grow_date_texture(int width, int height);
/* A colour texture (RGBA8, nearest, clamp) of width x height, made on
 * first use and re-specified when the size changes. */
void render_size_texture(GLuint *texture, int width, int height, GLint filter);
/* A depth renderbuffer for the depth convention in force. */
void render_size_depth(GLuint *renderbuffer, int width, int height);
/* Binds a framebuffer with a colour texture and a depth renderbuffer;
 * 1 when it is complete. */
int render_bind_target(GLuint framebuffer, GLuint colour, GLuint depth);
/* The depth clear of the convention in force. */
void render_clear_depth_value(void);
/* Saves and restores the bound draw and read framebuffers, the viewport
 * and the aspect factor. */
typedef struct RenderTargetSave {
    GLint framebuffer, read_framebuffer;
    int viewport[4];
    float aspect;
} RenderTargetSave;
void render_save_target(RenderTargetSave *save);
void render_restore_target(const RenderTargetSave *save);
/* The depth function "nearer" or "nearer or equal" of the convention. */
GLenum render_depth_func_nearer(int or_equal);

/* ---- what the model draw reads of the modern steps ---- */

/* The car lamps as the main program's vec4 arrays: position and range,
 * direction and cone start, colour and cut-off. */
typedef struct RenderLampList {
    uint32_t count;
    uint32_t serial; /* changes with every new list */
    float position[RENDER_MAX_CAR_LAMPS][4], direction[RENDER_MAX_CAR_LAMPS][4], color[RENDER_MAX_CAR_LAMPS][4];
    const LampShadowAtlas *active_atlas;
} RenderLampList;
extern RenderLampList render_lamps;

/* The cloud cache's textures and origin for the draw's bindings. */
typedef struct RenderCloudTextures {
    GLuint volume, shadow, sky;
    float origin[2];
} RenderCloudTextures;
void render_cloud_textures(RenderCloudTextures *out);
/* How often the cache drew its volume, shadow and sky textures. */
void render_cloud_cache_counts(uint32_t out[3]);
/* The linear environment's texture, 0 before it is first made. */
GLuint render_linear_environment_texture(void);

/* GL state a pass of its own saves and puts back: the framebuffers,
 * viewport, program, vertex array, colour mask and the depth, blend,
 * cull and scissor tests. */
typedef struct RenderStateSave {
    GLint draw_framebuffer, read_framebuffer;
    GLint viewport[4];
    GLint program, vertex_array;
    GLint colour_mask[4];
    GLboolean depth_test, blend, cull, scissor;
} RenderStateSave;
void render_save_state(RenderStateSave *save);
void render_restore_state(const RenderStateSave *save);

/* ---- the performance overlay's parts ---- */

enum { OVERLAY_MAX_LINES = 24, OVERLAY_LABEL_BYTES = 28, OVERLAY_VALUE_BYTES = 56 };

typedef struct OverlayLine {
    char label[OVERLAY_LABEL_BYTES];
    char value[OVERLAY_VALUE_BYTES];
} OverlayLine;

/* Appends (label, formatted value) while fewer than 24 lines exist. */
void overlay_add_line(const char *label, const char *format, ...);

/* The system's GPU readings: load in % and dedicated video memory used
 * and its limit in GB, each -1 when not known. */
typedef struct OverlayGpuReadings {
    double load, used_gb, limit_gb;
} OverlayGpuReadings;
void render_gpu_counter_readings(OverlayGpuReadings *out);

/* A full-screen triangle program from a fragment text of the shared
 * vertex stage (out vec2 uv); 0 on failure. */
GLuint render_build_fullscreen(const char *fragment_text);
/* The empty vertex array of full-screen and quad passes. */
GLuint render_empty_vertex_array(void);

#endif
