/*
 * control_local.h: what the driver update, the human controls and the
 * force feedback share: virtual calls into the game's objects, the
 * steered wheels, and small readers.
 */
#ifndef KIVO_SIM_AI_CONTROL_LOCAL_H
#define KIVO_SIM_AI_CONTROL_LOCAL_H

#include <stdint.h>

#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"
#include "sim/ai/driver/driver_local.h"
#include "sim/car/car.h"

/* A virtual slot of a guest object: the function and the `this` the call
 * gets (object plus the slot's adjustment). */
typedef struct GuestSlot {
    uint32_t fn;
    uint32_t self;
} GuestSlot;

GuestSlot control_slot(uint32_t object, uint32_t table_word, uint32_t slot);
/* 1 for the game's functions that are known to do nothing. */
int control_fn_is_noop(uint32_t fn);
/* Calls the slot unless it holds a no-op (then 0, with the result cell
 * left as it is): first argument a0, second in the argument cell a2.
 * 1 when called; the integer result is in guest_runtime()->result. */
int control_call_slot(GuestSlot s, uint32_t a0, uint32_t a2);
/* The player object's answer to a query slot: its integer result, or 0
 * for a no-op slot. */
int32_t control_ask_player(uint32_t car, uint32_t slot, uint32_t a0, uint32_t a2);

static inline uint32_t control_player(uint32_t car)
{
    return guest_read_u32(guest_get(car, CAR_CONTEXT) + GUEST_CONTEXT_MODE_OBJECT);
}

/* The race kinds 2 and 3 (255 reads as 0) take the second sets. */
static inline int control_rough_race(uint32_t race)
{
    uint8_t k = guest_get(race, RACE_KIND);
    return k == 2 || k == 3;
}

/* The steered wheels: layout byte +60 + w positive, w below the wheel
 * count (at most the four records). */
static inline int control_wheel_steered(uint32_t layout, int w)
{
    return guest_get(layout, LAYOUT_WHEEL_END, (uint32_t)w) > 0;
}

/* The ControlDeviceSettings record of a device kind on this spec. */
static inline uint32_t control_device_index(int device, uint32_t spec)
{
    if (device != CTL_DEVICE_SECOND_WHEEL)
        return 0;
    return guest_get(spec, SPEC_TYRE_CLASS) ? 2u : 1u;
}

static inline float control_clampf(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

/* Every wheel's brake request. */
static inline void control_set_wheel_brakes(uint32_t car, float b)
{
    int n = guest_layout_wheel_count(guest_car_layout(car));
    for (int w = 0; w < n; w++)
        guest_set(guest_car_wheel(car, w), WHEEL_BRAKE_INPUT, b);
}

#endif
