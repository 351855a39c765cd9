/*
 * The loading mark read out of a game image: the input once as a whole
 * CORE.VX8 file, and once as the unpacked image (its first byte dropped)
 * put into a container of the announced size, so that hostile records and
 * texture packs reach the walk and the decoder.
 */
#include "menu/menu_testing.h"
#include "tools/fixture/fixture.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

static void read_mark(const uint8_t *file, size_t size)
{
    int count = 0;
    AssetTexture *mark = loading_fade_read_mark(file, size, &count);
    volatile uint32_t sink = 0;
    if (mark && mark[0].used_width && mark[0].used_height)
        sink = sink + mark[0].pixels[(size_t)mark[0].used_width * mark[0].used_height * 4 - 1];
    if (mark)
        asset_free_textures(mark, count);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    read_mark(data, size);
    if (size < 1 || size > (1u << 22))
        return 0;
    std::vector<uint8_t> packed = fixture_deflate_raw(data + 1, size - 1, 1);
    std::vector<uint8_t> file = {1, 1};
    uint32_t n = (uint32_t)(size - 1);
    file.insert(file.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    file.insert(file.end(), packed.begin(), packed.end());
    read_mark(file.data(), file.size());
    return 0;
}
