/*
 * Runs MOT1 motion data through parser and evaluators from end to end. A test describes curves and
 * a track stream in a FixtureMot1, has it serialized to bytes, parses them, then evaluates single
 * tracks, named values or a whole pose. Refusal tests spoil the stream or the finished bytes
 * instead and expect a null motion. The floating-point rounding mode is state shared between
 * tests, so a test that changes it has to put it back.
 */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_mot1.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

// Owns one parsed motion. m is null when the parse refuses the fixture, and the destructor passes
// that null on, so asset_free_motion must accept it.
struct Motion {
    AssetMotion *m;
    explicit Motion(const FixtureMot1 &f)
    {
        // The bytes die when the constructor returns, while m is read for the rest of the test, so
        // the parsed motion must hold its own copy of what it needs.
        std::vector<uint8_t> b = fixture_mot1_write(f);
        m = asset_parse_mot1(b.data(), b.size());
    }
    ~Motion() { asset_free_motion(m); }
};

static uint32_t bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// A component is either a curve index or, with index -1, a constant. The same -1 appears in the
// curves array of the parsed track.
static FixtureMot1Value curve(int c) { return {c, 0.0f}; }
static FixtureMot1Value constant(float v) { return {-1, v}; }

TEST(DiscMotion, CurveKeys)
{
    FixtureMot1 f;
    // A curve is a flat run of floats, four to a key: time, value, control1, control2. The final
    // key may stop early: six floats give two keys, the second with just time 4 and value 5.
    f.curves = {{0.5f, 7.0f}, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}};
    const char *names[] = {"c0", "c1", "c2"};
    for (int c = 0; c < 3; c++)
        fixture_mot1_track(f, 16, {curve(c)}, 0, names[c]);
    Motion mo(f);
    ASSERT_NE(mo.m, nullptr);
    ASSERT_EQ(mo.m->curve_count, 3);
    EXPECT_EQ(mo.m->curves[0].key_count, 1);
    float v = 0;
    for (float t : {-5.0f, 0.5f, 100.0f}) {
        ASSERT_EQ(asset_motion_eval_named(mo.m, "c0", t, &v), 1);
        EXPECT_EQ(v, 7.0f);
    }
    ASSERT_EQ(mo.m->curves[1].key_count, 2);
    const AssetMotionKey &k = mo.m->curves[1].keys[1];
    EXPECT_EQ(k.time, 4.0f);
    EXPECT_EQ(k.value, 5.0f);
    // Both controls of the last key are absent and fall back to its value, 5. In the seven-float
    // curve below control1 is present and reads 6, so just control2 falls back.
    EXPECT_EQ(k.control1, 5.0f);
    EXPECT_EQ(k.control2, 5.0f);
    const AssetMotionKey &k2 = mo.m->curves[2].keys[1];
    EXPECT_EQ(k2.control1, 6.0f);
    EXPECT_EQ(k2.control2, 5.0f);
    EXPECT_EQ(asset_motion_eval_named(mo.m, "c9", 0.0f, &v), 0);
}

/* value = P0 + 3u(P1 - P0) + ...: with P = 0, 1, 2, 3 the cubic is 3u, and
 * at u = 1/3 round toward zero gives 0.99999994 where round-to-nearest
 * gives 1. */
