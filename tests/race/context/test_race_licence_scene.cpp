/*
 * The licence scene's staff, fade and places, the demonstration loop,
 * the pregrid cue, the lens through the presentation's hook, and the
 * palette variant of a model image (a small MDLS built here, with lying
 * offsets refused).
 */
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "race/race.h"
#include "tools/fixture/fixture.h"

#include <math.h>
#include <string.h>

#include <vector>

// Steps the staff's state by hand, without a race. A state set up with 0 stays inert: it names no
// motion, and neither an outcome nor a step of 5 s moves it. One set up with 3 waits without limit
// and runs its phases once an outcome is set.
TEST(RaceLicenceScene, StaffWaitForTheOutcomeThenPlayIt)
{
    LicenceStaffState none;
    race_licence_staff_init(&none, 0, 1);
    EXPECT_EQ(race_licence_staff_motion(&none, 0), nullptr);
    race_licence_set_outcome(&none, 1);
    race_licence_staff_step(&none, 5.0f);
    EXPECT_EQ(none.outcome, 0);
    EXPECT_EQ(none.phase, 0);
    EXPECT_FALSE(race_licence_camera_on(&none));

    LicenceStaffState s;
    race_licence_staff_init(&s, 3, 4);
    // The 4 passed in comes back as 1, as it would in a cycle of three cameras.
    EXPECT_EQ(s.camera_cycle, 1);
    EXPECT_EQ(s.cue, 5);
    EXPECT_EQ(s.flag_a, 1);
    // 600 steps of 1/60 s are 10 s, which shows that the wait does not time out by itself.
    for (int i = 0; i < 600; i++)
        race_licence_staff_step(&s, 1.0f / 60.0f);
    EXPECT_EQ(s.phase, 0) << "no outcome, no phase";
    EXPECT_STREQ(race_licence_staff_motion(&s, 1), "license_stand_staff_1");
    // Outcome 0 is a result too, the failed one, as the motion name checked below shows; it must
    // not be read as undecided.
    race_licence_set_outcome(&s, 0);
    int began = 0, cues = 0;
    for (int i = 0; i < 600; i++) {
        race_licence_staff_step(&s, 1.0f / 60.0f);
        // Summing over the steps checks that the start of the outcome is reported on exactly one
        // of them; cue 7 is counted the same way.
        began += race_licence_outcome_began(&s);
        cues += s.cue == 7;
    }
    EXPECT_EQ(began, 1);
    EXPECT_EQ(cues, 1);
    EXPECT_EQ(s.phase, 3);
    // The camera takes the cycle's value 1 and the cycle moves on to 2. The sequence names count
    // from one, so camera 1 is license_cam02_seq.
    EXPECT_EQ(s.camera, 1);
    EXPECT_EQ(s.camera_cycle, 2);
    EXPECT_EQ(s.flag_a, 0);
    EXPECT_EQ(s.flag_b, 1);
    EXPECT_STREQ(race_licence_staff_motion(&s, 0), "license_failed_master");
    // The staff are numbered 0 to 2, so index 3 gives null and not a name.
    EXPECT_EQ(race_licence_staff_motion(&s, 3), nullptr);
    EXPECT_STREQ(race_licence_staff_camera(&s), "license_cam02_seq");
    EXPECT_TRUE(race_licence_camera_on(&s));

    LicenceSceneFade fade;
    race_licence_fade_reset(&fade);
    race_licence_scene_fade(&fade, 1, 0, 1, 1.0f / 60.0f);
    EXPECT_EQ(fade.rate, -0.5f);
    // 240 steps are 4 s. At -0.5 a second a fall from 1 takes 2 s, so the exact 0 afterwards shows
    // that the level is held at the bottom.
    for (int i = 0; i < 240; i++)
        race_licence_scene_fade(&fade, 1, 1, 1, 1.0f / 60.0f);
    EXPECT_EQ(fade.level, 0.0f);
    // A time step of 0 moves no level, which leaves the change of rate from -0.5 to 1.0 to be seen
    // alone.
    race_licence_scene_fade(&fade, 1, 1, 2, 0.0f);
    EXPECT_EQ(fade.rate, 1.0f);

    // The expression comes to 0.125, the cube of 0.5. An input of 2 is held at 1, where a bare
    // cube would give 8.
    EXPECT_EQ(race_ease_cubic(0.5f), 1.0f - (1.0f - 0.125f));
    EXPECT_EQ(race_ease_cubic(2.0f), 1.0f);
}

