/*
 * guest_runtime.h: the lifted race code's one global state, its guest
 * memory and the hooks it calls out through.
 *
 * Guest memory is a 32 MiB image of the console's memory. A guest address
 * a names byte base[a & GUEST_ADDRESS_MASK], so addresses above 32 MiB
 * alias into the image. Accesses are little-endian and unaligned; a
 * multi-byte access or a copy that runs over the image end wraps to its
 * start byte by byte. Without an image, reads give 0 and writes are
 * dropped, so no guest address, however it was made, reaches host memory
 * outside the image.
 *
 * Everything runs on the main thread; nothing here locks.
 */
#ifndef KIVO_SIM_GUEST_RUNTIME_H
#define KIVO_SIM_GUEST_RUNTIME_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <bit>

#include "disc/data/disc_data.h"
#include "sim/core/guest_fpu.h"

#define GUEST_IMAGE_SIZE 0x2000000u
#define GUEST_ADDRESS_MASK 0x1FFFFFFu

/* A game routine that was not carried over: (guest address of the
 * routine, first and second arguments, two floats) -> its float result.
 * Its third and fourth integer arguments are the cells a2 and a3, its
 * integer result goes in the cell `result`. */
typedef float (*GuestUnliftedCall)(uint32_t fn, uint32_t a0, uint32_t a1, float f0, float f1);

typedef struct GuestRuntime {
    uint8_t *base;                 /* GUEST_IMAGE_SIZE bytes, or NULL */
    GuestUnliftedCall unlifted_call;
    int32_t native_race;           /* 1 while a port image runs; 0 makes the wheel effects call the game's routines */
    uint32_t work_area;            /* guest scratch base: 0x1EE0000 in races; 0 selects the game's own routines */
    const SpecDbOps *spec_ops;     /* NULL: the pit service takes the hook path */
    uint32_t a2, a3;               /* third and fourth integer arguments of a hooked routine */
    uint32_t a4, a5;               /* mirrors of the car-spec build's regulation block and engine-condition record */
    uint32_t result;               /* integer result of a hooked routine */
} GuestRuntime;

/* The one instance, zero at start. Callers that swap images save it by
 * copying the record and restore it by copying back. */
extern GuestRuntime guest_runtime_state;
static inline GuestRuntime *guest_runtime(void) { return &guest_runtime_state; }

/* Calls the unlifted-call hook after clearing `result`. Without a hook it
 * answers 0.0 and writes "sim: no unlifted-call hook for 0x%08x" once per
 * process. All lifted code reaches game routines through this. */
float guest_call_unlifted(uint32_t fn, uint32_t a0, uint32_t a1, float f0, float f1);

/* ------------------------------------------------------------------ */
/* Guest memory                                                         */

/* Host pointer to guest address a; valid only for ranges that do not run
 * over the image end. NULL without an image. */
static inline uint8_t *guest_ptr(uint32_t a)
{
    uint8_t *base = guest_runtime_state.base;
    return base ? base + (a & GUEST_ADDRESS_MASK) : NULL;
}

/* The copy primitives behind every access: n bytes between the host and
 * guest address a, in runs that wrap at the image end. */
void guest_copy_in(uint32_t dst, const void *src, size_t n);
void guest_copy_out(void *dst, uint32_t src, size_t n);
void guest_fill(uint32_t dst, uint8_t byte, size_t n);

/* The wrapping copies of a field of at most 8 bytes, its bytes carried in
 * the low end of a word. Passing the value rather than its address keeps
 * the caller's field out of memory: with an address taken on this rare
 * path, every inlined access would go through the stack. */
[[gnu::cold, gnu::pure]] uint64_t guest_load_wrapped(uint32_t a, size_t width);
[[gnu::cold]] void guest_store_wrapped(uint32_t a, uint64_t bytes, size_t width);

/* One field of `width` bytes: directly when the address itself lies inside
 * the image with the whole field, else (aliases from above the image, runs
 * over its end, no image) through the wrapping copies. Testing the address
 * unmasked lets the compiler fold a record's base and field offset into
 * one host address. */
static inline void guest_load(void *dst, uint32_t a, size_t width)
{
    uint8_t *base = guest_runtime_state.base;
    if (base && width <= GUEST_IMAGE_SIZE && a <= GUEST_IMAGE_SIZE - width) [[likely]] {
        memcpy(dst, base + a, width);
    } else if (width <= 8) {
        uint64_t bytes = guest_load_wrapped(a, width);
        memcpy(dst, &bytes, width);
    } else {
        guest_copy_out(dst, a, width);
    }
}

static inline void guest_store(uint32_t a, const void *src, size_t width)
{
    uint8_t *base = guest_runtime_state.base;
    if (base && width <= GUEST_IMAGE_SIZE && a <= GUEST_IMAGE_SIZE - width) [[likely]] {
        memcpy(base + a, src, width);
    } else if (width <= 8) {
        uint64_t bytes = 0;
        memcpy(&bytes, src, width);
        guest_store_wrapped(a, bytes, width);
    } else {
        guest_copy_in(a, src, width);
    }
}

