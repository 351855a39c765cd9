/* fuzz_model.cpp: MDLS models and CAR4 car files from hostile bytes. */
#include "disc/asset/disc_asset.h"

#include <stddef.h>
#include <stdint.h>

// The car and wheel readers at the end run whether or not a model loads, so input rejected as a
// model still reaches them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    /* the first byte picks the loader's mode and selectors */
    uint8_t pick = data[0];
    const uint8_t *bytes = data + 1;
    uint64_t length = size - 1;
    AssetDecodeReport report;
    // The mode uses the whole byte, so it overlaps the selector bits: 88 gives mode 3, variant 0,
    // x 1, y 0, z 1 and w 0.
    int mode = pick % 5;
    int variant = (pick >> 3) & 1 ? 0 : -1;
    int x = (pick >> 4) & 1, y = (pick >> 5) & 1, z = (pick >> 6) & 1 ? 1 : -1, w = pick >> 7;
    int record = mode == ASSET_MODE_DRIVER || mode == ASSET_MODE_CREW ? 0 : -1;
    // Crew mode never passes -1 for z; a clear bit 6 becomes 0 there.
    AssetModel *m = asset_load_model_ex(bytes, length, variant, record, &report, ASSET_MODEL_SCALE, mode, x, y,
                                        mode == ASSET_MODE_CREW && z < 0 ? 0 : z, w);
    if (m) {
        // Volatile keeps the vertex reads from being optimised away.
        volatile float sink = 0;
        for (int32_t i = 0; i < m->triangle_count; i++)
            sink = sink + m->triangles[i].v[2].position[0];
        float matrix[16];
        for (int p = 0; p < m->part_count; p++) {
            asset_model_part_matrix(m, p, 0.5f, matrix);
            asset_free_model(asset_extract_model_part(m, p));
        }
        // The append needs a destination apart from its source, so the same bytes are loaded
        // again.
        AssetModel *copy = asset_load_model(bytes, length, -1, -1);
        if (copy) {
            AssetPlacement place[2] = {{{1, 2, 3}, {-1, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}};
            asset_append_model_scaled(copy, m, place, 2);
            asset_free_model(copy);
        }
        asset_free_model(m);
    }
    float inner, outer, half;
    asset_measure_wheel(bytes, length, &inner, &outer, &half);
    Car4Header header;
    asset_parse_car4(bytes, length, &header);
    // Room for 16 groups of six floats, matching the 16 passed below.
    float records[6 * 16];
    asset_car4_copy_records(bytes, length, records, 16);
    return 0;
}
