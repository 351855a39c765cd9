/*
 * disc_model_local.h: what the model loader, the command program walker
 * and the vertex packet decoder share.
 */
#ifndef KIVO_DISC_ASSET_DISC_MODEL_LOCAL_H
#define KIVO_DISC_ASSET_DISC_MODEL_LOCAL_H

#include "disc/asset/disc_asset.h"

#define ASSET_SLOTS 256
#define ASSET_STACK_LEVELS 32
#define ASSET_MAX_STEPS 8192
#define ASSET_MAX_NESTING 8
/* Work units one load may spend in all (a program step, a call, a
 * packet, a packet command plus one unit per 16 bytes of its data):
 * nested programs alone would allow 8,192^8 steps. */
#define ASSET_MAX_WORK (32u << 20)
#define ASSET_CALL_WORK 64

/* Decode errors of the packet decoder, the walker and the loader. */
enum {
    ASSET_ERR_WEIGHT_BONES = 139,
    ASSET_ERR_WEIGHT_SHORT = 143,
    ASSET_ERR_WEIGHT_SCALE = 149,
    ASSET_ERR_WEIGHT_FULL_SHORT = 152,
    ASSET_ERR_WEIGHT_TOTAL = 158,
    ASSET_ERR_WEIGHT_GROUP_SHORT = 163,
    ASSET_ERR_WEIGHT_BONE_INDEX = 172,
    ASSET_ERR_WEIGHT_GROUP_FIT = 175,
    ASSET_ERR_WEIGHT_POSITION = 183,
    ASSET_ERR_WEIGHT_NORMAL = 188,
    ASSET_ERR_WEIGHT_VALUE = 196,
    ASSET_ERR_WEIGHT_SUM = 204,
    ASSET_ERR_WEIGHT_COUNT = 208,
    ASSET_ERR_WEIGHT_GROUPS = 213,
    ASSET_ERR_OBJECT_INDEX = 396,
    ASSET_ERR_TEXTURE_SET = 399,
    ASSET_ERR_OBJECT_FAILED = 403,
    ASSET_ERR_RECORD_INDEX = 435,
    ASSET_ERR_NESTING = 440,
    ASSET_ERR_CALL_FAILED = 446,
    ASSET_ERR_PUSH = 453,
    ASSET_ERR_LOAD_SHORT = 465,
    ASSET_ERR_LOAD_VALUE = 470,
    ASSET_ERR_TRANSLATE_SHORT = 481,
    ASSET_ERR_TRANSLATE_VALUE = 487,
    ASSET_ERR_ROTATE = 504,
    ASSET_ERR_ROTATE_AXIS = 515,
    ASSET_ERR_SET_SHORT = 525,
    ASSET_ERR_KIND_SHORT = 533,
    ASSET_ERR_KIND_SET = 542,
    ASSET_ERR_JUMP_SHORT = 552,
    ASSET_ERR_JUMP_LONG = 555,
    ASSET_ERR_SWITCH_SHORT = 561,
    ASSET_ERR_SWITCH_TABLE = 564,
    ASSET_ERR_FIGURE_SWITCH = 568,
    ASSET_ERR_FIGURE_CASE = 571,
    ASSET_ERR_FIGURE_TARGET = 574,
    ASSET_ERR_PARTS = 590,
    ASSET_ERR_PAINT_CASE = 601,
    ASSET_ERR_TWO_CASE = 617,
    ASSET_ERR_WHEEL_CASE = 633,
    ASSET_ERR_CASE = 641,
    ASSET_ERR_FIRST_CASE = 658,
    ASSET_ERR_SKIP_BLOCK = 665,
    ASSET_ERR_SKIP_LIST = 671,
    ASSET_ERR_STATE_254 = 693,
    ASSET_ERR_STATE_255 = 699,
    ASSET_ERR_STATE_252 = 729,
    ASSET_ERR_STATE_249 = 735,
    ASSET_ERR_STATE_244 = 742,
    ASSET_ERR_STATE_240 = 749,
    ASSET_ERR_FIGURE_ID_SHORT = 762,
    ASSET_ERR_FIGURE_ID = 765,
    ASSET_ERR_STATE_WORD = 786,
    ASSET_ERR_UNKNOWN = 829,
    ASSET_ERR_OPERANDS = 832,
    ASSET_ERR_RUNAWAY = 837,
    ASSET_ERR_OBJECT_HEADER = 844,
    ASSET_ERR_TWO_POSE_REQUIRED = 853,
    ASSET_ERR_OBJECT_SCALE = 859,
    ASSET_ERR_DESCRIPTORS = 861,
    ASSET_ERR_PACKET = 868,
    ASSET_ERR_MATERIAL_COLOR = 884,
    ASSET_ERR_MATERIAL_TRIPLES = 898,
    ASSET_ERR_MATERIAL_SCALAR = 908,
    ASSET_ERR_TAG = 920,
    ASSET_ERR_ROWS = 925,
    ASSET_ERR_UNPACK_WIDTH = 938,
    ASSET_ERR_UNPACK_DATA = 941,
    ASSET_ERR_POSITION_SLOTS = 949,
    ASSET_ERR_POSITION_HALF = 952,
    ASSET_ERR_POSITION_VALUE = 987,
    ASSET_ERR_UV_SLOTS = 1001,
    ASSET_ERR_UV_VALUE = 1015,
    ASSET_ERR_UV_HALF = 1022,
    ASSET_ERR_UV_SLOT = 1030,
    ASSET_ERR_UV2_VALUE = 1036,
    ASSET_ERR_NORMAL_SLOTS = 1047,
    ASSET_ERR_NORMAL_HALF = 1050,
    ASSET_ERR_NORMAL_VALUE = 1060,
    ASSET_ERR_COLOR_SLOT = 1072,
    ASSET_ERR_PACKET_DATA = 1083,
    ASSET_ERR_TWO_POSE_COUNT = 1104,
    ASSET_ERR_TWO_POSE_MASK = 1110,
    ASSET_ERR_TWO_POSE_COLOR = 1117,
    ASSET_ERR_WEIGHTS = 1120,
    ASSET_ERR_APPEND = 1147,
    ASSET_ERR_WEIGHT_RECORD = 1160,
    ASSET_ERR_PATCH_HEADER = 1333,
    ASSET_ERR_PATCH_RANGE = 1339,
    ASSET_ERR_MODEL_MEMORY = 1348,
    ASSET_ERR_HEADER = 1371,
    ASSET_ERR_MAP_MEMORY = 1377,
    ASSET_ERR_SET_TABLE_OFFSET = 1383,
    ASSET_ERR_SET_TABLE = 1389,
    ASSET_ERR_SET_OFFSET = 1397,
    ASSET_ERR_TEXTURE_GROWTH = 1408,
    ASSET_ERR_RECORDS = 1424,
    ASSET_ERR_RECORD_ARG = 1429,
    ASSET_ERR_PROGRAM = 1440,
};

