/*
 * fuzz_crew_light.cpp: a figure's lights from a hostile environment block
 * and a hostile course light table in guest memory (zone map, entries,
 * lists and local lights wherever its words point), and the shadow built
 * from the block's angles.
 */
#include "models/crew/crew.h"
#include "sim/core/guest_runtime.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

/* Input: u16 block size, the block, then the guest bytes from address 0
 * (the light table at 0, the ground record's zone and leaf in its first
 * four bytes). */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
    static size_t dirty = 0;
    if (size < 6)
        return 0;
    guest_runtime()->base = image.data();
    memset(image.data(), 0, dirty);
    size_t env_size = (size_t)(data[0] | data[1] << 8);
    if (env_size > size - 2)
        env_size = size - 2;
    std::vector<uint8_t> env(data + 2, data + 2 + env_size);
    const uint8_t *guest = data + 2 + env_size;
    size_t guest_size = size - 2 - env_size;
    memcpy(image.data(), guest, guest_size);
    dirty = guest_size;

    CourseHit ground;
    memset(&ground, 0, sizeof ground);
    if (guest_size >= 4) {
        ground.triangle = (uint16_t)(guest[0] | guest[1] << 8);
        ground.leaf = (int16_t)(guest[2] | guest[3] << 8);
    }
    ground.shade_a = 0.5f;
    ground.shade_b = 0.75f;
    ground.ny = 1.0f;
    SceneLights out;
    int ok = figure_light_record(env.data(), env.size(), 0x40, &ground, 1.0f, 2.0f, 3.0f, &out);
    if (ok != (env.size() >= CREW_ENV_SIZE && memcmp(env.data(), "Env0", 4) == 0))
        abort();
    if (ok && (out.light_count < 1 || out.light_count > RENDER_MAX_LIGHTS || out.local_lights != 0))
        abort();
    float dir[3], m[16];
    if (figure_shadow_direction(env.data(), env.size(), dir))
        figure_planar_shadow_matrix(dir[0], dir[1], dir[2], 0.0f, 1.0f, 0.0f, m);
    guest_runtime()->base = NULL;
    return 0;
}
