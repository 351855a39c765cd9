/*
 * The map block of a course file: the block's checks, then its picture
 * decoded and every cross-section read, as the course map face does.
 */
#include "menu/menu_testing.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MenuCourseMapBlock block;
    if (!menu_parse_course_map(data, size, &block))
        return 0;
    volatile float sink = 0;
    for (uint32_t i = 0; block.sections && i < block.section_count * 4; i++) {
        float f;
        memcpy(&f, block.sections + (size_t)i * 4, sizeof f);
        sink = sink + f;
    }
    AssetTexture *textures = nullptr;
    int count = block.picture ? asset_decode_tex1(block.picture, block.picture_size, &textures) : -1;
    if (count > 0)
        asset_free_textures(textures, count);
    return 0;
}
