/*
 * The pit camera: its level through a stop, the cut's variant and car
 * snapshot, and the camera points in their frames.
 */
#include "tools/fixture/fixture_pit_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* Clip 0: eye (1, 0, 0) in the box's frame, target at the car, lens 0.5;
 * clip 1: eye (0, 2, 0) with frame 6.4, target with frame 6.5; clip 2: a
 * zero up vector. The sequence: levels 4, 8 (the three clips), 12, 16
 * (clip 1), 20. */
FixturePitBlock pit_camera_block()
{
    struct Clip {
        float eye[3], eye_frame, target_frame, up[3];
    } clips[] = {{{1, 0, 0}, 1.0f, 0.0f, {0, 1, 0}}, {{0, 2, 0}, 6.4f, 6.5f, {0, 1, 0}}, {{0, 0, 0}, 1.0f, 1.0f, {0, 0, 0}}};
    FixturePitObject o;
    for (const Clip &c : clips) {
        /* one stream for all clips: its values come from the clip's curves */
        FixturePitClip clip;
        clip.end_time = 10.0f;
        for (float v : {c.eye[0], c.eye[1], c.eye[2], c.up[0], c.up[1], c.up[2], c.eye_frame, c.target_frame})
            clip.curves.push_back({{0.0f, v}});
        o.clips.push_back(clip);
    }
    /* camera record: eye from curves 0-2, target (0, 0, 0), up from curves 3-5 */
    fixture_pit_values(o.stream, 11, 0x1C7, {0, 1, 2, 0, 0, 0, 3, 4, 5});
    fixture_pit_values(o.stream, 10, 0, {0.5f});
    fixture_pit_scalar(o.stream, "CameraCoord", true, 6);
    fixture_pit_scalar(o.stream, "TargetCoord", true, 7);
    fixture_pit_op(o.stream, 1);
    FixturePitSequence q;
    q.length = 5.0f;
    const int32_t levels[] = {4, 8, 12, 16, 20};
    for (int i = 0; i < 5; i++) {
        FixturePitSegment g;
        g.start = float(i);
        g.length = 1.0f;
        g.level = levels[i];
        g.clips = i == 1 ? std::vector<int16_t>{0, 1, 2} : i == 3 ? std::vector<int16_t>{1} : std::vector<int16_t>{0};
        q.segments.push_back(g);
    }
    o.sequences.push_back(q);
    FixturePitBlock b;
    b.objects.push_back(o);
    b.named = {{"pitcam_fuel_unknown_seq", 0, -1, 0}, {"pitcam_tire_unknown_seq", 0, -1, 0}};
    return b;
}

struct CameraWorld : PitWorld {
    CameraWorld() : PitWorld(0.0f, false, pit_camera_block())
    {
        load();
        guest_write_f32(car + 2184, 80.0f);
        guest_write_f32(car + 2188, 0.5f);
        guest_write_f32(car + 2192, 120.0f); /* 12 m behind the box */
    }
};

} // namespace

TEST(PitCamera, LevelsThroughAStop)
{
    CameraWorld p;
    ASSERT_EQ(p.crew.camera_level, -1);
    p.crew.phase = 1;
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 4) << "coming in, far from the box";
    guest_write_f32(p.car + 2192, 112.0f);
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 8) << "within 5 m";
    guest_write_f32(p.car + 2192, 120.0f);
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 8) << "stays";
    float t = p.time(6);

    /* no tyre man works: straight to the first level-16 segment */
    p.crew.phase = 2;
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 16);
    EXPECT_EQ(p.time(6), 3.0f);
    EXPECT_LT(t, 3.0f);
    /* a tyre man working, not done */
    p.crew.active[0] = 1;
    p.crew.phase = 3;
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 14);
    p.crew.tyre_done[0] = 1;
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 16);
    p.crew.phase = 5;
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, 20) << "leaving, within 30 m";
    guest_write_f32(p.car + 2192, 200.0f);
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, -1) << "the shot ends";
    EXPECT_EQ(p.time(6), 0.0f);
    EXPECT_EQ(p.crew.camera_segment_start, -1.0f);
    guest_write_f32(p.car + 2192, 112.0f);
    pit_advance_camera(&p.crew, 0.1f);
    EXPECT_EQ(p.crew.camera_level, -1) << "and does not come back in phase 5";
}

