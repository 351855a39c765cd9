/*
 * Motion sets over pit packages: opening and refusing packages, the
 * level-gated sequence clock, clip variants, the key stream, segment
 * labels and cues, and the caller's rounding mode after every call.
 */
#include "present/pit/pit_motion.h"
#include "tools/fixture/fixture_pit_motion.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

/* One key: the curve is the constant v. */
FixturePitCurve constant_curve(float v) { return {{0.0f, v}}; }

/* Clip i translates node "n" by x = 10 i (curve 0) and rotates it about z
 * by 0.5 i radians (curve 1). */
FixturePitClip variant_clip(int i)
{
    FixturePitClip c;
    c.end_time = 2.0f;
    c.loop_start = 0.5f;
    // The values grow evenly with i, so a mix of two clips can be read off the result: halfway
    // between clips 1 and 2 lies x = 15 and an angle of 0.75.
    c.curves = {constant_curve(10.0f * (float)i), constant_curve(0.5f * (float)i)};
    return c;
}

std::vector<uint8_t> node_stream()
{
    std::vector<uint8_t> s;
    // The third argument is a bit mask of the values that are curve numbers instead of constants.
    // Mask 1 makes x come from curve 0 and leaves 2 and 3 as they are; mask 4 below makes the z
    // angle come from curve 1.
    fixture_pit_values(s, 5, 1, {0.0f, 2.0f, 3.0f});
    fixture_pit_values(s, 19, 4, {0.0f, 0.0f, 1.0f});
    // A node takes the matrix as it stands at this point of the stream, so both transforms have to
    // come before it.
    fixture_pit_node(s, "n");
    // With true the number is a curve index, with false a constant. Here "lod" follows curve 0 and
    // so equals the clip's x.
    fixture_pit_scalar(s, "lod", true, 0.0f);
    fixture_pit_op(s, 1);
    return s;
}

FixturePitSegment segment(float start, float length, int32_t level, uint8_t kind = 0, const char *label = "")
{
    FixturePitSegment g;
    // Three clips per segment give the variation something to choose from; tests that need fewer
    // replace this list.
    g.clips = {0, 1, 2};
    g.start = start;
    g.length = length;
    g.level = level;
    g.kind = kind;
    g.label = label;
    return g;
}

/* Body object 0: three variant clips, the sequence "seq" of four segments
 * (levels 0, 1, 2 kind 2, 3; length 4) and the clip "clip1". */
FixturePitBlock body_block()
{
    FixturePitObject o;
    for (int i = 0; i < 3; i++)
        o.clips.push_back(variant_clip(i));
    FixturePitSequence q;
    q.length = 4.0f;
    q.segments = {segment(0, 1, 0, 0, "start"), segment(1, 1, 1, 0, "release"), segment(2, 1, 2, 2),
                  segment(3, 1, 3, 0, "tire_end")};
    o.sequences.push_back(q);
    o.stream = node_stream();
    FixturePitBlock b;
    b.objects.push_back(o);
    // After the name come the object, the clip and the sequence. A clip of -1 makes the entry play
    // the sequence, as for "seq"; otherwise it plays that clip alone, as "clip1" does with clip 1.
    b.named = {{"seq", 0, -1, 0}, {"clip1", 0, 1, 0}};
    return b;
}

/* Camera object 0: one clip, camera record, lens and the frame tracks. */
FixturePitBlock camera_block(bool with_lens)
{
    FixturePitObject o;
    FixturePitClip c;
    c.end_time = 1.0f;
    c.curves = {constant_curve(7.0f)};
    o.clips.push_back(c);
    // Nine camera values with mask 1: the leading 0 is a curve number, so the first value read
    // back is 7, the constant of curve 0.
    fixture_pit_values(o.stream, 11, 1, {0, 2, 3, 4, 5, 6, 0, 1, 0});
    // Leaving the lens out keeps the block openable and startable; only reading the camera fails.
    if (with_lens)
        fixture_pit_values(o.stream, 10, 0, {0.75f});
    fixture_pit_scalar(o.stream, "CameraCoord", false, 6.4f);
    fixture_pit_scalar(o.stream, "TargetCoord", false, 2.0f);
    fixture_pit_op(o.stream, 1);
    FixturePitBlock b;
    b.objects.push_back(o);
    b.named = {{"cam", 0, 0, 0}};
    return b;
}

