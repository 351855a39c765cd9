/*
 * render.h: the 3D renderer. One main shader program reproduces the
 * console's way of drawing (vertex lighting, texel-exact sampling with the
 * console's wrap modes, clamp regions and mip levels, the 1/128 alpha
 * scale with its alpha and destination-alpha tests, the console blend
 * equation, sphere-mapped reflections and per-vertex fog). Decoded models
 * become GpuModels: one vertex buffer, draw batches that carry their
 * triangles' console draw state, a group table and, for large static
 * models, a box tree for culling. Drawing happens in 3D passes placed on
 * the virtual screen of the 2D layer, with redirected passes into layers
 * and square faces, camera-space quads, spin-blurred wheel textures and
 * two screen-space shadows.
 *
 * Every GL call goes through the video layer's table `gl`; everything
 * here runs on the main thread. Results: 1 success / 0 failure unless an
 * operation says otherwise.
 */
#ifndef KIVO_RENDER_RENDER_H
#define KIVO_RENDER_RENDER_H

#include <stddef.h>
#include <stdint.h>

#include "disc/asset/disc_asset.h"

/* The Windows headers define "near" and "far" away (16-bit pointer
 * qualifiers of old); the draw record keeps its planes' names. */
#undef near
#undef far

/* ------------------------------------------------------------------ */
/* GPU models                                                          */
/* ------------------------------------------------------------------ */

/* Offsets of the 16 console state bytes of a batch. */
enum {
    RENDER_STATE_COLOR_MASK = 0,    /* u32, one byte per channel R, G, B, A; 255 = not written */
    RENDER_STATE_BLEND = 4,         /* (A - B) x C + D: bits 0-1 A, 2-3 B, 4-5 C, 6-7 D */
    RENDER_STATE_FIXED_ALPHA = 5,   /* 128 = 1.0 */
    RENDER_STATE_DEPTH_WRITE = 6,
    RENDER_STATE_DEPTH_TEST = 7,
    RENDER_STATE_ALPHA_TEST = 8,
    RENDER_STATE_ALPHA_FUNC = 9,    /* 0 never, 1 always, 2 <, 3 <=, 4 =, 5 >=, 6 >, 7 != */
    RENDER_STATE_ALPHA_REF = 10,    /* 0..255, 128 = 1.0 */
    RENDER_STATE_DATE = 11,         /* destination-alpha test on */
    RENDER_STATE_DATE_BIT = 12,     /* the value the destination alpha must have */
    RENDER_STATE_CULL = 13,         /* 0 none, 1 back faces, 2 front faces */
    RENDER_STATE_DEPTH_FUNC = 14,   /* 0 never, 1 always, 2 nearer-or-equal, 3 nearer */
    RENDER_STATE_ALPHA_FAIL = 15,   /* 0 keep, 1 colour and alpha, 2 depth only, 3 colour only */
    RENDER_STATE_BYTES = 16
};

enum { RENDER_MAX_BONES = 20, RENDER_BATCH_VERTICES = 384 };

/* One run of consecutive triangles with one state. */
typedef struct GpuBatch {
    int32_t first;       /* first vertex */
    int32_t count;       /* vertices, a multiple of 3, at most 384 */
    int32_t texture;     /* -1 untextured, -2 environment-reflective layer */
    uint32_t reflective;
    uint32_t flat;          /* kind 0 or 5: no lighting */
    uint32_t specular_only; /* kind 4 */
    int32_t alt_texture;    /* alternative texture index + 1, 0 none */
    uint32_t lamp_variant;  /* 0 always, 1 only with lamps off, 2 only with lamps on */
    uint32_t lamp_lens;
    uint8_t state[RENDER_STATE_BYTES];
    uint32_t fog_word; /* byte 0 present flag, bytes 1..3 red, green, blue */
    uint8_t blend;
    float box_min[3], box_max[3]; /* in this order: the cull reads them as one box */
    uint32_t group;
    uint32_t bone_mask; /* bit b: a positive weight on bone b; bit 31: a vertex without weights */
    float weight_min, weight_max;
    int32_t run_end; /* one past the last batch that may join this one's draw call */
} GpuBatch;