TEST(PitCamera, CutsPickVariantsAndEvaluate)
{
    CameraWorld p;
    ASSERT_EQ(cam_motion_set_time(p.set, 6, 1.5f), 1);
    p.crew.camera_level = 8;
    struct Case {
        int32_t a, variant;
    } cases[] = {{7, 2}, {-5, 0}, {0, 0}, {4, 1}};
    for (const Case &c : cases) {
        p.crew.camera_segment_start = -1.0f;
        pit_camera_check_cut(&p.crew, c.a);
        EXPECT_EQ(p.crew.camera_variant, c.variant) << c.a;
        EXPECT_EQ(p.crew.camera_clip, c.variant) << c.a;
        EXPECT_EQ(p.crew.camera_segment_start, 1.0f);
    }
    /* the same segment again: no new cut */
    p.crew.camera_variant = 0;
    pit_camera_check_cut(&p.crew, 7);
    EXPECT_EQ(p.crew.camera_variant, 0);

    float out[3][3], lens = 0;
    p.crew.camera_variant = 0;
    ASSERT_EQ(pit_camera_eval(&p.crew, out, &lens), 1);
    /* eye in the box's frame (heading 1), target at the car, up unturned */
    EXPECT_NEAR(out[0][0], 80.0f + std::cos(1.0f), 1e-4f);
    EXPECT_NEAR(out[0][1], 0.5f, 1e-5f);
    EXPECT_NEAR(out[0][2], 108.0f - std::sin(1.0f), 1e-4f);
    EXPECT_NEAR(out[1][0], 80.0f, 1e-5f);
    EXPECT_NEAR(out[1][2], 120.0f, 1e-5f);
    EXPECT_NEAR(out[2][1], 1.0f, 1e-6f);
    EXPECT_EQ(lens, 0.5f);

    /* frames 6.4 -> 6 (the car, filler point capped at 1.625) and
     * 6.5 -> 7 (the snapshot) */
    p.crew.camera_variant = 1;
    p.crew.camera_car[0] = 70.0f;
    p.crew.camera_car[1] = 3.0f;
    p.crew.camera_car[2] = 90.0f;
    ASSERT_EQ(pit_camera_eval(&p.crew, out, &lens), 1);
    EXPECT_NEAR(out[0][0], 80.0f, 1e-5f);
    EXPECT_NEAR(out[0][1], 0.5f + 1.625f, 1e-5f);
    EXPECT_NEAR(out[0][2], 120.0f, 1e-5f);
    EXPECT_NEAR(out[1][0], 70.0f, 1e-5f);
    EXPECT_NEAR(out[1][1], 3.0f, 1e-5f);
    EXPECT_NEAR(out[1][2], 90.0f, 1e-5f);

    p.crew.camera_variant = 2;
    EXPECT_EQ(pit_camera_eval(&p.crew, out, &lens), 0) << "a zero up vector";
    p.crew.camera_level = -1;
    p.crew.camera_variant = 0;
    EXPECT_EQ(pit_camera_eval(&p.crew, out, &lens), 0) << "no pit shot";
}

TEST(PitCamera, PointsInTheirFrames)
{
    CameraWorld p;
    p.crew.camera_car[0] = 70.0f;
    p.crew.camera_car[2] = 90.0f;
    p.crew.camera_car[3] = 3.14159265f / 2.0f;
    const float x[3] = {1.0f, 0.0f, 0.0f};
    float out[3];
    /* wheel frames: the snapshot turned by its heading, y at the tyre's
     * radius over the box floor, the wheel's offset added first */
    ASSERT_EQ(pit_camera_point(&p.crew, x, 2, 0, out), 1);
    EXPECT_NEAR(out[0], 70.0f - 1.3f, 1e-4f);
    EXPECT_NEAR(out[1], 0.32f + 0.5f + 0.3f, 1e-5f);
    EXPECT_NEAR(out[2], 90.0f - (1.0f - 0.8f), 1e-4f);
    /* the car's frame: heading c turns about y like the box's */
    guest_write_f32(p.car + 1652, 1.0f);
    ASSERT_EQ(pit_camera_point(&p.crew, x, 0, 0, out), 1);
    EXPECT_NEAR(out[0], 80.0f + std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(out[2], 120.0f - std::sin(1.0f), 1e-5f);
    ASSERT_EQ(pit_camera_point(&p.crew, x, 0, 1, out), 1);
    EXPECT_NEAR(out[0] * out[0] + out[2] * out[2], 1.0f, 1e-5f) << "a direction is unit";
    const float tiny[3] = {0.005f, 0.0f, 0.0f};
    EXPECT_EQ(pit_camera_point(&p.crew, tiny, 1, 1, out), 0);
    EXPECT_EQ(pit_camera_point(&p.crew, x, 8, 0, out), 0);
    EXPECT_EQ(pit_camera_point(&p.crew, x, -1, 0, out), 0);
}
