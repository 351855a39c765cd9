/*
 * fuzz_studio_scene.cpp: the studio car placed on a hostile course file,
 * as a course and as a Photo Outing scene (its placement block), and the
 * studio camera carried into it and kept out of its ground. Whatever the
 * bytes, the work ends: every walk over the ground has a fixed number of
 * steps.
 */
#include "frontend/studio/studio_testing.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RunwayView view;
    if (!asset_open_runway(&view, data, size))
        return 0;
    for (int photo = 0; photo < 2; photo++) {
        ScenePlacement p;
        memset(&p, 0, sizeof p);
        if (!scene_place_on_course(&view, photo, &p))
            __builtin_trap();
        const float pivot[3] = {-0.77f, 0.0f, 0.0733f};
        const float eye[3] = {-8.37f, 0.75f, 0.0733f}, target[3] = {-0.77f, 0.55f, 0.0733f};
        float e[3], t[3], basis[9];
        scene_map_point(&p, eye, pivot, 0.3f, e);
        scene_map_point(&p, target, pivot, 0.3f, t);
        scene_clear_eye(&view, photo, t, e);
        scene_camera_basis(e, t, basis);
    }
    return 0;
}
