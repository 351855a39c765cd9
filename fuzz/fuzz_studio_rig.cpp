/*
 * fuzz_studio_rig.cpp: studio-rig.txt from hostile bytes. Whatever the
 * text, every value the reader keeps is finite and the car code is a
 * short terminated token.
 */
#include "frontend/studio/studio.h"

#include <math.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StudioRig rig;
    studio_rig_default(&rig);
    studio_rig_parse((const char *)data, size, &rig);
    const float *values[] = {rig.camera, rig.target, rig.car};
    for (const float *v : values)
        for (int i = 0; i < 3; i++)
            if (!isfinite(v[i]))
                __builtin_trap();
    if (!isfinite(rig.car_angle) || strnlen(rig.car_code, sizeof rig.car_code) > 31 ||
        (rig.camera_lock != 0 && rig.camera_lock != 1))
        __builtin_trap();
    return 0;
}
