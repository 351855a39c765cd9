/*
 * Guest memory (wrap at the image end, aliasing above 32 MiB, no image),
 * the unlifted-call hook and the override hook tables.
 */
#include "sim/core/guest_runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/fixture/fixture_guest_world.h"

TEST(GuestMemory, AccessesWrapAtTheImageEnd)
{
    GuestWorld world(0);
    // Starts two bytes before the end, so the low half lands in the last two bytes and the high
    // half at addresses 0 and 1.
    guest_write_u32(0x1FFFFFE, 0x11223344);
    EXPECT_EQ(world.image[0x1FFFFFE], 0x44);
    EXPECT_EQ(world.image[0x1FFFFFF], 0x33);
    EXPECT_EQ(world.image[0], 0x22);
    EXPECT_EQ(world.image[1], 0x11);
    EXPECT_EQ(guest_read_u32(0x3FFFFFE), guest_read_u32(0x1FFFFFE));
    EXPECT_EQ(guest_read_u32(0x1FFFFFE), 0x11223344u);

    /* every width, little-endian and unaligned, through an alias */
    guest_write_u64(0xFE000003, 0x0102030405060708ull);
    // Addresses count modulo 0x2000000, and 0xFE000000 is a multiple of that, so 0xFE000003 means
    // byte 3.
    EXPECT_EQ(world.image[3], 0x08);
    EXPECT_EQ(world.image[10], 0x01);
    EXPECT_EQ(guest_read_u64(3), 0x0102030405060708ull);
    EXPECT_EQ(guest_read_u16(0x2000004), 0x0607);
    // Still reads the first write: 0x33 is the image's last byte and 0x22 its first, because the
    // 64-bit write touched only bytes 3 to 10.
    EXPECT_EQ(guest_read_i16(0x1FFFFFF), int16_t(0x2233));
    guest_write_i8(0x1FFFFFF, -2);
    EXPECT_EQ(guest_read_u8(0x3FFFFFF), 0xFE);
    guest_write_u64(0x1FFFFFC, 0xAABBCCDDEEFF0011ull);
    EXPECT_EQ(guest_read_u64(0x1FFFFFC), 0xAABBCCDDEEFF0011ull);
    // Four bytes fit before the end and four wrap, so the top byte lands at address 3, over the
    // 0x08 checked earlier.
    EXPECT_EQ(world.image[3], 0xAA);

    /* floats keep their pattern, exponent 255 included */
    guest_write_u32(0x100, 0x7F812345);
    // To the host this pattern is a signalling NaN; any step that quieted it on the way would set
    // a mantissa bit and change the pattern.
    guest_write_f32(0x104, guest_read_f32(0x100));
    EXPECT_EQ(guest_read_u32(0x104), 0x7F812345u);
}