TEST(RaceLicenceScene, StaffPlacesBesideTheCar)
{
    const float points[2][2] = {{-4.0f, 10.0f}, {4.0f, 12.0f}};
    LicenceStaffPlace p[3];
    race_licence_staff_places(1.0f, 2.0f, 0.0f, points, p);
    // The first figure stands 0.5 beyond the second point's x of 4. With x = -1 the side flips, to
    // 0.5 beyond the first point's -4, and the heading changes sign.
    EXPECT_EQ(p[0].x, 4.5f);
    EXPECT_EQ(p[0].z, 2.0f);
    EXPECT_EQ(p[0].heading, -1.57f);
    EXPECT_EQ(p[1].x, 4.75f);
    EXPECT_EQ(p[1].z, 3.0f);
    // The heading is atan2 of the x and z differences, so this figure faces the given position (1,
    // 2) from (4.75, 3).
    EXPECT_NEAR(p[1].heading, atan2f(1.0f - 4.75f, -1.0f), 1e-6f);
    EXPECT_EQ(p[2].x, -4.75f);
    EXPECT_EQ(p[2].z, 10.0f);
    race_licence_staff_places(-1.0f, 2.0f, 0.0f, points, p);
    EXPECT_EQ(p[0].x, -4.5f);
    EXPECT_EQ(p[0].heading, 1.57f);
}

