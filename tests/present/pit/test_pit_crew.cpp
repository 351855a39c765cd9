/*
 * The pit crew on a guest race: the stop phase, who works and at which
 * level, the fuel man's hold at the filler, hoses and sound cues, the box
 * and stands, tyre timings and the pit random numbers.
 */
#include "present/pit/pit.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_pit_motion.h"

#include "sim/core/guest_runtime.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kCourseRecord = 0x1D00000u;
constexpr uint32_t kLineBlock = 0x1D01000u;
constexpr uint32_t kLineSet = 0x1D02000u;
constexpr uint32_t kPitLine = 0x1D03000u;
constexpr uint32_t kLapChain = 0x1D04000u;
constexpr float kLap = 5000.0f;

FixturePitSegment seg(float start, float length, int32_t level, const char *label = "")
{
    FixturePitSegment g;
    g.clips = {0};
    g.start = start;
    g.length = length;
    g.level = level;
    g.label = label;
    return g;
}

/* Crew member i: one clip (a "wheel_gun" cue at 0.5, the node "tire1"
 * 0.3 behind, the hose acceleration) under a sequence of level gates. */
FixturePitObject crew_object(int i, float hose_accel)
{
    FixturePitObject o;
    FixturePitClip c;
    c.end_time = 1.0f;
    c.curves = {{{0.0f, hose_accel}}};
    c.cues = {{"wheel_gun", {{0.5f, 1.0f}}}};
    o.clips.push_back(c);
    FixturePitSequence q;
    q.length = 5.0f;
    if (i < 4)
        q.segments = {seg(0, 1, 0), seg(1, 2, 1, "release"), seg(3, 0.5f, 1, "tire_end"), seg(3.5f, 1.5f, 3)};
    else if (i == 4)
        q.segments = {seg(0, 1, 0), seg(1, 2, 1, "refuel"), seg(3, 1, 2), seg(4, 1, 3)};
    else
        q.segments = {seg(0, 1, 0), seg(1, 1, 1), seg(2, 1, 2), seg(3, 2, 3)};
    o.sequences.push_back(q);
    fixture_pit_values(o.stream, 5, 0, {0.0f, 0.0f, 0.3f});
    fixture_pit_node(o.stream, "tire1");
    fixture_pit_scalar(o.stream, "cable_accel_x", true, 0.0f);
    fixture_pit_op(o.stream, 1);
    return o;
}

/* Camera objects by eye x: 1 "pitcam_fuel_unknown_seq", 2
 * "pitcam_tire_unknown_seq", 3 "pitcam_fuel_FR_seq". */
FixturePitBlock camera_block()
{
    FixturePitBlock b;
    const char *names[] = {"pitcam_fuel_unknown_seq", "pitcam_tire_unknown_seq", "pitcam_fuel_FR_seq"};
    for (int i = 0; i < 3; i++) {
        FixturePitObject o;
        FixturePitClip c;
        c.end_time = 1.0f;
        o.clips.push_back(c);
        fixture_pit_values(o.stream, 11, 0, {float(i + 1), 0, 0, 0, 0, 0, 0, 1, 0});
        fixture_pit_values(o.stream, 10, 0, {1.0f});
        fixture_pit_op(o.stream, 1);
        b.objects.push_back(o);
        b.named.push_back({names[i], uint16_t(i), 0, 0});
    }
    return b;
}

std::vector<uint8_t> crew_package(float hose_accel = 0.0f)
{
    static const char *const idle[] = {"tiremanLF_1seq", "tiremanRF_1seq", "tiremanLR_1seq",
                                       "tiremanRR_1seq", "fuelman_1seq",   "lollipopman_1seq"};
    FixturePitBlock body;
    for (int i = 0; i < 6; i++) {
        body.objects.push_back(crew_object(i, hose_accel));
        body.named.push_back({idle[i], uint16_t(i), -1, 0});
    }
    return fixture_pit_package_write(body, camera_block());
}

/* One car in a race whose pit lane runs from 4000 to 5600 along a 5000 m
 * lap (over the line) and whose pit-stop table has nine points. */
struct PitWorld {
    GuestWorld w{1};
    uint32_t car = w.car(0), spec = w.spec(0), race = w.race;
    MotionSet *set = nullptr;
    PitCrew crew{};
    Car4Header info{};
    int32_t seed = -16;

