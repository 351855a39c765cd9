/* fuzz_tex1.cpp: Tex1 texture sets from hostile bytes, decoded by the
 * whole-block paths and by the texel-at-a-time reference, which must
 * agree byte for byte. */
#include "disc/asset/disc_asset.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// The input is decoded with the block paths on, then off, and the two texture arrays are walked in
// step. Sizes and mip counts are compared before any memory, because they decide how many bytes
// memcmp reads from both sides. A difference aborts, which the fuzzer reports as a crash.
static int same_textures(const AssetTexture *a, const AssetTexture *b, int n)
{
    for (int i = 0; i < n; i++) {
        const AssetTexture &x = a[i], &y = b[i];
        if (x.used_width != y.used_width || x.used_height != y.used_height || x.mip_count != y.mip_count)
            return 0;
        size_t texels = (size_t)x.used_width * x.used_height;
        if (memcmp(x.pixels, y.pixels, texels * 4) != 0 || memcmp(x.alpha, y.alpha, texels) != 0)
            return 0;
        for (int l = 1; l <= x.mip_count; l++) {
            // A side shifted down to 0 counts as 1: level 2 of an 8 x 2 texture is 2 x 1.
            size_t w = x.width >> l ? x.width >> l : 1, h = x.height >> l ? x.height >> l : 1;
            if (memcmp(x.mips[l - 1], y.mips[l - 1], w * h * 4) != 0)
                return 0;
        }
    }
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AssetTexture *blocks = NULL, *plain = NULL;
    asset_tex1_use_blocks(1);
    int n = asset_decode_tex1(data, size, &blocks);
    asset_tex1_use_blocks(0);
    int m = asset_decode_tex1(data, size, &plain);
    asset_tex1_use_blocks(1);
    // The counts go first, so same_textures never indexes past the shorter array.
    if (n != m || !same_textures(blocks, plain, n))
        abort();
    asset_free_textures(blocks, n);
    asset_free_textures(plain, m);
    return 0;
}
