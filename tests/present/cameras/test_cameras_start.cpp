/*
 * The start camera: Mot1 camera data parsed into shots of cubic curves,
 * evaluated at a time, and refused when it lies.
 */
#include "tests/present/cameras/cameras_support.h"

#include <memory>
#include <string>

namespace {

// unique_ptr does not call this for null, so a refused open needs no special handling.
struct DestroyStart {
    void operator()(StartCamera *c) const { cam_start_destroy(c); }
};
using StartPtr = std::unique_ptr<StartCamera, DestroyStart>;

// A null result means that the data was refused.
StartPtr open(const std::vector<uint8_t> &data) { return StartPtr(cam_start_open(data.data(), data.size())); }

FixtureStartCamera one_shot(float end, float loop_start)
{
    FixtureStartCamera c;
    FixtureStartShot s;
    s.name = "grid";
    s.end = end;
    s.loop_start = loop_start;
    s.curves.push_back({0, 0, 0, 0, 10, 10}); /* straight from (0, 0) to (10, 10) */
    c.shots.push_back(s);
    // Channel 0 follows curve 0. An index of -1 selects the constant at the same place in value,
    // so channels 1 to 8 give their own number and a mix-up between channels shows at once.
    int32_t curve[9] = {0, -1, -1, -1, -1, -1, -1, -1, -1};
    float value[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    c.channels(curve, value);
    return c;
}

} // namespace

TEST(StartCamera, LoopsAndEvaluates)
{
    struct {
        // Time runs from the first key to end and then repeats from loop_start. At t = 10 the wrap
        // already applies: (10 - 4) mod 6 + 4 = 4. A time of -3 is held at the first key, value 0.
        float end, loop_start, t, at;
    } cases[] = {
        {10, 4, 13, 7},  /* (13 - 4) mod 6 + 4 */
        {4, 4, 13, 4},   /* no loop: held at the end */
        {10, 4, 5, 5},
        {10, 4, -3, 0},
        {10, 4, 10, 4},
    };
    for (const auto &c : cases) {
        FixtureStartCamera fc = one_shot(c.end, c.loop_start);
        // Controls at one and two thirds of the way make the cubic a straight line, so the value
        // equals the time and the expected number is simply the looped time.
        fc.shots[0].curves[0] = {0, 0, 10.0f / 3, 20.0f / 3, 10, 10};
        StartPtr camera = open(fc.data());
        ASSERT_NE(camera, nullptr);
        float out[9], lens;
        ASSERT_EQ(cam_start_eval(camera.get(), 0, c.t, out, &lens), 1);
        EXPECT_NEAR(out[0], c.at, 1e-4f) << c.t;
        for (int i = 1; i < 9; i++)
            EXPECT_EQ(out[i], (float)i);
        // one_shot writes no lens record, and the lens then defaults to 1.
        EXPECT_EQ(lens, 1.0f);
    }
}

TEST(StartCamera, CubicSegmentsAndKeys)
{
    FixtureStartCamera fc;
    FixtureStartShot s;
    s.name = "a";
    s.end = 100;
    /* key 0 (0, 0), controls 3 and 6, key 1 (1, 0), controls 0 and 0,
     * key 2 (2, 9); and a single-key curve */
    s.curves.push_back({0, 0, 3, 6, 1, 0, 0, 0, 2, 9});
    s.curves.push_back({0.5f, 42});
    fc.shots.push_back(s);
    int32_t curve[9] = {0, 1, 7, -1, -1, -1, -1, -1, -1};
    float value[9] = {};
    fc.channels(curve, value);
    // The lens follows curve 1 and must read 42, not the constant 0 given with it.
    fc.lens(1, 0);
    StartPtr camera = open(fc.data());
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->shots[0].curve_count, 2u);
    EXPECT_EQ(camera->shots[0].curves[0].key_count, 3);
    EXPECT_EQ(camera->shots[0].curves[1].key_count, 1);
    /* the last key's controls are its value */
    EXPECT_EQ(camera->shots[0].curves[0].keys[2].out_control, 9.0f);
    struct {
        // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, which gives 3.375. At 1.5 only the end
        // value 9 counts: 9 / 8 = 1.125. Before the first key and after the last, the nearest
        // key's value holds.
        float t, first;
    } cases[] = {
        {0.5f, 0.125f * 0 + 0.375f * 3 + 0.375f * 6 + 0.125f * 0}, /* f = e = 0.5 */
        {-1, 0}, {1, 0}, {1.5f, 0.125f * 9}, {2, 9}, {50, 9},
    };
    for (const auto &c : cases) {
        float out[9], lens = 0;
        cam_start_eval(camera.get(), 0, c.t, out, &lens);
        EXPECT_NEAR(out[0], c.first, 1e-5f) << c.t;
        EXPECT_EQ(out[1], 42.0f);
        EXPECT_EQ(out[2], 0.0f); /* curve 7 beyond the shot's two: its constant */
        EXPECT_EQ(lens, 42.0f);
    }
    // Preset to -1 to show that a refused call leaves both outputs untouched. Shot 1 is the first
    // index past the end.
    float out[9] = {-1}, lens = -1;
    EXPECT_EQ(cam_start_eval(camera.get(), 1, 0, out, &lens), 0);
    EXPECT_EQ(cam_start_eval(camera.get(), -1, 0, out, &lens), 0);
    EXPECT_EQ(cam_start_eval(nullptr, 0, 0, out, &lens), 0);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(lens, -1.0f);
}