typedef struct GpuTexture {
    uint32_t name;
    int32_t width, height;         /* the GL texture's level 0 */
    int32_t tex_width, tex_height; /* console size the coordinates are normalised to */
    uint32_t native_alpha;
    uint32_t scale; /* multiplier of every size and region value when drawing */
    uint8_t color_component;
    uint8_t function; /* 0 modulate, 1 decal, 2 highlight, 3 highlight 2 */
    uint8_t wrap_s, wrap_t; /* 0 repeat, 1 clamp, 2 region clamp, 3 region repeat */
    uint8_t nearest;
    uint8_t mip_count;
    uint8_t minify;
    uint32_t region[4]; /* min u, max u, min v, max v (region repeat: mask u, fix u, mask v, fix v) */
    uint32_t spin_textures[2];     /* work strip and result of the spin blur */
    uint32_t spin_framebuffers[2];
    float spin_angle;
    int32_t spin_steps;
    int32_t spin_size;
    int32_t filter_applied; /* texture-filtering setting last applied, -1 none */
    float max_anisotropy;
    float default_anisotropy;
} GpuTexture;

typedef struct BatchTreeNode {
    float box_min[3], box_max[3];
    uint32_t first, count; /* range in `order` */
    uint32_t right;        /* right child; the left child is the next node; 0 = leaf */
    uint32_t lowest, highest; /* smallest and largest batch index of the range */
} BatchTreeNode;

typedef struct BatchTree {
    BatchTreeNode *nodes; /* twice the batch count */
    uint32_t *order;      /* batch indexes, each node's range contiguous */
    uint8_t *visible;     /* per batch, written by the cull */
    uint32_t batch_count; /* 0: no tree */
    uint32_t node_count;
    uint64_t node_tests; /* of the last cull */
    uint64_t culled;     /* batches rejected with their node in the last cull */
} BatchTree;

typedef struct GpuGroup {
    int32_t first, end; /* batch range */
} GpuGroup;

typedef struct GpuModel {
    uint32_t vao, vbo;
    GpuBatch *batches;
    int32_t batch_count;
    BatchTree tree;
    uint32_t group_count;
    GpuGroup *groups;
    GpuTexture *textures; /* shared between models uploaded against one another */
    int32_t texture_count;
    int32_t vertex_count;
    int32_t *texture_refs;
    uint32_t skinned;
    uint32_t morph;
    uint32_t morph_color;
    float morph_weight;
    float last_centre[2]; /* projected draw origin at the previous draw */
    uint32_t last_centre_valid;
} GpuModel;

/* Floats per vertex of the vertex buffer: plain, skinned, with a morph
 * target. */
enum { RENDER_VERTEX_FLOATS = 19, RENDER_SKINNED_FLOATS = 27, RENDER_MORPH_FLOATS = 31 };

GpuModel *render_upload_model(const AssetModel *model);
/* With a share the decoded texture count must equal the share's: the new
 * model then uses the share's textures and uploads none. */
GpuModel *render_upload_model_shared(const AssetModel *model, GpuModel *share);
void render_free_model(GpuModel *model);
/* Rewrites every vertex from a decoded model of the same triangle count. */
int render_update_model_vertices(GpuModel *model, const AssetModel *source);
/* Rewrites a one-batch model's vertices from bare x, y, z positions. */
int render_update_model_points(GpuModel *model, const float *points, uint32_t count, float alpha);
/* An RGBA8 texture, alpha from the plane when given, nearest filtering;
 * 0 on failure. */
uint32_t render_create_texture_rgba(int width, int height, const uint8_t *rgba, const uint8_t *alpha);

/* ------------------------------------------------------------------ */
/* Drawing a model                                                     */
/* ------------------------------------------------------------------ */

