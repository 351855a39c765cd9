/*
 * The ground query against another reader of the same block: the disc's
 * course surface answers heights by a full scan and through its grid with
 * a formula of its own (barycentric weights in the ground plane). Over
 * generated upward meshes with a bridge deck, random points find the same
 * triangle, its height and its normal; and a deep tree finds the same
 * triangles as a single leaf over the same mesh.
 */
#include "course_test.h"

#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const int kCells = 16;
const float kCell = 8.0f;
/* the deck spans cells [kDeckFrom, kDeckTo) in x and z */
const int kDeckFrom = 4, kDeckTo = 10;

/* A height field over kCells x kCells cells with heights in [0, 3], and a
 * deck at [15, 18] over part of it, on the same cells and diagonals. */
FixtureRnw4 mesh(uint32_t seed, int depth)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> ground(0.0f, 3.0f), deck(15.0f, 18.0f);
    FixtureRnw4 r;
    auto grid = [&](int from, int to, std::uniform_real_distribution<float> &height) {
        int n = to - from;
        uint16_t base = (uint16_t)r.vertices.size();
        for (int i = 0; i <= n; i++)
            for (int j = 0; j <= n; j++)
                r.vertices.push_back({(from + i) * kCell, height(rng), (from + j) * kCell});
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                uint16_t c00 = (uint16_t)(base + i * (n + 1) + j), c01 = (uint16_t)(c00 + 1);
                uint16_t c10 = (uint16_t)(c00 + n + 1), c11 = (uint16_t)(c10 + 1);
                r.triangles.push_back({c00, c01, c11});
                r.triangles.push_back({c00, c11, c10});
            }
    };
    grid(0, kCells, ground);
    grid(kDeckFrom, kDeckTo, deck);
    r.depth = depth;
    return r;
}

struct Query {
    float x, y, z;
};

/* Points inside a cell's triangle, at least 1 % of the cell from its
 * edges, at heights away from both layers. */
std::vector<Query> queries(uint32_t seed, int n)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cell(0, kCells - 1);
    std::uniform_real_distribution<float> unit(0.01f, 0.99f);
    const float heights[][2] = {{3.5f, 14.5f}, {18.5f, 40.0f}, {-0.9f, -0.1f}};
    std::uniform_int_distribution<int> band(0, 2);
    std::vector<Query> out;
    while ((int)out.size() < n) {
        float u = unit(rng), v = unit(rng);
        if (std::abs(u - v) < 0.01f)
            continue; /* the diagonal */
        int k = band(rng);
        std::uniform_real_distribution<float> y(heights[k][0], heights[k][1]);
        out.push_back({(cell(rng) + u) * kCell, y(rng), (cell(rng) + v) * kCell});
    }
    return out;
}

struct Surface {
    std::vector<uint8_t> file;
    RunwayView view;
    RunwayGrid *grid = nullptr;
    explicit Surface(const FixtureRnw4 &r) : file(fixture_course({}, {}, r))
    {
        EXPECT_TRUE(asset_open_runway(&view, file.data(), file.size()));
        grid = asset_build_runway_grid(&view);
    }
    ~Surface() { asset_free_runway_grid(grid); }
};

} // namespace

TEST(CourseOracle, SameTriangleHeightAndNormalAsTheDiscReader)
{
    HostRoundToZero rz;
    for (int depth : {0, 5, 10}) {
        FixtureRnw4 r = mesh(11, depth);
        Surface disc(r);
        GuestWorld world;
        world.load_course(disc.file);
        ASSERT_TRUE(sim_course_check_surface(disc.file.data() + plat_read_u32le(disc.file.data() + 220),
                                             disc.file.size() - plat_read_u32le(disc.file.data() + 220)));
        for (const CourseBuild &b : kCourseBuilds) {
            int hits = 0, misses = 0;
            for (const Query &q : queries(23 + (uint32_t)depth, 1000)) {
                SCOPED_TRACE(std::string(b.name) + " depth " + std::to_string(depth) + " at " + std::to_string(q.x) +
                             " " + std::to_string(q.y) + " " + std::to_string(q.z));
                float scan_y = 0, grid_y = 0, normal[3];
                int32_t triangle = -1;
                int scan = asset_runway_height(&disc.view, q.x, q.z, q.y, &scan_y);
                int grid = asset_grid_height_ex(disc.grid, q.x, q.z, q.y, &grid_y, normal, &triangle);
                ASSERT_EQ(scan, grid);
                CourseHit hit;
                float p[3] = {q.x, q.y, q.z};
                int ours = b.ground_query(world.surface, &hit, p);
                ASSERT_EQ(ours, scan);
                if (!ours) {
                    misses++;
                    continue;
                }
                hits++;
                EXPECT_EQ(hit.triangle, triangle);
                EXPECT_NEAR(hit.y, scan_y, 1e-4);
                EXPECT_NEAR(hit.nx, normal[0], 1e-5);
                EXPECT_NEAR(hit.ny, normal[1], 1e-5);
                EXPECT_NEAR(hit.nz, normal[2], 1e-5);
                EXPECT_EQ(hit.x, q.x);
                EXPECT_EQ(hit.z, q.z);
            }
            EXPECT_GT(hits, 300);
            EXPECT_GT(misses, 100);
        }
    }
}

TEST(CourseOracle, DeepTreesFindWhatOneLeafFinds)
{
    HostRoundToZero rz;
    GuestWorld world;
    world.load_course(fixture_course({}, {}, mesh(5, 0)));
    uint32_t flat = world.surface;
    std::vector<uint32_t> deep;
    /* further copies behind the first, relocated where they stand */
    uint32_t at = 0x1000000u;
    for (int depth : {3, 8, 12}) {
        std::vector<uint8_t> block = fixture_rnw4(mesh(5, depth));
        guest_copy_in(at, block.data(), block.size());
        sim_course_on_load(at);
        deep.push_back(at);
        at += ((uint32_t)block.size() + 15u) & ~15u;
    }
    for (const CourseBuild &b : kCourseBuilds)
        for (const Query &q : queries(9, 1000)) {
            CourseHit one, many;
            float p[3] = {q.x, q.y, q.z};
            int found = b.ground_query(flat, &one, p);
            for (uint32_t surface : deep) {
                ASSERT_EQ(b.ground_query(surface, &many, p), found) << b.name << " " << q.x << " " << q.y << " " << q.z;
                if (found) {
                    EXPECT_EQ(many.triangle, one.triangle);
                    EXPECT_NEAR(many.y, one.y, 1e-4);
                    EXPECT_EQ(many.nx, one.nx);
                    EXPECT_EQ(many.ny, one.ny);
                    EXPECT_EQ(many.nz, one.nz);
                }
            }
        }
}