// Owns the motion set and destroys it at the end of the scope. A copy would destroy the same set
// twice, so pass the raw pointer on. A test that destroys the set itself must clear the member
// first.
struct Set {
    MotionSet *set;
    explicit Set(MotionSet *s) : set(s) {}
    ~Set() { cam_motion_destroy(set); }
};

std::vector<uint8_t> package(bool lens = true) { return fixture_pit_package_write(body_block(), camera_block(lens)); }

// The x translation of node "n", which tells the clips apart: clip i gives 10 i. Exactly one
// matrix must be filled.
float node_x(MotionSet *set, int channel, float variation)
{
    const char *names[] = {"n"};
    float m[1][16];
    EXPECT_EQ(cam_motion_eval_tracks(set, channel, variation, names, 1, m), 1);
    return m[0][12];
}

} // namespace

TEST(PitMotion, RefusesBadPackages)
{
    std::vector<uint8_t> good = package();
    // The undamaged package has to open first, or the refusals below would prove nothing about the
    // damage done.
    ASSERT_NE(Set(cam_motion_open_package(good.data(), good.size())).set, nullptr);
    // Each entry damages one thing. The offsets are little-endian 32-bit numbers of which only the
    // low two bytes are read here, so the fixture package must stay below 64 KiB. Setting a high
    // byte, as in p[19], turns an offset or count into a huge one.
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> spoil;
    } cases[] = {
        {"under 20 bytes", [](std::vector<uint8_t> &p) { p.resize(19); }},
        {"offsets out of order", [](std::vector<uint8_t> &p) { std::memcpy(&p[8], &p[12], 4); }},
        {"section 1 too near the end", [](std::vector<uint8_t> &p) { p.resize(p.size() - 1); }},
        {"offset past the end", [](std::vector<uint8_t> &p) { p[19] = 0x7f; }},
        {"body magic", [](std::vector<uint8_t> &p) { p[p[4] | p[5] << 8] = 'X'; }},
        {"section magic", [](std::vector<uint8_t> &p) { p[p[16] | p[17] << 8] = 'X'; }},
        {"lying object count", [](std::vector<uint8_t> &p) { p[(p[4] | p[5] << 8) + 21] = 0x40; }},
        {"named table outside", [](std::vector<uint8_t> &p) { p[(p[4] | p[5] << 8) + 31] = 0x40; }},
    };
    for (const Case &c : cases) {
        // A fresh copy for every case keeps one kind of damage from hiding the next.
        std::vector<uint8_t> p = good;
        c.spoil(p);
        EXPECT_EQ(cam_motion_open_package(p.data(), p.size()), nullptr) << c.what;
        EXPECT_EQ(pit_crew_motion_open(p.data(), p.size()), nullptr) << c.what;
    }
    EXPECT_EQ(cam_motion_open_package(nullptr, 100), nullptr);
    EXPECT_EQ(cam_motion_open(good.data(), 31), nullptr);

    /* a sequence name running to the block's end without its NUL ends the
     * search: nothing starts, nothing is read past the block */
    std::vector<uint8_t> p = good;
    uint32_t body = p[4] | p[5] << 8, camera = p[8] | p[9] << 8;
    uint32_t named = p[body + 28] | p[body + 29] << 8;
    // Offset of the body block's last byte, counted from the block's start; the camera block
    // follows directly behind it.
    uint32_t last = camera - body - 1;
    // The first named entry now has its name begin at that last byte. Overwriting the byte with a
    // letter then removes the only place where a NUL could end the name inside the block.
    std::memcpy(&p[body + named], &last, 4);
    p[camera - 1] = 'x';
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_NE(s.set, nullptr);
    EXPECT_EQ(cam_motion_start(s.set, 0, "seq"), 0);
    EXPECT_EQ(cam_motion_start(s.set, 0, "clip1"), 0) << "behind the broken entry";
}