typedef struct ModelDraw {
    float rot[9]; /* row-major: world = rot x model + pos */
    float pos[3];
    float cam[3];
    float right[3], up[3], forward[3];
    float focal_x; /* in units of a 320-wide screen */
    float focal_y; /* in units of a 224-high screen; 0 or less: focal_x */
    float jitter[2];
    float near;    /* 0 or less: 0.2 */
    int32_t unlit; /* vertex-colour mode */
    float color_scale; /* 0 or less: 1 */
    int32_t shadow;    /* shadow-geometry mode */
    float shadow_alpha; /* 0 or less: 0.55 */
    float shadow_rgb[3];
    float env_k[2];
    int32_t daylight;
    int32_t authored_environment;
    float sky_seconds;
    float authored_night;
    float sun_direction[3];
    float sun_color[3], sky_color[3], haze_color[3];
    int32_t modern;
    int32_t lamps_on;
    float depth_offset;
    float far; /* used when greater than near, else 20000 */
    int32_t mirror;
    int32_t flip_winding;
    const float *palette; /* 20 column-major 4 x 4 bone matrices, or NULL */
    float morph_amount;
    int32_t color_op;
    float color_mul[3], color_add[3];
    int32_t vertex_alpha_on;
    float vertex_alpha;
    int32_t spin_steps; /* 1: alternative textures; above 1: spin blur with this many steps */
    int32_t fog_on;
    float fog_start;
    float fog_floor;
    float fog_color[3];
    float spin_angle;
    float grade_rgb[3];
    float grade[3];    /* saturation, offset, amount (0 = off) */
    int32_t pass_mode; /* 0 normal, 1 depth-only pre-pass, 2 fade pass */
    float fade;
    const uint8_t *group_list; /* little-endian u16 count and ids, NULL = all */
} ModelDraw;

enum { RENDER_MAX_LIGHTS = 4 };

typedef struct SceneLights {
    int32_t light_count; /* clamped to 0..4 */
    float directions[RENDER_MAX_LIGHTS][3]; /* towards each light; zero length: no direct light */
    float ambients[RENDER_MAX_LIGHTS][3];
    float diffuses[RENDER_MAX_LIGHTS][3];
    float speculars[RENDER_MAX_LIGHTS][3];
    float spec_scale;   /* 0 or less: 1 */
    float vertex_clamp; /* above 0: console vertex lighting clamped to this */
    int32_t local_lights;
} SceneLights;

void render_draw_model(GpuModel *model, const ModelDraw *draw);
void render_draw_model_lit(GpuModel *model, const ModelDraw *draw, const SceneLights *lights);
void render_draw_model_ex(GpuModel *model, const ModelDraw *draw, const SceneLights *lights);
/* light: direction, ambient, diffuse, specular (three floats each) */
void render_draw_model_one_light(GpuModel *model, const ModelDraw *draw, const float light[12]);
/* The pixel rectangle (x0, y0, x1, y1) a batch's destination-alpha test
 * copies. */
void render_date_copy_rect(const ModelDraw *draw, const GpuBatch *batch, int skinned, int rect[4]);

/* ------------------------------------------------------------------ */
/* Culling                                                             */
/* ------------------------------------------------------------------ */

/* boxes: the first batch's box minimum (its maximum follows); stride:
 * bytes from one batch to the next. Returns the node index. */
uint32_t render_build_batch_tree(BatchTree *tree, const uint8_t *boxes, size_t stride, uint32_t first,
                                 uint32_t count);
void render_model_frustum_planes(const ModelDraw *draw, float aspect, float planes[6][4]);
int render_box_in_frustum(const float planes[6][4], const float box_min[3], const float box_max[3]);
void render_cull_batch_tree(BatchTree *tree, uint32_t node, const float planes[6][4], const uint8_t *boxes,
                            size_t stride, uint32_t lo, uint32_t hi, uint32_t plane_mask);

/* ------------------------------------------------------------------ */
/* 3D passes, layers and faces                                         */
/* ------------------------------------------------------------------ */