static_assert(std::endian::native == std::endian::little, "guest memory is read with host loads");

static inline uint8_t guest_read_u8(uint32_t a)
{
    uint8_t *base = guest_runtime_state.base;
    return base ? base[a & GUEST_ADDRESS_MASK] : 0;
}
static inline int8_t guest_read_i8(uint32_t a) { return (int8_t)guest_read_u8(a); }
static inline uint16_t guest_read_u16(uint32_t a)
{
    uint16_t v;
    guest_load(&v, a, 2);
    return v;
}
static inline int16_t guest_read_i16(uint32_t a) { return (int16_t)guest_read_u16(a); }
static inline uint32_t guest_read_u32(uint32_t a)
{
    uint32_t v;
    guest_load(&v, a, 4);
    return v;
}
static inline int32_t guest_read_i32(uint32_t a) { return (int32_t)guest_read_u32(a); }
static inline uint64_t guest_read_u64(uint32_t a)
{
    uint64_t v;
    guest_load(&v, a, 8);
    return v;
}
/* The pattern as a host float: no conversion, so exponent-255 patterns
 * come back as they are. */
static inline float guest_read_f32(uint32_t a) { return std::bit_cast<float>(guest_read_u32(a)); }

static inline void guest_write_u8(uint32_t a, uint8_t v)
{
    uint8_t *base = guest_runtime_state.base;
    if (base)
        base[a & GUEST_ADDRESS_MASK] = v;
}
static inline void guest_write_i8(uint32_t a, int8_t v) { guest_write_u8(a, (uint8_t)v); }
static inline void guest_write_u16(uint32_t a, uint16_t v) { guest_store(a, &v, 2); }
static inline void guest_write_i16(uint32_t a, int16_t v) { guest_write_u16(a, (uint16_t)v); }
static inline void guest_write_u32(uint32_t a, uint32_t v) { guest_store(a, &v, 4); }
static inline void guest_write_i32(uint32_t a, int32_t v) { guest_write_u32(a, (uint32_t)v); }
static inline void guest_write_u64(uint32_t a, uint64_t v) { guest_store(a, &v, 8); }
static inline void guest_write_f32(uint32_t a, float v) { guest_write_u32(a, std::bit_cast<uint32_t>(v)); }

/* ------------------------------------------------------------------ */
/* Override hooks                                                       */

/* Native hooks the lifted race reads. The field order is fixed: the race
 * session saves and restores the first four as a block. An unset hook
 * counts as "not handled". */
typedef struct SimHooks {
    void *user; /* passed first to the next three */
    /* Nonzero: the hook filled the car's 32-byte DriverControls natively
     * (the 32-byte DriverMailbox is the pad record). */
    int (*driver_input)(void *user, uint32_t car, uint8_t *controls, const uint8_t *mailbox);
    /* Nonzero: the car is driven natively; the two switches come preset to
     * 1 and the flag is 1. */
    int (*native_input_check)(void *user, uint32_t car, int16_t *switches, int32_t flag);
    /* Nonzero: the car's 16-byte vibration record was handled. */
    int (*rumble)(void *user, uint32_t car, uint8_t *vibration, uint8_t *guest_base);
    void *event_user; /* passed first to lap_event */
    /* Car 0 at a lap start (lap 0, time 0) and at each lap completion. */
    void (*lap_event)(void *event_user, uint32_t race, int32_t lap, uint32_t lap_ms, int32_t tick_offset,
                      uint32_t fraction_bits);
} SimHooks;

/* Hooks of the wheels' surface effects; the records are guest addresses
 * and are overwritten by the next post. */
typedef struct SimEffectHooks {
    void *user;
    void (*wheel_effect)(void *user, uint32_t car, uint32_t record);
    void (*surface_effect)(void *user, uint32_t car, uint32_t record, uint32_t velocity_record);
} SimEffectHooks;

/* The live tables: the race session saves and restores fields in place. */
SimHooks *sim_hooks(void);
SimEffectHooks *sim_effect_hooks(void);
/* Copy a table in; NULL restores the null defaults. */
void sim_set_hooks(const SimHooks *hooks);
void sim_set_effect_hooks(const SimEffectHooks *hooks);

/* One call per member; an unset member gives the "not handled" answer. */
int sim_hook_driver_input(uint32_t car, uint8_t *controls, const uint8_t *mailbox);
int sim_hook_native_input_check(uint32_t car, int16_t *switches, int32_t flag);
int sim_hook_rumble(uint32_t car, uint8_t *vibration, uint8_t *guest_base);
void sim_hook_lap_event(uint32_t race, int32_t lap, uint32_t lap_ms, int32_t tick_offset, uint32_t fraction_bits);
void sim_hook_wheel_effect(uint32_t car, uint32_t record);
void sim_hook_surface_effect(uint32_t car, uint32_t record, uint32_t velocity_record);

#endif
