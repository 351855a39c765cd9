/*
 * car.h: car model assembly: a car label of the spec database turned into
 * a drawable CarModel: the model file and colours from four spec tables,
 * the body of the chosen colour from the disc's CAR4 car file (with the
 * paint patches of its pattern file for race detail), high-resolution
 * replacement textures, an optional wing, the posture and wheels fitted
 * from the car's default parts, and the car file's further models. It
 * also reads a car file's header for the race code without building.
 *
 * Builds run on the calling thread (the showroom's and the race view's
 * loader threads); a CarSpecTables record is used by one thread at a time
 * and only read by a build. The picture steer angle is the one
 * process-wide setting; it is set before loader threads start.
 *
 * Diagnostics go to standard error as "showroom: " lines, for race builds
 * too.
 */
#ifndef KIVO_MODELS_CAR_CAR_H
#define KIVO_MODELS_CAR_CAR_H

#include "disc/asset/disc_asset.h"
#include "disc/fs/disc_fs.h"

#include <stdint.h>

/* The 168-byte header record of a car file (asset_parse_car4): flags in
 * car_tag[0..1], driver type car_tag[2], alternative-model byte
 * car_tag[3], the embedded driver model second_model, the seat block
 * figure_block with its floats figures and the posture kind figure_code
 * (read as a signed 16-bit value). */
typedef Car4Header CarInfo;

/* The four tables of the assembly; a missing file leaves null and 0. */
typedef struct CarSpecTables {
    uint8_t *label_index;       /* "GENERIC_CAR.idi" */
    uint64_t label_index_size;
    uint8_t *car_variation;     /* "CAR_VARIATION_american.dbt" */
    uint64_t car_variation_size;
    uint8_t *variation;         /* "VARIATIONamerican.dbt" */
    uint64_t variation_size;
    uint8_t *strings;           /* "american_StrDB.sdb" */
    uint64_t strings_size;
    int32_t variant;            /* branch of the models' variant switches, 0 plain */
} CarSpecTables;

#define CAR_COLOURS_MAX 128
#define CAR_COLOUR_NAME_SIZE 128
#define CAR_LABEL_SIZE 96
#define CAR_MODEL_NAME_SIZE 32
#define CAR_WHEELS 4
#define CAR_PARTS 8
#define CAR_CAMERA_MOUNTS_MAX 32
#define CAR_EXHAUSTS_MAX 8
#define CAR_SPEC_ROW_SIZE 256

typedef struct CarColour {
    uint32_t number; /* paint variant + 1 */
    char name[CAR_COLOUR_NAME_SIZE];
} CarColour;

/* One camera mount record as the car file holds it. */
typedef struct CarCameraMount {
    float position[3]; /* car frame */
    float rotation[3]; /* about x, y, z, degrees */
    uint32_t words[2];
} CarCameraMount;

/* An assembled car. Wheel numbering: 0 front at +x, 1 front at -x, 2 rear
 * at +x, 3 rear at -x; y up, ground at y = 0, the front axle at negative
 * z. Lengths in metres. The builder owns it and frees it with
 * model_free_car. */
