/*
 * disc_asset.h: decoders of the game's asset formats handed to the
 * renderers and the UI: Tex1 texture sets (through an emulated console
 * graphics memory), ipua picture archives, Mot1 motions, models (MDLS,
 * car files, paint patches and high-resolution texture packs) and course
 * surfaces (RNW4 ground meshes, their spatial hash and the course vision
 * lists).
 *
 * A model is decoded once, at load time, into a flat list of triangles
 * whose vertices are already placed by the model's command programs; the
 * renderers and the car assembly work from that list and the decoded
 * textures. Course surfaces are views over the caller's file bytes.
 *
 * Decoders take whole file images, check every offset and count against
 * the image size and return nothing on a failed check. Several decodes
 * may run at once on different threads: the Tex1 decoder's emulated
 * memory is kept per thread.
 */
#ifndef KIVO_DISC_ASSET_DISC_ASSET_H
#define KIVO_DISC_ASSET_DISC_ASSET_H

#include <stddef.h>
#include <stdint.h>

/* ---- textures ---- */

/* The emulated graphics memory: 4 MiB, addressed modulo its size, in
 * 256-byte blocks grouped into 32-block pages. */
#define ASSET_GS_MEMORY_SIZE 4194304u
#define ASSET_GS_MEMORY_MASK (ASSET_GS_MEMORY_SIZE - 1u)

/* Pixel format codes of image and texture records. */
#define ASSET_TEX_FORMAT_32 0u
#define ASSET_TEX_FORMAT_24 1u
#define ASSET_TEX_FORMAT_16 2u
#define ASSET_TEX_FORMAT_8 19u
#define ASSET_TEX_FORMAT_4 20u

/* Wrap modes. */
#define ASSET_WRAP_REPEAT 0u
#define ASSET_WRAP_CLAMP 1u
#define ASSET_WRAP_REGION_CLAMP 2u

#define ASSET_TEX_MAX_SIZE 1024u
#define ASSET_TEX_MAX_MIPS 6

/* One decoded texture. `pixels` alpha is ready to draw (0..255); the
 * alpha plane and the mip levels keep the console's scale (128 opaque). */
typedef struct AssetTexture {
    uint32_t used_width, used_height; /* size of the pixel buffers (region clamp crops) */
    uint32_t width, height;           /* full size, powers of two up to 1,024 */
    uint8_t *pixels;                  /* used_width x used_height RGBA, top row first */
    uint8_t *alpha;                   /* used_width x used_height raw console alpha */
    uint8_t color_component;
    uint8_t texture_function;
    uint8_t wrap_u, wrap_v;
    uint8_t mag_filter;
    uint8_t min_filter;
    uint16_t region_min_u, region_max_u, region_min_v, region_max_v;
    uint8_t mip_count;                   /* further levels after the base, 0..6 */
    uint8_t *mips[ASSET_TEX_MAX_MIPS];   /* level l at [l - 1]: RGBA, raw alpha; NULL past the count */
} AssetTexture;

/* Decodes a Tex1 set. Returns the texture count (>= 1) with *out an array
 * in record order, or -1 with nothing allocated. */
int asset_decode_tex1(const uint8_t *bytes, uint64_t size, AssetTexture **out);
void asset_free_textures(AssetTexture *textures, int count);

/* Writes one image into the emulated memory (ASSET_GS_MEMORY_SIZE bytes)
 * with the layout of its format. 1, or 0 for an unsupported format or too
 * few source bytes. */
int asset_write_graphics_memory(uint8_t *memory, const uint8_t *source, uint64_t available,
                                uint32_t dest_block, uint32_t buffer_width, uint32_t format,
                                uint32_t width, uint32_t height);
/* One entry of a 32-bit palette stored at `palette_block`: RGBA with
 * converted alpha, and the raw console alpha. */
