/*
 * car_local.h: what the files of the car assembly share.
 */
#ifndef KIVO_MODELS_CAR_CAR_LOCAL_H
#define KIVO_MODELS_CAR_CAR_LOCAL_H

#include "models/car/car.h"

/* A table file under the spec database's folder, or null (size 0). */
uint8_t *car_read_spec_file(DiscVolume *disc, const char *name, uint64_t *out_size);
/* 1 when the name holds a "/" or a "\". */
int car_name_is_path(const char *name);
/* A new empty model whose triangles index another model's textures. */
AssetModel *car_new_model(void);
/* Room for `more` further triangles, exactly; 1/0. */
int car_reserve_triangles(AssetModel *model, int32_t more);
/* Appends a copy of the whole triangle record; 1/0. */
int car_copy_triangle(AssetModel *target, const AssetTriangle *triangle);
/* Gives back the room past the last triangle. */
void car_trim_model(AssetModel *model);
/* Turns the front wheels by the picture steer angle and logs it. */
void car_turn_front_wheels(CarModel *car, float degrees);

#endif
