/* Tests of strb shape drawing: tessellation, strokes, gradients, bitmap
 * fills and the colour transform. */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/host/host.h"
#include "tests/ui/strb/strb_support.h"

namespace {

// Joins the points with straight segments (kind 0, control point left at 0, 0), the first point
// being the path's start, so n points give n - 1 segments. The list must not be empty. No segment
// leads back to the start: the fill tests rely on the tessellator closing the outline itself.
StrbFixturePath polygon(const std::vector<std::pair<float, float>> &points, uint16_t line_style = 0xFFFF)
{
    StrbFixturePath path;
    path.line_style = line_style;
    path.sx = points[0].first;
    path.sy = points[0].second;
    for (size_t i = 1; i < points.size(); i++)
        path.segments.push_back({0, 0, 0, points[i].first, points[i].second});
    return path;
}

/* A movie whose root shows shape 0 made of the given fill records. */
StrbFixture shape_movie(const std::vector<StrbFixtureFill> &fills, std::array<float, 4> bounds = {{0, 0, 10, 10}})
{
    StrbFixture f;
    StrbFixtureShape shape;
    shape.bounds = bounds;
    shape.layers.push_back(fills);
    f.shapes.push_back(shape);
    StrbFixtureSprite root;
    StrbFixturePlacement p;
    p.kind = 0;
    root.placements.push_back(p);
    f.sprites.push_back(root);
    return f;
}

// Alpha is on the file's own scale, where 128 is fully opaque: a style made with 128 is drawn with
// alpha 255.
StrbFixtureFillStyle solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    StrbFixtureFillStyle s;
    s.color = {{r, g, b, a}};
    return s;
}

std::array<float, 16> identity_matrix()
{
    std::array<float, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

// Opens and draws a movie once, so a test body finds the calls already recorded and the player
// still open for a look at its tables and cache. The recorder goes in before the draw, and the
// destructor takes it out after closing the player.
struct Drawn {
    StrbPlayer *player;
    explicit Drawn(const StrbFixture &f)
    {
        strb_install_recorder();
        player = strb_open_bytes(f.build());
        strb_draw(player);
    }
    ~Drawn()
    {
        strb_close(player);
        strb_set_video(nullptr);
    }
    // Follows the file offsets from shape 0 to its first layer (the word at row + 16) and from
    // there to the first fill record. The result is an offset into the player's bytes, as
    // strb_tessellate takes it; later records of the layer lie STRB_FILL_RECORD_ROW apart.
    uint64_t record() const
    {
        uint64_t shape = strb_table_row(player, STRB_H_SHAPES, 0, STRB_SHAPE_ROW);
        uint64_t layer = strb_read_u32(player, shape + 16);
        return strb_read_u32(player, layer);
    }
};

int count_kind(const char *kind)
{
    int n = 0;
    for (const StrbDrawCall &c : strb_calls())
        n += c.kind == kind;
    return n;
}

} // namespace

TEST(StrbShape, TessellatesPolygonsIntoTrapezoids)
{
    // The left edge stays at x = 0 and the slanted one runs from (0, 0) to (10, 10), so a single
    // band from y = 0 to 10 covers the triangle. Its top has no width, hence equal top x values,
    // and its bottom spans 0 to 10.
    StrbFixture f = shape_movie({{0, {polygon({{0, 10}, {0, 0}, {10, 10}})}}});
    f.fill_styles.push_back(solid(10, 20, 30, 128));
    Drawn d(f);
    StrbTrapezoids *t = strb_tessellate(d.player, d.record(), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->success, 1u);
    ASSERT_EQ(t->count, 1u);
    const StrbTrapezoid &z = t->trapezoids[0];
    EXPECT_FLOAT_EQ(z.top_left_x, 0.0f);
    EXPECT_FLOAT_EQ(z.top_right_x, 0.0f);
    EXPECT_FLOAT_EQ(z.bottom_left_x, 0.0f);
    EXPECT_FLOAT_EQ(z.bottom_right_x, 10.0f);
    EXPECT_FLOAT_EQ(z.top_left_y, 0.0f);
    EXPECT_FLOAT_EQ(z.bottom_right_y, 10.0f);
    ASSERT_EQ(count_kind("fill"), 1);
    EXPECT_EQ(strb_calls()[0].colors[0][0], 10);
    EXPECT_EQ(strb_calls()[0].colors[0][3], 255);
    /* the cache answers the same entry */
    EXPECT_EQ(strb_tessellate(d.player, d.record(), 0), t);
    // The last argument is part of the cache key: the same record with 1 in place of 0 has an
    // entry of its own.
    EXPECT_NE(strb_tessellate(d.player, d.record(), 1), t);
}

