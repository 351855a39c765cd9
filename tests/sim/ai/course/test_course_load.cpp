/*
 * Loading a course: the relocation of the surface block, and the checks
 * of surface and line blocks against lying depths, counts, offsets,
 * indices and floats.
 */
#include "course_test.h"

#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

/* A block using every part of the layout. */
FixtureRnw4 full_course()
{
    // The tests below lean on these sizes: four sections, six wall points and, at depth 2, 2^2 = 4
    // leaves. Their edits write the first value out of range, such as section 4 or wall point 6,
    // so adding to the fixture means raising those numbers too.
    FixtureRnw4 r;
    r.header_value = 300.0f;
    // Two squares at height 1 that meet at x = 32. The ground query at x = 40 in the relocation
    // test lands on the second one.
    fixture_rnw4_add_square(r, 0, 0, 32, 32, 1);
    fixture_rnw4_add_square(r, 32, 0, 64, 32, 1);
    r.points = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    fixture_rnw4_add_wall(r, {{2, 2}, {62, 2}, {62, 30}, {2, 30}}, true, 2);
    fixture_rnw4_add_wall(r, {{10, 10}, {20, 10}}, false);
    fixture_rnw4_list_walls(r, 1.0f);
    for (int i = 0; i < 4; i++) {
        FixtureSection s;
        // Sections stand at x = 0, 16, 32 and 48 with distances 0, 75, 150 and 225, so one more
        // step of 75 reaches the 300 in the header.
        float x = 16.0f * (float)i;
        s.points = {{{x, 1, 0}, {x, 1, 16}, {x, 1, 32}}};
        s.distance = 75.0f * (float)i;
        r.sections.push_back(s);
    }
    r.pits = {{30, 1, 16, 0.5f}};
    r.gadgets.resize(2);
    r.gadgets[1][0] = 0xAB;
    // One record with an address and one with zero, so that relocation meets both a word to move
    // and a word to leave. The further addresses below pair 164 with 0 for the same reason.
    r.records = {{7, 160}, {9, 0}};
    r.further = {164, 0};
    FixtureVariant v;
    v.list_count = 2;
    // The bytes spell three little-endian words, 0x10, 0x20 and 0x30. They look like small
    // offsets, which is what makes a wrongly relocated list show up.
    v.list = {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x30, 0, 0, 0};
    v.word16 = {1, 2, 3, 4};
    v.grid = {{1, 1, 1, 0}};
    v.gadgets.resize(1);
    // The second variant stays empty, so its four address words are stored as zero and must still
    // be zero after loading.
    r.variants = {v, FixtureVariant{}};
    r.depth = 2;
    return r;
}

// Reads a word as stored in the host's copy of the block, before relocation; guest_read_u32 reads
// the loaded copy. The tests compare the two.
uint32_t word_at(const std::vector<uint8_t> &b, uint32_t at) { return plat_read_u32le(b.data() + at); }

// The two load addresses are 1 MiB apart, so the block has to stay smaller than that for the
// copies not to overlap.
const uint32_t kAt = 0x800000u, kMoved = 0x900000u;

} // namespace

