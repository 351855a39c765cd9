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
#include "render/view/view.h"

#include <stdint.h>

/* CarModel, its colour and camera mount records and CarInfo are declared
 * with the race view that draws them (render/view/view.h). CarInfo is the
 * 168-byte header record of a car file (asset_parse_car4): flags in
 * car_tag[0..1], driver type car_tag[2], alternative-model byte
 * car_tag[3], the embedded driver model second_model, the seat block
 * figure_block with its floats figures and the posture kind figure_code
 * (read as a signed 16-bit value). */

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

#define CAR_SPEC_ROW_SIZE 256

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
