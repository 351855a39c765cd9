/*
 * pit.h: the pit stop as it shows on screen and in the pit menu: the
 * refuelling gauge's layout and the allowed tyre-compound masks of the
 * race's pit request.
 */
#ifndef KIVO_PRESENT_PIT_PIT_H
#define KIVO_PRESENT_PIT_PIT_H

#include <stdint.h>

#include "present/hud/hud.h"

/* The gauge for a value over a capacity: a fixed 256 x 26 box centred on
 * (320, 58), the bar 155 x the filled fraction wide, the two numbers
 * rounded. */
void pit_refuel_gauge_layout(float value, float capacity, RefuelGauge *out);
/* The front and rear allowed-compound masks (bit c = compound c, 0..12)
 * from field bits 64 + 13 i + j of a bit field (bit n = bit n mod 8 of
 * byte n / 8, at least 12 bytes); 0 and 0 for none. */
void pit_unpack_tyre_masks(const uint8_t *field, int32_t out[2]);

#endif