TEST(CourseLoad, RelocationTurnsOffsetsIntoAddressesOnce)
{
    HostRoundToZero rz;
    GuestWorld world;
    std::vector<uint8_t> block = fixture_rnw4(full_course());
    ASSERT_TRUE(sim_course_check_surface(block.data(), block.size()));
    guest_copy_in(kAt, block.data(), block.size());
    sim_course_on_load(kAt);
    EXPECT_EQ(guest_get(kAt, SURFACE_BASE), kAt);
    // A nonzero word is an offset and gains the load address; zero means absent and must stay
    // zero, or an absent part would seem to start at the block itself.
    for (uint32_t w : SURFACE_ADDRESS_WORDS) {
        uint32_t stored = word_at(block, w);
        EXPECT_EQ(guest_read_u32(kAt + w), stored ? stored + kAt : 0u) << "word +" << w;
    }
    // Records are eight bytes, a value and then an address: +0 keeps its 7, +4 turns from 160 into
    // kAt + 160, and +12 is the second record's zero address.
    uint32_t records = guest_get(kAt, SURFACE_RECORDS);
    EXPECT_EQ(guest_read_u32(records), 7u);
    EXPECT_EQ(guest_read_u32(records + 4), kAt + 160);
    EXPECT_EQ(guest_read_u32(records + 12), 0u);
    uint32_t leaves = guest_get(kAt, SURFACE_LEAVES);
    for (uint32_t i = 0; i < 4; i++) {
        // Leaves are 16 bytes with the triangle list's address at +8. The expected value goes
        // through the stored offset at 124, as the loaded word there is already an address.
        uint32_t stored = word_at(block, word_at(block, 124) + 16 * i + 8);
        EXPECT_EQ(guest_read_u32(leaves + 16 * i + 8), stored ? stored + kAt : 0u);
    }
    uint32_t v0 = guest_get(kAt, SURFACE_VARIANTS), v1 = v0 + SURFACE_VARIANT_SIZE;
    uint32_t stored_v0 = word_at(block, 156);
    // The first variant fills all four parts, so there is no zero to allow for here, unlike in the
    // header loop above.
    for (GuestField<uint32_t> f : {VARIANT_WORD_16, VARIANT_LIST, VARIANT_GRID, VARIANT_GADGETS})
        EXPECT_EQ(guest_get(v0, f), word_at(block, stored_v0 + f.offset) + kAt);
    for (GuestField<uint32_t> f : {VARIANT_WORD_16, VARIANT_LIST, VARIANT_GRID, VARIANT_GADGETS})
        EXPECT_EQ(guest_get(v1, f), 0u) << "absent stays absent";
    // Relocation moves the address of this list but must not touch its contents.
    uint32_t list = guest_get(v0, VARIANT_LIST);
    EXPECT_EQ(guest_read_u32(list), 0x10u) << "the list at +20 is left as stored";
    EXPECT_EQ(guest_read_u32(list + 4), 0x20u);
    EXPECT_EQ(guest_read_u32(list + 8), 0x30u);

    /* again at the same address: nothing changes */
    std::vector<uint8_t> once(world.image.begin() + kAt, world.image.begin() + kAt + block.size());
    // A second load must not add the address again: the record's 0x8000A0 would otherwise become
    // 0x10000A0.
    sim_course_on_load(kAt);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), world.image.begin() + kAt));
    // The address words now start from 0x800000, far beyond the block's size, so the check has to
    // take them relative to the block's recorded base.
    ASSERT_TRUE(sim_course_check_surface(once.data(), once.size())) << "a relocated block checks too";

    /* copied on and relocated there: every word moves with it */
    guest_copy_in(kMoved, once.data(), once.size());
    // The copy arrives with addresses for kAt. The old base has to come off before the new one
    // goes on, so 0x8000A0 becomes 0x9000A0.
    sim_course_on_load(kMoved);
    for (uint32_t w : SURFACE_ADDRESS_WORDS) {
        uint32_t stored = word_at(block, w);
        EXPECT_EQ(guest_read_u32(kMoved + w), stored ? stored + kMoved : 0u) << "word +" << w;
    }
    EXPECT_EQ(guest_read_u32(guest_get(kMoved, SURFACE_RECORDS) + 4), kMoved + 160);
    CourseHit hit;
    // The point is over the second square and above its height of 1, so a hit means the query got
    // through the moved tree to a triangle.
    float p[3] = {40, 10, 8};
    ASSERT_TRUE(sim_course_ground_query(kMoved, &hit, p));
    EXPECT_EQ(hit.y, 1.0f);
}

