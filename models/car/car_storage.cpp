/*
 * car_storage.cpp: triangle storage of the models a car keeps. The
 * decoder starts every model with room for 2,048 triangles, zero-filled;
 * a car keeps up to 23 models, most of them a few dozen triangles, and a
 * race field holds up to 100 cars, so the assembly sizes the models it
 * makes itself exactly and gives back the unused room of the others.
 */
#include "models/car/car.h"
#include "models/car/car_local.h"

#include <stdlib.h>

AssetModel *car_new_model(void)
{
    return (AssetModel *)calloc(1, sizeof(AssetModel));
}

int car_reserve_triangles(AssetModel *model, int32_t more)
{
    if (more <= 0 || model->weights || model->skins)
        return 1;
    int64_t wanted = (int64_t)model->triangle_count + more;
    if (wanted <= model->triangle_capacity)
        return 1;
    if (wanted > ASSET_MODEL_MAX_TRIANGLES)
        return 0;
    AssetTriangle *grown = (AssetTriangle *)realloc(model->triangles, (size_t)wanted * sizeof(AssetTriangle));
    if (!grown)
        return 0;
    model->triangles = grown;
    model->triangle_capacity = (int32_t)wanted;
    return 1;
}

int car_copy_triangle(AssetModel *target, const AssetTriangle *triangle)
{
    if (!asset_append_triangle(target, &triangle->v[0], &triangle->v[1], &triangle->v[2], triangle->texture))
        return 0;
    target->triangles[target->triangle_count - 1] = *triangle;
    return 1;
}

void car_trim_model(AssetModel *model)
{
    if (!model || model->weights || model->skins || model->triangle_count == 0 ||
        model->triangle_count == model->triangle_capacity)
        return;
    AssetTriangle *trimmed =
        (AssetTriangle *)realloc(model->triangles, (size_t)model->triangle_count * sizeof(AssetTriangle));
    if (!trimmed)
        return;
    model->triangles = trimmed;
    model->triangle_capacity = model->triangle_count;
}