void asset_read_palette_entry(const uint8_t *memory, uint32_t palette_block, uint32_t index,
                              uint8_t rgba[4], uint8_t *raw_alpha);

/* Placement inside a page and a block of the three layouts. */
uint32_t asset_gs_block32(uint32_t bx, uint32_t by);  /* 32- and 8-bit layouts */
uint32_t asset_gs_block4(uint32_t bx, uint32_t by);   /* 4-bit layout */
uint32_t asset_gs_word32(uint32_t x, uint32_t y);     /* word in a 32-bit block */
uint32_t asset_gs_byte8(uint32_t x, uint32_t y);      /* byte in an 8-bit block */
uint32_t asset_gs_nibble4(uint32_t x, uint32_t y);    /* nibble in a 4-bit block */
/* Addresses of pixel (x, y), modulo the memory size: byte address of a
 * 32-bit or 8-bit pixel, nibble address (byte x 2 + high) of a 4-bit one. */
uint32_t asset_gs_address32(uint32_t block, uint32_t buffer_width, uint32_t x, uint32_t y);
uint32_t asset_gs_address8(uint32_t block, uint32_t buffer_width, uint32_t x, uint32_t y);
uint32_t asset_gs_address4(uint32_t block, uint32_t buffer_width, uint32_t x, uint32_t y);

/* Writing and reading whole blocks at a time gives the same bytes as the
 * texel-at-a-time reference. Levels: 0 keeps the decoder to the
 * reference, 1 allows the block paths (SSSE3) where the processor has
 * them, which is the default; the answer is the level in use afterwards.
 * For tests and benchmarks that compare them; the setting is the
 * process's. */
int asset_tex1_use_blocks(int level);

/* ---- picture archives ---- */

/* A view of an ipua archive; the bytes stay the caller's. */
typedef struct PictureArchive {
    const uint8_t *bytes;
    uint64_t size;
    uint32_t count;
} PictureArchive;

#define ASSET_IPUA_NAME_SIZE 28

int asset_open_ipua(PictureArchive *out, const uint8_t *bytes, uint64_t size);
/* Exact, case-sensitive, first match; -1 when none. */
int asset_find_ipua_picture(const PictureArchive *archive, const char *name);
uint32_t asset_ipua_picture_height(const PictureArchive *archive, int index);
/* Offset just past the picture's end code, 0 when malformed. */
uint64_t asset_ipua_picture_end(const PictureArchive *archive, int index);
/* One multi-frame stream of every picture of that height, in entry order
 * (caller frees with free), or NULL when none has that height. */
uint8_t *asset_join_ipua_pictures(const PictureArchive *archive, uint32_t height, uint64_t *out_size);

/* ---- motions ---- */

#define ASSET_MOTION_MAX_COMPONENTS 9
#define ASSET_MOTION_NAME_SIZE 32

/* Track kinds (the stream codes that make them). */
#define ASSET_TRACK_NONE 0
#define ASSET_TRACK_PUSH 2
#define ASSET_TRACK_POP 3
#define ASSET_TRACK_NODE 4
#define ASSET_TRACK_TRANSLATE 5
#define ASSET_TRACK_ROTATE_X 6
#define ASSET_TRACK_ROTATE_Y 7
#define ASSET_TRACK_ROTATE_Z 8
#define ASSET_TRACK_SCALE 9
#define ASSET_TRACK_SCALAR 10
#define ASSET_TRACK_CAMERA 11
#define ASSET_TRACK_NAMED_SCALAR 16
#define ASSET_TRACK_ROTATE_XYZ 19

typedef struct AssetMotionKey {
    float time, value, control1, control2;
} AssetMotionKey;

typedef struct AssetMotionCurve {
    AssetMotionKey *keys;
    int32_t key_count;
} AssetMotionCurve;