TEST(StrbShape, EvenOddHolesAndTwoBands)
{
    /* a 10 x 10 square with a 2..8 hole in a second path */
    StrbFixtureFill fill{0, {polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}})}};
    // Both squares run in the same direction, so a nonzero winding rule would fill the hole and
    // give an area of 100. Only even-odd counting leaves it open.
    StrbFixture f = shape_movie({fill});
    f.fill_styles.push_back(solid(1, 1, 1, 128));
    Drawn d(f);
    StrbTrapezoids *t = strb_tessellate(d.player, d.record(), 0);
    ASSERT_TRUE(t->success);
    /* bands 0-2 and 8-10: one each; band 2-8: two beside the hole */
    EXPECT_EQ(t->count, 4u);
    float area = 0;
    for (uint32_t i = 0; i < t->count; i++) {
        const StrbTrapezoid &z = t->trapezoids[i];
        // Top width times height is the exact area only because all sides here are vertical: 10 *
        // 2 + 2 * 6 + 2 * 6 + 10 * 2 = 64.
        area += (z.top_right_x - z.top_left_x) * (z.bottom_left_y - z.top_left_y);
    }
    EXPECT_FLOAT_EQ(area, 100.0f - 36.0f);
}

TEST(StrbShape, CurvesFailSolidFillsButNotGlyphs)
{
    StrbFixturePath path;
    // The first segment is a curve (kind 1) with control point (10, -5). The end points (10, 0),
    // (10, 8) and (2, 8) span x 2 to 10 and y 0 to 8; counting the control point would move the
    // top of the box to -5.
    path.segments = {{1, 10, -5, 10, 0}, {0, 0, 0, 10, 8}, {0, 0, 0, 2, 8}};
    StrbFixture f = shape_movie({{0, {path}}});
    f.fill_styles.push_back(solid(5, 5, 5, 128));
    Drawn d(f);
    // A solid fill whose tessellation fails is still painted, as one plain box in place of
    // trapezoids.
    ASSERT_EQ(count_kind("quad"), 1);
    const StrbDrawCall &box = strb_calls()[0];
    /* the box of the segments' end points only (the control point is above) */
    EXPECT_FLOAT_EQ(box.x, 2.0f);
    EXPECT_FLOAT_EQ(box.y, 0.0f);
    EXPECT_FLOAT_EQ(box.w, 8.0f);
    EXPECT_FLOAT_EQ(box.h, 8.0f);
    EXPECT_EQ(strb_tessellate(d.player, d.record(), 0)->success, 0u);
    // The same record succeeds with 1, the glyph mode, which breaks the curve into straight
    // pieces. Straight lines between the same end points would need two trapezoids at most, so
    // more than three shows that the curve was divided.
    StrbTrapezoids *glyph = strb_tessellate(d.player, d.record(), 1);
    EXPECT_EQ(glyph->success, 1u);
    EXPECT_GT(glyph->count, 3u);
}

