/*
 * The photograph's numbers: the filter of a shot, the lens passes and
 * samples, the shutter and the angle blends, against the values the game
 * gives and an independent model of the lens generator.
 */
#include "models/photo/shot/photo_shot.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// Checks the calculations behind a photograph on plain numbers, with no course opened and no
// picture drawn. Most tests run a table of inputs through one function and compare the result with
// values worked out by hand, within a tolerance where floats round and bit for bit where the lens
// pattern must repeat. Refused inputs are tried beside good ones, often with the outputs filled
// beforehand to show whether a failure clears them or leaves them alone. The tests share no state
// and can run in any order.
PhotoShot filter_shot(const char *filter, float brightness = 0, int32_t balance = 0, float contrast = 0)
{
    // Zeroing the record leaves `replay` at 0, so the filter works from `white_balance` and not
    // from `wb_kelvin`.
    PhotoShot s = {};
    // The name must fit the field with its terminator, as `strcpy` checks no length.
    strcpy(s.colour_filter, filter);
    s.brightness = brightness;
    s.white_balance = balance;
    s.contrast = contrast;
    return s;
}

TEST(PhotoFilter, ShotsGiveTheGamesFilterValues)
{
    // The warm case follows from c = (7500 - 5500) / 10000 = 0.2: red becomes 1 - 0.2 and blue 1 +
    // 0.2, with green unchanged. An unknown filter name gives the same values as "none" instead of
    // failing.
    struct Case {
        const char *what;
        PhotoShot shot;
        float gain[3], contrast, saturation;
    } cases[] = {
        {"mature at brightness 0", filter_shot("mature"), {1.5f, 0.95f, 0.6f}, 1, 0.3f},
        {"balance 0: equal gains", filter_shot("none"), {1, 1, 1}, 1, 1},
        {"monochrome", filter_shot("monochrome"), {1, 1, 1}, 1, 0},
        {"one stop up", filter_shot("none", 8), {2, 2, 2}, 1, 1},
        /* K = 5 x 2000 / 5 + 5500 = 7500: c = 0.2 */
        {"warm balance", filter_shot("none", 0, 5), {0.8f, 1, 1.2f}, 1, 1},
        {"contrast 2", filter_shot("none", 0, 0, 2), {1, 1, 1}, 0.8f, 1},
        {"unknown filter", filter_shot("sepia"), {1, 1, 1}, 1, 1},
    };
    for (const Case &c : cases) {
        PhotoFilterParams p;
        photo_filter_params(&c.shot, &p);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(p.gain[i], c.gain[i], 1e-6) << c.what << " gain " << i;
        EXPECT_EQ(p.black_offset, 0) << c.what;
        EXPECT_NEAR(p.contrast, c.contrast, 1e-6) << c.what;
        EXPECT_NEAR(p.saturation, c.saturation, 1e-6) << c.what;
    }
    /* replay shots take their own colour temperature */
    PhotoShot replay = filter_shot("none", 0, 5);
    // 3500 K gives (3500 - 5500) / 10000 = -0.2, so red rises to 1.2 and blue falls to 0.8. The
    // balance of 5 would give the reverse, which shows that it is ignored for a replay shot.
    replay.replay = 1;
    replay.wb_kelvin = 3500;
    PhotoFilterParams p;
    photo_filter_params(&replay, &p);
    EXPECT_NEAR(p.gain[0], 1.2f, 1e-6);
    EXPECT_NEAR(p.gain[2], 0.8f, 1e-6);
}

