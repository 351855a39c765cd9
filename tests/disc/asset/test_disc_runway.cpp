/* Course surfaces (RNW4), their grid, and course vision lists. */
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_rnw4.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

struct GridFree {
    void operator()(RunwayGrid *g) const { asset_free_runway_grid(g); }
};
using GridPtr = std::unique_ptr<RunwayGrid, GridFree>;

/* A square of two triangles from (x0, z0) to (x1, z1) at height y. */
static void add_square(FixtureRnw4 &r, float x0, float z0, float x1, float z1, float y)
{
    // Index of the first corner, taken before the pushes so that squares can be added one after
    // another. Both triangles share the diagonal from b to b + 2. In a fixture made of squares
    // alone, square n owns triangles 2n and 2n + 1, counting from 0.
    uint16_t b = (uint16_t)r.vertices.size();
    r.vertices.push_back({x0, y, z0});
    r.vertices.push_back({x1, y, z0});
    r.vertices.push_back({x1, y, z1});
    r.vertices.push_back({x0, y, z1});
    r.triangles.push_back({b, (uint16_t)(b + 1), (uint16_t)(b + 2)});
    r.triangles.push_back({b, (uint16_t)(b + 2), (uint16_t)(b + 3)});
}

// Builds a course file around one surface, opens a view on it and builds the grid from that view.
// bytes is declared first and so destroyed last, after the view and grid made from it.
struct Course {
    std::vector<uint8_t> bytes;
    RunwayView view;
    GridPtr grid;
    explicit Course(const FixtureRnw4 &r)
    {
        bytes = fixture_course({}, {}, r);
        EXPECT_TRUE(asset_open_runway(&view, bytes.data(), bytes.size()));
        grid.reset(asset_build_runway_grid(&view));
        EXPECT_TRUE(grid);
    }
    /* height by scan and by grid; both must agree on found and y */
    int height(float x, float z, float max_y, float *y, int32_t *tri = nullptr, float *normal = nullptr)
    {
        // Each query goes through both lookups, so a height test also checks the grid against the
        // plain scan, with exact equality of y. The triangle and normal come from the grid and
        // mean something only when the call returns true.
        float ys = 0, yg = 0, n[3];
        int32_t t = -1;
        int a = asset_runway_height(&view, x, z, max_y, &ys);
        int b = asset_grid_height_ex(grid.get(), x, z, max_y, &yg, n, &t);
        EXPECT_EQ(a, b) << x << " " << z;
        if (a && b) {
            EXPECT_EQ(ys, yg) << x << " " << z;
        }
        *y = ys;
        if (tri)
            *tri = t;
        if (normal)
            std::memcpy(normal, n, sizeof n);
        return a;
    }
};

