/*
 * guest_car_wheel_layout.h: the wheel records inside a car's race entry
 * (GuestCar, guest_car_layout.h), field by field (decimal offsets, the
 * game's own): four 236-byte GuestWheel records from car +356 (WHEEL_)
 * and four 52-byte GuestWheelContact records from car +1976 (CONTACT_).
 * The car simulation keeps the wheels; the course queries fill the
 * contacts the car places.
 */
#ifndef KIVO_SIM_GUEST_CAR_WHEEL_LAYOUT_H
#define KIVO_SIM_GUEST_CAR_WHEEL_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_field.h"

#define GUEST_WHEEL_SIZE 236u
#define GUEST_WHEEL_CONTACT_SIZE 52u

/* ================================================================== */
/* GuestWheel (236 bytes, wheel i at car +356 + 236 i)                  */
/* As car offsets, wheel 0's fields lie 356 further on (+404 is its
 * ground heading, +493 its surface kind). */

inline constexpr GuestField<float> WHEEL_STEER{0};              /* rad, kickback included; the wheel's lateral axis */
inline constexpr GuestField<float> WHEEL_CAMBER{4};
inline constexpr GuestField<float> WHEEL_LATERAL_OFFSET{8};
inline constexpr GuestArray<float> WHEEL_MOUNT{12, 3};
inline constexpr GuestField<float> WHEEL_COMPLIANCE_RATE{24};   /* the force feedback's rate term */
inline constexpr GuestField<float> WHEEL_COMPLIANCE{28};        /* rad; the force feedback's angle term */
inline constexpr GuestField<float> WHEEL_RIM_SPEED{32};
inline constexpr GuestField<float> WHEEL_SPIN{36};
inline constexpr GuestField<float> WHEEL_HUB_X{40};
inline constexpr GuestField<float> WHEEL_HUB_Y{44};
inline constexpr GuestField<float> WHEEL_GROUND_HEADING{48};    /* direction of the hub velocity; the drivers
                                                                 * average it over the steered wheels as their angle */
inline constexpr GuestField<float> WHEEL_SLIP_ANGLE{52};
inline constexpr GuestField<float> WHEEL_SLIP_RATIO{56};
inline constexpr GuestField<float> WHEEL_SLIP_GAIN{60};
inline constexpr GuestField<float> WHEEL_HUB_FRACTION{64};
inline constexpr GuestField<int8_t> WHEEL_SLIP_SIDE{68};
inline constexpr GuestField<int8_t> WHEEL_SLIP_DIRECTION{69};
inline constexpr GuestField<uint8_t> WHEEL_STATE{70};           /* 0x01 no load, 0x02 braking, 0x04 coupled, 0x08 driven */
inline constexpr GuestField<float> WHEEL_LOAD{72};              /* N, 0 in the air; the force feedback's lever */
inline constexpr GuestField<float> WHEEL_GRIP{76};              /* grip capacity, N */
inline constexpr GuestField<float> WHEEL_CONDITION{80};         /* tyre-condition grip factor; the drivers weigh
                                                                 * their grip sum by it */
inline constexpr GuestField<float> WHEEL_LONGITUDINAL_COEFF{84};
inline constexpr GuestField<float> WHEEL_LIMIT_COEFF{88};
inline constexpr GuestField<float> WHEEL_LATERAL_COEFF{92};
inline constexpr GuestField<float> WHEEL_SPEED_FADE{96};
inline constexpr GuestField<float> WHEEL_BRAKE_INPUT{100};      /* 0 ... 1, the controls' brake request */
inline constexpr GuestField<float> WHEEL_LATERAL_FORCE{104};    /* N; the force feedback's aligning force */
inline constexpr GuestField<float> WHEEL_SLIP_DRAG{108};
inline constexpr GuestField<float> WHEEL_DRIVE_FORCE{112};
inline constexpr GuestField<float> WHEEL_BRAKE_FORCE{116};
inline constexpr GuestField<float> WHEEL_BRAKE_TORQUE{120};
inline constexpr GuestField<float> WHEEL_DRIVE_SHARE{124};
inline constexpr GuestField<float> WHEEL_BRAKE_SHARE{128};
inline constexpr GuestField<float> WHEEL_NET_TORQUE{132};
inline constexpr GuestField<uint8_t> WHEEL_AID_ACTIVE{136};
inline constexpr GuestField<uint8_t> WHEEL_SURFACE{137};        /* mapped surface kind 0 ... 23: the tyre record's
                                                                 * column, the drivers' tyre slot */