TEST(PhotoLensSamples, TheSamePatternEveryTime)
{
    PhotoLensSample a[PHOTO_MAX_LENS_SAMPLES], b[PHOTO_MAX_LENS_SAMPLES];
    // The two arrays are filled with separately chosen counts, yet their leading samples must
    // agree: the generator starts afresh on every call and the count does not alter the pattern.
    ASSERT_EQ(photo_fill_lens_samples(a, PHOTO_MAX_LENS_SAMPLES), 1);
    ASSERT_EQ(photo_fill_lens_samples(b, PHOTO_LENS_SAMPLES), 1);
    EXPECT_EQ(memcmp(a, b, sizeof a[0] * PHOTO_LENS_SAMPLES), 0) << "the same bits every call";
    // x and y are a point in the unit disc, rim included; z and w lie in 0 to 1 with 1 left out.
    for (const PhotoLensSample &s : a) {
        EXPECT_LE(s.x * s.x + s.y * s.y, 1);
        EXPECT_TRUE(s.z >= 0 && s.z < 1);
        EXPECT_TRUE(s.w >= 0 && s.w < 1);
    }
    /* the first three from lens_samples.py, an independent model of the
     * generator; the literals are exact floats, so the bits match on every
     * host */
    const float expected[3][4] = {
        {0.306461811f, 0.758564115f, 0.708119988f, 0.392108679f},
        {-0.131257474f, 0.894407392f, 0.274625331f, 0.584991336f},
        {0.428691745f, 0.021271348f, 0.0481655747f, 0.902717531f},
    };
    // Exact equality is meant here. A tolerance would hide a change in the order of draws or in
    // rounding that makes the pattern differ between hosts.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(a[i].x, expected[i][0]) << i;
        EXPECT_EQ(a[i].y, expected[i][1]) << i;
        EXPECT_EQ(a[i].z, expected[i][2]) << i;
        EXPECT_EQ(a[i].w, expected[i][3]) << i;
    }
    for (int32_t bad : {0, -1, 128})
        EXPECT_EQ(photo_fill_lens_samples(a, bad), 0) << bad;
    EXPECT_EQ(photo_fill_lens_samples(nullptr, 1), 0);

    // A 32-bit draw scaled to a float can round up to 1, which the half-open range forbids. The
    // first draw from the seed is checked against that bound.
    std::mt19937 top(PHOTO_LENS_SEED);
    EXPECT_LT(photo_mt_random01(&top), 1.0f);
}

TEST(PhotoLens, PassOffsetsAndShifts)
{
    // x = 1 sits on the rim of the lens disc, so the first offset equals the full radius r; y =
    // -0.5 gives half of it the other way.
    PhotoLensSample s = {1, -0.5f, 0, 0};
    float offset[2], shift[2];
    /* r = 0.05 / sqrt(2) x 0.5 x 2 / (2 x 2) */
    ASSERT_EQ(photo_lens_offset(50, 2, 5, 1, 2, &s, offset, shift), 1);
    // About 0.00884, with the 50 mm focal length turned into 0.05 m. The shift is the offset
    // doubled and divided by the focus distance: 2 x 0.00884 / 5 is about 0.00354.
    float r = 0.05f / sqrtf(2) * 0.5f * 2 / 4;
    EXPECT_NEAR(offset[0], r, 1e-7);
    EXPECT_NEAR(offset[1], -0.5f * r, 1e-7);
    EXPECT_NEAR(shift[0], 2 * r / 5, 1e-7);
    EXPECT_NEAR(shift[1], -0.5f * r / 5 * 2, 1e-7);
    /* a focus below 0.1 m sits at 10000 m */
    ASSERT_EQ(photo_lens_offset(50, 2, 0.05f, 1, 2, &s, offset, shift), 1);
    // The expected shift is about 0.0000018, so it needs a much finer tolerance than the checks
    // above.
    EXPECT_NEAR(shift[0], 2 * r / 10000, 1e-9);
    struct Bad {
        const char *what;
        float focal, n, focus, aspect;
    } bad[] = {
        {"NaN focal", NAN, 2, 5, 1},        {"F-number 0", 50, 0, 5, 1},  {"aspect 0", 50, 2, 5, 0},
        {"NaN aspect", 50, 2, 5, NAN},      {"infinite aspect", 50, 2, 5, INFINITY},
        {"negative F-number", 50, -2, 5, 1}, {"NaN focus", 50, 2, NAN, 1},
    };
    for (const Bad &b : bad) {
        // The 7s differ from the zeros expected below, so those zeros show that a refused call
        // clears its outputs rather than leaving an old offset for the pass.
        offset[0] = shift[0] = 7;
        EXPECT_EQ(photo_lens_offset(b.focal, b.n, b.focus, b.aspect, 2, &s, offset, shift), 0) << b.what;
        EXPECT_EQ(offset[0], 0) << b.what;
        EXPECT_EQ(shift[0], 0) << b.what;
    }
}