typedef struct CarModel {
    AssetModel *body;     /* model 0 with posture and wheels; part tags 0 body, 1..4 own wheels, 5..12 parts */
    AssetModel *shadow;   /* model 2, or null */
    AssetModel *extra;    /* left empty by the assembly; tilted like the body when present */
    AssetModel *detail1;  /* model 1, or null */
    AssetModel *detail3;  /* model 3, or null */
    char label[CAR_LABEL_SIZE];
    char model_name[CAR_MODEL_NAME_SIZE];
    CarColour colours[CAR_COLOURS_MAX]; /* by number ascending */
    uint32_t colour_count;
    int32_t colour_index;
    AssetModel *wheel_models[CAR_WHEELS]; /* fitted tyre and rim in the wheel's frame, or null */
    float wheel_centres[CAR_WHEELS][3];
    float axle_values[2];                 /* front and rear wheel-height caps, 0 none */
    float wheel_sizes[CAR_WHEELS][3];     /* tyre width, tyre radius, rim radius */
    int32_t body_triangle_count;          /* body triangles before the tyre and rim copies */
    AssetModel *own_wheels[CAR_WHEELS];   /* the body's own wheel triangles, wheel frame, or null */
    AssetModel *own_wheels_marked[CAR_WHEELS]; /* those with the render flag set, or null */
    AssetModel *parts[CAR_PARTS];         /* attached parts in their node frames (race detail), or null */
    CarCameraMount camera_mounts[CAR_CAMERA_MOUNTS_MAX];
    uint32_t camera_mount_count;
    CarInfo info;                         /* race detail only, else zero */
    uint8_t *driver_data;                 /* the embedded driver model's copy, or null */
    uint64_t driver_size;
    const char *driver_path;              /* the chosen driver model file, or null */
    float pitch_sine, pitch_cosine, lift; /* 0, 1, 0 when no posture */
    int32_t open_model;                   /* 1: the model came from the "open" folder */
    int32_t exhaust_total;                /* exhaust records of the car file */
    float exhausts[CAR_EXHAUSTS_MAX][6];  /* outlet x, y, z; direction x, y, z */
    int32_t exhaust_count;                /* 0 when a copied value is not finite */
} CarModel;

/* Reads the four tables; null only when the record cannot be allocated. */
CarSpecTables *model_open_specdb(DiscVolume *disc);
void model_close_specdb(CarSpecTables *tables);
void model_set_variant(CarSpecTables *tables, int32_t variant);
/* The row of `id` in the named table into out (CAR_SPEC_ROW_SIZE bytes):
 * its width, or 0 when the file or the row is missing. */
uint32_t model_spec_row(DiscVolume *disc, const char *table, uint32_t id, uint8_t *out);

/* car_count <= 0 builds the menu-detail car. Wheel and wing labels "w000"
 * and "p000", "" and null mean none; geometry is null or four {tyre width,
 * tyre radius, rim radius}; model_override is null or a model file name. */
CarModel *model_build_car(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                          int32_t car_count, int32_t driver_slot, const char *wheel, const char *wing,
                          const float (*geometry)[3], const char *model_override);
CarModel *model_build_car_menu(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                               const char *wheel, const char *wing);
CarModel *model_build_car_race(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                               int32_t car_count, int32_t driver_slot, const char *wheel, const char *wing);
CarModel *model_build_car_fitted(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t colour,
                                 int32_t car_count, int32_t driver_slot, const char *wheel, const char *wing,
                                 const float (*geometry)[3], const char *model_override);
void model_free_car(CarModel *car);
/* The header of the car file of a label without building; 1/0. */
int model_read_car_info(DiscVolume *disc, const CarSpecTables *tables, const char *label, int32_t car_count,
                        CarInfo *out);

/* ---- posture and wheels ---- */

/* What asset_measure_wheel reports of a tyre. */
typedef struct TyreExtent {
    float inner, outer, half_width;
} TyreExtent;

/* Gives the car its posture and wheels from the car's default parts (car
 * id of the GENERIC_CAR index); the body must exist. */
void model_fit_wheels(DiscVolume *disc, uint32_t car_id, CarModel *car, const uint8_t *car_file, uint64_t car_size,
                      const uint8_t *wheel_file, uint64_t wheel_size, const float (*geometry)[3]);
/* The mod wheel file "/car/wheels/<model name>"; 1 when all four keys
 * were accepted. */
int model_read_mod_wheels(DiscVolume *disc, const char *model_name, float *wheelbase, float treads[2],
                          float radii[2], float widths[2]);
/* Rescales a decoded tyre in place to the width and, in rim-radius units,
 * from 1 at the rim to tyre_radius / rim_radius. */
void model_fit_tyre(AssetModel *tyre, float width, float rim_radius, float tyre_radius, const TyreExtent *extent);

/* The picture steer angle: degrees, 0 straight; a non-zero angle turns the
 * front wheels of cars assembled afterwards. A value that is not finite
 * counts as 0. */
void model_set_picture_steer(float degrees);
float model_picture_steer(void);

/* A wheel height from the live race capped by its axle: y, or
 * min(limit - radius, y) when limit is not 0 (y when either is not a
 * number); the subtraction runs under round toward zero. */
float model_clamp_wheel_height(float y, float limit, float radius);

#endif
