/* fuzz_mot1.cpp: Mot1 motions from hostile bytes, evaluated. */
#include "disc/asset/disc_asset.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

// Handed to the pose evaluation as a callback; the angle arrives already halved, so it is used as
// given.
static void sincos_half(float half, float *s, float *c)
{
    *s = sinf(half);
    *c = cosf(half);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AssetMotion *m = asset_parse_mot1(data, size);
    if (!m)
        return 0;
    float nine[9], one, out[9];
    // Times before, at and far past the start are each wrapped before any track is evaluated.
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f, 1e30f}) {
        float w = asset_motion_wrap_time(m, t);
        asset_motion_eval_all(m, w, nine, &one);
        for (int32_t i = 0; i < m->track_count; i++) {
            asset_motion_eval_track(m, m->tracks[i].kind, m->tracks[i].index, w, out);
            asset_motion_eval_named(m, m->tracks[i].name, w, &one);
        }
    }
    // The 4 passed below must match both this list and the rows of mats.
    const char *bones[] = {"root", "", "hip", "head"};
    float mats[4][16];
    asset_motion_eval_pose(m, 0.25f, bones, 4, mats, sincos_half);
    asset_free_motion(m);
    return 0;
}