TEST(PhotoShutter, CodesTimesAndPasses)
{
    // A negative code is a fraction of a second, -250 being 1/250 or 0.004. A positive one counts
    // hundredths, 50 being 0.5, and 0 stands for one second. INT32_MIN has no positive counterpart
    // in 32 bits, so its size must be formed in a wider type.
    struct Case {
        int32_t code;
        float seconds;
    } cases[] = {{-250, 0.004f}, {-1, 1}, {0, 1}, {50, 0.5f}, {INT32_MIN, 1 / 2147483648.0f}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(photo_shutter_seconds(c.code), c.seconds) << c.code;
    // 1/120 s gives 60 / 120 = 0.5. A full second would give 60 by the same rule and is held at 1.
    EXPECT_FLOAT_EQ(photo_shutter_fraction(1.0f / 120), 0.5f);
    EXPECT_EQ(photo_shutter_fraction(1), 1);
    // 0.5 x 8 / 32 = 0.125. A count of 0 passes gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(photo_pass_time(0.5f, 8, 32), 0.125f);
    EXPECT_EQ(photo_pass_time(0.5f, 8, 0), 0);
}

TEST(PhotoBlend, AnglesTheShortWayRound)
{
    // From 350 to 10 the short way is 20 degrees, so 10 counts as 370 and the middle is 360. The
    // result is not brought back to 0, so callers must accept 360.
    struct Case {
        float a, b, t, out;
    } cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 360}, {10, 20, 0.5f, 15},
        {-10, 10, 0.5f, 360}, /* -10 is 350 */
        {7300, 90, 1, 90},     /* out of range counts as 0 */
        {NAN, 90, 0, 0},       {720, 0, 0.25f, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(photo_lerp_angle(c.a, c.b, c.t), c.out, 1e-3) << c.a << " " << c.b;
    float a[3] = {0, 10, 20}, b[3] = {10, 20, 40};
    // The output is also the first input, so each element has to be read before it is overwritten.
    photo_lerp_floats(a, a, b, 3, 0.5f);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 15);
    EXPECT_EQ(a[2], 30);
    // The limit is the second argument less the third, 4 - 1 = 3. A value of 5 is lowered to it
    // and a value of 2 stays as it is.
    EXPECT_EQ(photo_clamp_below(5, 4, 1), 3);
    EXPECT_EQ(photo_clamp_below(5, 0, 1), 5) << "b = 0: no limit";
    EXPECT_EQ(photo_clamp_below(2, 4, 1), 2);
}

} // namespace

