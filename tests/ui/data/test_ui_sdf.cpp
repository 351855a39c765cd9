/*
 * Checks the distance-field maker from its parts up to whole images: the four filter weights, the
 * two-dimensional distance transform, then the field built from an RGBA bitmap. The transform is
 * compared with a search over all pixel pairs and is afterwards used itself to predict each alpha
 * byte of the finished field. Source alpha is the input that counts; in the output, alpha holds
 * the distance with 128 as the edge and red holds the enlarged grey. Returned images are released
 * with free().
 */
#include "ui/data/ui_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

static std::vector<uint8_t> bitmap(int w, int h, uint8_t (*alpha)(int x, int y))
{
    std::vector<uint8_t> v(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &v[(size_t(y) * w + x) * 4];
            p[0] = 10, p[1] = 20, p[2] = 30; /* colour is ignored */
            p[3] = alpha(x, y);
        }
    return v;
}

TEST(UiSdf, MitchellWeights)
{
    /* t = 0: taps at distance 1, 0, 1, 2: (1/18, 16/18, 1/18, 0) */
    float w[4];
    sdf_mitchell_weights(0.0f, w);
    EXPECT_NEAR(w[0], 1.0f / 18.0f, 1e-6);
    EXPECT_NEAR(w[1], 16.0f / 18.0f, 1e-6);
    EXPECT_NEAR(w[2], 1.0f / 18.0f, 1e-6);
    EXPECT_NEAR(w[3], 0.0f, 1e-6);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
        sdf_mitchell_weights(t, w);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5) << t;
    }
    // Halfway between two pixels the taps lie at 1.5, 0.5, 0.5 and 1.5, so the weights mirror each
    // other.
    sdf_mitchell_weights(0.5f, w);
    EXPECT_NEAR(w[0], w[3], 1e-6);
    EXPECT_NEAR(w[1], w[2], 1e-6);
}

TEST(UiSdf, DistanceTransformMatchesBruteForce)
{
    const int w = 23, h = 17;
    std::vector<uint8_t> mask(w * h, 0);
    // A fixed seed gives the same mask on every run; unsigned arithmetic wraps by definition, and
    // roughly one pixel in 29 gets set.
    unsigned seed = 7;
    for (auto &m : mask) {
        seed = seed * 1103515245u + 12345u;
        m = (seed >> 16) % 29 == 0;
    }
    std::vector<float> field(w * h);
    ASSERT_EQ(sdf_distance_2d(mask.data(), w, h, field.data(), nullptr, nullptr), 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Distances stay squared. The largest possible here is 22 x 22 + 16 x 16 = 740, a
            // whole number a float holds exactly, so the comparison can be exact.
            float best = 1e20f;
            for (int py = 0; py < h; py++)
                for (int px = 0; px < w; px++)
                    if (mask[py * w + px])
                        best = std::min(best, float((x - px) * (x - px) + (y - py) * (y - py)));
            ASSERT_EQ(field[y * w + x], best) << x << "," << y;
        }

    /* no masked pixel at all: everything stays at the ceiling */
    std::vector<uint8_t> empty(w * h, 0);
    ASSERT_EQ(sdf_distance_2d(empty.data(), w, h, field.data(), nullptr, nullptr), 1);
    for (float f : field)
        ASSERT_GE(f, 1e19f);
}

TEST(UiSdf, EmptyAndFullBitmaps)
{
    int ow = 0, oh = 0;
    std::vector<uint8_t> clear = bitmap(8, 5, [](int, int) -> uint8_t { return 0; });
    uint8_t *out = font_make_sdf(clear.data(), 8, 5, 3, &ow, &oh);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ow, 24);
    EXPECT_EQ(oh, 15);
    for (int i = 0; i < ow * oh; i++)
        ASSERT_EQ(out[i * 4 + 3], 0);
    free(out);

    std::vector<uint8_t> full = bitmap(8, 5, [](int, int) -> uint8_t { return 255; });
    out = font_make_sdf(full.data(), 8, 5, 3, &ow, &oh);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < ow * oh; i++) {
        ASSERT_EQ(out[i * 4 + 3], 255); /* the image border is not background */
        ASSERT_EQ(out[i * 4 + 0], 255);
    }
    free(out);
}

TEST(UiSdf, ScaleOneKeepsSizeAndGrey)
{
    std::vector<uint8_t> src = bitmap(9, 7, [](int x, int y) -> uint8_t { return uint8_t((x * 29 + y * 53) & 255); });
    int ow = 0, oh = 0;
    uint8_t *out = font_make_sdf(src.data(), 9, 7, 1, &ow, &oh);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ow, 9);
    EXPECT_EQ(oh, 7);
    // Source alpha must come out unchanged in red. The Mitchell weights at t = 0 are 1/18, 16/18,
    // 1/18, so filtering at scale 1 would blur the neighbours in and miss this.
    for (int i = 0; i < 9 * 7; i++)
        ASSERT_EQ(out[i * 4], src[i * 4 + 3]) << i;
    free(out);
}