TEST(StrbShape, MalformedPathsAreSkipped)
{
    StrbFixturePath empty;
    StrbFixture f = shape_movie({{0, {empty}}, {0, {polygon({{0, 4}, {0, 0}, {4, 4}})}}});
    f.fill_styles.push_back(solid(5, 5, 5, 128));
    Drawn d(f);
    /* the empty path draws no fill at all (0 segments), the triangle fills */
    EXPECT_EQ(count_kind("fill"), 1);
    EXPECT_EQ(count_kind("quad"), 0);
    /* records outside the file, or with more than 64 paths, fail and are cached */
    StrbTrapezoids *t = strb_tessellate(d.player, d.player->length + 100, 0);
    EXPECT_EQ(t->success, 0u);
    EXPECT_EQ(t->count, 0u);
    EXPECT_EQ(strb_tessellate(d.player, d.player->length + 100, 0), t);
    // This is the triangle's record, the second of the layer. Its path count starts at byte 8, and
    // 65 is one over the limit. Asking with 1 avoids the entry for 0, which may date from the
    // draw, before the byte was changed.
    uint64_t record = d.record() + STRB_FILL_RECORD_ROW;
    d.player->bytes[record + 8] = 65;
    EXPECT_EQ(strb_tessellate(d.player, record, 1)->success, 0u);
}

TEST(StrbShape, StrokesFollowStraightSegments)
{
    // Fill style 5 does not exist, so whatever is recorded comes from line style 0.
    StrbFixture f = shape_movie({{5, {polygon({{0, 0}, {10, 0}}, 0)}}});
    StrbFixtureLineStyle line;
    line.width = 2.0f;
    line.color = {{255, 0, 0, 128}};
    f.line_styles.push_back(line);
    Drawn d(f);
    /* the stroke out and the closing stroke back; the fill style is missing */
    ASSERT_EQ(count_kind("fill"), 1);
    const float *p = strb_calls()[0].points;
    // Half of the width of 2 lies on either side of the line y = 0. The corners come as left and
    // right at y = 1, then left and right at y = -1.
    float expect[8] = {0, 1, 10, 1, 0, -1, 10, -1};
    for (int i = 0; i < 8; i++)
        EXPECT_FLOAT_EQ(p[i], expect[i]) << i;
    EXPECT_EQ(strb_calls()[0].colors[0][3], 255);
}

TEST(StrbShape, GradientColors)
{
    // The shape has no fills; the movie serves only to carry the gradient and matrix tables that
    // strb_gradient_color reads.
    StrbFixture f = shape_movie({});
    StrbFixtureGradient one;
    one.stops = {{0.5f, {{10, 20, 30, 128}}}};
    StrbFixtureGradient two;
    two.stops = {{0.0f, {{0, 0, 0, 128}}}, {1.0f, {{255, 100, 0, 128}}}};
    StrbFixtureGradient radial = two;
    radial.kind = 10;
    f.gradients = {one, two, radial};
    f.matrices.push_back(identity_matrix());
    Drawn d(f);
    StrbTransform t;
    strb_identity_transform(&t);
    uint64_t m = strb_table_row(d.player, STRB_H_MATRICES, 0, STRB_MATRIX_ROW);
    uint8_t c[4];
    // A single stop gives its colour everywhere, and positions outside 0 to 1 take the nearest end
    // stop. Halfway between 0 and 255 is 127.5, which rounds up to 128. The radial gradient (kind
    // 10) starts at the centre (0.5, 0.5) and reaches its last stop at distance 0.5, so (1.0, 0.5)
    // gets the end colour.
    struct Case {
        uint32_t gradient;
        float x, y;
        uint8_t expect[4];
    } cases[] = {
        {0, -3.0f, 0.0f, {10, 20, 30, 255}}, {0, 0.9f, 0.0f, {10, 20, 30, 255}},
        {1, -1.0f, 0.0f, {0, 0, 0, 255}},    {1, 2.0f, 0.0f, {255, 100, 0, 255}},
        {1, 0.5f, 0.0f, {128, 50, 0, 255}},  {2, 0.5f, 0.5f, {0, 0, 0, 255}},
        {2, 1.0f, 0.5f, {255, 100, 0, 255}},
    };
    for (const Case &k : cases) {
        strb_gradient_color(d.player, &t, k.gradient, m, k.x, k.y, c);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(c[i], k.expect[i]) << k.gradient << " at " << k.x << " channel " << i;
    }
}

