/*
 * pit_refuel.cpp: the refuelling gauge's layout and the tyre-compound
 * masks of the pit request.
 */
#include "present/pit/pit.h"

void pit_refuel_gauge_layout(float value, float capacity, RefuelGauge *out)
{
    if (!out)
        return;
    const float centre_x = 320.0f, centre_y = 58.0f, width = 256.0f, height = 26.0f;
    // A capacity of zero, below zero or NaN gives an empty bar instead of a division by it.
    float fill = capacity > 0.0f ? value / capacity : 0.0f;
    // The negated test also catches a NaN ratio, which fill < 0 would let through.
    fill = !(fill >= 0.0f) ? 0.0f : fill > 1.0f ? 1.0f : fill;
    out->frame_x = centre_x - width / 2.0f;
    out->frame_y = centre_y - height / 2.0f;
    out->frame_width = width;
    out->frame_height = height;
    out->bar_x = out->frame_x + 15.0f;
    out->bar_y = out->frame_y;
    // Full, the bar spans x 207 to 362, one unit inside the inner box's 206 to 363; half full it
    // is 77.5 wide.
    out->bar_width = 155.0f * fill;
    out->bar_height = height;
    out->inner_x = out->frame_x + 14.0f;
    out->inner_y = out->frame_y + 7.0f;
    out->inner_width = 157.0f;
    out->inner_height = 12.0f;
    out->text_x = out->inner_x + 227.0f;
    out->text_y = out->inner_y + 12.0f - 1.0f;
    out->text_colour[0] = 242;
    out->text_colour[1] = 168;
    out->text_colour[2] = 94;
    out->text_colour[3] = 128;
    // Taken from the unclamped value, so the number can exceed the capacity while the bar stops at
    // full.
    out->value = hud_trunc(value + 0.5f);
    out->capacity = hud_trunc(capacity + 0.5f);
}

void pit_unpack_tyre_masks(const uint8_t *field, int32_t out[2])
{
    if (!out)
        return;
    // Cleared first, so a null field yields two empty masks.
    out[0] = out[1] = 0;
    if (!field)
        return;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 13; j++) {
            // Bits count from the low end of each byte: i = 1, j = 0 gives bit 77, byte 9 bit 5.
            // The last is bit 89, so field needs 12 bytes.
            int n = 64 + 13 * i + j;
            if (field[n / 8] >> (n % 8) & 1)
                out[i] |= 1 << j;
        }
}
