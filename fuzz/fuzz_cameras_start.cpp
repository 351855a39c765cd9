/*
 * The start camera's Mot1 data: the parse with its refusals, then every
 * shot evaluated across and beyond its length.
 */
#include "present/cameras/cameras.h"

#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartCamera *camera = cam_start_open(data, size);
    if (!camera)
        return 0;
    float out[9], lens;
    for (int32_t shot = 0; shot < camera->shot_count; shot++)
        for (int step = -1; step < 24; step++)
            cam_start_eval(camera, shot, (float)step * 0.75f, out, &lens);
    cam_start_destroy(camera);
    return 0;
}