TEST(DiscMotion, EvaluationRoundsTowardZero)
{
    FixtureMot1 f;
    // Each curve is one segment: start time, P0, P1, P2, end time, P3. The first spans 0 to 3, so
    // t = 1 is u = 1/3, and t = 6 is u = 2, which gives 6.
    f.curves = {{0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 1.0f}};
    fixture_mot1_track(f, 10, {curve(0)});
    fixture_mot1_track(f, 16, {curve(1)}, 0, "cube");
    Motion mo(f);
    ASSERT_NE(mo.m, nullptr);
    const AssetMotionTrack *t = &mo.m->tracks[0];
    ASSERT_EQ(fegetround(), FE_TONEAREST);
    // 0x3F7FFFFF is the float just below 1. Comparing patterns matters, as a tolerance would
    // accept either rounding.
    EXPECT_EQ(bits(asset_eval_curve(mo.m, t, 0, 1.0f)), 0x3F7FFFFFu);
    EXPECT_EQ(fegetround(), FE_TONEAREST); /* restored */
    EXPECT_EQ(asset_eval_curve(mo.m, t, 0, 1.5f), 1.5f);
    EXPECT_EQ(asset_eval_curve(mo.m, t, 0, 6.0f), 6.0f); /* u is not clamped */

    /* P0 = P1 = P2 = 0, P3 = 1 is u^3: u = 0.5 gives 0.125 exactly */
    float v = 0;
    ASSERT_EQ(asset_motion_eval_named(mo.m, "cube", 1.0f, &v), 1);
    EXPECT_EQ(v, 0.125f);

    /* the caller's mode is restored, whatever it was */
    fesetround(FE_UPWARD);
    // The result is ignored. Starting from an unusual mode tells a true restore from a plain reset
    // to round-to-nearest.
    asset_eval_curve(mo.m, t, 0, 1.0f);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    // The mode belongs to the thread, so leaving it upward would leak into later tests.
    fesetround(FE_TONEAREST);
}

TEST(DiscMotion, SegmentsAndConstants)
{
    /* three linear keys: 0 at t 0, 3 at t 1, 3 at t 2 (flat) */
    FixtureMot1 f;
    f.curves = {{0, 0, 1, 2, 1, 3, 3, 3, 2, 3}};
    // Kind 15 has three components. The 7 is the track's index, and a lookup must match both kind
    // and index or it returns 0 instead of the component count.
    fixture_mot1_track(f, 15, {curve(0), constant(-2.5f), constant(4.0f)}, 7);
    Motion mo(f);
    ASSERT_NE(mo.m, nullptr);
    float out[9] = {0};
    EXPECT_EQ(asset_motion_eval_track(mo.m, 15, 7, 0.5f, out), 3);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -2.5f);
    EXPECT_EQ(out[2], 4.0f);
    asset_motion_eval_track(mo.m, 15, 7, 1.5f, out);
    EXPECT_EQ(out[0], 3.0f);
    asset_motion_eval_track(mo.m, 15, 7, 9.0f, out); /* last segment extrapolated */
    EXPECT_EQ(out[0], 3.0f);
    // At t = -1 the first segment has u = -1, so 3u gives -3 rather than holding the first key's
    // value.
    asset_motion_eval_track(mo.m, 15, 7, -1.0f, out); /* first segment extrapolated */
    EXPECT_EQ(out[0], -3.0f);
    EXPECT_EQ(asset_motion_eval_track(mo.m, 15, 6, 0.5f, out), 0);
    EXPECT_EQ(asset_motion_eval_track(mo.m, 14, 7, 0.5f, out), 0);
}

TEST(DiscMotion, TimeWrapping)
{
    FixtureMot1 f;
    f.end_time = 2.0f;
    // The loop covers 1 to 2. Time 7.25 lies 6.25 after the loop start; six whole loops drop out
    // and leave 1.25. The end time itself already counts as the loop start, and negative times
    // become 0.
    f.loop_start = 1.0f;
    Motion mo(f);
    ASSERT_NE(mo.m, nullptr);
    EXPECT_EQ(asset_motion_duration(mo.m), 2.0f);
    EXPECT_EQ(asset_motion_loop_start(mo.m), 1.0f);
    EXPECT_EQ(asset_motion_wrap_time(mo.m, 2.5f), 1.5f);
    EXPECT_EQ(asset_motion_wrap_time(mo.m, 2.0f), 1.0f);
    EXPECT_EQ(asset_motion_wrap_time(mo.m, 1.75f), 1.75f);
    EXPECT_EQ(asset_motion_wrap_time(mo.m, 7.25f), 1.25f);
    EXPECT_EQ(asset_motion_wrap_time(mo.m, -1.0f), 0.0f);
    EXPECT_EQ(asset_motion_wrap_time(nullptr, 1.0f), 0.0f);
    EXPECT_EQ(asset_motion_duration(nullptr), 0.0f);
    // A loop start equal to the end leaves a loop of length zero, which cannot be used as a
    // divisor; the time then stays at 2.
    mo.m->loop_start = 2.0f;
    EXPECT_EQ(asset_motion_wrap_time(mo.m, 5.0f), 2.0f);
}

