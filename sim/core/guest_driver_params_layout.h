/*
 * guest_driver_params_layout.h: GuestDriverParams, the 212-byte parameter
 * block of a port's driver in the race (GuestRace +64300 + 212 p; its
 * address stands at race +65572 + 4 p), field by field (decimal offsets).
 *
 * The computer drivers' start-up fills it from the course's AI record and
 * the class tuning; the race core adds the two grip terms from the spec.
 * The drivers read it every frame; the car simulation takes its aid
 * settings and grip factors for computer-driven cars. Embedded: the
 * driver-aid settings at +36 (AID_, guest_car_spec_layout.h), the record
 * a car's own spec holds at +4248.
 */
#ifndef KIVO_SIM_GUEST_DRIVER_PARAMS_LAYOUT_H
#define KIVO_SIM_GUEST_DRIVER_PARAMS_LAYOUT_H

#include <stdint.h>

#include "sim/core/guest_car_spec_layout.h"
#include "sim/core/guest_field.h"

#define GUEST_DRIVER_PARAMS_SIZE 212u

inline constexpr GuestField<float> DRIVER_PARAMS_BRAKING_BASE{0};  /* braking capability */
inline constexpr GuestField<float> DRIVER_PARAMS_PACE_BASE{4};     /* corner speed per unit of pace */
inline constexpr GuestField<float> DRIVER_PARAMS_SPEED_OFFSET{8};  /* corner speed offset, m/s */
inline constexpr GuestField<float> DRIVER_PARAMS_MULTIPLIER{12};   /* the yaw-rate gain */
inline constexpr GuestField<float> DRIVER_PARAMS_THROTTLE_CUT{16}; /* per unit of grip excess */
inline constexpr GuestField<float> DRIVER_PARAMS_BRAKE_GAIN{20};
inline constexpr GuestField<float> DRIVER_PARAMS_LOOK_SPEED{24};   /* 1 / the speed of full look-ahead */
inline constexpr GuestField<float> DRIVER_PARAMS_LOOK_SHORT{28};   /* shortest look-ahead, m */
inline constexpr GuestField<float> DRIVER_PARAMS_LOOK_LONG{32};    /* longest */
inline constexpr uint32_t DRIVER_PARAMS_AIDS_AT = 36;              /* DriverAidSettings, 52 bytes */
inline constexpr GuestField<float> DRIVER_PARAMS_FRONT_SHARE{88};  /* corner speed weighting of the grip, 0 ... 1 */
inline constexpr GuestField<float> DRIVER_PARAMS_SPEED_BONUS{92};  /* after a while in speed modes 1 and 2 */
inline constexpr GuestField<float> DRIVER_PARAMS_STEER_RATE{96};   /* steering-rate limit, rad/s */
inline constexpr GuestField<float> DRIVER_PARAMS_PIT_SPEED{100};   /* pit-lane speed limit, m/s */
inline constexpr GuestField<int32_t> DRIVER_PARAMS_BONUS_FRAMES{104}; /* frames before the speed bonus */
inline constexpr GuestField<float> DRIVER_PARAMS_CLASS_FACTOR{108};
inline constexpr GuestField<float> DRIVER_PARAMS_AERO_GRIP{112};   /* the spec's lift factors' sum / its weight */
inline constexpr GuestField<float> DRIVER_PARAMS_EXTRA_GRIP{116};  /* the ground-effect share of the aero force /
                                                                    * the weight, 0 without ground effect */
/* the corner bonus: the start-up writes the switch as a byte, the drivers
 * read the word */
inline constexpr GuestField<int32_t> DRIVER_PARAMS_CORNER_BONUS_ON{120};
inline constexpr GuestField<float> DRIVER_PARAMS_CORNER_BONUS_ANGLE{124};
inline constexpr GuestField<float> DRIVER_PARAMS_CORNER_BONUS{128};
inline constexpr GuestArray<float> DRIVER_PARAMS_GRIP_FACTOR{168, 6}; /* by tyre kind; kinds 0 ... 2 set at the start */

static_assert(DRIVER_PARAMS_AIDS_AT + GUEST_DRIVER_AIDS_SIZE == DRIVER_PARAMS_FRONT_SHARE.offset, "the aid settings");
static_assert(DRIVER_PARAMS_GRIP_FACTOR.end() <= GUEST_DRIVER_PARAMS_SIZE, "inside the parameter block");

static inline uint32_t guest_driver_params_aids(uint32_t params) { return params + DRIVER_PARAMS_AIDS_AT; }

#endif