TEST(PitMotion, ChannelsAndSections)
{
    std::vector<uint8_t> p = package();
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_NE(s.set, nullptr);
    /* crew channels read the body block, channel 6 the camera block */
    EXPECT_EQ(cam_motion_start(s.set, 0, "seq"), 1);
    EXPECT_EQ(cam_motion_start(s.set, 5, "clip1"), 1);
    // "seq" exists, but only in the body block, so the camera channel must not find it. Channel 7
    // fails for another reason: the last channel is 6.
    EXPECT_EQ(cam_motion_start(s.set, 6, "seq"), 0);
    EXPECT_EQ(cam_motion_start(s.set, 6, "cam"), 1);
    EXPECT_EQ(cam_motion_start(s.set, 7, "seq"), 0);
    EXPECT_EQ(cam_motion_start(s.set, 1, "nothing"), 0);
    // The failed start just above must leave the channel idle, too.
    EXPECT_EQ(cam_motion_advance(s.set, 1, 0.1f, 0), 0) << "never started";
    EXPECT_EQ(cam_motion_advance(s.set, 0, NAN, 0), 0);
    EXPECT_EQ(cam_motion_advance(s.set, 0, -0.1f, 0), 0);
    EXPECT_EQ(cam_motion_eval_tracks_plain(s.set, 6, nullptr, 0, nullptr), -1) << "camera channel";
    // Starts from a value no track holds, so an output that was never written cannot pass.
    float v = -1.0f;
    EXPECT_EQ(cam_motion_eval_scalar(s.set, 6, 0.0f, "CameraCoord", &v), 1);
    EXPECT_FLOAT_EQ(v, 6.4f);

    uint64_t size = 0;
    const uint8_t *m0 = cam_motion_get_section(s.set, 0, &size);
    ASSERT_NE(m0, nullptr);
    EXPECT_EQ(size, 128u);
    EXPECT_EQ(std::memcmp(m0, "MDLS", 4), 0);
    EXPECT_NE(cam_motion_get_section(s.set, 1, &size), nullptr);
    EXPECT_EQ(cam_motion_get_section(s.set, 2, &size), nullptr);

    /* a clone has its own channels over the shared data, and it may go
     * before or after the set it came from */
    MotionSet *clone = cam_motion_clone(s.set);
    ASSERT_NE(clone, nullptr);
    // Channel 0 was running in the source set, so a copied channel state would make this advance
    // succeed.
    EXPECT_EQ(cam_motion_advance(clone, 0, 0.1f, 0), 0) << "cleared channels";
    EXPECT_EQ(cam_motion_start(clone, 0, "clip1"), 1);
    MotionSet *owner = s.set;
    // Cleared before the destroy, as the wrapper would otherwise destroy the same set again at the
    // end of the test.
    s.set = nullptr;
    cam_motion_destroy(owner);
    // The owner is gone by now, so the shared package data must live until the last set using it
    // is destroyed.
    EXPECT_FLOAT_EQ(node_x(clone, 0, 0.0f), 10.0f);
    EXPECT_NE(cam_motion_get_section(clone, 0, &size), nullptr);
    cam_motion_destroy(clone);
}