TEST(DiscMotion, TrackStreamNamingAndEnd)
{
    FixtureMot1 f;
    f.curves = {{0, 1}};
    // A name track (4) labels translations and rotations gathered since the previous name, so a
    // name follows what it labels. "hip" reaches tracks 0, 2 and 3, and collecting starts afresh
    // at track 5.
    fixture_mot1_track(f, 5, {constant(1), constant(2), constant(3)});
    fixture_mot1_track(f, 9, {constant(1), constant(1), constant(1)});
    fixture_mot1_track(f, 6, {curve(0)});
    fixture_mot1_track(f, 19, {constant(0), constant(0), constant(0)});
    fixture_mot1_track(f, 4, {}, 0, "hip");
    fixture_mot1_track(f, 7, {constant(0)});
    fixture_mot1_track(f, 2);
    fixture_mot1_track(f, 4, {}, 0, std::string(31, 'k'));
    // Nine components is why the output buffers hold nine floats. The last one uses curve 0, a
    // single key of value 1, so nine[8] reads 1 below.
    fixture_mot1_track(f, 11, {constant(1), constant(2), constant(3), constant(4), constant(5), constant(6),
                               constant(7), constant(8), curve(0)});
    fixture_mot1_track(f, 10, {constant(0.5f)});
    fixture_mot1_track(f, 10, {constant(0.75f)});
    fixture_mot1_track(f, 12, {constant(1), constant(2), constant(3), constant(4)}, 3);
    fixture_mot1_track(f, 16, {constant(9)}, 0, "speed");
    fixture_mot1_track(f, 16, {constant(10)}, 0, "speed");
    fixture_mot1_track(f, 3);
    // Code 0 is kept as a track and does not end the list, which makes 16; the 3 written after the
    // unknown code is not counted.
    fixture_mot1_track(f, 0);
    f.stream.u8(0x40); /* unknown code: the list ends here */
    fixture_mot1_track(f, 3);
    Motion mo(f);
    ASSERT_NE(mo.m, nullptr);
    const AssetMotion &m = *mo.m;
    ASSERT_EQ(m.track_count, 16);
    EXPECT_STREQ(m.tracks[0].name, "hip");
    EXPECT_STREQ(m.tracks[1].name, ""); /* scale is not named */
    EXPECT_STREQ(m.tracks[2].name, "hip");
    EXPECT_STREQ(m.tracks[3].name, "hip");
    EXPECT_EQ(m.tracks[4].kind, 4);
    EXPECT_STREQ(m.tracks[4].name, "hip");
    EXPECT_STREQ(m.tracks[5].name, std::string(31, 'k').c_str()); /* named by the next name only */
    EXPECT_EQ(m.tracks[6].kind, 2);
    EXPECT_EQ(m.tracks[8].component_count, 9);
    EXPECT_EQ(m.tracks[8].curves[8], 0);
    EXPECT_EQ(m.tracks[8].curves[7], -1);
    EXPECT_EQ(m.tracks[11].index, 3);
    EXPECT_EQ(m.tracks[15].kind, 0);

    float nine[9], scalar = 0;
    ASSERT_EQ(asset_motion_eval_all(mo.m, 0.0f, nine, &scalar), 1);
    EXPECT_EQ(scalar, 0.75f); /* the last scalar track wins */
    EXPECT_EQ(nine[0], 1.0f);
    EXPECT_EQ(nine[8], 1.0f);
    float v = 0;
    ASSERT_EQ(asset_motion_eval_named(mo.m, "speed", 0.0f, &v), 1);
    EXPECT_EQ(v, 9.0f); /* the first named one */
    float four[9];
    EXPECT_EQ(asset_motion_eval_track(mo.m, 12, 3, 0.0f, four), 4);
    EXPECT_EQ(four[3], 4.0f);

    /* code 1 ends the list as well */
    FixtureMot1 g;
    fixture_mot1_track(g, 2);
    fixture_mot1_track(g, 1);
    fixture_mot1_track(g, 3);
    Motion mg(g);
    ASSERT_NE(mg.m, nullptr);
    EXPECT_EQ(mg.m->track_count, 1);
    EXPECT_EQ(asset_motion_eval_all(mg.m, 0.0f, nine, &scalar), 0);
}