TEST(StrbShape, GradientFillsPaintEightByEightCells)
{
    StrbFixture f = shape_movie({{0, {polygon({{0, 0}, {16, 0}, {16, 8}, {0, 8}})}}});
    StrbFixtureFillStyle g;
    g.kind = 1;
    g.index = 0;
    g.matrix = 0;
    f.fill_styles.push_back(g);
    StrbFixtureGradient grad;
    grad.stops = {{0.0f, {{0, 0, 0, 128}}}, {1.0f, {{255, 255, 255, 128}}}};
    f.gradients.push_back(grad);
    std::array<float, 16> m = identity_matrix();
    // Maps the shape's x range of 0 to 16 onto the gradient's 0 to 1. The 16 x 8 area is cut into
    // 8 x 8 cells of 2 x 1, so the first cell's right corners sit at 2 / 16 and get 255 / 8 =
    // 31.9, rounded to 32.
    m[0] = 1.0f / 16.0f;
    f.matrices.push_back(m);
    Drawn d(f);
    ASSERT_EQ(count_kind("gradient"), 64);
    const StrbDrawCall &first = strb_calls()[0];
    EXPECT_FLOAT_EQ(first.w, 2.0f);
    EXPECT_FLOAT_EQ(first.h, 1.0f);
    EXPECT_EQ(first.colors[0][0], 0);
    EXPECT_EQ(first.colors[1][0], 32); /* x = 2 of 16 */
    EXPECT_EQ(first.colors[0][3], 255);
}

/* The draw budget pays for what a draw visits: every stroke segment, and
 * for a gradient every cell by the gradient's stops, so that a hostile
 * movie cannot buy a long draw with few records. */
TEST(StrbShape, StrokeSegmentsAndGradientCellsComeOutOfTheDrawBudget)
{
    // 201 points make 200 segments, and the alternating y keeps neighbouring ones from lying on
    // one line.
    std::vector<std::pair<float, float>> zigzag;
    for (int i = 0; i <= 200; i++)
        zigzag.push_back({(float)i, (float)(i & 1)});
    StrbFixture stroked = shape_movie({{0xFFFF, {polygon(zigzag, 0)}}});
    stroked.line_styles.push_back(StrbFixtureLineStyle{});

    StrbFixture gradient = shape_movie({{0, {polygon({{0, 0}, {16, 0}, {16, 8}, {0, 8}})}}});
    StrbFixtureFillStyle g;
    g.kind = 1;
    gradient.fill_styles.push_back(g);
    StrbFixtureGradient stops;
    for (int i = 0; i < 5; i++)
        stops.stops.push_back({0.25f * (float)i, {{0, 0, 0, 128}}});
    gradient.gradients.push_back(stops);
    gradient.matrices.push_back(identity_matrix());

    const struct {
        const char *what;
        const StrbFixture *movie;
        // Lower bounds, since other steps of the draw may be charged too. For the gradient each
        // cell counts its 5 stops plus one: 64 * 6 = 384.
        uint32_t at_least;
    } kCases[] = {{"200 stroke segments", &stroked, 200}, {"64 cells of 5 stops", &gradient, 64 * 6}};
    for (const auto &c : kCases) {
        Drawn d(*c.movie);
        ASSERT_NE(d.player, nullptr) << c.what;
        EXPECT_GE(STRB_DRAW_BUDGET - d.player->draw_budget, c.at_least) << c.what;
    }
}