    explicit PitWorld(float hose_accel = 0.0f, bool adln = false)
    {
        uint32_t holder = race + 55888;
        guest_write_u32(holder, kCourseRecord);
        guest_write_u32(holder + 8, kLineSet);
        guest_write_u16(holder + 12, 1);
        guest_write_u32(kCourseRecord + 156, kLineBlock);
        if (adln)
            std::memcpy(guest_ptr(kLineBlock), "ADLN", 4);
        guest_write_u32(kLineSet + 16, kPitLine);
        guest_write_i32(kPitLine, 9);
        uint32_t first = adln ? 64 : 4, stride = adln ? 64 : 40;
        for (uint32_t i = 0; i < 9; i++) {
            uint32_t p = kPitLine + first + stride * i;
            guest_write_f32(p + 4, 10.0f * float(i));   /* x */
            guest_write_f32(p + 8, -100.0f - float(i)); /* v: z = -v */
            guest_write_f32(p + 12, 0.5f);              /* height */
            guest_write_f32(p + 20, 4000.0f + 200.0f * float(i));
            guest_write_f32(p + 36, 0.125f * float(i)); /* heading */
        }
        guest_write_u32(race + 52184, kLapChain);
        guest_write_u32(kLapChain + 4, kLapChain + 0x100);
        guest_write_u32(kLapChain + 0x100 + 220, kLapChain + 0x200);
        guest_write_f32(kLapChain + 0x200 + 20, kLap);

        /* four wheels, tyres 0 ... 3, the fronts ahead of the centre */
        uint32_t layout = 0x620478u;
        for (uint32_t k = 0; k < 4; k++) {
            guest_write_u8(layout + 20 + k, uint8_t(k));
            guest_write_i8(layout + 60 + k, k < 2 ? 1 : -1);
            guest_write_f32(spec + 708 + 4 * k, 0.32f);
            guest_write_f32(spec + 724 + 4 * k, 0.25f);
            guest_write_f32(spec + 788 + 88 * k, 0.3f);
            guest_write_f32(car + 364 + 236 * k, (k & 1) ? 0.8f : -0.8f);
            guest_write_f32(car + 2304 + 4 * k, (k & 1) ? 0.8f : -0.8f);
        }
        guest_write_f32(spec + 0, 2.0f);  /* front length */
        guest_write_f32(spec + 4, 2.2f);  /* rear length */
        guest_write_f32(spec + 8, 1.8f);  /* body width */
        guest_write_f32(spec + 24, 2.6f); /* axle distance */
        guest_write_f32(spec + 80, 0.1f); /* centre offset */
        /* the car at the lane's start: y such that the filler height is 0.5 */
        guest_write_f32(car + 1364, 0.0f);
        guest_write_f32(car + 2188, 0.612f + 0.29f * 0.5f);
        guest_write_u8(car + 1461, 0x10);
        guest_write_f32(car + 1448, 4300.0f);

        std::vector<uint8_t> p = crew_package(hose_accel);
        set = pit_crew_motion_open(p.data(), p.size());
    }
    ~PitWorld() { cam_motion_destroy(set); }

    /* entering the box for tyres and fuel */
    void entering()
    {
        guest_write_u8(car + 1387, 2);
        guest_write_u16(car + 1468, 0x1C0);
    }

    void stopped(uint16_t timer, uint16_t work = 0)
    {
        guest_write_u8(car + 1387, 3);
        guest_write_u16(car + 1470, timer);
        guest_write_u16(car + 1468, work);
    }

    /* The race scene's load, as the race session makes it. */
    void load(int32_t slot = 0)
    {
        pit_crew_reset(&crew, set);
        pit_update_crew(&crew, car, slot, &info, 1, &seed);
    }

    /* One race step of the crew: the set-up with the stop's phase, then
     * the animation. */
    PitSoundCues step()
    {
        int32_t phase = pit_get_stop_phase(car);
        if (phase != 0) {
            int32_t kept = crew.phase;
            crew.phase = phase;
            pit_update_crew(&crew, car, 0, &info, 1, &seed);
            crew.phase = kept;
        }
        PitSoundCues cues;
        pit_animate_crew(&crew, car, 1.0f / 60.0f, &cues);
        return cues;
    }

    float time(int member) const { return cam_motion_get_time(set, member); }
};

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
    for (const Case &c : cases) {
        guest_write_u8(p.car + 1387, c.state);
        guest_write_u16(p.car + 1470, c.timer);
        guest_write_u16(p.car + 1468, c.work);
        guest_write_f32(p.car + 1448, c.distance);
        guest_write_u8(p.car + 1461, c.bits);
        EXPECT_EQ(pit_get_stop_phase(p.car), c.phase) << c.what;
    }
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
    EXPECT_GT(t0, 2.0f);
    EXPECT_LT(t0, 2.02f);
    EXPECT_EQ(p.crew.refuel_out, 1);
    /* done (phase 3 out of the window, refuelled once: level 2): from the
     * mirror time 2 x 3 - t0 - dt, advanced by dt */
    p.stopped(80, 0x100);
    PitSoundCues c = p.step();
    EXPECT_EQ(count_cue(c, 69), 1) << "stops refuelling";
    EXPECT_EQ(c.refuel, 0u);
    EXPECT_NEAR(p.time(4), 6.0f - t0, 1e-4f);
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
    int32_t seed = -16;
    for (float e : expect)
        EXPECT_EQ(pit_random_range(&seed, 0.0f, 1.0f), e);
    EXPECT_EQ(seed, int32_t(0xea825e46u));
}

TEST(PitBox, BoxStandsAndTimings)
{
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
        ASSERT_EQ(cam_motion_get_camera(p.set, cam, &lens, &fe, &ft), 1);
        EXPECT_EQ(cam[0], 1.0f) << "pitcam_fuel_unknown_seq";
        /* a narrow body: the lollipop man at 1.708, before the car */
        EXPECT_EQ(p.crew.stands[5].x, 1.7079999f);
        EXPECT_NEAR(p.crew.stands[5].z, -3.1f, 1e-6f);
        EXPECT_EQ(p.crew.wheel_offsets[0][1], 0.3f);
        EXPECT_NEAR(p.crew.wheel_offsets[0][2], -1.3f, 1e-6f);
    }
}

TEST(PitBox, FillerSideAndCamera)
{
    PitWorld p;
    /* the filler on the right, exactly at the front tyre man's z */
    p.info.extra_valid = 1;
    p.info.extra[3] = -1.0f;  /* L1: -L1 is the largest: side 0 */
    p.info.extra[5] = 0.0f;
    p.info.extra[2] = -1.3f;  /* J: the front tyre man's z */
    p.load();
    EXPECT_NEAR(p.crew.stands[4].z, -1.3f - 0.49999997f, 1e-6f);
    float cam[9], lens, fe, ft;
    ASSERT_EQ(cam_motion_get_camera(p.set, cam, &lens, &fe, &ft), 1);
    EXPECT_EQ(cam[0], 3.0f) << "pitcam_fuel_FR_seq";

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
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after_load, mode);
        EXPECT_EQ(after_step, mode);
        EXPECT_EQ(after_draw, mode);
    }
}