/* Streams cut inside the operands of other codes end the list; the
 * structural faults fail the parse. */
TEST(DiscMotion, StreamFaults)
{
    // Each tail follows one good track, so a count of 1 means the cut track was dropped and the
    // earlier one kept. A set mask bit is followed by a curve index: {10, 1, 1, 0} asks for curve
    // 1 when only curve 0 exists.
    struct Case {
        const char *why;
        std::vector<uint8_t> tail;
        int tracks; /* -1: the parse fails */
    } cases[] = {
        {"scalar without its mask", {10}, 1},
        {"scalar without its constant", {10, 0, 1, 2}, 1},
        {"indexed without its mask", {12, 3}, 1},
        {"camera without the second mask byte", {11, 0}, 1},
        {"named scalar without its mask", {16}, 1},
        {"translation without its mask", {5}, -1},
        {"scale without its mask", {9}, -1},
        {"rotation without its mask", {19}, -1},
        {"rotation about x without its mask", {6}, -1},
        {"curve index out of range", {10, 1, 1, 0}, -1},
        {"name without its end", {4, 'a', 'b'}, -1},
        {"named scalar without its name's end", {16, 0, 'a'}, -1},
    };
    for (const Case &c : cases) {
        FixtureMot1 f;
        f.curves = {{0, 1}};
        fixture_mot1_track(f, 2);
        f.stream.raw(c.tail);
        Motion mo(f);
        if (c.tracks < 0) {
            EXPECT_EQ(mo.m, nullptr) << c.why;
        } else {
            ASSERT_NE(mo.m, nullptr) << c.why;
            EXPECT_EQ(mo.m->track_count, c.tracks) << c.why;
        }
    }
    FixtureMot1 f;
    fixture_mot1_track(f, 4, {}, 0, std::string(32, 'x'));
    Motion too_long(f);
    EXPECT_EQ(too_long.m, nullptr);
}

TEST(DiscMotion, RefusedFiles)
{
    FixtureMot1 f;
    f.curves = {{0, 1}, {0, 1, 2, 3}};
    fixture_mot1_track(f, 10, {curve(1)});
    std::vector<uint8_t> good = fixture_mot1_write(f);
    AssetMotion *parsed = asset_parse_mot1(good.data(), good.size());
    EXPECT_NE(parsed, nullptr);
    asset_free_motion(parsed);

    // One field to overwrite in a fresh copy of the good file. u16 selects a two-byte write, so
    // the bytes after a short field keep their values. The offset 0xFFFFFFF8 also catches a bounds
    // check done in 32 bits, where adding 8 or more wraps to a small number.
    struct Patch {
        const char *why;
        size_t at;
        uint32_t value;
        int u16;
    } patches[] = {
        {"u16 at 20 zero", 20, 0, 1},
        {"header past the end", 16, 0xFFFFFFF8u, 0},
        {"first header word zero", 32, 0, 0},
        {"timing block past the end", 36, uint32_t(good.size() - 31), 0},
        {"stream end past the file", 40, uint32_t(good.size() + 1), 0},
        {"stream start after its end", 44, uint32_t(good.size() + 1), 0},
        {"1,025 curves", 48 + 20, 1025, 0},
        {"curve table past the end", 48 + 24, uint32_t(good.size() - 7), 0},
        {"curve header past the end", 80, uint32_t(good.size() - 15), 0},
        {"curve type 2", 88, 2, 0},
        {"one float", 120, 1, 0},
        {"4,097 floats", 120, 4097, 0},
        {"floats past the end", 120, 200, 0},
    };
    for (const Patch &p : patches) {
        std::vector<uint8_t> b = good;
        if (p.u16) {
            b[p.at] = uint8_t(p.value);
            b[p.at + 1] = uint8_t(p.value >> 8);
        } else {
            plat_write_u32le(&b[p.at], p.value);
        }
        EXPECT_EQ(asset_parse_mot1(b.data(), b.size()), nullptr) << p.why;
    }
    std::vector<uint8_t> b = good;
    b[0] = 'm';
    EXPECT_EQ(asset_parse_mot1(b.data(), b.size()), nullptr);
    EXPECT_EQ(asset_parse_mot1(good.data(), 31), nullptr);
    EXPECT_EQ(asset_parse_mot1(nullptr, 100), nullptr);
    asset_free_motion(nullptr);
}

