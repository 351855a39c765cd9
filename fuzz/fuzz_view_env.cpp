/* fuzz_view_env.cpp: a course file's environment block and light groups
 * from hostile bytes, read as a scene loads them and as a car's lights are
 * looked up; the bytes are also tried as an override block. */
#include "render/view/view.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CourseScene scene;
    memset(&scene, 0, sizeof scene);
    view_env_read_lights(data, size, &scene);
    view_env_read_fog(data, size, &scene);
    view_env_read_sheen(data, size, &scene);
    view_env_read_car_light(data, size, &scene);
    view_env_read_sun(data, size, &scene);
    view_env_read_load_values(data, size, &scene);
    for (AssetModel *model : scene.sheen_models)
        asset_free_model(model);

    RunwayView course;
    if (!asset_open_runway(&course, data, size))
        return 0;
    const float positions[2][3] = {{0, 0, 0}, {3.5f, -1, 1e6f}};
    SceneLights lights;
    ShadowLights shadows;
    for (uint32_t t = 0; t < course.triangle_count && t < 16; t++)
        for (const float *pos : positions) {
            view_course_lights_ex(&course, (int)t, pos, 0.5f, 0.25f, NULL, 0, &lights, &shadows);
            view_course_lights(&course, (int)t, pos, 1, 1, data, size, &lights);
        }
    view_course_shadow_lights(&course, -1, positions[0], NULL, 0, &shadows);
    return 0;
}
