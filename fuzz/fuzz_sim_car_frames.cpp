/* fuzz_sim_car_frames.cpp: a few race frames of one car on the flat
 * harness surface over hostile input: the rule block, the car's
 * wheel-layout row and bytes of its built spec and of the car itself come
 * from the input, then the car runs its frames in the exact or the
 * native-float build. Hangs, host writes outside an array and undefined
 * arithmetic are what it looks for; guest values may be anything.
 *
 * Input: 384 rule bytes, 84 layout bytes, one control byte (bit 0 the
 * native-float build, bits 1-3 the frame count less one, bits 4-5 the
 * surface kind's low bits), then patches of three bytes each: a 16-bit
 * offset (top bit set: into the car, else into the spec, each modulo its
 * size) and the byte to store. The car is placed and built by the set-up
 * road before the spec and car patches; the rule and layout bytes are in
 * place before it is built. */
#include <stddef.h>
#include <stdint.h>

#include "sim/car/car.h"
#include "tools/fixture/fixture_car_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t head = GUEST_RULE_BLOCK_SIZE + GUEST_WHEEL_LAYOUT_SIZE + 1;
    if (size < head)
        return 0;
    const uint8_t control = data[head - 1];
    CarHarness h(1, (control & 1) != 0);
    guest_copy_in(GUEST_RULE_BLOCK, data, GUEST_RULE_BLOCK_SIZE);
    guest_copy_in(GUEST_WHEEL_LAYOUTS, data + GUEST_RULE_BLOCK_SIZE, GUEST_WHEEL_LAYOUT_SIZE);
    h.surface = uint8_t((control >> 4) & 3);
    h.place(0, 1.0f, 2.0f, 0.25f);
    const uint32_t car = h.car(0), spec = h.spec(0);
    for (size_t at = head; at + 3 <= size; at += 3) {
        uint32_t offset = uint32_t(data[at]) | uint32_t(data[at + 1] & 0x7F) << 8;
        if (data[at + 1] & 0x80)
            guest_write_u8(car + offset % GUEST_CAR_SIZE, data[at + 2]);
        else
            guest_write_u8(spec + offset % GUEST_CAR_SPEC_SIZE, data[at + 2]);
    }
    h.controls[0].throttle = 0.75f;
    h.controls[0].steer = 0.1f;
    h.frames(1 + ((control >> 1) & 7));
    return 0;
}
