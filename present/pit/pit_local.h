/*
 * pit_local.h: the pit scene's readings of the lifted race's car records,
 * shared by the crew, the box set-up and the pit camera.
 *
 * The race keeps two states of a car; a car quantity is always read as
 * (1 - w) A + w B with w the car's blend weight. Callers run under round
 * toward zero.
 */
#ifndef KIVO_PRESENT_PIT_PIT_LOCAL_H
#define KIVO_PRESENT_PIT_PIT_LOCAL_H

#include <stdint.h>

#include "present/pit/pit.h"

/* The game image's wheel-layout table. */
#define PIT_WHEEL_LAYOUTS 0x620478u
#define PIT_WHEEL_LAYOUT_SIZE 84u

typedef struct PitWheelLayout {
    uint8_t kind;   /* 0 four wheels, 1 two, 2 one front two rear, 3 two front one rear */
    uint8_t wheels; /* wheel count */
    uint32_t entry; /* guest address of the entry */
} PitWheelLayout;

/* Round toward zero around a pit computation. Only the outermost of
 * nested calls switches the unit (plat_fpu_round_zero): inside it the
 * unit already rounds toward zero, and an inner call leaves it alone.
 * The result goes back to pit_round_restore, which puts the caller's mode
 * back where this call switched. The helpers the scene calls many times a
 * frame then cost no switch of their own, and keep no state per thread. */
int pit_round_zero(void);
void pit_round_restore(int switched);

PitWheelLayout pit_wheel_layout(uint32_t car);
/* (1 - w) x the f32 at car + a + w x the f32 at car + b. */
float pit_car_mix(uint32_t car, uint32_t a, uint32_t b);
void pit_car_angles(uint32_t car, float out[3]);
float pit_wheel_lateral(uint32_t car, int32_t wheel);
float pit_wheel_spin(uint32_t car, int32_t wheel);
float pit_wheel_drop(uint32_t car, int32_t wheel);
/* The wheel's tyre index in the layout. */
uint32_t pit_wheel_tyre(const PitWheelLayout *layout, int32_t wheel);
float pit_tyre_radius(uint32_t car, uint32_t tyre);
float pit_tyre_width(uint32_t car, uint32_t tyre);
float pit_tyre_rest_height(uint32_t car, uint32_t tyre);
/* The wheel's z in the car's frame: half the axle distance, by the
 * wheel's length sign. */
float pit_wheel_length(uint32_t car, const PitWheelLayout *layout, int32_t wheel);
float pit_spec_f32(uint32_t car, uint32_t offset);
/* The clip the channel evaluates first at the variation (its only one
 * when the variation does not mix two). */
int cam_motion_clip_at(const MotionSet *set, int32_t channel, float variation, int32_t *clip);

/* Roles 1 and 3 stand on the right (side 1). */
static inline int32_t pit_role_side(int32_t role) { return role & 1; }

#endif