TEST(PitMotion, ClipClockWrapsAtTheEnd)
{
    std::vector<uint8_t> p = package();
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_EQ(cam_motion_start(s.set, 0, "clip1"), 1);
    /* end 2, loop start 0.5 */
    ASSERT_EQ(cam_motion_advance(s.set, 0, 1.75f, 0), 1);
    EXPECT_FLOAT_EQ(cam_motion_get_time(s.set, 0), 1.75f);
    // The clock reaches 2.0 and loses the loop's length, 2 - 0.5 = 1.5, which leaves 0.5. The end
    // itself therefore already belongs to the next round.
    ASSERT_EQ(cam_motion_advance(s.set, 0, 0.25f, 0), 1);
    EXPECT_FLOAT_EQ(cam_motion_get_time(s.set, 0), 0.5f) << "exactly the end wraps to the loop start";
    // 0.5 + 3.25 = 3.75 needs two wraps: 3.75 - 1.5 - 1.5 = 0.75. One subtraction would leave the
    // clock beyond the end.
    ASSERT_EQ(cam_motion_advance(s.set, 0, 3.25f, 0), 1);
    EXPECT_FLOAT_EQ(cam_motion_get_time(s.set, 0), 0.75f);
    EXPECT_EQ(cam_motion_variant_count(s.set, 0), 1);
    // A single clip has no levels, so seeking succeeds for any number and rewinds to 0, not to the
    // loop start.
    EXPECT_EQ(cam_motion_seek_level(s.set, 0, 99), 1);
    EXPECT_EQ(cam_motion_get_time(s.set, 0), 0.0f);
    const char *label;
    float a, b;
    EXPECT_EQ(cam_motion_get_segment(s.set, 0, &label, &a, &b), 0) << "clip mode";
}

TEST(PitMotion, SequenceClockFollowsTheLevels)
{
    std::vector<uint8_t> p = package();
    Set s(pit_crew_motion_open(p.data(), p.size()));
    /* segments [0,1) level 0, [1,2) level 1, [2,3) level 2 kind 2,
     * [3,4) level 3; length 4 */
    struct Case {
        float from, dt;
        int32_t level;
        float expect;
        const char *what;
    } cases[] = {
        {0.0f, 1.5f, 0, 0.5f, "level at or below the segment's loops in it"},
        {0.5f, 0.2f, 5, 0.7f, "flows inside one segment"},
        {0.9f, 0.2f, 5, 1.1f, "flows into the next"},
        {1.9f, 0.2f, 3, 3.0f, "a kind-2 segment below the level is jumped"},
        {2.5f, 0.1f, 3, 3.0f, "even from inside it"},
        {1.9f, 0.2f, 2, 2.1f, "not once the level reaches it"},
        {3.9f, 0.2f, 10, 0.1f, "past the length wraps by it"},
    };
    for (const Case &c : cases) {
        // Starting again for every case rewinds the channel, so no case depends on the one before;
        // the time must be set after the start.
        ASSERT_EQ(cam_motion_start(s.set, 1, "seq"), 1);
        ASSERT_EQ(cam_motion_set_time(s.set, 1, c.from), 1);
        ASSERT_EQ(cam_motion_advance(s.set, 1, c.dt, c.level), 1) << c.what;
        EXPECT_NEAR(cam_motion_get_time(s.set, 1), c.expect, 1e-5f) << c.what;
    }
    /* seeking, labels and variants */
    ASSERT_EQ(cam_motion_seek_level(s.set, 1, 2), 1);
    EXPECT_EQ(cam_motion_get_time(s.set, 1), 2.0f);
    // No segment has level 4. A failed seek reports 0 and must leave the clock where it was.
    EXPECT_EQ(cam_motion_seek_level(s.set, 1, 4), 0);
    EXPECT_EQ(cam_motion_get_time(s.set, 1), 2.0f) << "unchanged";
    ASSERT_EQ(cam_motion_set_time(s.set, 1, 1.5f), 1);
    // A label counts as passed only when its segment's end lies behind the clock. At 1.5 the
    // segment [1,2) is still running, while "start" with [0,1) is over.
    EXPECT_EQ(cam_motion_label_passed(s.set, 1, "release"), 0) << "playing, not passed";
    EXPECT_EQ(cam_motion_label_passed(s.set, 1, "start"), 1);
    ASSERT_EQ(cam_motion_set_time(s.set, 1, 3.5f), 1);
    EXPECT_EQ(cam_motion_label_passed(s.set, 1, "release"), 1);
    const char *label = nullptr;
    float a = 0, b = 0;
    ASSERT_EQ(cam_motion_get_segment(s.set, 1, &label, &a, &b), 1);
    EXPECT_STREQ(label, "tire_end");
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(b, 4.0f);
    ASSERT_EQ(cam_motion_find_label(s.set, 1, "release", &a, &b), 1);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(cam_motion_find_label(s.set, 1, "fix", &a, &b), 0);
    EXPECT_EQ(cam_motion_variant_count(s.set, 1), 3);
}

