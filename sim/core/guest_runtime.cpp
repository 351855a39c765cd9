/*
 * guest_runtime.cpp: the runtime record, the wrapping guest copies, the
 * unlifted-call hook and the override hook tables.
 */
#include "sim/core/guest_runtime.h"

#include <stdio.h>

// Keeps the shared guest-memory record and the two hook tables, and does the slow part of guest
// access. An inline field access that misses its direct path lands in the wrapped load or store,
// which pass through the copy routines; those and the fill cut their range at the image end with
// guest_run. Calls out of the lifted code read the hook tables at the moment of the call, so a
// table replaced or edited in place takes effect from the next call.
GuestRuntime guest_runtime_state;

static SimHooks sim_hooks_state;
static SimEffectHooks sim_effect_hooks_state;

float guest_call_unlifted(uint32_t fn, uint32_t a0, uint32_t a1, float f0, float f1)
{
    static int reported;
    GuestRuntime *rt = &guest_runtime_state;
    // Cleared first so that a hook that sets only its float answer does not leave the integer
    // result of an earlier call behind.
    rt->result = 0;
    if (rt->unlifted_call)
        return rt->unlifted_call(fn, a0, a1, f0, f1);
    if (!reported) {
        reported = 1;
        fprintf(stderr, "sim: no unlifted-call hook for 0x%08x\n", fn);
    }
    return 0.0f;
}

/* ------------------------------------------------------------------ */
/* Wrapping copies                                                      */

/* Length of the run from guest address a up to the image end, at most n. */
static size_t guest_run(uint32_t a, size_t n)
{
    // Masking keeps room between 1 and the image size, so the loops below always advance. With a =
    // 0x1FFFFFE and n = 4, room is 2: two bytes go at the end, and the next address, 0x2000000,
    // masks to 0 for the other two.
    size_t room = GUEST_IMAGE_SIZE - (a & GUEST_ADDRESS_MASK);
    return n < room ? n : room;
}

void guest_copy_in(uint32_t dst, const void *src, size_t n)
{
    uint8_t *base = guest_runtime_state.base;
    const uint8_t *s = (const uint8_t *)src;
    if (!base)
        return;
    while (n > 0) {
        size_t run = guest_run(dst, n);
        memcpy(base + (dst & GUEST_ADDRESS_MASK), s, run);
        s += run;
        n -= run;
        dst = (uint32_t)((dst & GUEST_ADDRESS_MASK) + run);
    }
}

void guest_copy_out(void *dst, uint32_t src, size_t n)
{
    uint8_t *base = guest_runtime_state.base;
    uint8_t *d = (uint8_t *)dst;
    if (!base) {
        // The destination is filled even without an image, so callers may pass uninitialised
        // storage.
        memset(d, 0, n);
        return;
    }
    while (n > 0) {
        size_t run = guest_run(src, n);
        memcpy(d, base + (src & GUEST_ADDRESS_MASK), run);
        d += run;
        n -= run;
        src = (uint32_t)((src & GUEST_ADDRESS_MASK) + run);
    }
}

uint64_t guest_load_wrapped(uint32_t a, size_t width)
{
    // Zeroed because the copy writes only width bytes; the rest of the word must read as 0. Width
    // must not exceed 8.
    uint64_t bytes = 0;
    guest_copy_out(&bytes, a, width);
    return bytes;
}

void guest_store_wrapped(uint32_t a, uint64_t bytes, size_t width) { guest_copy_in(a, &bytes, width); }

void guest_fill(uint32_t dst, uint8_t byte, size_t n)
{
    uint8_t *base = guest_runtime_state.base;
    if (!base)
        return;
    while (n > 0) {
        size_t run = guest_run(dst, n);
        memset(base + (dst & GUEST_ADDRESS_MASK), byte, run);
        n -= run;
        dst = (uint32_t)((dst & GUEST_ADDRESS_MASK) + run);
    }
}

/* ------------------------------------------------------------------ */
/* Hook tables                                                          */

SimHooks *sim_hooks(void) { return &sim_hooks_state; }
SimEffectHooks *sim_effect_hooks(void) { return &sim_effect_hooks_state; }

void sim_set_hooks(const SimHooks *hooks)
{
    static const SimHooks none = {};
    // The whole table is replaced, both user pointers included. The caller's struct may go
    // afterwards, but what its pointers refer to must outlive their use.
    sim_hooks_state = hooks ? *hooks : none;
}

void sim_set_effect_hooks(const SimEffectHooks *hooks)
{
    static const SimEffectHooks none = {};
    sim_effect_hooks_state = hooks ? *hooks : none;
}

int sim_hook_driver_input(uint32_t car, uint8_t *controls, const uint8_t *mailbox)
{
    const SimHooks *h = &sim_hooks_state;
    return h->driver_input ? h->driver_input(h->user, car, controls, mailbox) : 0;
}

int sim_hook_native_input_check(uint32_t car, int16_t *switches, int32_t flag)
{
    const SimHooks *h = &sim_hooks_state;
    return h->native_input_check ? h->native_input_check(h->user, car, switches, flag) : 0;
}

int sim_hook_rumble(uint32_t car, uint8_t *vibration, uint8_t *guest_base)
{
    const SimHooks *h = &sim_hooks_state;
    return h->rumble ? h->rumble(h->user, car, vibration, guest_base) : 0;
}

void sim_hook_lap_event(uint32_t race, int32_t lap, uint32_t lap_ms, int32_t tick_offset, uint32_t fraction_bits)
{
    const SimHooks *h = &sim_hooks_state;
    if (h->lap_event)
        h->lap_event(h->event_user, race, lap, lap_ms, tick_offset, fraction_bits);
}

void sim_hook_wheel_effect(uint32_t car, uint32_t record)
{
    const SimEffectHooks *h = &sim_effect_hooks_state;
    if (h->wheel_effect)
        h->wheel_effect(h->user, car, record);
}

void sim_hook_surface_effect(uint32_t car, uint32_t record, uint32_t velocity_record)
{
    const SimEffectHooks *h = &sim_effect_hooks_state;
    if (h->surface_effect)
        h->surface_effect(h->user, car, record, velocity_record);
}