TEST(CourseLoad, SurfaceCheckRefusesLyingBlocks)
{
    HostRoundToZero rz;
    const std::vector<uint8_t> good = fixture_rnw4(full_course());
    ASSERT_TRUE(sim_course_check_surface(good.data(), good.size()));
    // Writes the low 16 bits in little-endian order and leaves the neighbouring field alone, as
    // many header counts are packed two to a word.
    auto u16 = [](std::vector<uint8_t> &b, uint32_t at, uint32_t v) { b[at] = (uint8_t)v; b[at + 1] = (uint8_t)(v >> 8); };
    auto u32 = [](std::vector<uint8_t> &b, uint32_t at, uint32_t v) { plat_write_u32le(b.data() + at, v); };
    // Follows a header word to its array. This works because these blocks were never relocated, so
    // the word is still an offset from the block's start.
    auto array = [](const std::vector<uint8_t> &b, uint32_t word) { return plat_read_u32le(b.data() + word); };
    const uint32_t nan = 0x7FC00000u;
    /* walls: points 0 ... 3 a closed polyline, 4 and 5 an open one */
    const struct {
        const char *what;
        // Some values sit right at a limit: depth 16 needs 65536 leaves, one more than a 16-bit
        // count can hold, and depth 2 needs four, so a count of 3 is refused. Others are signed:
        // 0xFF00 as a wall link is -256, well before the first point. Wall point 5 is a valid
        // index but ends the open polyline, so stepping on from it leaves the array.
        std::function<void(std::vector<uint8_t> &)> edit;
    } cases[] = {
        {"tag", [&](auto &b) { b[3] = '5'; }},
        {"block size beyond the bytes", [&](auto &b) { u32(b, 8, (uint32_t)b.size() + 1); }},
        {"block size below the header", [&](auto &b) { u32(b, 8, 100); }},
        {"depth 40", [&](auto &b) { u16(b, 76, 40); }},
        {"depth 16: more leaves than a count holds", [&](auto &b) { u16(b, 76, 16); }},
        {"fewer leaves than 2^depth", [&](auto &b) { u16(b, 74, 3); }},
        {"split bytes outside", [&](auto &b) { u32(b, 128, (uint32_t)b.size() - 1); }},
        {"a split byte naming no axis", [&](auto &b) { b[array(b, 128)] = 0xC0; }},
        {"leaves outside", [&](auto &b) { u32(b, 124, (uint32_t)b.size() - 16); }},
        {"a leaf's triangle list outside", [&](auto &b) { u16(b, array(b, 124), 0x7FFF); }},
        {"a leaf listing a triangle beyond the count",
         [&](auto &b) { u16(b, array(b, array(b, 124) + 8), 4); }},
        {"a leaf's section run outside", [&](auto &b) { u16(b, array(b, 124) + 2, 0x7FFF); }},
        {"a leaf's section run starting before the list", [&](auto &b) { u16(b, array(b, 124) + 4, 0xFFFF); }},
        {"a leaf listing a section beyond the count", [&](auto &b) { u16(b, array(b, 100), 4); }},
        {"a triangle corner beyond the vertices", [&](auto &b) { u16(b, array(b, 120) + 2, 8); }},
        {"vertices outside", [&](auto &b) { u16(b, 70, 0xFFFF); }},
        {"a NaN vertex", [&](auto &b) { u32(b, array(b, 116) + 4, nan); }},
        {"an infinite vertex", [&](auto &b) { u32(b, array(b, 116) + 16, 0xFF800000u); }},
        {"a NaN box", [&](auto &b) { u32(b, 36, nan); }},
        {"an infinite course length", [&](auto &b) { u32(b, 20, 0x7F800000u); }},
        {"a NaN section point", [&](auto &b) { u32(b, array(b, 96) + 12, nan); }},
        {"sections outside", [&](auto &b) { u16(b, 60, 0x7000); }},
        {"a NaN wall point", [&](auto &b) { u32(b, array(b, 132) + 8, nan); }},
        {"a NaN pit position", [&](auto &b) { u32(b, array(b, 144) + 12, nan); }},
        {"pit positions outside", [&](auto &b) { u16(b, 82, 0x7000); }},
        {"a wall list outside its list", [&](auto &b) { u32(b, array(b, 120) + 8, 0x0A000000u | 0xFFF0u); }},
        {"a wall list entry beyond the walls", [&](auto &b) { u16(b, array(b, 140), 6); }},
        {"a wall link back to itself", [&](auto &b) { u16(b, array(b, 132) + 3 * 16 + 12, 0xFFFF); }},
        {"a wall link forward to itself", [&](auto &b) { u16(b, array(b, 132) + 12, 1); }},
        {"a wall link before the first wall point", [&](auto &b) { u16(b, array(b, 132) + 3 * 16 + 12, 0xFF00); }},
        {"a wall link beyond the last wall point", [&](auto &b) { u16(b, array(b, 132) + 12, 40); }},
        {"a listed wall point stepping off the array", [&](auto &b) { u16(b, array(b, 140), 5); }},
        {"grid slots outside", [&](auto &b) { u16(b, 58, 0x7000); }},
        {"gadget placements outside", [&](auto &b) { u32(b, 112, (uint32_t)b.size() - 32); }},
        {"records outside", [&](auto &b) { u16(b, 56, 0x7000); }},
        {"a record's address outside", [&](auto &b) { u32(b, array(b, 88) + 4, (uint32_t)b.size() + 4); }},
        {"a further address outside", [&](auto &b) { u32(b, 104, 0x7FFFFFF0u); }},
        {"layout variants outside", [&](auto &b) { u16(b, 84, 0x7000); }},
        {"a variant's gadget placements outside", [&](auto &b) { u16(b, array(b, 156) + 12, 0x7000); }},
        {"a variant's list outside", [&](auto &b) { u32(b, array(b, 156) + 20, 0x7FFFFFF0u); }},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps edits from adding up, so a refusal comes from the one
        // named in c.what.
        std::vector<uint8_t> b = good;
        c.edit(b);
        EXPECT_FALSE(sim_course_check_surface(b.data(), b.size())) << c.what;
    }
    // The header's last word is at 156 and ends at 160, so 159 bytes cannot hold it.
    EXPECT_FALSE(sim_course_check_surface(good.data(), 159));
    EXPECT_FALSE(sim_course_check_surface(good.data(), good.size() - 1)) << "the block is cut";
    // The size is large enough for a header, so the refusal must come from the null pointer and
    // not from the length.
    EXPECT_FALSE(sim_course_check_surface(nullptr, 1000));
}

