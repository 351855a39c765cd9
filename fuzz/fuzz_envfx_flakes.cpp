/*
 * fuzz_envfx_flakes.cpp: the course's flakes from a hostile environment
 * block, driven by a script of hostile flake events, frame steps, draws
 * and photo film records; the lists must stay one chain of all 128
 * flakes, every flying flake finite and in its kind's range, and no draw
 * past its room.
 */
#include "present/particles/particles.h"

#include "fuzz/fuzz_envfx.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

static void check_set(const EnvEmitterSet *set)
{
    fuzz_envfx_check_lists(set->flakes, set->active, set->free_head);
    for (int32_t i = set->active; i >= 0; i = set->flakes[i].link) {
        const EnvFlake &f = set->flakes[i];
        if (f.kind < 0 || f.kind >= ENVFX_FLAKE_KINDS)
            abort();
        for (float p : f.position)
            if (!isfinite(p))
                abort();
    }
}

/* Input: u16 block size, the block, then commands: 0 an event (56
 * bytes), 1 a step (f32 dt), 2 a draw (camera and basis, 48 bytes), 3
 * film records (a count byte, then the records), in the low two bits of
 * a byte whose upper six give a draw's capacity (0: room for all). */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t *p;
    std::vector<uint8_t> block = fuzz_envfx_block(data, size, &p);
    EnvEmitterSet *set = envfx_create_emitter_set(block.data(), block.size());
    if ((set != nullptr) != (block.size() >= ENVFX_FLAKE_BLOCK_SIZE && memcmp(block.data(), "Env0", 4) == 0))
        abort();
    if (!set)
        return 0;
    static EnvQuad quads[ENVFX_FLAKES + 1];
    const uint8_t *end = data + size;
    while (p < end) {
        uint8_t op = *p & 3;
        int32_t capacity = *p >> 2 ? *p >> 2 : ENVFX_FLAKES + 1;
        p++;
        size_t left = (size_t)(end - p);
        if (op == 0 && left >= sizeof(EnvFlakeEvent)) {
            EnvFlakeEvent ev;
            memcpy(&ev, p, sizeof ev);
            p += sizeof ev;
            envfx_spawn(set, &ev);
        } else if (op == 1 && left >= 4) {
            float dt;
            memcpy(&dt, p, 4);
            p += 4;
            envfx_step_emitter_set(set, dt);
        } else if (op == 2 && left >= 48) {
            float view[12];
            memcpy(view, p, sizeof view);
            p += sizeof view;
            int32_t n = envfx_draw_flakes(set, view, view + 3, quads, capacity);
            if (n < 0 || n > capacity || n > ENVFX_FLAKES)
                abort();
            for (int32_t i = 0; i < n; i++)
                if (!(quads[i].opacity >= 0.0f && quads[i].opacity < ENVFX_FLAKE_KINDS) || !(quads[i].r <= 1.0f) ||
                    !(quads[i].g <= 1.0f) || !(quads[i].b <= 1.0f))
                    abort();
        } else if (op == 3 && left >= 1) {
            int32_t count = *p++;
            size_t bytes = (size_t)count * ENVFX_FLAKE_RECORD_SIZE;
            if (bytes > (size_t)(end - p))
                count = (int32_t)((size_t)(end - p) / ENVFX_FLAKE_RECORD_SIZE);
            envfx_setup_emitter_set(set, p, count);
            p += (size_t)count * ENVFX_FLAKE_RECORD_SIZE;
        } else {
            break;
        }
        check_set(set);
    }
    free(set);
    return 0;
}
