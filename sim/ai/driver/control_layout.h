/*
 * control_layout.h: the per-frame DriverControls and DriverMailbox
 * records, and the game data the per-car driver update, the human pedals
 * and steering and the steering force feedback read in place. The car's
 * control block (GuestCar +1348 ... +1916) is the car record's
 * (sim/core/guest_car_layout.h).
 */
#ifndef KIVO_SIM_AI_CONTROL_LAYOUT_H
#define KIVO_SIM_AI_CONTROL_LAYOUT_H

#include <stdint.h>

#include "sim/ai/driver/driver_layout.h"

/* DriverControls (32 bytes) */
inline constexpr GuestField<uint8_t> CTL_ANALOGUE{0}; /* bit per control, CTL_ANALOGUE_* */
inline constexpr GuestField<uint8_t> CTL_DEVICE{1};
inline constexpr GuestField<int8_t> CTL_GEAR_CHANGE{2};
inline constexpr GuestField<uint8_t> CTL_MESSAGE_BYTES{3};
inline constexpr GuestField<int16_t> CTL_STEER{4};
inline constexpr GuestField<uint8_t> CTL_SPECIAL{7};
inline constexpr GuestField<int16_t> CTL_THROTTLE{8};
inline constexpr GuestField<int16_t> CTL_BRAKE{10};
inline constexpr GuestField<int16_t> CTL_REVERSE{12};
inline constexpr GuestField<int16_t> CTL_SIDE_BRAKE{14};
inline constexpr GuestField<uint8_t> CTL_ANSWER_KIND{16};
inline constexpr GuestField<uint8_t> CTL_ANSWER_FRONT{17};
inline constexpr GuestField<uint8_t> CTL_ANSWER_REAR{18};
inline constexpr GuestField<uint8_t> CTL_ANSWER_REFUEL{19};
inline constexpr GuestField<uint8_t> CTL_SIGNAL_TYPE{20};
inline constexpr GuestField<uint8_t> CTL_SIGNAL_VALUE{21};
#define CTL_ANALOGUE_STEER 0x01u
#define CTL_ANALOGUE_THROTTLE 0x02u
#define CTL_ANALOGUE_BRAKE 0x04u
#define CTL_ANALOGUE_REVERSE 0x08u
#define CTL_ANALOGUE_SIDE_BRAKE 0x10u
#define CTL_DEVICE_PAD 2
#define CTL_DEVICE_WHEEL 4
#define CTL_DEVICE_SECOND_WHEEL 6
#define CTL_MAILBOX_AT 32u            /* the DriverMailbox follows the controls */
#define CTL_MAILBOX_ANSWER 16u        /* four bytes, as at the race's pit-answer mailbox */
#define CTL_MAILBOX_SIGNAL 20u        /* two bytes */
#define CTL_FULL 4096                 /* full scale of an analogue value */

/* Race signals */
#define SIGNAL_PACE 4
#define SIGNAL_OVERTAKE 5
#define SIGNAL_PIT 6
#define SIGNAL_ASK_PACE 7
#define SIGNAL_ASK_OVERTAKE 8
#define SIGNAL_ASK_PIT 9
#define SIGNAL_HAND_OVER 10
#define PACE_LEVEL_MAX 4

/* Virtual tables: word +208 of a driver object, +100 of the player
 * object; slots of 8 bytes {int16 this adjustment, int16, uint32 fn}. */
#define VTABLE_DRIVER 208u
#define VTABLE_PLAYER 100u
#define SLOT_FEEDBACK 32u
#define SLOT_CONTROLS 40u
#define SLOT_RUMBLE 48u
#define SLOT_HAND_OVER 152u
#define SLOT_LEAD 656u
#define SLOT_SMOOTHING 792u
#define DRIVER_OBJECT_OFF 456u     /* the player controller's two words */
#define DRIVER_OBJECT_ON 460u
#define PLAYER_MODE 3264u
#define PLAYER_VUVID_SHOWN 3272u
#define PLAYER_VUVID_DRIVES 3276u

/* The game's routines that were not carried over */
#define GUEST_FN_HUMAN_DRIVER 0x349418u
#define GUEST_FN_FEEDBACK 0x353EE8u
#define WORK_FEEDBACK_SWITCHES 1920u /* two int16 at the work area */

