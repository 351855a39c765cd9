/* fuzz_ipua.cpp: picture archives from hostile bytes. */
#include "disc/asset/disc_asset.h"

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <stdlib.h>

// Queries each picture of an archive that opens, looks one up by name, then joins the pictures at
// two heights.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PictureArchive a;
    if (!asset_open_ipua(&a, data, size))
        return 0;
    volatile uint64_t sink = 0;
    for (uint32_t i = 0; i < a.count; i++)
        sink = sink + asset_ipua_picture_end(&a, (int)i) + asset_ipua_picture_height(&a, (int)i);
    asset_find_ipua_picture(&a, "course");
    for (uint32_t height : {448u, 512u}) {
        uint64_t n = 0;
        uint8_t *joined = asset_join_ipua_pictures(&a, height, &n);
        // A non-null join must hold at least one byte, as n = 0 would wrap the index; the last
        // byte tests the reported length.
        if (joined)
            sink = sink + joined[n - 1];
        free(joined);
    }
    return 0;
}
