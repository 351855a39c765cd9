/* fuzz_hud_course.cpp: a course file from hostile bytes as the race
 * display reads it: the course-map block and the offsets of the map image
 * and course picture, each decoded as the Tex1 container it should be. */
#include "disc/asset/disc_asset.h"
#include "present/hud/hud.h"

#include <stddef.h>
#include <stdint.h>

static void decode(const uint8_t *data, size_t size, uint64_t offset)
{
    if (!offset || offset >= size)
        return;
    AssetTexture *textures = nullptr;
    int count = asset_decode_tex1(data + offset, size - offset, &textures);
    if (count > 0)
        asset_free_textures(textures, count);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HudCourseMap map;
    hud_parse_course(data, size, &map);
    decode(data, size, map.image_offset);
    decode(data, size, map.picture_offset);
    return 0;
}
