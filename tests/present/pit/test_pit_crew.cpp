/*
 * The pit crew on a guest race: the stop phase, who works and at which
 * level, the fuel man's hold at the filler, hoses and sound cues, the box
 * and stands, tyre timings and the pit random numbers.
 */
#include "tools/fixture/fixture_pit_world.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

int count_cue(const PitSoundCues &c, uint8_t cue)
{
    int n = 0;
    for (uint32_t i = 0; i < c.count; i++)
        n += c.cues[i] == cue;
    return n;
}

} // namespace

TEST(PitCrew, StopPhaseFromTheCar)
{
    PitWorld p;
    struct Case {
        uint8_t state;
        uint16_t timer, work;
        float distance;
        uint8_t bits;
        int32_t phase;
        const char *what;
    } cases[] = {
        {3, 721, 0, 4300, 0x10, 1, "timer 721"},
        {3, 720, 0, 4300, 0x10, 2, "720"},
        {3, 645, 0, 4300, 0x10, 2, "645"},
        {3, 644, 0, 4300, 0x10, 3, "644"},
        {3, 60, 0, 4300, 0x10, 3, "60"},
        {3, 59, 0, 4300, 0x10, 4, "59"},
        {3, 0, 0, 4300, 0x10, 5, "0 with the work done"},
        {3, 0, 0x40, 4300, 0x10, 1, "0 with work left"},
        {2, 300, 0, 4300, 0x10, 1, "entering"},
        {4, 300, 0, 4300, 0x10, 5, "leaving"},
        {1, 300, 0, 4300, 0x10, 0, "driving through"},
        {3, 300, 0, 4300, 0x00, 0, "not taking a stop"},
        {3, 300, 0, 4100, 0x10, 0, "before the lane's point 1"},
        {3, 300, 0, 300, 0x10, 3, "past the line, the lane over it"},
        {3, 300, 0, 700, 0x10, 0, "past the lane's end"},
    };
    // All rows share one world, so each row writes all five fields and nothing carries over. The
    // lane's points lie 200 m apart from 4000 to 5600 on a 5000 m lap. Distance 300 therefore
    // counts as 5300, inside the lane, and 700 as 5700, past its end; 4100 lies before point 1 at
    // 4200.
    for (const Case &c : cases) {
        guest_write_u8(p.car + 1387, c.state);
        guest_write_u16(p.car + 1470, c.timer);
        guest_write_u16(p.car + 1468, c.work);
        guest_write_f32(p.car + 1448, c.distance);
        guest_write_u8(p.car + 1461, c.bits);
        EXPECT_EQ(pit_get_stop_phase(p.car), c.phase) << c.what;
    }
    // The last row left the car past the lane's end, which gives 0 by itself. With state, bit and
    // distance valid again and the timer still 300, the phase would be 3, so the 0 comes from the
    // byte at 1462.
    guest_write_u8(p.car + 1387, 3);
    guest_write_u8(p.car + 1461, 0x10);
    guest_write_f32(p.car + 1448, 4300.0f);
    guest_write_u8(p.car + 1462, 1);
    EXPECT_EQ(pit_get_stop_phase(p.car), 0) << "finished";
    EXPECT_EQ(pit_get_stop_phase(0), 0);
    EXPECT_EQ(pit_is_refuelling(0x100, 90), 1);
    EXPECT_EQ(pit_is_refuelling(0x100, 646), 0);
    EXPECT_EQ(pit_is_refuelling(0x000, 300), 0);
}

TEST(PitCrew, WhoWorksAndAtWhichLevel)
{
    struct Case {
        bool change_tyres;
        uint8_t layout_kind;
        float lollipop_from, lollipop_to;
        bool tyre_men_idle;
        int idle_man; /* -1 none */
        const char *what;
    } cases[] = {
        {true, 0, 1.0f, 2.0f, false, -1, "tyres changed: the lollipop man waits at level 1"},
        {false, 0, 2.0f, 3.0f, true, -1, "no tyre change: level 2 from phase 2"},
        {true, 3, 1.0f, 2.0f, false, 3, "three wheels, one rear: the right-rear man idles"},
        {true, 1, 1.0f, 2.0f, false, 1, "two wheels: the right-front man idles"},
    };
    for (const Case &c : cases) {
        PitWorld p;
        guest_write_u8(0x620478u, c.layout_kind);
        p.load();
        pit_crew_apply_menu(&p.crew, c.change_tyres, 1);
        p.entering();
        // Half a second of entering, then 2.5 s at timer 700. step() does not count the timer
        // down, so the stop stays in phase 2. The lollipop man's clip time tells his level: [1, 2)
        // is his level-1 segment and [2, 3) his level-2 one.
        for (int i = 0; i < 30; i++)
            p.step();
        p.stopped(700);
        for (int i = 0; i < 150; i++)
            p.step();
        EXPECT_EQ(p.crew.phase, 2) << c.what;
        EXPECT_GE(p.time(5), c.lollipop_from) << c.what;
        EXPECT_LT(p.time(5), c.lollipop_to) << c.what;
        for (int m = 0; m < 4; m++) {
            bool idle = c.tyre_men_idle || m == c.idle_man;
            EXPECT_EQ(p.crew.active[m], idle ? 0 : 1) << c.what << " man " << m;
            if (idle)
                EXPECT_EQ(p.time(m), 0.0f) << c.what << " man " << m;
            else
                EXPECT_GE(p.time(m), 1.0f) << c.what << " man " << m; /* held in "release" */
        }
    }
}

