/*
 * fuzz_envfx_smoke.cpp: the course's smoke from a hostile environment
 * block, driven by a script of hostile smoke events, frame steps, draws
 * and photo film records; the lists must stay one chain of all 256 puffs
 * and every quad within its bounds.
 */
#include "present/particles/particles.h"

#include "fuzz/fuzz_envfx.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>


/* Input: u16 block size, the block, then commands: 0 an event (44 bytes),
 * 1 a step (f32 dt), 2 a draw (camera and basis, 48 bytes), 3 film
 * records (a count byte, then the records), in the low two bits of a
 * byte whose upper six give a draw's capacity (0: room for all). */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t *p;
    std::vector<uint8_t> block = fuzz_envfx_block(data, size, &p);
    EnvParticleSet *set = envfx_create_particle_set(block.data(), block.size());
    if ((set != nullptr) != (block.size() >= ENVFX_SMOKE_BLOCK_SIZE && memcmp(block.data(), "Env0", 4) == 0))
        abort();
    if (!set)
        return 0;
    static EnvQuad quads[3 * ENVFX_PUFFS];
    const uint8_t *end = data + size;
    while (p < end) {
        uint8_t op = *p & 3;
        int32_t capacity = *p >> 2 ? *p >> 2 : 3 * ENVFX_PUFFS; /* a small output too */
        p++;
        size_t left = (size_t)(end - p);
        if (op == 0 && left >= sizeof(EnvSmokeEvent)) {
            EnvSmokeEvent ev;
            memcpy(&ev, p, sizeof ev);
            p += sizeof ev;
            envfx_emit_smoke(set, &ev);
        } else if (op == 1 && left >= 4) {
            float dt;
            memcpy(&dt, p, 4);
            p += 4;
            envfx_step_smoke(set, dt);
        } else if (op == 2 && left >= 48) {
            float view[12];
            memcpy(view, p, sizeof view);
            p += sizeof view;
            int32_t n = envfx_draw_smoke(set, view, view + 3, quads, capacity);
            if (n < 0 || n > capacity)
                abort();
            for (int32_t i = 0; i < n; i++)
                if (!(quads[i].opacity > 0.0f && quads[i].opacity <= 1.0f) || !(quads[i].r <= 1.9921875f))
                    abort();
        } else if (op == 3 && left >= 1) {
            int32_t count = *p++;
            size_t bytes = (size_t)count * ENVFX_SMOKE_RECORD_SIZE;
            if (bytes > (size_t)(end - p))
                count = (int32_t)((size_t)(end - p) / ENVFX_SMOKE_RECORD_SIZE);
            envfx_setup_particle_set(set, p, count);
            p += (size_t)count * ENVFX_SMOKE_RECORD_SIZE;
        } else {
            break;
        }
        fuzz_envfx_check_lists(set->puffs, set->active, set->free_head);
    }
    envfx_smoke_mode(set);
    free(set);
    return 0;
}
