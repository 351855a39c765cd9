/*
 * control_virtual.cpp: virtual calls into the game's driver and player
 * objects, which always go through the unlifted-call hook, and the test
 * the race step makes before the game's rumble routine.
 */
#include "sim/ai/driver/control_local.h"

GuestSlot control_slot(uint32_t object, uint32_t table_word, uint32_t slot)
{
    uint32_t table = guest_read_u32(object + table_word);
    int16_t adjust = guest_read_i16(table + slot);
    return GuestSlot{guest_read_u32(table + slot + 4u), object + (uint32_t)(int32_t)adjust};
}

int control_fn_is_noop(uint32_t fn)
{
    return fn == GUEST_FN_NOOP_A || fn == GUEST_FN_NOOP_B || fn == GUEST_FN_NOOP_C;
}

int control_call_slot(GuestSlot s, uint32_t a0, uint32_t a2)
{
    if (control_fn_is_noop(s.fn))
        return 0;
    guest_runtime()->a2 = a2;
    guest_call_unlifted(s.fn, s.self, a0, 0.0f, 0.0f);
    return 1;
}

int32_t control_ask_player(uint32_t car, uint32_t slot, uint32_t a0, uint32_t a2)
{
    if (!control_call_slot(control_slot(control_player(car), VTABLE_PLAYER, slot), a0, a2))
        return 0;
    return (int32_t)guest_runtime()->result;
}

int sim_race_controller_method_is(uint32_t car, uint32_t slot, uint32_t function)
{
    uint32_t object = guest_get(car, CAR_DRIVER_OBJECT);
    if (control_slot(object, VTABLE_DRIVER, slot).fn != function)
        return 0;
    if (slot == SLOT_CONTROLS)
        return guest_read_u32(object + DRIVER_OBJECT_ON) == 0;
    return guest_read_u32(object + DRIVER_OBJECT_OFF) != 0 || guest_read_u32(object + DRIVER_OBJECT_ON) == 0;
}