TEST(PitCrew, FuelManHoldsAtTheFillerThenMirrors)
{
    PitWorld p;
    p.load();
    p.entering();
    p.step();
    p.stopped(640, 0x100); /* phase 3, refuelling */
    int fuel_cues = 0, refuel_frames = 0;
    for (int i = 0; i < 240; i++) {
        PitSoundCues c = p.step();
        fuel_cues += count_cue(c, 69);
        refuel_frames += c.refuel != 0;
    }
    EXPECT_EQ(fuel_cues, 1) << "the level changed to 1 once";
    EXPECT_GT(refuel_frames, 100);
    /* segment [1, 3), the filler at half height: held just past 2 */
    float t0 = p.time(4);
    // The refuel segment is 2 s long, so half height means 1 + 2 x 0.5 = 2. The hold takes effect
    // on the first frame past that, and a frame is 1/60 = 0.0167 s, hence the upper bound of 2.02.
    EXPECT_GT(t0, 2.0f);
    EXPECT_LT(t0, 2.02f);
    EXPECT_EQ(p.crew.refuel_out, 1);
    /* done (phase 3 out of the window, refuelled once: level 2): from the
     * mirror time 2 x 3 - t0 - dt, advanced by dt */
    p.stopped(80, 0x100);
    // 3 is where the refuel segment ends, and the jump mirrors the time around it: held at 2.01,
    // the clip goes on at 3.99, inside the level-2 segment [3, 4). Cue 69 marks the stop of
    // refuelling as well as its start.
    PitSoundCues c = p.step();
    EXPECT_EQ(count_cue(c, 69), 1) << "stops refuelling";
    EXPECT_EQ(c.refuel, 0u);
    EXPECT_NEAR(p.time(4), 6.0f - t0, 1e-4f);
}

TEST(PitCrew, FuelManIdlesWithoutRefuelling)
{
    /* in phase 3 outside the window, never having refuelled: level 0 */
    PitWorld q;
    q.load();
    q.entering();
    q.step();
    // The timer is the one used in the test above, where the fuel man does work; the difference is
    // the 0x100 bit. stopped() overwrites the work word, so the bit that entering() set is gone.
    q.stopped(640, 0);
    for (int i = 0; i < 120; i++)
        EXPECT_EQ(q.step().refuel, 0u);
    EXPECT_EQ(q.crew.fuel_started, 0);
    EXPECT_LT(q.time(4), 1.0f) << "kept in the level-0 segment";
}

TEST(PitCrew, HosesAndToolCues)
{
    struct Case {
        float accel;
        float offset_after;
        const char *what;
    } cases[] = {
        {0.005f, 0.0f, "an acceleration of 0.005 counts as none"},
        {1000.0f, 1.0f, "an offset that reaches 1 stops there"},
        {-1000.0f, -1.0f, "and -1"},
    };
    for (const Case &c : cases) {
        PitWorld p(c.accel);
        p.load();
        p.entering();
        int guns = 0, frames_with_guns = 0;
        // Sixty frames take the clips through about one second, past the cue at 0.5 once. The four
        // tyre men run in step, so their four cues fall in the same frame.
        for (int i = 0; i < 60; i++) {
            PitSoundCues k = p.step();
            guns += count_cue(k, 67);
            frames_with_guns += count_cue(k, 67) > 0;
        }
        EXPECT_EQ(guns, 4) << "each tyre man passes his cue once";
        EXPECT_EQ(frames_with_guns, 1);
        EXPECT_EQ(p.crew.hoses[0].offset_x, c.offset_after) << c.what;
        if (c.offset_after != 0.0f) {
            EXPECT_EQ(p.crew.hoses[0].speed_x, 0.0f) << c.what;
        }
        EXPECT_EQ(p.crew.hoses[0].offset_z, 0.0f) << "no z track";
    }
    PitWorld p;
    p.load();
    PitSoundCues k;
    pit_animate_crew(&p.crew, p.car, NAN, &k);
    EXPECT_EQ(k.count, 0u);
    pit_animate_crew(&p.crew, 0, 1.0f / 60.0f, &k);
    EXPECT_EQ(k.count, 0u);
}