typedef struct AssetMotionTrack {
    char name[ASSET_MOTION_NAME_SIZE];
    int32_t kind;
    int32_t index;
    int32_t component_count;
    int32_t curves[ASSET_MOTION_MAX_COMPONENTS]; /* -1: the constant */
    float constants[ASSET_MOTION_MAX_COMPONENTS];
} AssetMotionTrack;

typedef struct AssetMotion {
    float end_time;
    float loop_start;
    AssetMotionCurve *curves;
    int32_t curve_count;
    AssetMotionTrack *tracks;
    int32_t track_count;
} AssetMotion;

/* Receives a half angle, returns its sine and cosine. */
typedef void (*AssetSinCosFn)(float half_angle, float *out_sin, float *out_cos);

AssetMotion *asset_parse_mot1(const uint8_t *bytes, uint64_t size);
void asset_free_motion(AssetMotion *motion);
int asset_parse_motion_curve(const uint8_t *bytes, uint64_t size, uint64_t key_offset,
                             AssetMotionCurve *out);
float asset_motion_duration(const AssetMotion *motion);
float asset_motion_loop_start(const AssetMotion *motion);
float asset_motion_wrap_time(const AssetMotion *motion, float time);
float asset_eval_curve(const AssetMotion *motion, const AssetMotionTrack *track, int component,
                       float time);
/* The cubic between two keys at time x (u = (x - k0 time) / (k1 time -
 * k0 time), not clamped), in the caller's rounding mode: callers that
 * must match the console have set round toward zero. */
float asset_eval_curve_span(const AssetMotionKey *k0, const AssetMotionKey *k1, float x);
int asset_motion_eval_all(const AssetMotion *motion, float time, float out_nine[9],
                          float *out_scalar);
int asset_motion_eval_track(const AssetMotion *motion, int kind, int index, float time,
                            float out[ASSET_MOTION_MAX_COMPONENTS]);
int asset_motion_eval_named(const AssetMotion *motion, const char *name, float time,
                            float *out);
void asset_motion_eval_pose(const AssetMotion *motion, float time, const char *const *bone_names,
                            int bone_count, float (*out_matrices)[16], AssetSinCosFn sincos_fn);
/* The rotation matrix of quaternion (x, y, z, w), rows, for row vectors. */
void asset_quaternion_matrix(float x, float y, float z, float w, float m[16]);
/* matrix = transform x matrix (row-major, row vectors) */
void asset_premultiply_matrix(float matrix[16], const float transform[16]);

/* ---- models ---- */

/* One vertex slot of the packet decoder, and of every triangle. */
typedef struct AssetVertex {
    float position[3];
    float uv[2];
    float color[3];
    float normal[3];
    float color1[3];  /* first colour triple of the material */
    float color2[3];  /* second colour triple of the material */
    float scalar;     /* material scalar, 1..128 */
    float alpha;
} AssetVertex;

/* Render state block: bytes 240..255 of a triangle record. */
#define ASSET_STATE_BYTES 16

typedef struct AssetTriangle {
    AssetVertex v[3];
    int32_t texture;      /* into the model's textures; -1 none, -2 missing set */
    int32_t kind;         /* object kind, 1 when not set */
    uint8_t tag;          /* the packet's tag flag */
    uint8_t pad0[3];
    uint8_t state[ASSET_STATE_BYTES];
    uint32_t state_word;  /* byte 0 set flag, bytes 1..2 value, byte 3 extra */
    uint16_t record;      /* model record that drew it */
    uint8_t zero;
    uint8_t pad1;
    int32_t alt_texture;  /* alternative texture index + 1, 0 none */
    uint8_t level;        /* matrix level byte (part index + 5 for car parts) */
    uint8_t pass;         /* switch pass 0, 1 or 2 */
    uint8_t pad2[2];
} AssetTriangle;

/* Bone weights of one vertex. */
typedef struct AssetVertexWeight {
    uint8_t bone[4];
    float weight[4];
} AssetVertexWeight;