TEST(DiscRunway, OpenChecksEveryField)
{
    FixtureRnw4 base;
    add_square(base, 0, 0, 10, 10, 1);
    base.points = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    base.header_value = 2.5f;
    base.extra_count = 2;
    std::vector<uint8_t> good = fixture_course({}, {}, base);
    RunwayView v;
    ASSERT_TRUE(asset_open_runway(&v, good.data(), good.size()));
    EXPECT_EQ(v.triangle_count, 2u);
    EXPECT_EQ(v.point_count, 2u);
    EXPECT_EQ(v.extra_count, 2u);
    EXPECT_EQ(v.header_value, 2.5f);
    uint8_t point[16];
    // Points are records of four floats, so offset 8 in point 1 is its third float, 7. An index
    // past the last point yields zeros, not the previous contents.
    asset_runway_point(&v, 1, point);
    EXPECT_EQ(plat_read_f32le(point + 8), 7.0f);
    asset_runway_point(&v, 2, point);
    EXPECT_EQ(plat_read_u32le(point), 0u);
    float tri[9];
    ASSERT_TRUE(asset_triangle_vertices(&v, 1, tri));
    EXPECT_EQ(tri[6], 0.0f);
    EXPECT_EQ(tri[8], 10.0f);
    EXPECT_FALSE(asset_triangle_vertices(&v, 2, tri));

    // Start of the surface block in the course file; the edits add offsets within the block to it.
    // The patterns they write are -1 (0xBF800000), NaN (0x7FC00000) and infinity (0x7F800000), so
    // infinity has to be refused as well as NaN.
    uint32_t rnw = plat_read_u32le(good.data() + 220);
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> edit;
    } cases[] = {
        {"short file", [](std::vector<uint8_t> &f) { f.resize(255); }},
        {"model magic", [](std::vector<uint8_t> &f) { f[plat_read_u32le(f.data() + 4)] = 'X'; }},
        {"surface magic", [&](std::vector<uint8_t> &f) { f[rnw + 3] = '5'; }},
        {"surface outside", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 220, (uint32_t)f.size() - 100); }},
        {"negative header value", [&](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + rnw + 20, 0xBF800000); }},
        {"header value NaN", [&](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + rnw + 20, 0x7FC00000); }},
        {"point NaN", [&](std::vector<uint8_t> &f) {
             // Byte 28 is the fourth float of the second point, so the check has to go beyond the
             // first record.
             plat_write_u32le(f.data() + rnw + plat_read_u32le(f.data() + rnw + 92) + 28, 0x7F800000);
         }},
        {"vertex NaN", [&](std::vector<uint8_t> &f) {
             plat_write_u32le(f.data() + rnw + plat_read_u32le(f.data() + rnw + 116) + 4, 0x7FC00000);
         }},
        {"vertex index", [&](std::vector<uint8_t> &f) {
             // The square has vertices 0 to 3, which makes 4 the first index out of range.
             f[rnw + plat_read_u32le(f.data() + rnw + 120) + 2] = 4;
         }},
        {"triangles outside", [&](std::vector<uint8_t> &f) { f[rnw + 72] = 0xFF; f[rnw + 73] = 0xFF; }},
        {"extras outside", [&](std::vector<uint8_t> &f) { f[rnw + 78] = 0xFF; }},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.edit(f);
        RunwayView bad;
        // The fill shows that a failed open clears the whole view; memcmp compares padding as
        // well. The cleared view must then still be accepted by the calls below, giving no height
        // and no grid.
        std::memset(&bad, 0xAB, sizeof bad);
        EXPECT_FALSE(asset_open_runway(&bad, f.data(), f.size())) << c.what;
        RunwayView zero;
        std::memset(&zero, 0, sizeof zero);
        EXPECT_EQ(std::memcmp(&bad, &zero, sizeof bad), 0) << c.what;
        float y;
        EXPECT_FALSE(asset_runway_height(&bad, 5, 5, 100, &y));
        EXPECT_FALSE(GridPtr(asset_build_runway_grid(&bad)));
    }
    /* the extra records are not checked when none are counted */
    std::vector<uint8_t> f = good;
    f[rnw + 78] = 0;
    f[rnw + 79] = 0;
    plat_write_u32le(f.data() + rnw + 132, 0xFFFFFF00);
    EXPECT_TRUE(asset_open_runway(&v, f.data(), f.size()));
}

TEST(DiscRunway, BridgesSharedEdgesAndEqualHeights)
{
    FixtureRnw4 r;
    add_square(r, 0, 0, 32, 32, 0);   /* road, triangles 0, 1 */
    add_square(r, 8, 8, 24, 24, 10);  /* bridge over it, triangles 2, 3 */
    add_square(r, 32, 0, 64, 32, 0);  /* road continues at the same height, 4, 5 */
    add_square(r, 64, 0, 96, 32, 5);  /* a step up, 6, 7 */
    Course c(r);
    float y;
    int32_t t;
    ASSERT_TRUE(c.height(16, 12, 1.0f, &y));
    EXPECT_EQ(y, 0.0f); /* under the bridge */
    ASSERT_TRUE(c.height(16, 12, 20.0f, &y));
    EXPECT_EQ(y, 10.0f); /* on it */
    EXPECT_FALSE(c.height(16, 12, -1.0f, &y)); /* nothing at or below */
    /* on the edge x = 32 shared by the road's two squares at equal height:
     * the grid keeps the first it walks (its lists hold the latest first) */
    ASSERT_TRUE(c.height(32, 8, 1, &y, &t));
    EXPECT_EQ(y, 0.0f);
    // Triangles 0 and 5 both touch (32, 8) at height 0. Triangle 5 was added later, so it is met
    // first, and an equal height does not replace it.
    EXPECT_EQ(t, 5);
    /* on the shared edge x = 64 between height 0 and the step at 5: the higher */
    ASSERT_TRUE(c.height(64, 16, 100, &y));
    EXPECT_EQ(y, 5.0f);
    ASSERT_TRUE(c.height(64, 16, 4, &y));
    EXPECT_EQ(y, 0.0f);
    EXPECT_FALSE(c.height(200, 16, 100, &y));
    EXPECT_FALSE(c.height(NAN, 16, 100, &y));
    EXPECT_FALSE(c.height(16, 16, INFINITY, &y));
}

