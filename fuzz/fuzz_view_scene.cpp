/* fuzz_view_scene.cpp: a course file from hostile bytes built into a race
 * view scene as the loader thread builds it (surface, vision lists, the
 * course models, gadgets, environment, particle textures), for a race and
 * for a photo film. */
#include "render/view/view.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char empty[VIEW_SLOT_COUNT][VIEW_CODE_SIZE] = {};
    static const int32_t colours[VIEW_FIELD_COUNT] = {};
    static const float geometry[VIEW_SLOT_COUNT][4][3] = {};
    static const uint8_t set[VIEW_SLOT_COUNT] = {};
    ViewLoadRequest r = {};
    r.course = "fuzz";
    r.car = r.wheel = r.wing = "";
    r.field_codes = r.field_wheels = r.field_wings = empty;
    r.field_colours = colours;
    r.wheel_geometry = geometry;
    r.geometry_set = set;
    r.model_codes = empty;
    const int modes[2] = {0, 2};
    for (int mode : modes) {
        uint8_t *copy = (uint8_t *)malloc(size ? size : 1);
        if (!copy)
            return 0;
        memcpy(copy, data, size);
        r.mode = mode;
        view_free_scene(view_build_scene(NULL, copy, size, &r));
    }
    return 0;
}