/* MDLS header fields the decoders read. */
#define MDLS_TOTAL_SIZE 16
#define MDLS_RECORD_COUNT 22
#define MDLS_OBJECT_COUNT 24
#define MDLS_MATERIAL_COUNT 26
#define MDLS_SET_COUNT 28
#define MDLS_ID_BOUND 32
#define MDLS_NODE_COUNT 36
#define MDLS_BONE_COUNT 46
#define MDLS_RECORDS 56
#define MDLS_OBJECTS 60
#define MDLS_MATERIALS 64
#define MDLS_SET_TABLE 68
#define MDLS_NODES 76
#define MDLS_FIGURE_AREA 92
#define MDLS_RECORD_SIZE 40
#define MDLS_MATERIAL_SIZE 80

/* Render state block at the start of every program run. */
static const uint8_t asset_state_start[ASSET_STATE_BYTES] = {0, 0, 0, 0, 0x44, 0, 1, 1,
                                                             1, 6, 32, 0, 1, 1, 3, 0};

/* Everything one load shares between the programs it runs. */
typedef struct AssetWalker {
    const uint8_t *bytes;   /* the (possibly patched) model */
    uint64_t size;
    AssetModel *model;
    AssetDecodeReport *report; /* never NULL: the loader keeps its own */
    float scale;
    int mode;               /* 0 for two-pose decoding without program check */
    int x, y, z, w;
    int car;                /* the file is a CAR4 car */
    int load_mode;          /* the loader's mode, 0..4 */
    int figure_flag;        /* set by the figure program command */
    uint32_t want_id1, want_id2;
    const int32_t *set_map; /* first texture of each set, -1 when it failed */
    int set_count;
    uint32_t record_count, object_count, material_count;
    int nesting;
    uint32_t work;
    /* wheel measure: fold vertices into bounds instead of drawing */
    int measuring;
    float inner2, outer2, half_width;
    /* packet decoding, reused for every packet; slots below `ready` hold
     * the packet's start values, the others are filled from `base` on
     * first use */
    AssetVertex base;
    uint32_t ready;
    AssetVertex slots[ASSET_SLOTS];
    AssetVertexWeight weights[ASSET_SLOTS];
} AssetWalker;

/* Records `code` as the load's error when none is recorded yet; returns 0
 * so that failures read `return asset_fail(w, code);`. */
int asset_fail(AssetWalker *w, int code);
/* Spends units of the load's work budget; 0 once it is spent. */
int asset_work(AssetWalker *w, uint64_t units);

int asset_decode_object(AssetWalker *w, uint64_t object, int texture_set);
int asset_decode_weights(AssetWalker *w, uint64_t position, uint32_t flags, AssetVertex *slots,
                         AssetVertexWeight *weights, uint32_t *out_count);
int asset_run_model_program(AssetWalker *w, uint64_t program, int *texture_set);
int asset_check_figure_program(AssetWalker *w, uint32_t record);

/* Storage growth of the weight and skin arrays alongside the triangles. */
int asset_model_start_weights(AssetModel *model);
int asset_model_start_skins(AssetModel *model);
int asset_matrix_is_identity(const float m[16]);

#endif
