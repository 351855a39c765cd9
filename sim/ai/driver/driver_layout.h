/*
 * driver_layout.h: the computer driver's record (GuestDriver, at GuestCar
 * +20) and the game data the drivers read in place.
 */
#ifndef KIVO_SIM_AI_DRIVER_LAYOUT_H
#define KIVO_SIM_AI_DRIVER_LAYOUT_H

#include <stdint.h>

#include "sim/car/car_layout.h"

/* GuestCar +20 */
inline constexpr GuestField<uint32_t> CAR_AI_DRIVER{20};

/* GuestDriver */
inline constexpr GuestField<uint8_t> DRIVER_LINE_KIND{28};
inline constexpr GuestField<uint8_t> DRIVER_SEGMENT{29};        /* the point the driver heads for */
inline constexpr GuestField<uint8_t> DRIVER_CLASS{30};          /* turn byte behind the car; 3 and 4 braking */
inline constexpr GuestField<uint8_t> DRIVER_NEXT_CLASS{31};     /* turn byte ahead */
inline constexpr GuestField<uint8_t> DRIVER_PREVIOUS_KIND{33};  /* the line being blended out */
inline constexpr GuestField<float> DRIVER_TARGET_SPEED{36};     /* m/s */
inline constexpr GuestField<float> DRIVER_NEXT_TARGET_SPEED{40};
inline constexpr GuestField<float> DRIVER_BLEND{44};            /* 1: all previous line */
inline constexpr GuestField<float> DRIVER_WORD_84{84};          /* cleared by an immediate line switch */
inline constexpr GuestField<uint16_t> DRIVER_RANDOM{104};       /* 15-bit value */
inline constexpr GuestField<uint32_t> DRIVER_CAR{232};
inline constexpr GuestField<uint32_t> DRIVER_HOLDER{236};

/* The high half of GuestCar +1384: control kind | AI mode << 8. */
#define DRIVER_VUVID_IN_CONTROL 1u /* control kind 1, AI mode 0 */
#define DRIVER_CONTROL_REFUSED 4   /* control kind that keeps its line */

/* The speed-offset byte of a point the segment tracking skips. */
#define DRIVER_MARKER_OFFSET (-128)

/* Line kinds */
#define DRIVER_KIND_NORMAL 6
#define DRIVER_KIND_SPECIAL 7

/* Game data read in place */
#define GUEST_START_LINE_KINDS 0x624020u   /* three int32 line kinds */
#define GUEST_LINE_ALTERNATIVES 0x624030u  /* rows of six int8 kinds, -1 ends a row */
#define LINE_ALTERNATIVES_ROW 6u
#define LINE_ALTERNATIVES_ROWS 8           /* kinds from 8 on use row 6 */

#endif