TEST(CourseLoad, UncheckedBlocksMissWithoutFaults)
{
    HostRoundToZero rz;
    auto u16 = [](std::vector<uint8_t> &b, uint32_t at, uint32_t v) { b[at] = (uint8_t)v; b[at + 1] = (uint8_t)(v >> 8); };
    FixtureRnw4 r;
    fixture_rnw4_add_square(r, 0, 0, 64, 64, 2);
    // Depth 3 gives 2^3 = 8 leaves and 7 split bytes, the counts that the edits below write over.
    r.depth = 3;
    const std::vector<uint8_t> good = fixture_rnw4(r);
    // Taken from the good block once; the edits change neither word, so both offsets hold in every
    // copy.
    uint32_t leaves = plat_read_u32le(good.data() + 124), splits = plat_read_u32le(good.data() + 128);
    const struct {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> edit;
        int misses; /* 1: every query misses; 0: it may hit, but nothing faults */
    } cases[] = {
        {"depth 40", [&](auto &b) { u16(b, 76, 40); }, 1},
        {"depth 25", [&](auto &b) { u16(b, 76, 25); }, 1},
        {"depth 65535", [&](auto &b) { u16(b, 76, 0xFFFF); }, 1},
        {"every split byte naming no axis", [&](auto &b) { std::memset(b.data() + splits, 0xFF, 7); }, 1},
        {"leaves lying about their triangles",
         [&](auto &b) {
             for (int i = 0; i < 8; i++)
                 u16(b, leaves + 16 * i, 0x7FFF);
         },
         0},
        {"leaf lists anywhere", [&](auto &b) {
             // Added to kAt in 32 bits, 0xFFFFFFF0 would wrap to 0x7FFFF0, sixteen bytes below the
             // block.
             for (int i = 0; i < 8; i++)
                 plat_write_u32le(b.data() + leaves + 16 * i + 8, 0xFFFFFFF0u);
         }, 0},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> b = good;
        c.edit(b);
        EXPECT_FALSE(sim_course_check_surface(b.data(), b.size())) << c.what;
        // A new world per case, set up before the copy, so nothing from the previous block is left
        // in guest memory.
        GuestWorld world;
        guest_copy_in(kAt, b.data(), b.size());
        sim_course_on_load(kAt);
        for (const CourseBuild &build : kCourseBuilds)
            for (float x : {1.0f, 20.0f, 63.0f}) {
                CourseHit hit;
                // With x used for z too, the points lie inside the 64 by 64 square and above its
                // height of 2. The unedited block has ground under them, so a miss is down to the
                // edit.
                float p[3] = {x, 50, x};
                int found = build.ground_query(kAt, &hit, p);
                // Where leaves point at arbitrary data the answer is open, and the test is that
                // the query returns at all.
                if (c.misses) {
                    EXPECT_EQ(found, 0) << c.what << " " << build.name;
                }
            }
    }
}