TEST(UiSdf, EdgeSitsAtHalfAndFieldIsMonotonic)
{
    /* a vertical edge: left half opaque */
    std::vector<uint8_t> src = bitmap(16, 4, [](int x, int) -> uint8_t { return x < 8 ? 255 : 0; });
    int ow = 0, oh = 0, calls = 0;
    uint8_t *out = font_make_sdf_progress(src.data(), 16, 4, 4, &ow, &oh,
                                          [](void *u) { ++*static_cast<int *>(u); }, &calls);
    ASSERT_NE(out, nullptr);
    EXPECT_GT(calls, 0);
    // Row 8 of 16, four bytes per pixel. At scale 4 the source edge at x = 8 falls between output
    // columns 31 and 32.
    const uint8_t *row = out + size_t(ow) * 4 * 8;
    for (int x = 1; x < ow; x++)
        ASSERT_LE(row[x * 4 + 3], row[(x - 1) * 4 + 3]) << x;
    /* the two pixels at the edge straddle 128 */
    EXPECT_GE(row[31 * 4 + 3], 128);
    EXPECT_LT(row[32 * 4 + 3], 128);
    // By the formula in the last test, column 0 lies 31.5 pixels inside: 31.5 / 16 + 0.5 is above
    // 1 and clamps to 255; column 63 mirrors it to 0.
    EXPECT_EQ(row[0 * 4 + 3], 255);
    EXPECT_EQ(row[63 * 4 + 3], 0);
    free(out);
}

TEST(UiSdf, RefusesBadArguments)
{
    uint8_t px[4] = {0, 0, 0, 255};
    int ow, oh;
    EXPECT_EQ(font_make_sdf(nullptr, 1, 1, 1, &ow, &oh), nullptr);
    EXPECT_EQ(font_make_sdf(px, 0, 1, 1, &ow, &oh), nullptr);
    EXPECT_EQ(font_make_sdf(px, 1, -1, 1, &ow, &oh), nullptr);
    EXPECT_EQ(font_make_sdf(px, 1, 1, 0, &ow, &oh), nullptr);
    EXPECT_EQ(font_make_sdf(px, 1, 1, 1 << 30, &ow, &oh), nullptr); /* output too large */
}

/* The field's alpha against the full transforms of its own edge: a pixel
 * is inside exactly when its alpha is 128 or more, so the distances of
 * that mask give every alpha byte, far pixels included. */
TEST(UiSdf, FieldMatchesTheFullTransformsOfItsEdge)
{
    struct Case {
        const char *name;
        int w, h, scale;
        uint8_t (*alpha)(int x, int y);
    } cases[] = {
        {"discs", 40, 24, 4,
         [](int x, int y) -> uint8_t {
             float a = std::hypot(x - 9.0f, y - 11.0f), b = std::hypot(x - 30.0f, y - 6.0f);
             // The smaller of the two distances joins the discs; d is negative inside. Alpha then
             // ramps over one pixel: d = -0.5 gives 255, 0 gives 128 and 0.5 gives 0.
             float d = std::fmin(a - 6.0f, b - 3.5f);
             return (uint8_t)std::lround(std::fmin(std::fmax(0.5f - d, 0.0f), 1.0f) * 255.0f);
         }},
        {"thin strokes", 33, 17, 3,
         [](int x, int y) -> uint8_t { return (x % 7 == 2 || (y == 9 && x > 4)) ? 255 : 0; }},
        {"noise", 21, 19, 2, [](int x, int y) -> uint8_t { return (uint8_t)((x * 73 + y * 151 + x * y * 29) % 256); }},
        {"one dot, scale 1", 9, 9, 1, [](int x, int y) -> uint8_t { return x == 4 && y == 4 ? 255 : 0; }},
        {"odd scale", 12, 10, 7, [](int x, int y) -> uint8_t { return x + y < 11 ? 255 : 0; }},
        {"wide edge band", 6, 5, 40, [](int x, int y) -> uint8_t { return x > 2 && y > 1 ? 255 : 0; }},
        {"empty", 8, 6, 4, [](int, int) -> uint8_t { return 0; }},
        {"full", 8, 6, 4, [](int, int) -> uint8_t { return 255; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> src = bitmap(c.w, c.h, c.alpha);
        int ow = 0, oh = 0;
        uint8_t *out = font_make_sdf(src.data(), c.w, c.h, c.scale, &ow, &oh);
        ASSERT_NE(out, nullptr);
        size_t n = size_t(ow) * oh;
        std::vector<uint8_t> inside(n), outside(n);
        for (size_t i = 0; i < n; i++) {
            inside[i] = out[i * 4 + 3] >= 128;
            outside[i] = !inside[i];
        }
        std::vector<float> to_inside(n), to_outside(n);
        ASSERT_TRUE(sdf_distance_2d(inside.data(), ow, oh, to_inside.data(), nullptr, nullptr));
        ASSERT_TRUE(sdf_distance_2d(outside.data(), ow, oh, to_outside.data(), nullptr, nullptr));
        for (size_t i = 0; i < n; i++) {
            // The transforms give squared distances between pixel centres, while the edge runs
            // midway between neighbours, hence the half pixel. Inside is positive. With an empty
            // mask the distance stays at the ceiling, so the alpha clamps to 0 or 255.
            float d = inside[i] ? sqrtf(to_outside[i]) - 0.5f : 0.5f - sqrtf(to_inside[i]);
            // Alpha reaches its ends 2 x scale output pixels from the edge. At scale 4 the first
            // pixel inside has d = 0.5, so a = 0.53125 and the byte is 135.
            float a = d / (4.0f * (float)c.scale) + 0.5f;
            a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
            ASSERT_EQ(out[i * 4 + 3], (uint8_t)(int)(a * 255.0f + 0.5f)) << "pixel " << i % ow << "," << i / ow;
        }
        free(out);
    }
}
