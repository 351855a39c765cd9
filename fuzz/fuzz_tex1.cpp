/* fuzz_tex1.cpp: Tex1 texture sets from hostile bytes. */
#include "disc/asset/disc_asset.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AssetTexture *textures = NULL;
    int n = asset_decode_tex1(data, size, &textures);
    volatile uint32_t sink = 0;
    for (int i = 0; i < n; i++) {
        const AssetTexture &t = textures[i];
        uint64_t texels = (uint64_t)t.used_width * t.used_height;
        if (texels)
            sink = sink + t.pixels[texels * 4 - 1] + t.alpha[texels - 1];
        for (int l = 0; l < t.mip_count; l++)
            sink = sink + t.mips[l][0];
    }
    asset_free_textures(textures, n);
    return 0;
}
