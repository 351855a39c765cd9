/* fuzz_sim_car_frames.cpp: a few race frames of one car on the flat
 * harness surface over hostile input: the rule block, the car's
 * wheel-layout row and bytes of its built spec and of the car itself come
 * from the input, then the car runs its frames in the exact or the
 * native-float build. Hangs, host writes outside an array and undefined
 * arithmetic are what it looks for; guest values may be anything.
 *
 * Input: 384 rule bytes, 84 layout bytes, one control byte (bit 0 the
 * native-float build, bits 1-3 the frame count less one, bits 4-5 the
 * surface kind's low bits), four control bytes (steer as int8 / 64,
 * throttle, brake and handbrake as byte / 255), then patches of four
 * bytes each: a target (low two bits: 0 the spec, 1 the car, 2 the race,
 * 3 the game's rule bytes at 0x620000), a 16-bit offset (modulo the
 * record's size) and the byte to store. The car is placed and built by
 * the set-up road before the patches; the rule and layout bytes are in
 * place before it is built.
 *
 * One harness per build is set up once; each input starts from its image
 * again (fuzz_guest_image.h). */
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_guest_image.h"
#include "fuzz/fuzz_options.h"
#include "sim/car/car.h"
#include "tools/fixture/fixture_car_harness.h"

namespace {

struct Build {
    CarHarness *harness;
    FuzzGuestImage image;
    GuestRuntime runtime;
};

/* The harness of a build as it was set up. */
CarHarness &fresh_harness(bool native_float)
{
    static Build builds[2];
    Build &b = builds[native_float];
    if (!b.harness) {
        b.harness = new CarHarness(1, native_float);
        b.image = fuzz_guest_image_create(b.harness->world.image.data());
        std::vector<uint8_t>().swap(b.harness->world.image);
        guest_runtime()->base = b.image.base;
        b.runtime = *guest_runtime();
    }
    fuzz_guest_image_reset(&b.image);
    *guest_runtime() = b.runtime;
    CarHarness &h = *b.harness;
    h.ground = 0.0f;
    h.contact_flags = 0;
    h.controls.assign(1, CarHarnessControls{});
    h.setup_built.assign(1, false);
    return h;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_use_plain_schedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t head = GUEST_RULE_BLOCK_SIZE + GUEST_WHEEL_LAYOUT_SIZE + 5;
    if (size < head)
        return 0;
    const uint8_t control = data[head - 5];
    const uint8_t *pedals = data + head - 4;
    CarHarness &h = fresh_harness((control & 1) != 0);
    guest_copy_in(GUEST_RULE_BLOCK, data, GUEST_RULE_BLOCK_SIZE);
    guest_copy_in(GUEST_WHEEL_LAYOUTS, data + GUEST_RULE_BLOCK_SIZE, GUEST_WHEEL_LAYOUT_SIZE);
    h.surface = uint8_t((control >> 4) & 3);
    h.place(0, 1.0f, 2.0f, 0.25f);
    const uint32_t car = h.car(0), spec = h.spec(0);
    for (size_t at = head; at + 4 <= size; at += 4) {
        uint32_t offset = uint32_t(data[at + 1]) | uint32_t(data[at + 2]) << 8;
        switch (data[at] & 3) {
        case 0: guest_write_u8(spec + offset % GUEST_CAR_SPEC_SIZE, data[at + 3]); break;
        case 1: guest_write_u8(car + offset % GUEST_CAR_SIZE, data[at + 3]); break;
        case 2: guest_write_u8(h.world.race + offset, data[at + 3]); break;
        default: guest_write_u8(0x620000u + offset, data[at + 3]); break;
        }
    }
    h.controls[0].steer = float(int8_t(pedals[0])) / 64.0f;
    h.controls[0].throttle = float(pedals[1]) / 255.0f;
    h.controls[0].brake = float(pedals[2]) / 255.0f;
    h.controls[0].handbrake = float(pedals[3]) / 255.0f;
    h.frames(1 + ((control >> 1) & 7));
    return 0;
}