inline constexpr GuestField<uint8_t> WHEEL_CONTACT_BYTE{138};
inline constexpr GuestField<uint8_t> WHEEL_CONTACT_FLAGS{139};
inline constexpr GuestField<float> WHEEL_CONTACT_HEIGHT{140};
inline constexpr GuestField<float> WHEEL_BUMP{144};
inline constexpr GuestField<float> WHEEL_SUSPENSION{148};
inline constexpr GuestField<float> WHEEL_SUSPENSION_SPEED{152};
inline constexpr GuestField<float> WHEEL_SPRING_FORCE{156};
inline constexpr GuestField<float> WHEEL_DAMPER_FORCE{160};
inline constexpr GuestField<float> WHEEL_BRAKE_HEAT{164};
inline constexpr GuestField<float> WHEEL_TYRE_TEMP{168};
inline constexpr GuestField<float> WHEEL_TYRE_WEAR{172};
inline constexpr GuestField<uint8_t> WHEEL_WEAR_INTENSITY{176};
inline constexpr GuestField<uint8_t> WHEEL_CONDITION_INDICATOR{177}; /* 0 ... 127, or WHEEL_CONDITION_BELOW_RANGE */
inline constexpr GuestField<uint8_t> WHEEL_SURFACE_HOLD{179};
inline constexpr GuestField<float> WHEEL_SURFACE_A{180};
inline constexpr GuestField<float> WHEEL_SURFACE_B{184};
inline constexpr GuestField<float> WHEEL_SURFACE_C{188};
inline constexpr GuestField<float> WHEEL_SHAKE{192};
inline constexpr GuestField<float> WHEEL_SHAKE_RATE{196};
inline constexpr GuestField<float> WHEEL_NORMAL_COSINE{200};
inline constexpr GuestField<float> WHEEL_KICKBACK{204};
inline constexpr GuestField<float> WHEEL_KICKBACK_RATE{208};
inline constexpr GuestField<float> WHEEL_CAR_LATERAL_FORCE{212};
inline constexpr GuestField<float> WHEEL_NORMAL_VELOCITY{216};
inline constexpr GuestField<uint8_t> WHEEL_CONTACT_CHANGE{220}; /* 0 air, 1 ground, 2 touched down, 3 lifted off */
inline constexpr GuestField<uint8_t> WHEEL_TYRE_MODE{221};

static_assert(WHEEL_TYRE_MODE.offset < GUEST_WHEEL_SIZE, "inside a wheel record");

/* ================================================================== */
/* GuestWheelContact (52 bytes, contact i at car +1976 + 52 i)          */
/* The car places the probe point, the course queries fill in the rest.
 * Points and vectors are in course order: first horizontal, height,
 * negated second horizontal. */

inline constexpr GuestArray<float> CONTACT_POINT{0, 3};
/* +12 and +14, the ground's triangle and leaf, are one word to the car
 * (guest_contact_ground_word); the address of +12 is an argument of the
 * game's wheel-effect routines */
inline constexpr GuestField<uint16_t> CONTACT_TRIANGLE{12};
inline constexpr GuestField<int16_t> CONTACT_LEAF{14};
inline constexpr GuestField<float> CONTACT_GROUND_HEIGHT{16};
/* the two vertex shades at the contact; the car picks the reported wheel
 * of an axle pair by the first, and both go into the wheel-effect record */
inline constexpr GuestField<float> CONTACT_SHADE_A{20};
inline constexpr GuestField<float> CONTACT_SHADE_B{24};
inline constexpr GuestArray<float> CONTACT_NORMAL{28, 3};       /* (0, 1, 0) where the ground is steeper; the force
                                                                 * feedback's contact force direction */
inline constexpr GuestField<float> CONTACT_PLANE_D{40};         /* the ground plane's distance term */
inline constexpr GuestField<uint8_t> CONTACT_NONE{48};          /* nonzero: in the air */
inline constexpr GuestField<uint8_t> CONTACT_RAW_SURFACE{49};
inline constexpr GuestField<uint8_t> CONTACT_BYTE_50{50};
inline constexpr GuestField<uint8_t> CONTACT_FLAGS{51};

static_assert(CONTACT_FLAGS.offset < GUEST_WHEEL_CONTACT_SIZE, "inside a contact record");

/* The indicator of a tyre whose wear or temperature lies below the
 * race's curves. */
#define WHEEL_CONDITION_BELOW_RANGE 193u

/* The contact's triangle and leaf as the one word the car copies. */
static inline uint32_t guest_contact_ground_word(uint32_t contact)
{
    return (uint32_t)guest_get(contact, CONTACT_TRIANGLE) | (uint32_t)(uint16_t)guest_get(contact, CONTACT_LEAF) << 16;
}

#endif