TEST(PitMotion, HoldAndHostileLengths)
{
    FixturePitBlock body = body_block();
    FixturePitSequence &q = body.objects[0].sequences[0];
    // Hold replaces looping: a clock that may not leave the segment stops at its end instead of
    // starting over.
    q.segments[1].hold = 1;
    /* a second sequence with a length far below the step */
    FixturePitSequence tiny;
    // Taking 1e-30 from 1000 changes nothing in a float, so wrapping by repeated subtraction would
    // never finish. The advance has to return all the same, with a clock from 0 to below 1000.
    tiny.length = 1e-30f;
    tiny.segments = {segment(0, 0, -1)};
    body.objects[0].sequences.push_back(tiny);
    body.named.push_back({"tiny", 0, -1, 1});
    std::vector<uint8_t> p = fixture_pit_package_write(body, camera_block(true));
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_EQ(cam_motion_start(s.set, 0, "seq"), 1);
    ASSERT_EQ(cam_motion_set_time(s.set, 0, 1.5f), 1);
    ASSERT_EQ(cam_motion_advance(s.set, 0, 1.0f, 1), 1);
    /* held at the end, then backed off by a thousandth of the step */
    EXPECT_NEAR(cam_motion_get_time(s.set, 0), 1.999f, 1e-6f);

    ASSERT_EQ(cam_motion_start(s.set, 2, "tiny"), 1);
    ASSERT_EQ(cam_motion_advance(s.set, 2, 1000.0f, 0), 1);
    float t = cam_motion_get_time(s.set, 2);
    EXPECT_TRUE(t >= 0.0f && t < 1000.0f) << t;
}