namespace {

TEST(PhotoFocus, DepthsBecomeDistances)
{
    /* the live view's planes 0.2 and 20000, both depth directions */
    EXPECT_NEAR(photo_focus_from_depth(0, 0), 0.2f, 1e-5);
    /* 20000.2 - 19999.8 in floats: the far end is a few tenths of a percent off */
    EXPECT_NEAR(photo_focus_from_depth(1, 0), 20000, 100);
    // Reversed depth swaps the ends: 1 is the near plane and 0 the far one.
    EXPECT_NEAR(photo_focus_from_depth(1, 1), 0.2f, 1e-5);
    EXPECT_NEAR(photo_focus_from_depth(0, 1), 20000, 1);
    // The form that takes explicit planes must agree with the fixed one. The tolerance grows with
    // the distance, since results run from 0.2 to 20000 and one absolute bound would not suit both
    // ends.
    for (int reversed = 0; reversed < 2; reversed++) {
        for (float d : {0.0f, 0.3f, 0.99f, 1.0f})
            EXPECT_NEAR(photo_focus_from_planes(d, 0.2f, 20000, reversed), photo_focus_from_depth(d, reversed),
                        photo_focus_from_depth(d, reversed) * 1e-4)
                << d;
    }
}

TEST(PhotoFaces, FilmRectanglesDisplayAndMapIcons)
{
    // 640 x 480 at the full height of 300 is 400 wide, leaving (600 - 400) / 2 = 100 on the left.
    // Turned, it is 300 x 3 / 4 = 225 wide and starts at 187.5.
    struct Case {
        int32_t w, h;
        int portrait;
        float out[4];
    } fits[] = {
        {640, 480, 0, {100, 0, 400, 300}}, /* 4:3 into 600 x 300: narrower */
        {1200, 200, 0, {0, 100, 600, 100}},
        {640, 480, 1, {187.5f, 0, 225, 300}}, /* turned: 3:4 */
    };
    for (const Case &c : fits) {
        // The rectangle is both the frame to fit into and the result, so each case needs a fresh
        // one.
        float rect[4] = {0, 0, 600, 300};
        ASSERT_EQ(photo_fit_film_rect(c.w, c.h, c.portrait, rect), 1) << c.w;
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(rect[i], c.out[i]) << c.w << "x" << c.h << " " << i;
    }
    // A refused size must leave the frame as it was, which the width of 600 confirms.
    for (auto size : {std::pair<int32_t, int32_t>{0, 480}, {640, 0}, {16385, 480}, {640, -1}}) {
        float rect[4] = {0, 0, 600, 300};
        EXPECT_EQ(photo_fit_film_rect(size.first, size.second, 0, rect), 0);
        EXPECT_EQ(rect[2], 600);
    }

    PhotoShot shot = {};
    const float face[4] = {10, 20, 320, 240};
    struct Scale {
        float scale, ofs_x;
        float out[4];
    } scales[] = {
        {0.5f, 0, {10, 20, 320, 240}}, /* below 1 draws at 1 */
        {INFINITY, 0, {10, 20, 320, 240}},
        {NAN, 0, {10, 20, 320, 240}},
        {2, 0, {-150, -100, 640, 480}},
        {1, 960, {250, 20, 320, 240}},
    };
    // Scaling keeps the centre of the face: at 2 the 320 x 240 face becomes 640 x 480, so x moves
    // from 10 to 10 - 160 = -150 and y from 20 to 20 - 120 = -100.
    for (const Scale &s : scales) {
        shot.image_scale = s.scale;
        shot.ofs_x = s.ofs_x;
        float out[4];
        photo_display_rect(&shot, face, out);
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(out[i], s.out[i]) << s.scale << " " << i;
    }

    // The map is centred on the camera. The car at (20, 5) is (10, -5) metres from the camera at
    // (10, 10).
    shot.camera[0] = 10;
    shot.camera[2] = 10;
    shot.car[0] = 20;
    shot.car[2] = 5;
    const float car_size[2] = {8, 16}, camera_size[2] = {10, 10};
    float car_at[2] = {-1, -1}, camera_at[2] = {-1, -1};
    shot.scene.map_extent = 100; /* 2 pixels a metre on a 200-wide map */
    ASSERT_EQ(photo_map_icons(&shot, 200, 100, car_size, camera_size, car_at, camera_at), 1);
    // Scaled distance plus half the map less half the icon: 20 + 100 - 4 = 116 across and -10 + 50
    // - 8 = 32 down. The camera's own distance is 0, which leaves 100 - 5 = 95 and 50 - 5 = 45.
    EXPECT_FLOAT_EQ(car_at[0], 10 * 2 + 100 - 4);
    EXPECT_FLOAT_EQ(car_at[1], -5 * 2 + 50 - 8);
    EXPECT_FLOAT_EQ(camera_at[0], 95);
    EXPECT_FLOAT_EQ(camera_at[1], 45);
    for (float bad : {0.0f, -5.0f, NAN, INFINITY}) {
        // The extent divides the map's width, so zero, negative and non-finite values have to be
        // refused before an icon is moved.
        shot.scene.map_extent = bad;
        car_at[0] = 7;
        EXPECT_EQ(photo_map_icons(&shot, 200, 100, car_size, camera_size, car_at, camera_at), 0) << bad;
        EXPECT_EQ(car_at[0], 7) << "the icons stay in place";
    }
}

} // namespace