static void exact_sincos(float half, float *s, float *c)
{
    *s = std::sin(half);
    *c = std::cos(half);
}

// The tolerance is needed because a float pi / 2 is inexact: its cosine is about 4e-8 in size, not
// 0.
static void expect_matrix(const float *got, const float *want, const char *what)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " element " << i;
}

TEST(DiscMotion, Pose)
{
    const float pi = 3.14159265358979f;
    FixtureMot1 f;
    // Kinds 2 and 3 save and restore the current matrix, and a name copies it to the matching
    // output. "root" sees the translation, "arm" adds rotation and scale, and "leg" follows the
    // restore, so it is back at identity.
    fixture_mot1_track(f, 2);
    fixture_mot1_track(f, 5, {constant(1), constant(2), constant(3)});
    fixture_mot1_track(f, 4, {}, 0, "root");
    fixture_mot1_track(f, 8, {constant(pi / 2)});
    fixture_mot1_track(f, 9, {constant(2), constant(3), constant(4)});
    fixture_mot1_track(f, 4, {}, 0, "arm");
    fixture_mot1_track(f, 3);
    fixture_mot1_track(f, 4, {}, 0, "leg");
    fixture_mot1_track(f, 19, {constant(pi / 2), constant(0), constant(0)});
    fixture_mot1_track(f, 4, {}, 0, "head");
    Motion mo(f);
    ASSERT_NE(mo.m, nullptr);
    // The order differs from the stream's, since outputs are matched by name. The unknown and null
    // entries must leave their matrices at the 7s filled in below.
    const char *names[] = {"arm", "root", "leg", "none", nullptr, "head"};
    float mats[6][16];
    for (auto &m : mats)
        for (float &e : m)
            e = 7.0f;
    asset_motion_eval_pose(mo.m, 0.0f, names, 6, mats, exact_sincos);

    const float root[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    expect_matrix(mats[1], root, "root");
    /* scale x rotation z x translation, applied as T x current */
    const float arm[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    expect_matrix(mats[0], arm, "arm");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expect_matrix(mats[2], identity, "leg");
    EXPECT_EQ(mats[3][0], 7.0f);
    EXPECT_EQ(mats[4][5], 7.0f);
    const float rx[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    expect_matrix(mats[5], rx, "head");
}

TEST(DiscMotion, PoseStackLimits)
{
    // The name comes last in the stream, so the result is 1 if evaluation reaches it and stays 5
    // if a push or pop stopped it earlier.
    auto run = [](int pushes, int pops) {
        FixtureMot1 f;
        for (int i = 0; i < pushes; i++)
            fixture_mot1_track(f, 2);
        for (int i = 0; i < pops; i++)
            fixture_mot1_track(f, 3);
        fixture_mot1_track(f, 4, {}, 0, "end");
        Motion mo(f);
        const char *names[] = {"end"};
        float mat[1][16] = {{5}};
        asset_motion_eval_pose(mo.m, 0.0f, names, 1, mat, exact_sincos);
        return mat[0][0];
    };
    EXPECT_EQ(run(32, 0), 1.0f);
    EXPECT_EQ(run(33, 0), 5.0f); /* the 33rd push ends the evaluation */
    EXPECT_EQ(run(1, 1), 1.0f);
    EXPECT_EQ(run(1, 2), 5.0f);  /* a pop with nothing saved ends it */
}

TEST(DiscMotion, PremultiplyOrder)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const float s[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // m becomes s x m. The reverse product would scale the translation too and give m[12] = 10.
    asset_premultiply_matrix(m, s); /* scale first, then the translation */
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[12], 5.0f);
}