TEST(PitMotion, VariationPicksAndMixesClips)
{
    std::vector<uint8_t> p = package();
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_EQ(cam_motion_start(s.set, 0, "seq"), 1);
    ASSERT_EQ(cam_motion_set_time(s.set, 0, 0.25f), 1);
    /* clip i: x 10 i, rotation 0.5 i about z */
    struct Case {
        float variation, x, angle;
    } cases[] = {{1.5f, 15.0f, 0.75f}, {2.7f, 20.0f, 1.0f}, {-0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                 {1.0f, 10.0f, 0.5f}};
    for (const Case &c : cases) {
        // The stream has no node "other", so the call returns 1 for two names asked: it counts
        // matches and does not fail on a missing one.
        const char *names[] = {"n", "other"};
        float m[2][16];
        ASSERT_EQ(cam_motion_eval_tracks(s.set, 0, c.variation, names, 2, m), 1) << c.variation;
        EXPECT_NEAR(m[0][12], c.x, 1e-5f) << c.variation;
        EXPECT_NEAR(m[0][13], 2.0f, 1e-5f);
        EXPECT_NEAR(m[0][14], 3.0f, 1e-5f);
        /* row 0 of a rotation about z by a: (cos a, sin a, 0) */
        EXPECT_NEAR(m[0][0], std::cos(c.angle), 1e-5f) << c.variation;
        EXPECT_NEAR(m[0][1], std::sin(c.angle), 1e-5f) << c.variation;
    }
    const char *names[] = {"n"};
    float m[1][16];
    EXPECT_EQ(cam_motion_eval_tracks(s.set, 0, NAN, names, 1, m), -1);
    // 3e9 does not fit a 32-bit integer, so it must be refused before the variation is turned into
    // a clip index. Such input gives -1, which differs from 0 matches.
    EXPECT_EQ(cam_motion_eval_tracks(s.set, 0, 3e9f, names, 1, m), -1);
    float lod = -1.0f;
    ASSERT_EQ(cam_motion_eval_scalar(s.set, 0, 2.0f, "lod", &lod), 1);
    EXPECT_EQ(lod, 20.0f);
    EXPECT_EQ(cam_motion_eval_scalar(s.set, 0, 0.0f, "absent", &lod), 0);
}

TEST(PitMotion, CurvesAndKeyStreamFailures)
{
    /* keys (0, 0, out 1, in 2), (1, 3): a straight line; blocks start at
     * 0 and 10 (value 5 from there) */
    FixturePitBlock body;
    FixturePitObject o;
    FixturePitClip c;
    c.end_time = 100.0f;
    c.curves = {{{0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 3.0f}, {10.0f, 5.0f}}};
    o.clips.push_back(c);
    fixture_pit_scalar(o.stream, "v", true, 0.0f);
    fixture_pit_op(o.stream, 1);
    body.objects.push_back(o);
    /* object 1: push without pop; object 2: undefined code; object 3: no
     * end (runs out of operations); object 4: a turn by a missing curve */
    for (int bad = 0; bad < 4; bad++) {
        FixturePitObject b;
        b.clips.push_back(c);
        fixture_pit_node(b.stream, "n");
        if (bad == 3)
            fixture_pit_values(b.stream, 19, 1, {5.0f, 0.0f, 0.0f});
        else
            fixture_pit_op(b.stream, bad == 0 ? 2 : bad == 1 ? 99 : 0);
        fixture_pit_scalar(b.stream, "v", true, 0.0f);
        // Leaving out the closing operation is what makes the object for bad == 2 run off its
        // stream.
        if (bad != 2)
            fixture_pit_op(b.stream, 1);
        body.objects.push_back(b);
    }
    body.named = {{"a", 0, 0, 0}, {"push", 1, 0, 0}, {"code", 2, 0, 0}, {"long", 3, 0, 0}, {"turn", 4, 0, 0}};
    std::vector<uint8_t> p = fixture_pit_package_write(body, camera_block(true));
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_NE(s.set, nullptr);
    ASSERT_EQ(cam_motion_start(s.set, 0, "a"), 1);
    struct Case {
        float time, value;
    } cases[] = {{0.5f, 1.5f}, {0.0f, 0.0f}, {-1.0f, -3.0f}, {2.0f, 6.0f}, {10.0f, 5.0f}, {50.0f, 5.0f}};
    for (const Case &k : cases) {
        float v = -99.0f;
        ASSERT_EQ(cam_motion_set_time(s.set, 0, k.time), 1);
        ASSERT_EQ(cam_motion_eval_scalar(s.set, 0, 0.0f, "v", &v), 1) << k.time;
        EXPECT_NEAR(v, k.value, 1e-5f) << k.time;
    }
    const char *names[] = {"n"};
    float m[1][16];
    for (const char *seq : {"push", "code", "long", "turn"}) {
        // Starting only looks up the name, so even a broken stream starts; its fault comes out
        // when the stream is evaluated.
        ASSERT_EQ(cam_motion_start(s.set, 1, seq), 1);
        EXPECT_EQ(cam_motion_eval_tracks_plain(s.set, 1, names, 1, m), -1) << seq;
        float v;
        // In "push" and "long" the scalar itself could be read, but a value counts only if the
        // whole stream runs through to a proper end.
        EXPECT_EQ(cam_motion_eval_scalar(s.set, 1, 0.0f, "v", &v), 0) << seq << ": the scalar's run fails too";
    }
}

TEST(PitMotion, CameraNeedsRecordAndLens)
{
    std::vector<uint8_t> p = package();
    Set s(pit_crew_motion_open(p.data(), p.size()));
    float cam[9], lens, fe, ft;
    EXPECT_EQ(cam_motion_get_camera(s.set, cam, &lens, &fe, &ft), 0) << "camera channel not started";
    ASSERT_EQ(cam_motion_start(s.set, 6, "cam"), 1);
    ASSERT_EQ(cam_motion_get_camera(s.set, cam, &lens, &fe, &ft), 1);
    const float expect[9] = {7, 2, 3, 4, 5, 6, 0, 1, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(cam[i], expect[i]) << i;
    EXPECT_EQ(lens, 0.75f);
    EXPECT_FLOAT_EQ(fe, 6.4f);
    EXPECT_EQ(ft, 2.0f);

    std::vector<uint8_t> q = package(false);
    Set t(pit_crew_motion_open(q.data(), q.size()));
    // The start succeeds without a lens, so a caller has to check the result of the camera call as
    // well.
    ASSERT_EQ(cam_motion_start(t.set, 6, "cam"), 1);
    EXPECT_EQ(cam_motion_get_camera(t.set, cam, &lens, &fe, &ft), 0) << "no lens value";

    /* a course block alone: channel 3 is its camera channel */
    std::vector<uint8_t> block = fixture_pit_block_write(camera_block(true));
    // Without a package around it the block has only its camera data: channel 0 finds nothing to
    // play and there is no section to hand out.
    Set u(cam_motion_open(block.data(), block.size()));
    ASSERT_NE(u.set, nullptr);
    ASSERT_EQ(cam_motion_start(u.set, 3, "cam"), 1);
    EXPECT_EQ(cam_motion_start(u.set, 0, "cam"), 0) << "no body block";
    EXPECT_EQ(cam_motion_get_camera(u.set, cam, &lens, &fe, &ft), 1);
    uint64_t size;
    EXPECT_EQ(cam_motion_get_section(u.set, 0, &size), nullptr);
}

TEST(PitMotion, CuesInsideTheWindow)
{
    FixturePitBlock body = body_block();
    FixturePitObject &o = body.objects[0];
    /* clip 0 cue "gun" at clip time 0.5 (value 1); clip 1 the same at
     * 0.5 (value 2) and at 0.9 */
    o.clips[0].cues = {{"other", {{0.5f, 9.0f}}}, {"gun", {{0.5f, 1.0f}}}};
    o.clips[1].cues = {{"gun", {{0.5f, 2.0f}, {0.9f, 4.0f}}}};
    FixturePitSequence &q = o.sequences[0];
    q.segments[0].clips = {0, 1};
    q.segments[1].clips = {1};
    q.segments[1].clip_start = 0.0f;
    q.segments[2].clips = {1};
    q.segments[2].reverse = 1;
    std::vector<uint8_t> p = fixture_pit_package_write(body, camera_block(true));
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_EQ(cam_motion_start(s.set, 0, "seq"), 1);
    // Values of all matching keys are added over the segment's clips, and the window's end is
    // included: at 0.5 clips 0 and 1 give 1 + 2 = 3. A from later than to means the clock wrapped.
    // The reversed case expects the 2 of the key at 0.5, not the 4 at 0.9.
    struct Case {
        float from, to, width, sum;
        const char *what;
    } cases[] = {
        {0.4f, 0.5f, 0.1f, 3.0f, "every clip of the segment, key at the window's end"},
        {0.51f, 0.6f, 0.1f, 0.0f, "past it"},
        {0.95f, 0.55f, 0.1f, 3.0f, "a window wrapping inside the segment: from its start"},
        {0.6f, 0.1f, 0.1f, 4.0f, "wrapped: the key near the segment's end"},
        {1.45f, 1.55f, 0.1f, 2.0f, "one clip"},
        {0.95f, 1.05f, 0.1f, 0.0f, "across two segments: each end alone"},
        {2.05f, 2.15f, 0.1f, 2.0f, "reversed: both ends of the segment outside the window"},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(cam_motion_cue_between(s.set, 0, "gun", c.from, c.to, c.width), c.sum) << c.what;
    // Bad times and unknown names both give 0, the same as a window without a key.
    EXPECT_EQ(cam_motion_cue_between(s.set, 0, "gun", NAN, 1.0f, 0.1f), 0.0f);
    EXPECT_EQ(cam_motion_cue_between(s.set, 0, "none", 0.0f, 1.0f, 0.1f), 0.0f);
}

TEST(PitMotion, KeepsTheCallersRoundingMode)
{
    std::vector<uint8_t> p = package();
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_EQ(cam_motion_start(s.set, 0, "seq"), 1);
    ASSERT_EQ(cam_motion_start(s.set, 6, "cam"), 1);
    const char *names[] = {"n"};
    float m[1][16], cam[9], lens, fe, ft, v;
    const char *label;
    // The NaN calls are there because they leave early, and that path has to restore the rounding
    // mode as well.
    std::function<void()> calls[] = {
        [&] { cam_motion_advance(s.set, 0, 0.3f, 1); },
        [&] { cam_motion_advance(s.set, 0, NAN, 1); },
        [&] { cam_motion_eval_tracks(s.set, 0, 1.5f, names, 1, m); },
        [&] { cam_motion_eval_tracks(s.set, 0, NAN, names, 1, m); },
        [&] { cam_motion_eval_scalar(s.set, 0, 0.5f, "lod", &v); },
        [&] { cam_motion_get_camera(s.set, cam, &lens, &fe, &ft); },
        [&] { cam_motion_cue_between(s.set, 0, "gun", 0.0f, 1.0f, 0.1f); },
        [&] { cam_motion_get_segment(s.set, 0, &label, &fe, &ft); },
        [&] { cam_motion_find_label(s.set, 0, "release", &fe, &ft); },
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); i++) {
            std::fesetround(mode);
            calls[i]();
            int after = std::fegetround();
            // Back to the default before the check, so that the test library and the following
            // tests do not run in a foreign rounding mode.
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(after, mode) << "call " << i;
        }
    }
}

TEST(PitMotion, NodeNamesMatchInFull)
{
    /* two nodes alike in their first eight bytes, the second moved by 1 */
    FixturePitBlock body;
    FixturePitObject o;
    FixturePitClip c;
    c.end_time = 1.0f;
    o.clips.push_back(c);
    fixture_pit_node(o.stream, "shoulder_left");
    // Mask 0 makes all three numbers constants. The move comes after "shoulder_left" and so
    // affects only the nodes behind it, "shoulder_right" and "short".
    fixture_pit_values(o.stream, 5, 0, {1.0f, 0.0f, 0.0f});
    fixture_pit_node(o.stream, "shoulder_right");
    fixture_pit_node(o.stream, "short");
    fixture_pit_op(o.stream, 1);
    body.objects.push_back(o);
    body.named = {{"a", 0, 0, 0}};
    std::vector<uint8_t> p = fixture_pit_package_write(body, camera_block(true));
    Set s(pit_crew_motion_open(p.data(), p.size()));
    ASSERT_EQ(cam_motion_start(s.set, 0, "a"), 1);
    // "shoulder" is exactly the eight bytes the two long names share, and "shor" is the start of
    // "short"; neither may match.
    const char *names[] = {"shoulder_right", "shoulder_left", "shoulder_right", "shoulder", "shor", "short"};
    // Zeroed so that a matrix left unfilled can be told from a filled one, whose first element is
    // 1.
    float m[6][16] = {};
    // Four matrices are filled: "shoulder_right" twice, "shoulder_left" and "short".
    ASSERT_EQ(cam_motion_eval_tracks_plain(s.set, 0, names, 6, m), 4) << "a name asked twice gets both";
    EXPECT_EQ(m[0][12], 1.0f);
    EXPECT_EQ(m[1][12], 0.0f);
    EXPECT_EQ(m[1][0], 1.0f);
    EXPECT_EQ(m[2][12], 1.0f);
    EXPECT_EQ(m[3][0], 0.0f) << "a prefix is another name";
    EXPECT_EQ(m[4][0], 0.0f);
    EXPECT_EQ(m[5][12], 1.0f);
}