/* The game's control settings (bytes) */
#define CTL_SET_PEDAL_OFFSET 0x622114u
#define CTL_SET_MEAN_GAIN_ON 0x622120u
#define CTL_SET_PAD_RATE_LIMIT 0x622121u
#define CTL_SET_PEDAL_TRAVEL 0x622124u   /* six: throttle, brake, side brake, rise then fall */
#define CTL_SET_SPRING 0x62212Cu
#define CTL_SET_CENTRING 0x62212Eu
#define CTL_SET_MEAN_GAIN 0x622130u
#define CTL_SET_ALLOWANCE 0x622132u
#define CTL_SET_LOOK_AHEAD_B 0x622133u
#define CTL_SET_DAMPING 0x622134u
#define CTL_SET_LIMIT_ASSIST 0x622136u
#define CTL_SET_LOOK_AHEAD_A 0x622137u
#define CTL_SET_LOOK_AHEAD_C 0x622139u
#define CTL_SET_CORRECTION_LOW 0x62213Au
#define CTL_SET_CORRECTION_HIGH 0x62213Bu
#define CTL_SET_LINE_ASSIST 0x62213Cu
#define CTL_SET_ASSIST_GAIN 0x62213Du
#define CTL_SET_ASSIST_CHANGE 0x62213Eu  /* signed */
#define CTL_SET_ASSIST_LIMIT 0x62213Fu
#define CTL_SET_ASSIST_VARIANT 0x622140u
#define CTL_SET_ASSIST_WINDOW 0x622141u
#define CTL_SET_BLEND_START 0x622146u
#define CTL_SET_BLEND_END 0x622148u
#define CTL_SET_RATE_LOW 0x62214Cu
#define CTL_SET_RATE_HIGH 0x62215Cu
#define CTL_SET_LIMIT_RATE 0x62216Cu     /* three: limit rate, minima of modes 1/3 */
#define CTL_SET_GAIN_NORMAL 0x622171u
#define CTL_SET_GAIN_ROUGH 0x622172u
#define CTL_SET_ANGLE_TERM 0x622173u     /* 1 slow only, 2 always */
#define CTL_SET_GAIN_VARIANT 0x622174u
#define CTL_SET_CURVE_STEER 0x622175u    /* kind, percent */
#define CTL_SET_CURVE_THROTTLE 0x62217Cu
#define CTL_SET_CURVE_BRAKE 0x622180u
#define CTL_SET_FEEDBACK_GLOBAL 0x622184u /* six bytes read into every feedback set */
#define CTL_SET_FEEDBACK_SWITCH 0x62218Au
#define CTL_DEVICE_SETTINGS 0x62218Cu    /* three 32-byte ControlDeviceSettings */
#define CTL_DEVICE_SETTINGS_SIZE 32u
#define CTL_DEVICE_LEAD_ORDER 14u
#define CTL_DEVICE_LEAD 15u
#define CTL_LEAD_QUERY_BACK 12u          /* the lead query's argument lies this far before the record */

