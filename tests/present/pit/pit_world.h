/*
 * pit_world.h: a guest race for the pit scene's tests: one car whose pit
 * lane runs over the line, a nine-point pit-stop table, four wheels, and
 * a crew package whose level gates and labels the tests rely on.
 */
#ifndef KIVO_TESTS_PRESENT_PIT_PIT_WORLD_H
#define KIVO_TESTS_PRESENT_PIT_PIT_WORLD_H

#include "present/pit/pit.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_pit_motion.h"

#include "sim/core/guest_runtime.h"

#include <cstring>


inline constexpr uint32_t kCourseRecord = 0x1D00000u;
inline constexpr uint32_t kLineBlock = 0x1D01000u;
inline constexpr uint32_t kLineSet = 0x1D02000u;
inline constexpr uint32_t kPitLine = 0x1D03000u;
inline constexpr uint32_t kLapChain = 0x1D04000u;
inline constexpr float kLap = 5000.0f;

inline FixturePitSegment seg(float start, float length, int32_t level, const char *label = "")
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
inline FixturePitObject crew_object(int i, float hose_accel)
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
inline FixturePitBlock camera_block()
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

inline std::vector<uint8_t> crew_package(float hose_accel, const FixturePitBlock &camera)
{
    static const char *const idle[] = {"tiremanLF_1seq", "tiremanRF_1seq", "tiremanLR_1seq",
                                       "tiremanRR_1seq", "fuelman_1seq",   "lollipopman_1seq"};
    FixturePitBlock body;
    for (int i = 0; i < 6; i++) {
        body.objects.push_back(crew_object(i, hose_accel));
        body.named.push_back({idle[i], uint16_t(i), -1, 0});
    }
    return fixture_pit_package_write(body, camera);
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

    explicit PitWorld(float hose_accel = 0.0f, bool adln = false, const FixturePitBlock &camera = camera_block())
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

        std::vector<uint8_t> p = crew_package(hose_accel, camera);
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

#endif