TEST(DiscRunway, GridListsAndNormals)
{
    FixtureRnw4 r;
    /* 9 x 8 cells: the large-triangle list */
    r.vertices = {{0, 0, 0}, {143, 0, 0}, {0, 0, 127}};
    // With cells 16 units wide, 143 falls in cell 8 and 127 in cell 7, hence 9 by 8. The later
    // triangle from 1024 to 1151 covers cells 64 to 71 both ways, 8 by 8, and stays out of the
    // large list.
    r.triangles = {{0, 1, 2}};
    /* a sloped triangle wound clockwise seen from above: the normal still points up */
    r.vertices.push_back({300, 0, 300});
    r.vertices.push_back({300, 10, 310});
    r.vertices.push_back({310, 0, 300});
    r.triangles.push_back({3, 4, 5});
    /* a triangle at coordinates beyond 1e7 */
    r.vertices.push_back({2e7f, 3, 2e7f});
    r.vertices.push_back({2e7f + 1000, 3, 2e7f});
    r.vertices.push_back({2e7f, 3, 2e7f + 1000});
    r.triangles.push_back({6, 7, 8});
    /* 8 x 8 cells still go to the buckets */
    r.vertices.push_back({1024, 2, 1024});
    r.vertices.push_back({1151, 2, 1024});
    r.vertices.push_back({1024, 2, 1151});
    r.triangles.push_back({9, 10, 11});
    /* negative cells */
    r.vertices.push_back({-40, 1, -40});
    r.vertices.push_back({-20, 1, -40});
    r.vertices.push_back({-40, 1, -20});
    r.triangles.push_back({12, 13, 14});
    Course c(r);
    ASSERT_GE(c.grid->large_head, 0);
    EXPECT_EQ(c.grid->items[c.grid->large_head].triangle, 2); /* pushed last, at the head */
    float y, n[3];
    int32_t t;
    ASSERT_TRUE(c.height(100, 10, 5, &y, &t, n));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(n[1], 1.0f);
    // The normal is about (0, 0.71, -0.71). Triangle 0 is wound the opposite way and its normal
    // points up too, so winding must not decide the sign.
    ASSERT_TRUE(c.height(305, 301, 50, &y, &t, n));
    EXPECT_EQ(t, 1);
    EXPECT_GT(n[1], 0.0f);
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5);
    // -35 / 16 is about -2.19. Insertion and lookup have to round negative cells the same way, or
    // this triangle would be missed.
    ASSERT_TRUE(c.height(-35, -35, 5, &y, &t));
    EXPECT_EQ(t, 4);
    ASSERT_TRUE(c.height(1030, 1030, 5, &y, &t));
    EXPECT_EQ(t, 3);
    for (int32_t it = c.grid->large_head; it >= 0; it = c.grid->items[it].next)
        EXPECT_NE(c.grid->items[it].triangle, 3);
    /* beyond 1e7 the grid refuses, the scan answers */
    ASSERT_TRUE(asset_runway_height(&c.view, 2e7f + 10, 2e7f + 10, 5, &y));
    EXPECT_EQ(y, 3.0f);
    EXPECT_FALSE(asset_grid_height(c.grid.get(), 2e7f + 10, 2e7f + 10, 5, &y, n));
    EXPECT_FALSE(asset_grid_height(NULL, 0, 0, 5, &y, n));
    asset_free_runway_grid(NULL);
}

TEST(DiscRunway, GridAgreesWithScanOnAMesh)
{
    FixtureRnw4 r;
    // A fixed seed and unsigned wraparound repeat the same sequence on each run. Bits 8 to 23 of
    // the state give a value from 0 up to, but not including, 1.
    uint32_t seed = 99;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return (float)((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    const int n = 40;
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n; j++)
            r.vertices.push_back({i * 7.3f - 100, rnd() * 4, j * 6.1f - 80});
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // Corners of one quad, in the order the vertex loops pushed them: b is one step along
            // z, c one along x, d both. The largest index is 41 x 41 - 1 = 1680, well within 16
            // bits.
            uint16_t a = (uint16_t)(i * (n + 1) + j), b = (uint16_t)(a + 1), c = (uint16_t)(a + n + 1),
                     d = (uint16_t)(c + 1);
            r.triangles.push_back({a, b, d});
            r.triangles.push_back({a, d, c});
        }
    Course c(r);
    int found = 0;
    for (int k = 0; k < 2000; k++) {
        // The mesh covers x from -100 to about 192 and z from -80 to about 164. The samples reach
        // past it on each side, so misses are compared as well as hits.
        float x = rnd() * 320 - 110, z = rnd() * 270 - 90, y;
        found += c.height(x, z, 100, &y);
    }
    // Agreement alone would also hold if both lookups missed each time. The mesh fills about 82%
    // of the sampled area, so 1000 of 2000 is a loose bound.
    EXPECT_GT(found, 1000);
}

/* A 4 x 1 vision grid over x 0..100 (x multiplier 0.01 per width 4). */
static FixtureVision four_cells()
{
    // A cell is 25 units wide, since the column is x times 4 times 0.01. Records lie at x = 0, 25,
    // 50, 75 and 100, and record i carries the indices i and i + 10, up to 14.
    FixtureVision v;
    v.width = 4;
    v.depth = 1;
    v.x_multiplier = 0.01f;
    v.z_multiplier = 0.01f;
    for (int i = 0; i < 5; i++) {
        FixtureVisionRecord rec;
        rec.x = 25.0f * (float)i;
        rec.indices = {(uint16_t)i, (uint16_t)(i + 10)};
        v.records.push_back(rec);
    }
    // The first three cells name one record each, so distance plays no part there. The last lists
    // three, highest first, so that a tie shows which one is kept.
    v.cells = {{0}, {1}, {2}, {4, 3, 2}};
    return v;
}