TEST(PitCrew, PitRandomNumbers)
{
    /* from a model of the generator: seed (s + 1) x 17, u = s ^ rot16(s),
     * the float from the bits under u's leading one but the first */
    const float expect[] = {0.003845333121716976f, 0.06924638897180557f, 0.11465819180011749f,
                            0.042725738137960434f, 0.7605477571487427f,  0.9122529625892639f};
    // The floats are compared exactly and in the order of the draws. From -16 the seed goes to -15
    // x 17 = -255, then to -254 x 17 = -4318, and after the sixth draw it is -360554938, the hex
    // value checked at the end.
    int32_t seed = -16;
    for (float e : expect)
        EXPECT_EQ(pit_random_range(&seed, 0.0f, 1.0f), e);
    EXPECT_EQ(seed, int32_t(0xea825e46u));
}

TEST(PitBox, BoxStandsAndTimings)
{
    // Both table forms must give the same box: the older one has its first record at byte 4 and a
    // stride of 40, the ADLN one starts at 64 with a stride of 64.
    for (bool adln : {false, true}) {
        PitWorld p(0.0f, adln);
        /* tyres 0, 1, 2 of radius 0.2, 0.5, 0.32 */
        guest_write_f32(p.spec + 708, 0.2f);
        guest_write_f32(p.spec + 712, 0.5f);
        guest_write_f32(p.spec + 716, 0.32f);
        p.load(0);
        ASSERT_EQ(p.crew.set_up, 1);
        /* slot 0 is point 8 */
        EXPECT_EQ(p.crew.box[0], 80.0f) << adln;
        EXPECT_EQ(p.crew.box[1], 0.5f);
        EXPECT_EQ(p.crew.box[2], 108.0f);
        EXPECT_EQ(p.crew.box[3], 1.0f);
        EXPECT_EQ(p.seed, int32_t(0xfebc5fe5u)) << "five draws";
        // The draws are used in a fixed order: the first, 0.0038, goes to the left-front stand-off
        // and the fifth, 0.7605, to the fuel man's. An extra draw or a changed order would shift
        // these values and the seed checked above.
        EXPECT_NEAR(p.crew.stand_offs[0], 0.099999994f + 0.15f * 0.003845333f, 1e-6f);
        EXPECT_NEAR(p.crew.fuel_stand_off, 1.0999999f + 0.1f * 0.7605477f, 1e-6f);
        EXPECT_EQ(p.crew.tyre_size_blend[0], 1.0f);
        EXPECT_EQ(p.crew.tyre_size_blend[1], 0.0f);
        EXPECT_NEAR(p.crew.tyre_size_blend[2], 0.504f, 1e-3f);
        /* tire1 at 0.3: (0.259 - 0.25 + 0.3) / 0.3 */
        EXPECT_NEAR(p.crew.tyre_scale[0], 0.309f / 0.3f, 1e-5f);
        /* "release" starts at 1 */
        EXPECT_NEAR(p.crew.wheel_windows[0].release_start, 1.71666664f, 1e-6f);
        EXPECT_NEAR(p.crew.wheel_windows[0].release_rate, 6.0f, 1e-3f);
        EXPECT_EQ(p.crew.wheel_windows[0].fix_start, -1.0f) << "no \"fix\" label";
        EXPECT_EQ(p.crew.wheel_windows[0].fix_rate, 1.0f);
        /* the left-front man at the wheel's outside, waiting farther out */
        EXPECT_NEAR(p.crew.stands[0].x, -0.8f - 0.125f - p.crew.stand_offs[0], 1e-6f);
        EXPECT_NEAR(p.crew.stands[0].z, -1.3f, 1e-6f);
        EXPECT_EQ(p.crew.stands[0].heading, 1.57075f);
        EXPECT_EQ(p.crew.stands[1].heading, 4.7122498f);
        /* no filler data: side 0 (right), the camera sequence for it */
        EXPECT_NEAR(p.crew.stands[4].x, 0.9f + 0.099999994f + 0.099999994f + p.crew.fuel_stand_off, 1e-5f);
        float cam[9], lens, fe, ft;
        // Each camera object in the fixture has its own eye x, so cam[0] tells which sequence was
        // chosen.
        ASSERT_EQ(cam_motion_get_camera(p.set, cam, &lens, &fe, &ft), 1);
        EXPECT_EQ(cam[0], 1.0f) << "pitcam_fuel_unknown_seq";
        /* a narrow body: the lollipop man at 1.708, before the car */
        EXPECT_EQ(p.crew.stands[5].x, 1.7079999f);
        EXPECT_NEAR(p.crew.stands[5].z, -3.1f, 1e-6f);
        EXPECT_EQ(p.crew.wheel_offsets[0][1], 0.3f);
        EXPECT_NEAR(p.crew.wheel_offsets[0][2], -1.3f, 1e-6f);
    }
}

