/*
 * driver_pit_menu.cpp: the race session's side of the two per-port
 * mailboxes: signals queued for a car's driver, and the pit menu asked
 * for, answered and closed.
 */
#include "sim/ai/driver/control_local.h"

static uint32_t pm_answer_box(uint32_t car)
{
    return guest_race_answer_box(guest_car_race(car), guest_get(car, CAR_SLOT));
}

// The box holds one signal, so a new one overwrites whatever is there. Type and value are cut to
// their low bytes, and the constant 1 serves callers as the "queued" answer.
static int pm_queue(uint32_t race, uint32_t port, int32_t type, int32_t value)
{
    uint32_t box = guest_race_signal_box(race, port);
    guest_write_u8(box, (uint8_t)type);
    guest_write_u8(box + 1, (uint8_t)value);
    return 1;
}

static int32_t pm_message_48(uint32_t race)
{
    return sim_ai_hook_race_message(race, 48, 0, 0, 0, 0, 0, 0, nullptr);
}

/* The race's count comes from guest memory; the mailboxes hold six ports,
 * and a seventh port's signal would land in the pit-answer mailboxes. */
int sim_ai_request_race_signal(uint32_t race, int32_t port, int32_t type, int32_t value)
{
    if (port < 0 || port >= GUEST_RACE_CARS_MAX || port >= guest_get(race, RACE_CAR_COUNT))
        return -1;
    uint32_t car = guest_race_car(race, port), p = (uint32_t)port;
    int pit = (guest_get(car, CAR_RACE_FLAGS) & CAR_FLAG_PIT_REQUEST) != 0;
    // Orders answer 1 when queued, 0 when the car is already in that state and -1 when refused;
    // the ask types return the state and queue nothing.
    switch (type) {
    case SIGNAL_PACE:
        if (value > PACE_LEVEL_MAX)
            return -1;
        return value == guest_get(guest_car_ai_driver(car), DRIVER_PACE_LEVEL) ? 0 : pm_queue(race, p, type, value);
    case SIGNAL_OVERTAKE:
        return pm_message_48(race) ? -1 : pm_queue(race, p, type, value);
    case SIGNAL_PIT:
        if (guest_get(race, RACE_PIT_ALLOWED) != 1 || pm_message_48(race))
            return -1;
        // Any nonzero value counts as a pit request, so 5 with the flag already set answers 0.
        if ((value != 0) == pit)
            return 0;
        return pm_queue(race, p, type, value);
    case SIGNAL_ASK_PACE:
        return guest_get(guest_car_ai_driver(car), DRIVER_PACE_LEVEL);
    case SIGNAL_ASK_OVERTAKE:
        return guest_get(guest_car_ai_driver(car), DRIVER_OVERTAKE_ORDER);
    case SIGNAL_ASK_PIT:
        return pit;
    case SIGNAL_HAND_OVER:
        return pm_queue(race, p, type, value);
    default:
        return -1;
    }
}

// Each request is taken once: the wanted bit gives way to the open bit, so a repeat call gets 0.
// With tyres and fuel offered the mask is 1 + 6 + 8 = 15, or 31 when the control kind is not 1.
int sim_ai_take_pit_menu_request(uint32_t car)
{
    uint16_t flags = guest_get(car, CAR_PIT_FLAGS);
    if (!(flags & PIT_MENU_WANTED))
        return 0;
    guest_set(car, CAR_PIT_FLAGS, (uint16_t)((flags & ~PIT_MENU_WANTED) | PIT_MENU_OPEN));
    int bits = 1;
    if (flags & PIT_TYRES_OFFERED)
        bits |= 6;
    if (flags & PIT_FUEL_OFFERED)
        bits |= 8;
    if (guest_get(car, CAR_CONTROL_KIND) != 1)
        bits |= 16;
    return bits;
}

void sim_ai_post_pit_answer(uint32_t car, int32_t value1, int32_t value2, int32_t value3, int32_t choice)
{
    guest_set(car, CAR_PIT_CHOICE_TIMER, (int16_t)0);
    uint32_t box = pm_answer_box(car);
    // A keep choice does not replace an answer already marked present, though the timer has been
    // zeroed by then; other choices overwrite it.
    if (guest_read_u8(box) == 1 && (uint8_t)value1 == PIT_CHOICE_KEEP)
        return;
    guest_write_u8(box + 3, (uint8_t)value3);
    guest_write_u8(box + 1, (uint8_t)value1);
    guest_write_u8(box + 2, (uint8_t)value2);
    guest_write_u8(box, 1);
    uint32_t race = guest_car_race(car);
    int ck = guest_get(car, CAR_CONTROL_KIND);
    uint8_t port = guest_get(car, CAR_SLOT);
    // Control is handed over only when the choice differs from the present kind, 0 to 1 or 1 to 0;
    // kind 2 queues nothing.
    if (((ck == 0 && choice == 1) || (ck == 1 && choice == 0)) && (int32_t)port < guest_get(race, RACE_CAR_COUNT))
        pm_queue(race, port, SIGNAL_HAND_OVER, choice);
}

// A car without the pit box flag counts as done; otherwise only a timer of exactly 1 does.
int sim_ai_pit_menu_done(uint32_t car)
{
    if (!(guest_get(car, CAR_RACE_FLAGS) & CAR_FLAG_PIT_BOX))
        return 1;
    return guest_get(car, CAR_PIT_CHOICE_TIMER) == 1;
}

void sim_ai_stop_pit_menu_timeout(uint32_t car)
{
    // A running timer of 30 becomes 0, while 0 or less becomes -1; neither reads as done in
    // sim_ai_pit_menu_done.
    guest_set(car, CAR_PIT_CHOICE_TIMER, (int16_t)(guest_get(car, CAR_PIT_CHOICE_TIMER) > 0 ? 0 : -1));
}
