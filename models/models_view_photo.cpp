/*
 * models_view_photo.cpp: what the race view asks of Photo Outing: a photo
 * scene course's placement block with its map model, and the angle blend
 * of frozen frames.
 */
#include "models/models_local.h"

#include "models/photo/shot/photo_shot.h"
#include "platform/host/host.h"
#include "render/view/view.h"

#include <stdint.h>

namespace {

int read_scene_block(void *, const uint8_t *course, uint64_t size, uint64_t *model_offset, uint64_t *block_offset,
                     uint64_t *block_size)
{
    PhotoScene scene;
    if (!model_offset || !block_offset || !block_size || !photo_read_placement(course, size, &scene))
        return 0;
    *block_offset = (uint64_t)(scene.block - course);
    *block_size = scene.block_bytes;
    *model_offset = plat_read_u32le(scene.block + 20);
    return 1;
}

float lerp_angle(void *, float a, float b, float t) { return photo_lerp_angle(a, b, t); }

} // namespace

void models_fill_view_photo_hooks(ViewModelHooks *hooks)
{
    hooks->photo_read_scene_block = read_scene_block;
    hooks->photo_lerp_angle = lerp_angle;
}
