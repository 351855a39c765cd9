/*
 * disc_asset.h: decoders of the game's asset formats handed to the
 * renderers and the UI: Tex1 texture sets (through an emulated console
 * graphics memory), ipua picture archives and Mot1 motions.
 *
 * Decoders take whole file images, check every offset and count against
 * the image size and return nothing on a failed check. They keep no
 * global state, so several decodes may run at once on different threads.
 */
#ifndef KIVO_DISC_ASSET_H
#define KIVO_DISC_ASSET_H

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
int asset_motion_eval_all(const AssetMotion *motion, float time, float out_nine[9],
                          float *out_scalar);
int asset_motion_eval_track(const AssetMotion *motion, int kind, int index, float time,
                            float out[ASSET_MOTION_MAX_COMPONENTS]);
int asset_motion_eval_named(const AssetMotion *motion, const char *name, float time,
                            float *out);
void asset_motion_eval_pose(const AssetMotion *motion, float time, const char *const *bone_names,
                            int bone_count, float (*out_matrices)[16], AssetSinCosFn sincos_fn);
/* matrix = transform x matrix (row-major, row vectors) */
void asset_premultiply_matrix(float matrix[16], const float transform[16]);

/* ---- console rounding ---- */

/* Console-matching arithmetic runs with the thread's rounding mode set to
 * round toward zero. Begin returns the mode to hand back to restore. The
 * files that compute in between are built with -frounding-math, and pass
 * results through a volatile before restoring so that no operation moves
 * outside the region. */
int asset_round_toward_zero_begin(void);
void asset_round_restore(int saved_mode);

#endif