TEST(GuestMemory, FieldsEndingAtTheImageEndStayInsideIt)
{
    /* the last address at which each width still fits, direct and
     * through aliases from above the image */
    struct {
        uint32_t at;
        int width;
    } cases[] = {{0x1FFFFFE, 2}, {0x1FFFFFC, 4}, {0x1FFFFF8, 8}, {0x3FFFFF8, 8}, {0xFFFFFFFC, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        GuestWorld world(0);
        // Marks the first eight bytes, the widest access tested, so a write that spills over the
        // end shows.
        std::memset(world.image.data(), 0xCC, 8);
        // Byte i of this value is 0x11 * (i + 1), counted from the low end, which the loop below
        // relies on.
        uint64_t v = 0x8877665544332211ull;
        if (c.width == 2)
            guest_write_u16(c.at, (uint16_t)v);
        else if (c.width == 4)
            guest_write_u32(c.at, (uint32_t)v);
        else
            guest_write_u64(c.at, v);
        for (int i = 0; i < c.width; i++)
            EXPECT_EQ(world.image[GUEST_IMAGE_SIZE - c.width + i], uint8_t(0x11 * (i + 1))) << i;
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(world.image[i], 0xCC) << "nothing wraps to the start";
        uint64_t back = c.width == 2 ? guest_read_u16(c.at) : c.width == 4 ? guest_read_u32(c.at) : guest_read_u64(c.at);
        // Width 8 is handled apart because shifting a 64-bit value by 64 is undefined.
        uint64_t mask = c.width == 8 ? ~0ull : (1ull << (8 * c.width)) - 1;
        EXPECT_EQ(back, v & mask);
        // For 0xFFFFFFFC the 32-bit sum itself wraps to 0; the other cases reach the first byte
        // through the image's own wrap.
        EXPECT_EQ(guest_read_u8(c.at + (uint32_t)c.width), 0xCC) << "the next byte is the image's first";
    }
}

TEST(GuestMemory, CopiesWrapByRuns)
{
    GuestWorld world(0);
    std::vector<uint8_t> bytes(300);
    // Values repeat after 256: byte 255 of the source is 0 and byte 256 is 1, which gives the
    // expected bytes on both sides of the image end.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i + 1);
    guest_copy_in(0x1FFFF00, bytes.data(), bytes.size()); /* 256 bytes at the end, 44 at the start */
    EXPECT_EQ(world.image[0x1FFFFFF], 0);
    EXPECT_EQ(world.image[0x1FFFF00], 1);
    EXPECT_EQ(world.image[0], uint8_t(257));
    EXPECT_EQ(world.image[43], uint8_t(300));
    std::vector<uint8_t> back(300);
    // Reads back through the alias one image size higher, so the copy out must wrap at the same
    // place as the copy in.
    guest_copy_out(back.data(), 0x3FFFF00, back.size());
    EXPECT_EQ(back, bytes);

    guest_fill(0x1FFFFFE, 0x5A, 4);
    EXPECT_EQ(guest_read_u32(0x1FFFFFE), 0x5A5A5A5Au);
    // Byte 2 still holds source byte 258 from the copy, 259 cut to 3.
    EXPECT_EQ(world.image[2], uint8_t(259)) << "the fill stops after four bytes";

    /* a copy longer than the image wraps more than once */
    std::vector<uint8_t> big(GUEST_IMAGE_SIZE + 8, 0x77);
    // From 0x10 the first run reaches the image end and the remaining 24 bytes fill 0 to 0x17, so
    // the word at 0x14 is the last one written.
    guest_copy_in(0x10, big.data(), big.size());
    EXPECT_EQ(guest_read_u32(0x14), 0x77777777u);
}

TEST(GuestMemory, NoImageReadsZeroAndDropsWrites)
{
    GuestWorld world(0);
    // Takes the image away while the world still owns it; the base is put back below before the
    // image is checked for writes that got through.
    guest_runtime()->base = nullptr;
    guest_write_u32(0x1000, 1);
    guest_write_u8(0x1000, 1);
    guest_fill(0, 1, 64);
    uint8_t one = 1;
    guest_copy_in(0, &one, 1);
    EXPECT_EQ(guest_read_u32(0x1000), 0u);
    EXPECT_EQ(guest_read_u8(0x1000), 0u);
    EXPECT_EQ(guest_ptr(0x1000), nullptr);
    // Filled with nines so that zeros written by the copy differ from a buffer left untouched.
    uint8_t out[4] = {9, 9, 9, 9};
    guest_copy_out(out, 0, 4);
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    guest_runtime()->base = world.image.data();
    EXPECT_EQ(world.image[0x1000], 0);
    EXPECT_EQ(guest_ptr(0x2001000), world.image.data() + 0x1000);
}

TEST(GuestRuntime, UnliftedCallWithoutAndWithHook)
{
    GuestWorld world(0);
    // A stale result, which a call without a hook must clear as well.
    guest_runtime()->result = 77;
    testing::internal::CaptureStderr();
    float r1 = guest_call_unlifted(0x12345678, 1, 2, 3.0f, 4.0f);
    // A second function without a hook returns 0 too but adds no line. The exact match of the
    // captured text needs the first call above to be the first without a hook in this process.
    float r2 = guest_call_unlifted(0x35AF10, 1, 2, 0.0f, 0.0f);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r1, 0.0f);
    EXPECT_EQ(r2, 0.0f);
    EXPECT_EQ(guest_runtime()->result, 0u);
    EXPECT_EQ(err, "sim: no unlifted-call hook for 0x12345678\n") << "once per process";

    world.record_hooks();
    // Answers and results are keyed by function address: the answer is the float returned, the
    // result goes into the runtime.
    world.answers[0x3F7E20] = 0.25f;
    world.results[0x3F7E20] = 9;
    // The call's parameters carry only a0, a1 and two floats; a2 and a3 travel through the
    // runtime, and the record must pick them up there.
    guest_runtime()->a2 = 5;
    guest_runtime()->a3 = 6;
    guest_runtime()->result = 77;
    EXPECT_EQ(guest_call_unlifted(0x3F7E20, 0x1C00000, 2, 0.5f, 0.0f), 0.25f);
    EXPECT_EQ(guest_runtime()->result, 9u);
    // This address has no entry in either map, so the 9 left by the previous call must not
    // survive.
    EXPECT_EQ(guest_call_unlifted(0x344040, 7, 0, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(guest_runtime()->result, 0u) << "cleared before the hook runs";
    ASSERT_EQ(world.unlifted_calls.size(), 2u);
    const GuestWorld::UnliftedCall &c = world.unlifted_calls[0];
    EXPECT_EQ(c.fn, 0x3F7E20u);
    EXPECT_EQ(c.a0, 0x1C00000u);
    EXPECT_EQ(c.a1, 2u);
    EXPECT_EQ(c.f0, 0.5f);
    EXPECT_EQ(c.a2, 5u);
    EXPECT_EQ(c.a3, 6u);
}

namespace {
// Counts the calls of each hook. The hooks get it through their user pointer, so two instances
// show which pointer a hook was given.
struct Seen {
    int driver_input = 0, native_check = 0, rumble = 0, laps = 0, wheel = 0, surface = 0;
};
int seen_driver_input(void *user, uint32_t, uint8_t *controls, const uint8_t *)
{
    static_cast<Seen *>(user)->driver_input++;
    // Writes to the buffer so the test can tell that the caller's own array reached the hook.
    controls[0] = 1;
    return 1;
}
int seen_native_check(void *user, uint32_t, int16_t *, int32_t flag)
{
    static_cast<Seen *>(user)->native_check++;
    // Hands the flag back, so the answer shows that the argument was passed on.
    return flag;
}
int seen_rumble(void *user, uint32_t, uint8_t *, uint8_t *)
{
    static_cast<Seen *>(user)->rumble++;
    return 1;
}
void seen_lap(void *user, uint32_t, int32_t, uint32_t, int32_t, uint32_t) { static_cast<Seen *>(user)->laps++; }
void seen_wheel(void *user, uint32_t, uint32_t) { static_cast<Seen *>(user)->wheel++; }
void seen_surface(void *user, uint32_t, uint32_t, uint32_t) { static_cast<Seen *>(user)->surface++; }
} // namespace

TEST(SimHooks, SettersCopyAndNullRestoresTheNothingAnswers)
{
    GuestWorld world(0);
    uint8_t controls[32] = {}, mailbox[32] = {}, vibration[16] = {};
    int16_t switches[2] = {1, 1};

    /* nothing set: nothing handled, nothing called */
    EXPECT_EQ(sim_hook_driver_input(1, controls, mailbox), 0);
    EXPECT_EQ(sim_hook_native_input_check(1, switches, 1), 0);
    EXPECT_EQ(sim_hook_rumble(1, vibration, world.image.data()), 0);
    sim_hook_lap_event(1, 0, 0, 1, 0);
    sim_hook_wheel_effect(1, 2);
    sim_hook_surface_effect(1, 2, 3);

    Seen seen, events;
    // The lap hook has a user pointer of its own, set after the three input hooks; pointing it at
    // a second counter exposes a mix-up.
    SimHooks h = {&seen, seen_driver_input, seen_native_check, seen_rumble, &events, seen_lap};
    sim_set_hooks(&h);
    h.user = nullptr; /* the table was copied */
    SimEffectHooks e = {&seen, seen_wheel, nullptr};
    sim_set_effect_hooks(&e);
    EXPECT_EQ(sim_hook_driver_input(1, controls, mailbox), 1);
    EXPECT_EQ(controls[0], 1);
    EXPECT_EQ(sim_hook_native_input_check(1, switches, 1), 1);
    EXPECT_EQ(sim_hook_rumble(1, vibration, world.image.data()), 1);
    sim_hook_lap_event(1, 0, 0, 1, 0);
    sim_hook_wheel_effect(1, 2);
    sim_hook_surface_effect(1, 2, 3); /* unset member: nothing */
    // One call from each of four different hooks.
    EXPECT_EQ(seen.driver_input + seen.native_check + seen.rumble + seen.wheel, 4);
    EXPECT_EQ(seen.surface, 0);
    EXPECT_EQ(events.laps, 1) << "the lap hook gets the event user";
    // Changes the local table, then installs it again to bring the missing member into use.
    e.surface_effect = seen_surface;
    sim_set_effect_hooks(&e);
    sim_hook_surface_effect(1, 2, 3);
    EXPECT_EQ(seen.surface, 1);

    /* the live tables: a saved field put back in place takes effect */
    SimHooks saved = *sim_hooks();
    // Edits the installed table in place, without going through the setter.
    sim_hooks()->rumble = nullptr;
    EXPECT_EQ(sim_hook_rumble(1, vibration, world.image.data()), 0);
    *sim_hooks() = saved;
    EXPECT_EQ(sim_hook_rumble(1, vibration, world.image.data()), 1);

    sim_set_hooks(nullptr);
    sim_set_effect_hooks(nullptr);
    EXPECT_EQ(sim_hooks()->user, nullptr);
    EXPECT_EQ(sim_hook_driver_input(1, controls, mailbox), 0);
    sim_hook_wheel_effect(1, 2);
    // The counters stay at one, so the calls after the reset reached neither hook.
    EXPECT_EQ(seen.driver_input, 1);
    EXPECT_EQ(seen.wheel, 1);
}