TEST(StartCamera, NamesAndStreams)
{
    struct {
        std::string name;
        bool unterminated;
        std::string kept;
    } names[] = {
        {"race_start", false, "race_start"},
        {std::string(31, 'n'), false, std::string(31, 'n')},
        {std::string(32, 'n'), false, ""},
        {"tail", true, ""},
    };
    for (const auto &n : names) {
        FixtureStartCamera fc = one_shot(10, 0);
        fc.shots[0].name = n.name;
        fc.shots[0].unterminated = n.unterminated;
        StartPtr camera = open(fc.data());
        ASSERT_NE(camera, nullptr) << n.name;
        EXPECT_EQ(camera->shot_count, 1);
        EXPECT_EQ(std::string(camera->shots[0].name), n.kept);
    }

    /* A stream beginning with another byte keeps the constants 0 and lens 1. */
    FixtureStartCamera fc = one_shot(10, 0);
    // The channel record is still there behind the new byte, but it is not applied: channels 1 to
    // 8 give 0 and not their numbers. The data is not refused for this.
    fc.stream.insert(fc.stream.begin(), 0x07);
    StartPtr camera = open(fc.data());
    ASSERT_NE(camera, nullptr);
    float out[9], lens;
    cam_start_eval(camera.get(), 0, 3, out, &lens);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(lens, 1.0f);

    /* later records overwrite earlier ones */
    fc = one_shot(10, 0);
    int32_t constants[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    float values[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    // one_shot has already written a channel record, so this one comes second in the stream and
    // must win.
    fc.channels(constants, values);
    fc.lens(-1, 0.5f);
    camera = open(fc.data());
    ASSERT_NE(camera, nullptr);
    cam_start_eval(camera.get(), 0, 3, out, &lens);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(lens, 0.5f);
}

TEST(StartCamera, RefusesLyingData)
{
    std::vector<uint8_t> good = one_shot(10, 0).data();
    // Proves that the unedited data opens, so each refusal below is due to its one edit.
    ASSERT_NE(open(good), nullptr);
    struct {
        const char *what;
        // Lambdas without captures convert to this plain function pointer. Each edit works on a
        // fresh copy of the good data.
        void (*edit)(std::vector<uint8_t> &);
    } cases[] = {
        {"short", [](std::vector<uint8_t> &d) { d.resize(31); }},
        {"magic", [](std::vector<uint8_t> &d) { d[0] = 'X'; }},
        {"no objects", [](std::vector<uint8_t> &d) { d[20] = d[21] = 0; }},
        {"header beyond", [](std::vector<uint8_t> &d) { d[16] = 0xF0, d[17] = 0xFF; }},
        {"no shots", [](std::vector<uint8_t> &d) { d[32] = 0; }},
        {"65 shots", [](std::vector<uint8_t> &d) { d[32] = 65; }},
        {"4097 key floats", [](std::vector<uint8_t> &d) { /* the first curve's count */
             // Follows the little-endian offsets from the first shot to its curve table, its first
             // curve and that curve's keys. Two bytes of each offset are enough for this small
             // block.
             uint32_t header = d[48 + 24] | d[48 + 25] << 8;
             uint32_t curve = d[header] | d[header + 1] << 8;
             uint32_t keys = d[curve + 12] | d[curve + 13] << 8;
             // Low byte first: 0x1001 = 4097.
             d[keys] = 0x01, d[keys + 1] = 0x10;
         }},
        {"one key float", [](std::vector<uint8_t> &d) {
             uint32_t header = d[48 + 24] | d[48 + 25] << 8;
             uint32_t curve = d[header] | d[header + 1] << 8;
             uint32_t keys = d[curve + 12] | d[curve + 13] << 8;
             // The curve had 6 floats, so changing the low byte alone makes the count 1, too few
             // for even one key's time and value.
             d[keys] = 1;
         }},
        {"65 curves", [](std::vector<uint8_t> &d) { d[48 + 20] = 65; }},
        {"curve table beyond", [](std::vector<uint8_t> &d) { d[48 + 26] = 0x7F; }},
        {"stream beyond", [](std::vector<uint8_t> &d) { d[44] = 0xF0, d[45] = 0xFF; }},
        {"stream runs off the end", [](std::vector<uint8_t> &d) { d.resize(d.size() - 1); }},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> d = good;
        c.edit(d);
        EXPECT_EQ(open(d), nullptr) << c.what;
    }
    // Null data is refused even with a size that claims 100 bytes, and destroying null does
    // nothing.
    EXPECT_EQ(cam_start_open(nullptr, 100), nullptr);
    cam_start_destroy(nullptr);
}