TEST(PitBox, SlotThreeReadsPointFive)
{
    for (bool adln : {false, true}) {
        /* in the older form the record 40 x 5 bytes into the table */
        PitWorld q(0.0f, adln);
        // Slots count back from the table's last point: slot 3 is point 8 - 3 = 5, with x = 50, z
        // = 105 and heading 5 x 0.125. Its record starts at byte 4 + 5 x 40 = 204 in the older
        // form and at 64 + 5 x 64 = 384 in the other.
        q.load(3);
        EXPECT_EQ(q.crew.box[0], 50.0f) << adln;
        EXPECT_EQ(q.crew.box[2], 105.0f);
        EXPECT_EQ(q.crew.box[3], 0.625f);
    }
}

TEST(PitBox, FillerSideAndCamera)
{
    float cam[9], lens, fe, ft;
    {
        PitWorld p;
        /* the filler on the right, exactly at the front tyre man's z */
        p.info.extra_valid = 1;
        p.info.extra[3] = -1.0f;  /* L1: -L1 is the largest: side 0 */
        p.info.extra[5] = 0.0f;
        p.info.extra[2] = -1.3f;  /* J: the front tyre man's z */
        p.load();
        // The fuel man does not stay level with the filler here: at the front tyre man's own z of
        // -1.3 he is moved on to -1.8.
        EXPECT_NEAR(p.crew.stands[4].z, -1.3f - 0.49999997f, 1e-6f);
        ASSERT_EQ(cam_motion_get_camera(p.set, cam, &lens, &fe, &ft), 1);
        EXPECT_EQ(cam[0], 3.0f) << "pitcam_fuel_FR_seq";
    }
    /* a camera sequence the package lacks falls back to the tyre one */
    PitWorld q;
    q.info.extra_valid = 1;
    q.info.extra[3] = 1.0f; /* side 2, rear: pitcam_fuel_RL_seq */
    q.info.extra[2] = 0.5f;
    q.load();
    ASSERT_EQ(cam_motion_get_camera(q.set, cam, &lens, &fe, &ft), 1);
    EXPECT_EQ(cam[0], 2.0f) << "pitcam_tire_unknown_seq";
    EXPECT_NEAR(q.crew.stands[4].x, -0.9f - 0.099999994f - 0.099999994f - q.crew.fuel_stand_off, 1e-5f);
}

TEST(PitBox, NoBoxesLeavesTheRecord)
{
    struct Case {
        int32_t slot;
        bool boxes;
        const char *what;
    } cases[] = {{9, true, "slot above 8"}, {-1, true, "negative slot"}, {0, false, "pit-box word 0"}};
    for (const Case &c : cases) {
        PitWorld p;
        if (!c.boxes)
            guest_write_u16(p.race + 55900, 0);
        p.info.extra_valid = 1;
        p.info.extra[1] = 0.25f;
        pit_crew_reset(&p.crew, p.set);
        // With no box to use, the update still writes car and filler_lift. Putting the old values
        // of these two back lets the memcmp catch a change in any other byte of the record, and
        // the unchanged seed shows that nothing was drawn.
        PitCrew before = p.crew;
        int32_t seed = p.seed;
        pit_update_crew(&p.crew, p.car, c.slot, &p.info, 1, &p.seed);
        EXPECT_EQ(p.crew.car, p.car) << c.what;
        EXPECT_EQ(p.crew.filler_lift, 0.25f) << c.what;
        p.crew.car = before.car;
        p.crew.filler_lift = before.filler_lift;
        EXPECT_EQ(std::memcmp(&p.crew, &before, sizeof(before)), 0) << c.what;
        EXPECT_EQ(p.seed, seed) << c.what;
    }
}

TEST(PitCrew, KeepsTheCallersRoundingMode)
{
    PitWorld p;
    for (int mode : {FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        p.load();
        int after_load = std::fegetround();
        guest_write_u8(p.car + 1387, 2);
        std::fesetround(mode);
        p.step();
        int after_step = std::fegetround();
        int32_t seed = 1;
        std::fesetround(mode);
        pit_random_range(&seed, 0.1f, 0.3f);
        int after_draw = std::fegetround();
        // The modes are collected first and compared only after this, so the checks and later
        // tests run with normal rounding. Each call above gets its mode set afresh, so one that
        // fails to restore it cannot spoil the next result.
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after_load, mode);
        EXPECT_EQ(after_step, mode);
        EXPECT_EQ(after_draw, mode);
    }
}