TEST(StrbShape, BitmapFillsNeedATextureAndAMatrix)
{
    // The movie holds one matrix, so index 0 is valid and index 1 is the first one past the end,
    // for which nothing may be drawn.
    for (uint16_t matrix : {0, 1}) {
        StrbFixture f = shape_movie({{0, {polygon({{0, 0}, {8, 0}, {8, 4}, {0, 4}})}}});
        StrbFixtureFillStyle b;
        b.kind = 4;
        b.index = 0;
        b.matrix = matrix;
        f.fill_styles.push_back(b);
        std::array<float, 16> m = identity_matrix();
        // The 8 x 4 shape reaches 8 / 8 = 1 across but only 4 / 8 = 0.5 down. The image uses 4 of
        // the texture's 8 rows, so the lower edge becomes 0.5 * 8 / 4 = 1 in the recorded uv.
        m[0] = 1.0f / 8.0f;
        m[5] = 1.0f / 8.0f;
        f.matrices.push_back(m);
        // Drawn cannot be used here, because the bitmap has to be put in place between opening and
        // drawing. Installing the recorder must also drop earlier calls: the second pass expects
        // an empty list after the first recorded one.
        strb_install_recorder();
        StrbPlayer *p = strb_open_bytes(f.build());
        /* a decoded 8 x 4 image in a 8 x 8 texture */
        p->bitmap_count = 1;
        p->bitmaps[0] = (VideoTexture *)p->bytes; /* any non-null handle */
        p->used_width[0] = 8;
        p->used_height[0] = 4;
        p->full_width[0] = 8;
        p->full_height[0] = 8;
        strb_draw(p);
        if (matrix == 1) {
            EXPECT_TRUE(strb_calls().empty()); /* matrix index equal to the count */
        } else {
            ASSERT_EQ(strb_calls().size(), 1u);
            const StrbDrawCall &q = strb_calls()[0];
            EXPECT_EQ(q.texture, (void *)p->bytes);
            EXPECT_FLOAT_EQ(q.uv[2], 1.0f);
            EXPECT_FLOAT_EQ(q.uv[3], 1.0f); /* 4/8 of the full height is all of the used height */
            EXPECT_EQ(q.colors[0][3], 255);
        }
        // The handle points into the player's own bytes and is no real texture, so it is taken out
        // before the player is closed.
        p->bitmaps[0] = nullptr;
        strb_close(p);
    }
    strb_set_video(nullptr);
}

TEST(StrbShape, ColorTransformClampsAndRounds)
{
    StrbTransform t;
    strb_identity_transform(&t);
    // Colour channels pass through an identity transform unchanged, while alpha is rescaled: 64,
    // half of the file's full 128, comes out as 128.
    uint8_t in[4] = {100, 200, 0, 64}, out[4];
    strb_apply_color(&t, in, out);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[3], 128);
    // Red becomes 100.4 and rounds to 100, green 400 is cut to 255, blue -5 is raised to 0, and
    // alpha halves from 128 to 64.
    t.multiply[1] = 2.0f;
    t.add[2] = -5.0f;
    t.add[0] = 0.4f;
    t.multiply[3] = 0.5f;
    strb_apply_color(&t, in, out);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 64);
    EXPECT_EQ(strb_clamp_color(254.6f), 255);
    EXPECT_EQ(strb_clamp_color(0.49f), 0);
    // NaN compares false with every bound and converting it to an integer is undefined, so it
    // needs a defined result of its own.
    EXPECT_EQ(strb_clamp_color(NAN), 0);
}