TEST(DiscVision, LookupTruncatesTowardZero)
{
    std::vector<uint8_t> block = fixture_vls0(four_cells());
    VisionList list;
    ASSERT_TRUE(asset_open_vision_list(&list, block.data(), block.size(), 20));
    uint32_t record = 99;
    /* 25 x 4 x 0.01f is 1 under round to nearest but just below 1 under
     * round toward zero: cell 0 */
    const uint8_t *indices = asset_vision_lookup(&list, 25.0f, 0, 0, &record);
    ASSERT_TRUE(indices);
    EXPECT_EQ(record, 0u);
    // The result points at 16-bit words: a count, then that many indices.
    EXPECT_EQ(plat_read_u16le(indices), 2u);
    EXPECT_EQ(plat_read_u16le(indices + 2), 0u);
    EXPECT_EQ(plat_read_u16le(indices + 4), 10u);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST); /* restored */
    asset_vision_lookup(&list, 26.0f, 0, 0, &record);
    EXPECT_EQ(record, 1u);
    /* outside the grid: the nearest edge cell */
    asset_vision_lookup(&list, -500.0f, 0, 0, &record);
    EXPECT_EQ(record, 0u);
    /* in the last cell the nearest of three records; equal distances keep the first */
    asset_vision_lookup(&list, 1e6f, 0, 0, &record);
    EXPECT_EQ(record, 4u);
    // 80 gives column 3.2, so cell 3, where the record at 75 is nearest.
    asset_vision_lookup(&list, 80.0f, 0, 0, &record);
    EXPECT_EQ(record, 3u);
    asset_vision_lookup(&list, 87.5f, 0, 0, &record);
    EXPECT_EQ(record, 4u); /* as near to 75 as to 100: the first listed stays */
    EXPECT_FALSE(asset_vision_lookup(&list, NAN, 0, 0, &record));
    EXPECT_TRUE(asset_vision_lookup(&list, 10, 0, 0, NULL));
}

TEST(DiscVision, OpenRefusesMalformedLists)
{
    std::vector<uint8_t> good = fixture_vls0(four_cells());
    // The cell table holds one offset per cell, leading to a list of record offsets that a zero
    // word ends. The edits below follow that chain to reach the word they spoil.
    uint32_t cells = plat_read_u32le(good.data() + 20);
    uint32_t records = plat_read_u32le(good.data() + 52);
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> edit;
        // Indices in the records have to be below this limit. The largest in the fixture is 14, so
        // a limit of 14 is refused while 20 passes.
        uint32_t limit;
    } cases[] = {
        {"magic", [](std::vector<uint8_t> &f) { f[0] = 'v'; }, 20},
        {"limit 0", [](std::vector<uint8_t> &) {}, 0},
        {"index at the limit", [](std::vector<uint8_t> &) {}, 14},
        {"width 0", [](std::vector<uint8_t> &f) { f[16] = 0; }, 20},
        {"no records", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 48, 0); }, 20},
        {"cell table outside", [](std::vector<uint8_t> &f) { f[17] = 0x40; }, 20},
        {"origin NaN", [](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + 24, 0x7FC00000); }, 20},
        {"record NaN", [&](std::vector<uint8_t> &f) { plat_write_u32le(f.data() + records + 8, 0x7F800000); }, 20},
        {"empty cell", [&](std::vector<uint8_t> &f) {
             plat_write_u32le(f.data() + plat_read_u32le(f.data() + cells), 0);
         }, 20},
        {"misaligned record", [&](std::vector<uint8_t> &f) {
             // Four bytes past the first record: inside the record data, yet not where a record
             // starts.
             plat_write_u32le(f.data() + plat_read_u32le(f.data() + cells), records + 4);
         }, 20},
        {"unterminated cell", [&](std::vector<uint8_t> &f) {
             // The block ends with a list's closing zero, so dropping four bytes leaves that list
             // open.
             f.resize(f.size() - 4);
         }, 20},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.edit(f);
        VisionList list;
        EXPECT_FALSE(asset_open_vision_list(&list, f.data(), f.size(), c.limit)) << c.what;
        // A refused list is left with null bytes, and a lookup on it must then return null.
        EXPECT_EQ(list.bytes, nullptr) << c.what;
        EXPECT_FALSE(asset_vision_lookup(&list, 0, 0, 0, NULL));
    }
}