typedef struct PassStats {
    uint32_t draw_calls;
    uint32_t triangles;
    uint32_t batches_culled;
    int32_t spin_quads;
    int32_t spin_reused;
    uint32_t textures_bound;
    uint32_t textures_skipped;
    uint32_t states_set;
    uint32_t states_skipped;
    uint32_t batches_merged;
    uint64_t visibility_tests;
    uint64_t tree_culled;
    uint64_t read_backs;
} PassStats;

/* The rectangle is in virtual-screen units; environment: the image
 * reflective batches show, or NULL. */
void render_begin_3d(float x, float y, float w, float h, const AssetTexture *environment);
/* As render_begin_3d, keeping an enabled scissor box intersected with the
 * new viewport. */
void render_begin_3d_clipped(float x, float y, float w, float h, const AssetTexture *environment);
void render_begin_3d_clipped_plain(float x, float y, float w, float h);
/* Leaves the state the 2D batch expects. */
void render_end_3d(void);
/* The current 3D pass's horizontal aspect factor (1 outside a full-width
 * pass). */
float render_get_pass_aspect(void);
void render_clear_alpha(float value);
void render_clear_depth(void);
/* The texture reflective batches sample instead of the environment image
 * until the next pass begins; 0 = none. */
void render_set_reflection_source(uint32_t texture, int width, int height);
void render_invalidate_environment(void);
PassStats *render_get_pass_stats(PassStats *out);

int render_begin_layer(int copy_scene);
void render_end_layer(float opacity, int additive);
void render_end_layer_ex(float opacity, int additive, int sample, int samples);

/* A square target of 1..2048. */
int render_begin_face(int size);
int render_begin_sheen(int size);
/* rgba: size x size x 4 bytes, top row first, or NULL */
void render_end_face(uint8_t *rgba);
void render_blit_face(uint32_t framebuffer, int x);
void render_finish_sheen(const float tint[3], int passes, int unused);
void render_finish_sheen_plain(const float tint[3], int passes);

void render_set_car_lamps(int on);
int render_get_car_lamps(void);
void render_set_car_shadows(int on);
int render_get_car_shadows(void);
/* The hour and the cycle are the race view's; the renderer keeps the flag. */
void render_set_daylight(int on, int hour, int cycle);
int render_get_daylight(void);
void render_set_material_shading(int on);

/* ------------------------------------------------------------------ */
/* Quality settings                                                    */
/* ------------------------------------------------------------------ */

void render_set_modern_lighting(int on);
int render_get_modern_lighting(void);
void render_set_night_sky(int on);
int render_get_night_sky(void);
void render_set_reflection_quality(unsigned level);
int render_reflection_face_size(void);
int render_use_gpu_reflections(void);
void render_set_visibility_options(int spatial, int resident);
void render_set_shadow_filter(int fast);
void render_set_shadow_maps(unsigned level);
int render_shadow_map_size(void);
void render_set_texture_filtering(unsigned mode);
void render_set_texture_smoothing(int on);

/* ------------------------------------------------------------------ */
/* The main program                                                    */
/* ------------------------------------------------------------------ */

/* 1 once the program exists; a failed compile is final for the run. */
int render_init_main_program(void);

/* ------------------------------------------------------------------ */
/* Camera-space quads, spin blur, shadows                              */
/* ------------------------------------------------------------------ */

/* quads: four corners of x, y, z (camera space, z negative in front),
 * u, v, r, g, b, a each; mode 0 alpha blending, 1 additive, 2
 * alpha-tested and opaque. texture: its first word is the GL texture. */
void render_draw_quads(const uint32_t *texture, const ModelDraw *draw, const float *quads, int count, int mode);

int render_spin_blur_texture(GpuTexture *texture, unsigned steps, float angle);

/* The depth terms of every projection: depth x out[0] + out[1] before
 * the divide by depth. */
void render_depth_clip(float near, float far, float out[2]);