typedef struct AssetWeight {
    AssetVertexWeight v[3];
} AssetWeight;

/* Second pose of one vertex. */
typedef struct AssetSkinVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[3];
    float alpha;
} AssetSkinVertex;

typedef struct AssetSkin {
    AssetSkinVertex v[3];
} AssetSkin;

#define ASSET_MODEL_MAX_PARTS 8
/* The triangle count limit of the format. */
#define ASSET_MODEL_MAX_TRIANGLES 4000000
/* Bytes of triangle, weight and skin storage one model may hold; keeps a
 * hostile file from reaching the format's limit of about 1.9 GB. */
#define ASSET_MODEL_MAX_STORAGE_BYTES (384ull << 20)

typedef struct AssetModel {
    AssetTriangle *triangles;
    int32_t triangle_count;
    int32_t triangle_capacity;
    uint32_t record_count;
    AssetTexture *textures;
    int32_t texture_count;
    int32_t skipped;
    AssetWeight *weights;     /* NULL, or one per triangle */
    int32_t weight_capacity;
    AssetSkin *skins;         /* NULL, or one per triangle */
    int32_t skin_capacity;
    int32_t pose;
    float blend_factor;
    float time_factor;
    float parts[ASSET_MODEL_MAX_PARTS][16];
    int32_t part_count;
} AssetModel;

/* What a load did, for callers that log failures. */
typedef struct AssetDecodeReport {
    int32_t command_counts[256];
    int32_t switch_counts[256];
    int32_t unknown_command;   /* -1 none, -2 a program ran off the model */
    uint64_t unknown_position;
    int32_t error;             /* first error code, 0 none */
    float transforms[8][17];   /* command code and operands */
    int32_t transform_count;
} AssetDecodeReport;

/* Loader modes. */
#define ASSET_MODE_PLAIN 0
#define ASSET_MODE_SKINNED 1
#define ASSET_MODE_DRIVER 2
#define ASSET_MODE_CREW 3
#define ASSET_MODE_TWO_POSE 4

/* The loader's default vertex scale (1/4096) and the course scale. */
#define ASSET_MODEL_SCALE 0.000244140625f
#define ASSET_COURSE_SCALE 0.002f

AssetModel *asset_load_model_ex(const void *bytes, uint64_t size, int variant, int record,
                                AssetDecodeReport *report, float scale, int mode, int x, int y,
                                int z, int w);
AssetModel *asset_load_model(const void *bytes, uint64_t size, int variant, int record);
AssetModel *asset_load_model_report(const void *bytes, uint64_t size, int variant, int record,
                                    AssetDecodeReport *report);
AssetModel *asset_load_model_texture_switch(const void *bytes, uint64_t size, int record);
AssetModel *asset_load_car_model(const void *bytes, uint64_t size, int variant, int flag, int w);
AssetModel *asset_load_model_with_case(const void *bytes, uint64_t size, int record, int z);
AssetModel *asset_load_skinned_model(const void *bytes, uint64_t size, int record,
                                     AssetDecodeReport *report);
AssetModel *asset_load_driver_model(const void *bytes, uint64_t size, int record,
                                    AssetDecodeReport *report);
AssetModel *asset_load_crew_model(const void *bytes, uint64_t size, int record, int z,
                                  AssetDecodeReport *report);
AssetModel *asset_load_course_model(const void *bytes, uint64_t size, AssetDecodeReport *report);
void asset_free_model(AssetModel *model);

/* Appends source once per transform {offset x, y, z, scale x, y, z}; the
 * source's textures move to the end of the target's. */
typedef struct AssetPlacement {
    float offset[3];
    float scale[3];
} AssetPlacement;
int asset_append_model_scaled(AssetModel *target, AssetModel *source,
                              const AssetPlacement *transforms, int count);