/* The converted constants (guest floats unless said) */
#define CTL_STEER_LIMIT_RATE 0x620248u
#define CTL_MIN_LIMIT 0x62024Cu          /* modes 1 and 3, + 4 in rough race kinds */
#define CTL_MIN_LIMIT_MODE2 0x620254u    /* game constants */
#define CTL_GAIN_NORMAL 0x62025Cu
#define CTL_GAIN_VARIANT 0x620260u
#define CTL_GAIN_ROUGH 0x620264u
#define CTL_PEDAL_OFFSET 0x620268u
#define CTL_THROTTLE_RISE 0x620270u      /* six rates: throttle, brake, side brake, rise then fall */
#define CTL_THROTTLE_FALL 0x620274u
#define CTL_BRAKE_RISE 0x620278u
#define CTL_BRAKE_FALL 0x62027Cu
#define CTL_SIDE_RISE 0x620280u
#define CTL_SIDE_FALL 0x620284u
#define CTL_TYRE_CLASSES 0x620288u       /* byte per tyre kind */
#define CTL_SMOOTHING 0x6207B4u          /* vehicle kind 6 steer smoothing */
#define CTL_CURVE_STEER 0x843538u
#define CTL_CURVE_THROTTLE 0x843548u
#define CTL_CURVE_BRAKE 0x843558u
#define CTL_LOOK_AHEAD_A 0x843568u       /* limit assist, allowance, correction */
#define CTL_LOOK_AHEAD_B 0x84356Cu
#define CTL_LOOK_AHEAD_C 0x843570u
#define CTL_CORRECTION_LOW 0x843574u
#define CTL_CORRECTION_HIGH 0x843578u
#define CTL_LINE_ASSIST 0x84357Cu        /* int32 */
#define CTL_ASSIST_GAIN 0x843580u
#define CTL_ASSIST_CHANGE 0x843584u
#define CTL_ASSIST_LIMIT 0x843588u
#define CTL_ASSIST_VARIANT 0x84358Cu     /* int32 */
#define CTL_ASSIST_WINDOW 0x843590u
#define CTL_SPRING 0x843598u             /* + 4 tyre class */
#define CTL_CENTRING 0x8435A0u
#define CTL_MEAN_GAIN 0x8435A8u
#define CTL_DAMPING 0x8435B0u
#define CTL_RATE_LOW 0x8435B8u           /* + 16 set + 4 (2 class + rate set) */
#define CTL_BLEND_ON 0x8435E8u           /* int32 + 4 tyre class */
#define CTL_BLEND_START 0x8435F0u
#define CTL_BLEND_END 0x8435F8u
#define CTL_RATE_HIGH 0x843600u
#define CTL_RATE_SET_SIZE 16u            /* normal, returning, following */
#define CTL_FEEDBACK_SETS 0x8436B0u      /* three ForceFeedbackSets */
#define CTL_FEEDBACK_SET_SIZE 176u
#define CTL_ANGLE_TERM_MODE 0x845BF0u    /* int32: 0 off, 1, 2 */
#define CTL_ANGLE_TERM_DIVISORS 0x845BF8u /* float per wheel class */

/* ControlCurve (16 bytes) */
inline constexpr GuestField<uint32_t> CURVE_KIND{0};
inline constexpr GuestField<float> CURVE_X0{4};
inline constexpr GuestField<float> CURVE_Y0{8};
inline constexpr GuestField<float> CURVE_K{12};
#define CURVE_QUADRATIC 1u
#define CURVE_ROOT 2u
#define CURVE_EIGHTH 3u

/* ForceFeedbackSet (176 bytes) */
inline constexpr GuestField<float> FB_TORQUE_GAIN{0};
#define FB_OUTPUT_GAIN 4u              /* float, + 4 rk */
#define FB_CURVE 12u                   /* ControlCurve, + 16 rk */
inline constexpr GuestField<float> FB_SPEED_GAIN{44};
inline constexpr GuestField<float> FB_CENTRING_GAIN{48};
inline constexpr GuestField<float> FB_CENTRING_LIMIT{52};
inline constexpr GuestField<float> FB_ANGLE_GAIN{56};
inline constexpr GuestField<float> FB_RATE_GAIN{60};
#define FB_ANGLE_CURVE 64u
inline constexpr GuestField<uint8_t> FB_LOAD_ON{80};
inline constexpr GuestField<float> FB_WEIGHT_A{84};
inline constexpr GuestField<float> FB_WEIGHT_B{88};
inline constexpr GuestField<float> FB_SLIP_SCALE{92};
inline constexpr GuestField<float> FB_LOAD_WEIGHT{96};
inline constexpr GuestField<float> FB_GLOBAL_LEVEL{100};
inline constexpr GuestField<float> FB_GAIN_NORMAL{104};
inline constexpr GuestField<float> FB_GAIN_ROUGH{108};
inline constexpr GuestField<float> FB_GLOBAL_B{112};
inline constexpr GuestField<float> FB_GLOBAL_C{116};
inline constexpr GuestField<uint8_t> FB_GLOBAL_BYTE{120};
#define FB_DEVICE_BYTES 121u           /* three bytes for the vibration record's +13 ... +15 */
inline constexpr GuestField<uint8_t> FB_OUTPUT_MODE{124};
#define FB_LEVELS 128u                 /* float per force level */
#define FB_DAMPING_VALUES 140u
#define FB_DAMPING_KEYS 152u
#define FB_DAMPING_TABLE 164u

/* Pace tables per level */
#define GUEST_PACE_CORNERING 0x6220C8u
#define GUEST_PACE_BRAKING 0x6220B0u
#define GUEST_PACE_REV_SCALE 0x6220A8u

#endif