typedef struct PlanarShadow PlanarShadow;

PlanarShadow *render_create_planar_shadow(void);
void render_free_planar_shadow(PlanarShadow *shadow);
/* Creates the context in *slot on first use. */
int render_begin_planar_shadow(PlanarShadow **slot, const ModelDraw *camera, const float plane[4],
                               const float direction[3]);
/* transform: row-major 3 x 3 rotation, then the translation */
void render_draw_planar_shadow_model(PlanarShadow *shadow, GpuModel *model, const float transform[12]);
void render_end_planar_shadow(PlanarShadow *shadow, float opacity, const float tint[3]);

/* Uniform locations of one program that takes the pass camera. */
typedef struct RenderShadowCamera {
    int32_t cam, r, u, f, plane, focal, clip;
} RenderShadowCamera;
void render_shadow_set_camera(const RenderShadowCamera *locations, const PlanarShadow *shadow);

int render_draw_ground_shadow(GpuModel *model, const ModelDraw *draw, const float light[3], float darkness,
                              float blur);

/* ------------------------------------------------------------------ */
/* Shadow maps                                                         */
/* ------------------------------------------------------------------ */

/* A depth image seen from a light, packed into an RGBA8 colour texture:
 * depth in 24 bits over red, green and blue (clamped to 0..1, rounded),
 * the caster's opacity in alpha; cleared to (255, 255, 255, 0), farthest
 * and empty. */
typedef struct ShadowMapUniforms {
    int32_t projection, rot, pos, reverse, opacity, image, texsize, texmode, alpha_test, perspective, wrap, region,
        size;
} ShadowMapUniforms;

typedef struct ShadowMap {
    uint32_t program;     /* the caster program */
    uint32_t framebuffer;
    uint32_t texture;     /* packed depth and opacity */
    uint32_t depth_buffer;
    ShadowMapUniforms u;
    int32_t width, height; /* of the allocation, 0 before the first */
    int32_t perspective;   /* 0 orthographic sun map, 1 perspective (lamp tiles) */
    int32_t merge_runs;    /* perspective mode: runs of batches may merge */
    int32_t saved_framebuffer, saved_read_framebuffer;
    int32_t saved_viewport[4];
    int32_t draw_count; /* casters drawn since the last begin */
    int32_t saved_scissor[4];
    uint8_t scissor_was_on, dither_was_on;
    float projection[16]; /* column-major; world to (u, v, depth) in 0..1 */
} ShadowMap;

/* Creates the map in *slot on first use, clears it and leaves it bound
 * with its caster program for render_draw_shadow_casters. 0 (nothing
 * bound) for a null slot, a size of 0, a light direction shorter than
 * 1e-6 or not finite, a focus that is not finite, a failed program or an
 * incomplete framebuffer. A begin that passes these checks clears the
 * active receiver. The map is a cube of 128 world units (daylight on) or
 * 32 around the focus, its origin moved in whole texels. */
int render_begin_shadow_map(ShadowMap **slot, const float focus[3], const float light_dir[3], int width, int height);
/* The same at the shadow-map size of the quality settings; 0 when shadow
 * maps are off. */
int render_begin_sun_shadow(ShadowMap **slot, const float focus[3], const float light_dir[3]);
/* The model's batches that cast (neither the reflective layer nor blended
 * without an alpha test, of the draw's lamp variant) as casters of this
 * opacity, moved by the draw's rot and pos. */
void render_draw_shadow_casters(ShadowMap *map, const GpuModel *model, const ModelDraw *draw, float opacity);
/* Puts back the framebuffer, viewport, scissor and dithering of the begin
 * and the state the 2D batch expects. */
void render_end_shadow_map(ShadowMap *map);
/* The map the model draw samples for the sun: only a map that drew a
 * caster since its begin while shadow maps are on; otherwise none. */