int asset_model_part_matrix(const AssetModel *model, int part, float angle, float out[16]);
AssetModel *asset_extract_model_part(const AssetModel *model, int part);
int asset_measure_wheel(const void *bytes, uint64_t size, float *inner_radius,
                        float *outer_radius, float *half_width);

/* Triangle storage; refused at the format's or the storage limit. */
int asset_append_triangle(AssetModel *model, const AssetVertex *a, const AssetVertex *b,
                          const AssetVertex *c, int32_t texture);
void asset_transform_triangles(AssetModel *model, int32_t first, const float m[16]);
/* out = b x a: each row of b transformed by a (row vectors). */
void asset_multiply_matrix(float out[16], const float a[16], const float b[16]);
void asset_rotation_matrix(float out[16], float degrees, float x, float y, float z);

/* Car files. */
typedef struct Car4Header {
    uint8_t car_tag[4];          /* first 4 bytes of the car block */
    uint32_t second_model;       /* offset of the second MDLS model, 0 none */
    uint32_t figure_block;       /* offset of the figure block, 0 none */
    float figures[31];           /* figure block floats by their file index 0..30 */
    uint16_t figure_code;        /* u16 at byte 106 of the figure block */
    uint16_t pad;
    float extra[6];              /* floats 43..48 of a long figure block */
    int32_t extra_valid;
} Car4Header;
int asset_parse_car4(const void *bytes, uint64_t size, Car4Header *out);
uint32_t asset_car4_record_count(const void *bytes, uint64_t size);
uint32_t asset_car4_copy_records(const void *bytes, uint64_t size, float *out, uint32_t max);

/* Replaces textures from an "MHT1" pack; returns how many. */
int asset_apply_mht1(const void *bytes, uint64_t size, AssetTexture *textures, int count);

/* ---- course surfaces ---- */
typedef struct RunwayView {
    const uint8_t *bytes;
    uint64_t size;
    uint64_t mdls_offset;
    uint64_t rnw4_offset;
    float header_value;
    uint32_t point_count;
    uint32_t vertex_count;
    uint32_t triangle_count;
    uint32_t extra_count;
    uint64_t points;
    uint64_t vertices;
    uint64_t triangles;
    uint64_t extras;
} RunwayView;

#define RUNWAY_GRID_BUCKETS 8192

typedef struct RunwayGridItem {
    int32_t triangle;
    int32_t next;
    int32_t cell_x;
    int32_t cell_z;
} RunwayGridItem;

typedef struct RunwayGrid {
    RunwayView view;
    int32_t heads[RUNWAY_GRID_BUCKETS];
    int32_t large_head;
    RunwayGridItem *items;
    int32_t item_count;
    int32_t item_capacity;
} RunwayGrid;

int asset_open_runway(RunwayView *out, const void *bytes, uint64_t size);
/* The index-th point's 16 bytes (zero when out of range). */
void asset_runway_point(const RunwayView *view, uint32_t index, uint8_t out[16]);
int asset_runway_height(const RunwayView *view, float x, float z, float max_y, float *out_y);
RunwayGrid *asset_build_runway_grid(const RunwayView *view);
void asset_free_runway_grid(RunwayGrid *grid);
int asset_grid_height_ex(const RunwayGrid *grid, float x, float z, float max_y, float *out_y,
                         float out_normal[3], int32_t *out_triangle);
int asset_grid_height(const RunwayGrid *grid, float x, float z, float max_y, float *out_y,
                      float out_normal[3]);
int asset_triangle_vertices(const RunwayView *view, uint32_t triangle, float out[9]);

typedef struct VisionList {
    const uint8_t *bytes;
    uint64_t size;
    uint32_t index_limit;
} VisionList;

int asset_open_vision_list(VisionList *out, const void *bytes, uint64_t size, uint32_t index_limit);
/* The chosen record's index list (u16 count, then the u16 indices). */
const uint8_t *asset_vision_lookup(const VisionList *list, float x, float y, float z,
                                   uint32_t *out_record);

#endif