TEST(RaceLicenceScene, DemonstrationRestartsOncePerLoop)
{
    DemoCycle d = {};
    race_demo_cycle_end(&d, 1);
    EXPECT_EQ(d.countdown, 2);
    int restarts = 0;
    for (int step = 0; step < 600; step++) {
        // The loop plays the caller's part: it answers a request by clearing restart_issued and
        // setting restarted. One end of the demonstration must then bring one restart in 600
        // steps.
        if (race_demo_cycle_step(&d)) {
            restarts++;
            d.restart_issued = 0;
            d.restarted = 1;
        }
        race_demo_cycle_end(&d, 0);
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(d.fade_level, 0.0f) << "faded back in";
    EXPECT_EQ(d.fade_duration, 0.0f);

    // The cue drops by one each 60 frames and stops at 1: 179 / 60 is 2, so 5 - 2 = 3, while 240
    // and 10000 both give 1.
    const struct {
        int32_t frames, cue;
    } cues[] = {{0, 5}, {59, 5}, {60, 4}, {179, 3}, {239, 2}, {240, 1}, {10000, 1}};
    for (const auto &c : cues)
        EXPECT_EQ(race_pregrid_cue(c.frames), c.cue) << c.frames;
}

TEST(RaceLicenceScene, LensThroughThePresentation)
{
    float focal = 1, second = 1;
    race_set_present_hooks(nullptr);
    // Both values start at 1, so the zeros show that they are written even when no hook is set.
    race_lens_from_radians(1.0f, &focal, &second);
    EXPECT_EQ(focal, 0.0f);
    EXPECT_EQ(second, 0.0f);
    RacePresentHooks hooks = {};
    // Hands the angle straight back as the focal value, which makes visible that the hook is given
    // degrees: half of pi goes in and 90 comes out.
    hooks.cam_lens_from_fov = [](void *, float fov, float *f, float *s) {
        *f = fov;
        *s = 2.0f;
        return fov;
    };
    race_set_present_hooks(&hooks);
    race_lens_from_radians(3.1415925f / 2.0f, &focal, &second);
    EXPECT_NEAR(focal, 90.0f, 1e-4f);
    EXPECT_EQ(second, 2.0f);
    race_set_present_hooks(nullptr);
}

namespace {

/* An MDLS image of two palette variants with one texture block whose
 * remap list moves register 1. */
std::vector<uint8_t> mdls_image()
{
    FixtureBuffer b;
    // The tag and 124 zero bytes make a header of 128, so the variant table that follows starts at
    // the 128 stored at offset 96.
    b.str("MDLS");
    b.zeros(124);
    b.bytes[44] = 2;                     /* variants */
    b.put_u16le(26, 1);                  /* variant records of 80 bytes */
    b.put_u16le(28, 1);                  /* blocks per group */
    b.put_u16le(30, 1);                  /* groups */
    b.put_u32le(96, 128);                /* variant table */
    b.u32le(200);
    b.u32le(280);                        /* 128: entries 0 and 1 */
    b.put_u32le(68, (uint32_t)b.size()); /* 136: the group offsets */
    b.u32le(140);
    b.u32le(400); /* 140: the group's block offsets */
    b.zeros(400 - b.size());
    /* 400: the block */
    size_t block = b.size();
    b.str("Tex1");
    b.zeros(60);
    b.put_u16le(block + 16, 0x100); /* CLUT base */
    b.put_u16le(block + 20, 2);     /* registers */
    b.put_u32le(block + 24, 64);    /* register table */
    b.put_u32le(block + 32, 144);   /* variant list */
    // Offsets inside the block count from its start: the registers fill 64 to 143, which puts the
    // variant list at 144, or 544 in the image.
    b.zeros(80);                    /* 464: two registers of 40 bytes */
    b.u32le(2);
    // Offset 0 means that variant 0 has no remap list; variant 1's lies 160 bytes into the block.
    b.u32le(0);
    b.u32le(160);                   /* 544: count, entries 0 and 1 */
    b.zeros(block + 160 - b.size());
    b.u16le(1);
    b.u32le(1u << 23 | 0x30u << 5 | 5u << 19 | 0x0Au); /* register 1 */
    std::vector<uint8_t> bytes = b.bytes;
    // Setting each bit of register 1's first eight bytes lets the test tell the fields that were
    // replaced from the bits that had to stay.
    for (int i = 0; i < 8; i++)
        bytes[block + 64 + 40 + i] = 0xFF;
    return bytes;
}

} // namespace

TEST(RaceLicenceScene, PaletteVariantPatchesTheRegisters)
{
    std::vector<uint8_t> image = mdls_image();
    std::vector<uint8_t> untouched = image;
    // The valid variants are 0 and 1. The comparison after it checks that a refused call has
    // written nothing.
    EXPECT_EQ(race_select_mdls_variant(image.data(), image.size(), 2), 0) << "v equal to the variant count";
    EXPECT_EQ(image, untouched);
    ASSERT_EQ(race_select_mdls_variant(image.data(), image.size(), 1), 1);
    // 280 is entry 1 of the variant table, copied into the header at 64; byte 45 holds the number
    // chosen.
    EXPECT_EQ(plat_read_u32le(image.data() + 64), 280u);
    EXPECT_EQ(image[45], 1);
    uint64_t word = plat_read_u64le(image.data() + 400 + 64 + 40);
    uint32_t high = (uint32_t)(word >> 32);
    EXPECT_EQ((uint32_t)word, 0xFFFFFFFFu) << "the low word stays";
    // The 14-bit field is the CLUT base plus the remap's own field: 0x100 + 0x30 = 0x130. The mask
    // drops the register number and the 5, which lie above those 14 bits after the shift.
    EXPECT_EQ(high >> 5 & 0x3FFF, (0x100u + ((1u << 23 | 0x30u << 5 | 5u << 19 | 0x0Au) >> 5)) & 0x3FFF);
    EXPECT_EQ(high >> 19 & 0xF, 5u);
    EXPECT_EQ(high >> 24 & 0x1F, 0x0Au);
    // The mask covers what the three fields leave over: bits 0 to 4, 23 and 29 to 31.
    EXPECT_EQ(high & 0xE080001Fu, 0xE080001Fu) << "the other bits stay";
    EXPECT_EQ(plat_read_u64le(image.data() + 400 + 64), 0u) << "register 0 has no remap";

    struct Lie {
        size_t at;
        uint32_t value;
    } lies[] = {{96, 0xFFFFFFF0u}, {132, 0x7FFFFFF0u}, {68, 100000}, {140, 0xFFFFFF00u}, {400 + 32, 0x10000},
                {400 + 152, 0x7FFF}, {400 + 144, 1}};
    // Each wrong value goes alone into a fresh image, so a refusal belongs to that value. Six are
    // offsets beyond the image's 566 bytes; the last shrinks the variant list to one entry, which
    // leaves variant 1 outside it.
    for (const Lie &l : lies) {
        std::vector<uint8_t> bad = mdls_image();
        plat_write_u32le(bad.data() + l.at, l.value);
        EXPECT_EQ(race_select_mdls_variant(bad.data(), bad.size(), 1), 0) << "lie at " << l.at;
    }
    // 100 bytes end inside the 128-byte header, so even variant 0, which is in range, has to be
    // refused.
    std::vector<uint8_t> cut(image.begin(), image.begin() + 100);
    EXPECT_EQ(race_select_mdls_variant(cut.data(), cut.size(), 0), 0);
}