void render_set_shadow_receiver(ShadowMap *map);
/* The active receiver, NULL for none. */
const ShadowMap *render_get_shadow_receiver(void);
/* 1 when p projects into the middle 60 % of the map on all three axes. */
int render_shadow_map_covers(const ShadowMap *map, const float p[3]);
int render_shadow_receiver_covers(const float p[3]);
void render_free_shadow_map(ShadowMap *map);

/* ------------------------------------------------------------------ */
/* Car lamps and their shadow atlas                                    */
/* ------------------------------------------------------------------ */

/* A spot light of a car: light falls to 0 at the range, fades in from the
 * cone start (a cosine, 0..1) to the beam's axis, and with a cut-off above
 * 0 ends above that slope. */
typedef struct CarLamp {
    float position[3];
    float range;
    float direction[3];
    float cone_start;
    float color[3]; /* linear, may exceed 1 */
    float cutoff;
} CarLamp;

enum { RENDER_MAX_CAR_LAMPS = 24, RENDER_LAMP_TILE = 256, RENDER_LAMP_COLUMNS = 6, RENDER_LAMP_ROWS = 4 };

/* One shadow map of 6 x 4 tiles of 256 x 256: lamp i in column i mod 6,
 * row i / 6. */
typedef struct LampShadowAtlas {
    ShadowMap *map;
    int32_t ready;    /* the map is begun and bound for this pass */
    uint32_t mask;    /* bit i: lamp i's tile was drawn */
    uint32_t current; /* the lamp of the tile being drawn */
    float matrices[RENDER_MAX_CAR_LAMPS][16]; /* column-major; world to the tile's cone */
} LampShadowAtlas;

/* The lamps every model draw adds while the car-lamps switch is on: the
 * first 24 of count are copied; NULL empties the list. No atlas is active
 * afterwards. */
void render_set_car_lamp_list(const CarLamp *lamps, uint32_t count);
/* Per frame: begin, then per lamp begin tile, draws, finish tile; end.
 * Begin fails (no atlas active) for a null slot, the car-lamps switch off
 * or an empty list, and creates the atlas in *slot on first use. */
int render_begin_lamp_shadows(LampShadowAtlas **slot);
/* 0 for a lamp beyond the list, a range of 0.05 or less, a cone start not
 * strictly between 0 and 1, or a shadow map that cannot begin. */
int render_begin_lamp_tile(LampShadowAtlas *atlas, uint32_t lamp);
void render_draw_lamp_shadow(LampShadowAtlas *atlas, GpuModel *model, const ModelDraw *draw);
void render_finish_lamp_tile(LampShadowAtlas *atlas);
/* The atlas becomes the one the model draw samples when a tile was drawn. */
void render_end_lamp_shadows(LampShadowAtlas *atlas);
void render_free_lamp_shadows(LampShadowAtlas *atlas);
/* The six planes (n, c: n . x + c >= 0 inside) of a perspective shadow
 * matrix's unit box in a model's space; transform: row-major 3 x 3
 * rotation rows, then the translation. */
void render_shadow_box_planes(const float matrix[16], const float transform[12], float planes[6][4]);

/* ------------------------------------------------------------------ */
/* Daylight caches                                                     */
/* ------------------------------------------------------------------ */

/* The cloud volume, cloud shadow and sky textures for the draw's sun,
 * colours, clock (in 1/15 s steps) and camera (in 2048-unit squares); 1
 * when they are valid for it. Every GL state it changes is put back,
 * except the textures it leaves on units 5 and 6 and unit 0 active. */
int render_update_cloud_cache(const ModelDraw *draw);
/* The pass's environment image decoded to linear light on unit 7 for the
 * GGX integral; 1 when valid for the draw. Leaves the environment on unit
 * 8 and unit 0 active, every other state as found. */
int render_update_linear_environment(const ModelDraw *draw);

/* ------------------------------------------------------------------ */
/* Environment maps on the GPU                                         */
/* ------------------------------------------------------------------ */

typedef struct VideoTexture VideoTexture;