TEST(CourseLoad, LineCheckHoldsLinesToTheBlock)
{
    FixtureLines lines;
    lines.lines[3].points.resize(4);
    lines.lines[4].points.resize(12);
    lines.lines[6].points.resize(2);
    lines.lines[7].stored_count = -5; /* a negative count is left alone */
    const std::vector<uint8_t> adln = fixture_adln(lines), old = fixture_old_lines(lines);
    EXPECT_TRUE(sim_course_check_lines(adln.data(), adln.size()));
    EXPECT_TRUE(sim_course_check_lines(old.data(), old.size()));
    auto u32 = [](std::vector<uint8_t> &b, uint32_t at, uint32_t v) { plat_write_u32le(b.data() + at, v); };
    uint32_t adln_set = plat_read_u32le(adln.data() + 24);
    uint32_t adln_line4 = plat_read_u32le(adln.data() + adln_set + 16), old_line4 = plat_read_u32le(old.data() + 24);
    /* line 7 comes last in both blocks */
    uint32_t adln_line7 = plat_read_u32le(adln.data() + adln_set + 28), old_line7 = plat_read_u32le(old.data() + 36);
    const struct {
        const char *what;
        const std::vector<uint8_t> *block;
        // The huge line count is chosen for its product: 0x40000000 four-byte entries take 2^32
        // bytes, which is 0 in 32-bit arithmetic and would pass a careless size comparison.
        std::function<void(std::vector<uint8_t> &)> edit;
    } cases[] = {
        {"a huge line count", &adln, [&](auto &b) { u32(b, 20, 0x40000000u); }},
        {"a line set outside", &adln, [&](auto &b) { u32(b, 24, (uint32_t)b.size() - 8); }},
        {"a line outside", &adln, [&](auto &b) { u32(b, adln_set + 12, (uint32_t)b.size() - 16); }},
        {"a huge point count", &adln, [&](auto &b) { u32(b, adln_line4, 0x7FFFFFFFu); }},
        {"a point beyond the block", &adln, [&](auto &b) { u32(b, adln_line7, 1); }},
        {"older form: a huge point count", &old, [&](auto &b) { u32(b, old_line4, 0x10000000u); }},
        {"older form: a point beyond the block", &old, [&](auto &b) { u32(b, old_line7, 1); }},
        {"older form: a line outside", &old, [&](auto &b) { u32(b, 8 + 12, (uint32_t)b.size()); }},
        {"older form already converted", &old, [&](auto &b) { u32(b, 0, 0xFFFFFFFFu); }},
    };
    for (const auto &c : cases) {
        // The edits use offsets of one form, so each case has to start from the block it names.
        std::vector<uint8_t> b = *c.block;
        c.edit(b);
        EXPECT_FALSE(sim_course_check_lines(b.data(), b.size())) << c.what;
    }
    EXPECT_FALSE(sim_course_check_lines(adln.data(), adln.size() - 1));
    EXPECT_FALSE(sim_course_check_lines(adln.data(), 39));
}
