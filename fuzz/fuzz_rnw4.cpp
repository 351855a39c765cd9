/* fuzz_rnw4.cpp: course surfaces and course vision lists from hostile bytes. */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <stddef.h>
#include <stdint.h>

// Neither reader's heights are compared with the other's: the only failure this target can show is
// a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RunwayView view;
    if (asset_open_runway(&view, data, size)) {
        RunwayGrid *grid = asset_build_runway_grid(&view);
        float y, normal[3];
        uint8_t point[16];
        // The cap of 64 bounds the cost of an input that claims a huge triangle count.
        for (uint32_t i = 0; i < view.triangle_count && i < 64; i++) {
            float t[9];
            asset_triangle_vertices(&view, i, t);
            // Vertices lie in t as x, y, z triples, so corners (0,0), (3,0) and (0,3) in x and z
            // give the point (1,1).
            float cx = (t[0] + t[3] + t[6]) / 3.0f, cz = (t[2] + t[5] + t[8]) / 3.0f;
            asset_runway_height(&view, cx, cz, 1e30f, &y);
            asset_grid_height(grid, cx, cz, 1e30f, &y, normal);
            // A corner is the edge case: the point lies on the triangle's border and the height
            // passed is the corner's own, not 1e30.
            asset_grid_height(grid, t[0], t[2], t[1], &y, normal);
        }
        asset_runway_point(&view, 0, point);
        asset_free_runway_grid(grid);
    }
    /* the vision lists a course file points at, or the bytes as one */
    for (int k = 0; k < 4; k++) {
        uint64_t at = 0;
        // Passes 0 to 2 take an offset from bytes 8, 12 and 16; pass 3 keeps offset 0 and so still
        // runs on inputs under 256 bytes.
        if (k < 3) {
            if (size < 256)
                continue;
            at = plat_read_u32le(data + 8 + 4 * k);
            if (at == 0 || at >= size)
                continue;
        }
        VisionList list;
        if (asset_open_vision_list(&list, data + at, size - at, 4096)) {
            uint32_t record;
            asset_vision_lookup(&list, 0.0f, 0.0f, 0.0f, &record);
            asset_vision_lookup(&list, 1e9f, -3.0f, -1e9f, &record);
            asset_vision_lookup(&list, 12.5f, 1.0f, 77.0f, NULL);
        }
    }
    return 0;
}