TEST(StrbShape, OverlappingHostileTablesStayBounded)
{
    /* 200 placements of one shape whose layer and record lists claim
     * billions of rows over the same bytes */
    StrbFixture f = shape_movie({{0, {polygon({{0, 4}, {0, 0}, {4, 4}})}}});
    f.fill_styles.push_back(solid(5, 5, 5, 128));
    StrbFixturePlacement p;
    p.kind = 0;
    for (int i = 0; i < 200; i++)
        f.sprites[0].placements.push_back(p);
    std::vector<uint8_t> bytes = f.build();
    // The header word at 56 is the offset of the shape table, and shape 0 is its first row.
    // Offsets 16 and 20 in that row are the layer list's position and row count, patched after the
    // build because the fixture writes only consistent values.
    uint32_t shapes = plat_read_u32le(&bytes[56]);
    plat_write_u32le(&bytes[shapes + 16], 0);          /* layers from the file's start */
    plat_write_u32le(&bytes[shapes + 20], 0xFFFFFFFFu); /* rows past the end are not visited */
    /* the game's draw budget, and a player's own smaller one */
    for (uint32_t budget : {STRB_DRAW_BUDGET, 1000u}) {
        strb_install_recorder();
        StrbLimits limits = strb_game_limits();
        limits.draw_budget = budget;
        StrbPlayer *player = strb_open_bytes_limited(bytes, limits);
        ASSERT_NE(player, nullptr);
        strb_draw(player);
        // Something must have been charged, and fewer calls than budget units may come out. The
        // last check makes sure that the movie is cut short, not refused outright.
        EXPECT_LT(player->draw_budget, budget);
        EXPECT_LT(strb_calls().size(), (size_t)budget);
        EXPECT_GT(strb_calls().size(), 0u);
        strb_close(player);
    }
    strb_set_video(nullptr);
}

/* Every gradient cell takes the colours of its own four corners, however
 * the cell edges round (a radial gradient of three stops, over an area
 * whose cells are no exact binary fractions). */
TEST(StrbShape, GradientCellsTakeTheColoursOfTheirCorners)
{
    StrbFixture f = shape_movie({{0, {polygon({{0.3f, 0.1f}, {10.7f, 0.1f}, {10.7f, 7.9f}, {0.3f, 7.9f}})}}});
    StrbFixtureFillStyle g;
    // Style kind 2 is painted in gradient cells just as kind 1 is in the tests above.
    g.kind = 2;
    f.fill_styles.push_back(g);
    StrbFixtureGradient grad;
    grad.kind = 10;
    // The stops differ in alpha as well, so its interpolation is compared along with the colours.
    grad.stops = {{0.0f, {{250, 0, 10, 128}}}, {0.3f, {{0, 200, 30, 100}}}, {0.9f, {{40, 60, 255, 128}}}};
    f.gradients.push_back(grad);
    std::array<float, 16> m = identity_matrix();
    // Scale and offset take the area's far corner to about (1.01, 1.01), beyond the last stop,
    // while the middle cells fall near the centre, so all three stops come into play.
    m[0] = 1.0f / 10.7f;
    m[5] = 1.0f / 7.3f;
    m[12] = 0.013f;
    m[13] = -0.07f;
    f.matrices.push_back(m);
    Drawn d(f);
    ASSERT_EQ(count_kind("gradient"), 64);
    StrbTransform t;
    strb_identity_transform(&t);
    uint64_t matrix = strb_table_row(d.player, STRB_H_MATRICES, 0, STRB_MATRIX_ROW);
    std::set<uint32_t> colours;
    for (const StrbDrawCall &call : strb_calls()) {
        // Corners are built from the recorded x, y, w and h, in the order of the call's colours.
        // Recomputing the edges from the shape's bounds could round differently, and the
        // comparison below is exact to the byte.
        const float corners[4][2] = {
            {call.x, call.y}, {call.x + call.w, call.y}, {call.x, call.y + call.h}, {call.x + call.w, call.y + call.h}};
        for (int k = 0; k < 4; k++) {
            uint8_t want[4];
            strb_gradient_color(d.player, &t, 0, matrix, corners[k][0], corners[k][1], want);
            EXPECT_EQ(memcmp(call.colors[k], want, 4), 0) << "cell at " << call.x << ", " << call.y << " corner " << k;
            colours.insert(plat_read_u32le(want));
        }
    }
    // Guards against an empty success: if strb_gradient_color gave one colour everywhere, every
    // corner would still match.
    EXPECT_GT(colours.size(), 20u); /* the gradient varies over the area */
}