/* An output sphere map (RGBA8, linear, clamped) made from six cube faces
 * in a strip (atlas mode) or from four images mixed by weights (blend
 * mode). The output comes first: render_first_member yields it. */
typedef struct EnvTarget {
    VideoTexture *output;
    uint32_t output_framebuffer;
    uint32_t sources[4]; /* blend: the four images; atlas: the face strip, then 0 */
    uint32_t strip_framebuffer;
    int32_t width, height;
    int32_t face_size;
    int32_t saved_framebuffer;
} EnvTarget;

/* Builds the fold and blend programs once; 1 when both exist. After a
 * failed build nothing is tried again and every target creation fails. */
int render_init_env_programs(void);
EnvTarget *render_create_env_target(int width, int height);
/* A map_size square target with a strip of six face_size faces (face i:
 * +x, -x, +z, -z, +y, -y). */
EnvTarget *render_create_env_atlas(int face_size, int map_size);
/* images: four width x height RGBA8 pictures. */
EnvTarget *render_create_env_blend(int width, int height, const uint8_t *images[4]);
/* Copies the current face target (render_begin_face) into strip column
 * face and ends the face pass. */
void render_env_atlas_store_face(EnvTarget *t, int face);
/* The sphere map of the strip for a camera basis. */
void render_env_atlas_compose(EnvTarget *t, const float right[3], const float up[3], const float forward[3]);
/* The four images times their weights (0 or less skips one), truncated to
 * bytes. */
void render_env_blend(EnvTarget *t, const float weights[4]);
void render_free_env_atlas(EnvTarget *t);
/* The first pointer field of a record (an EnvTarget's output), NULL for
 * NULL. */
void *render_first_member(const void *record);
/* RGBA8, nearest filtering, the wrap state GL starts with; pixels may be
 * NULL. 0 on failure. */
uint32_t render_create_rgba_texture(int width, int height, const uint8_t *pixels);

/* ------------------------------------------------------------------ */
/* Performance overlay                                                 */
/* ------------------------------------------------------------------ */

/* Samples and draws the panel in the top left of the 640 x 480 virtual
 * screen, once per frame after the scene; nothing unless the environment
 * variable KIVO_PERF_OVERLAY (read at the first call) begins with "1". */
void render_draw_overlay(void);
/* The race's values on the panel; speed below 0 when there is no race. */
void render_set_overlay_race(float speed_kmh, int assist_on, int assist_speed_centi);
/* GPU load and video memory from the system's performance counters,
 * where the system has them. */
void render_sample_gpu_counters(void);
/* Text in the panel's 5 x 7 font at (x, y) of the virtual screen, each
 * font pixel a square of side scale. */
void overlay_draw_text(const char *text, float x, float y, float scale, const uint8_t rgba[4]);

/* ------------------------------------------------------------------ */
/* Shared pieces and the start-up warm-up                              */
/* ------------------------------------------------------------------ */

void render_skinned_box(const float box_min[3], const float box_max[3], uint32_t bone_mask, float weight_min,
                        float weight_max, const float palette[RENDER_MAX_BONES][16], float out_min[3],
                        float out_max[3]);
void render_apply_blend_state(const GpuBatch *batch);
void render_apply_depth_test(const uint8_t state[RENDER_STATE_BYTES], int write);
/* A handle whose first word is the GL texture; NULL without pixels. */
uint32_t *render_create_quad_texture(const AssetTexture *texture);
void render_free_quad_texture(uint32_t *handle);
GpuModel *render_make_glow_quad(void);
/* Drives every GPU path once; a success is remembered. */
int render_warm_up(void);

/* ------------------------------------------------------------------ */
/* Registration                                                        */
/* ------------------------------------------------------------------ */

/* The renderer for the layers below it: the menu host's model icons, and
 * the video layer's start-up preparations, settings and performance
 * overlay (filled here; the race view adds its members and registers the
 * table). */
void render_register_menu_hooks(void);
struct VideoRendererHooks;
void render_fill_video_hooks(struct VideoRendererHooks *out);

#endif
