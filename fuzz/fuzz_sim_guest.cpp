/* fuzz_sim_guest.cpp: table lookups and the race event queue over hostile
 * guest bytes (a table record and an event list at the image end, so that
 * their arrays wrap), and the float unit's inline paths against its whole
 * rules on the same bytes. */
#include "sim/core/race_core.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const uint32_t kTable = GUEST_IMAGE_SIZE - 0x1000, kEvents = GUEST_IMAGE_SIZE - 0x800;

static uint32_t word(const uint8_t *data, size_t size, size_t i)
{
    uint32_t v = 0;
    for (size_t k = 0; k < 4; k++)
        v |= (uint32_t)(i + k < size ? data[i + k] : 0) << (8 * k);
    return v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t *image = (uint8_t *)calloc(GUEST_IMAGE_SIZE, 1);
    GuestRuntime *rt = guest_runtime();
    rt->base = image;
    size_t n = size < 0x1000 ? size : 0x1000;
    memcpy(image + kTable, data, n);
    memcpy(image, data, n); /* where wrapped reads land */

    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        float x;
        uint32_t bits = word(data, size, i);
        memcpy(&x, &bits, 4);
        float a, b;
        sim_math_table_interp(kTable, x);
        sim_math_table_interp_bisect(kTable, x);
        sim_math_table_interp_pair(kTable, kTable + 12, x, &a, &b);
        sim_math_table_interp_pair_nf(kTable, kTable + 12, x, &a, &b);
    }

    for (size_t i = 0; i + 8 <= size && i < 256; i += 8) {
        int32_t id = (int16_t)word(data, size, i), value = (int32_t)word(data, size, i + 4);
        switch (data[i] & 3) {
        case 0: sim_race_post_event(kEvents, id, value, (int8_t)data[i + 2]); break;
        case 1: sim_race_take_event(kEvents, id, &value, data[i + 3] & 1); break;
        default: sim_race_age_events(kEvents); break;
        }
    }

    for (size_t i = 0; i + 8 <= size; i += 4) {
        uint32_t p = word(data, size, i), q = word(data, size, i + 4);
        if (guest_fadd(p, q) != guest_fadd_general(p, q) || guest_fmul(p, q) != guest_fmul_general(p, q))
            abort();
        guest_fdiv(p, q);
        guest_fsqrt(p);
        guest_float_to_int(p);
        guest_int_to_float((int32_t)p);
    }

    memset(image + kTable, 0, 0x1000);
    memset(image, 0, 0x1000);
    rt->base = NULL;
    return 0;
}
