/*
 * The course gadgets of a course file: kinds and placed gadgets read into
 * the instance records the course code moves, and every bad offset,
 * count, kind or float refused whole.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_session.h"

namespace {

// Builds small course images in memory, hands them to race_load_gadgets through a RunwayView and
// checks the records that come back. GadgetFile lays out a valid image; the tests either compare
// the loaded instances with the values written, or spoil one field and expect a null result. The
// view borrows the image's bytes, so an edit comes first, then view(), then the load, and the
// result goes back through race_free_course_gadgets. The block's offset at 188 counts from the
// file start, the offsets in the runway from kRunway.
constexpr uint32_t kRunway = 256, kBlock = 1024;

/* A course image: the runway block's gadget fields at 256, a gadget block
 * of `kinds` kinds (kind k static when k is odd) at 1024 with its model
 * bank behind them, and the placements of section 0 (`count`, kind
 * k % kinds) and of one further section (two of kind 0). */
struct GadgetFile {
    std::vector<uint8_t> bytes;
    // File offset of section 0's first placement, kept so that a test can spoil one without
    // repeating the layout sums; 1504 in the default image.
    uint32_t placements = 0;

    explicit GadgetFile(uint32_t kinds = 2, uint32_t count = 3)
    {
        uint32_t kind_bytes = 160 * kinds, bank = 32 + kind_bytes;
        placements = kBlock + bank + 128;
        // The 64 bytes after section 0's placements hold section 1's two 32-byte ones, so the
        // table starts where they end: by default 1504 + 96 + 64 = 1664. More gadgets in section 1
        // need a wider gap.
        uint32_t section_table = placements + 32 * count + 64;
        bytes.assign(section_table + 32 + 1024, 0);
        put32(188, kBlock);
        std::memcpy(&bytes[kBlock], "GDGT", 4);
        // Counts from the block, not from the file: with two kinds, 352 puts the bank at 1024 +
        // 352 = 1376.
        put32(kBlock + 16, bank);
        put32(kBlock + 28, kinds);
        for (uint32_t k = 0; k < kinds; k++) {
            uint32_t at = kBlock + 32 + 160 * k;
            bytes[at + 2] = k % 2 ? 2 : 0;
            bytes[at + 3] = 2; /* parts */
            for (uint32_t a = 0; a < 3; a++)
                putf(at + 4 + 4 * a, 1.5f);
            for (uint32_t p = 0; p < 8; p++)
                putf(at + 16 + 4 * p, 0.25f * (float)(p + 1));
            putf(at + 144, 0.5f);
            putf(at + 148, 20.0f);
        }
        std::memcpy(&bytes[kBlock + bank], "MDLS", 4);
        put16(kRunway + 68, count);
        put32(kRunway + 112, placements - kRunway);
        for (uint32_t i = 0; i < count; i++)
            place(placements + 32 * i, i % kinds, (float)i);
        /* section 1: two gadgets behind section 0's */
        put16(kRunway + 84, 1);
        // Section 0 has its count and offset in the runway itself, while further sections go
        // through this table, with a count at +12 and a runway-relative offset at +28 of the
        // entry.
        put32(kRunway + 156, section_table - kRunway);
        put16(section_table + 12, 2);
        put32(section_table + 28, placements + 32 * count - kRunway);
        place(placements + 32 * count, 0, 10.0f);
        place(placements + 32 * count + 32, 0, 11.0f);
    }
    void place(uint32_t at, uint32_t kind, float x)
    {
        bytes[at] = (uint8_t)kind;
        putf(at + 8, x);
        putf(at + 12, 2.0f);
        putf(at + 16, -x);
        putf(at + 20, 0.1f);
        putf(at + 24, 0.2f);
        putf(at + 28, 0.3f);
    }
    // Copies the first two bytes of v, its low half on a little-endian host; a value above 65535
    // loses its upper half silently.
    void put16(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 2); }
    void put32(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    void putf(uint32_t at, float v) { std::memcpy(&bytes[at], &v, 4); }
    RunwayView view() const
    {
        RunwayView v;
        std::memset(&v, 0, sizeof v);
        // Pointer and size are those of this moment: resizing the vector later leaves the view
        // stale, and the GadgetFile must outlive it.
        v.bytes = bytes.data();
        v.size = bytes.size();
        v.rnw4_offset = kRunway;
        return v;
    }
};

TEST(RaceGadgets, ReadsKindsSectionsAndInstances)
{
    GadgetFile f;
    RunwayView v = f.view();
    CourseGadgets *g = race_load_gadgets(&v);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind_count, 2);
    EXPECT_EQ(g->models, nullptr);
    EXPECT_EQ(std::memcmp(g->kinds[1].bytes, &f.bytes[kBlock + 32 + 160], 160), 0);
    // section_count leaves out section 0, yet section_first and section_size have an entry for it,
    // so one further section means two entries.
    ASSERT_EQ(g->list.section_count, 1);
    EXPECT_EQ(g->list.instance_count, 5);
    EXPECT_EQ(g->list.section_first[0], 0);
    EXPECT_EQ(g->list.section_size[0], 3);
    EXPECT_EQ(g->list.section_first[1], 3);
    EXPECT_EQ(g->list.section_size[1], 2);
    const CourseGadget &c = g->list.instances[1];
    // Instance 1 has kind 1 % 2 = 1, the static one, and was placed with x = 1, hence z = -1.
    EXPECT_EQ(c.def_index, 1);
    EXPECT_EQ(c.pos[0], 1.0f);
    EXPECT_EQ(c.pos[2], -1.0f);
    EXPECT_EQ(c.angles[2], 0.3f);
    float m[9];
    race_euler_to_matrix(0.1f, 0.2f, 0.3f, m);
    // Compared bit for bit: the loader must produce exactly what race_euler_to_matrix gives for
    // these angles in this order.
    EXPECT_EQ(std::memcmp(c.rot, m, sizeof m), 0);
    EXPECT_EQ(c.ref_point[0], 0.25f);
    EXPECT_EQ(c.ref_point[2], 0.75f);
    EXPECT_EQ(c.shade_a, 0.5019608f);
    EXPECT_EQ(c.shade_b, 0.5019608f);
    EXPECT_EQ(c.fixed, 1);
    EXPECT_EQ(g->list.instances[0].fixed, 0);
    EXPECT_EQ(c.def, &g->kinds[1]);
    EXPECT_EQ(c.ground[0], 0.0f);
    EXPECT_EQ(c.ground[1], 1.0f);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(c.point_state[k], 2);
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.hint, -1);
    // Section 1 starts at instance 3, so index 4 is its second gadget, placed at x = 11.
    EXPECT_EQ(g->list.instances[4].pos[0], 11.0f);
    race_free_course_gadgets(g);
    race_free_course_gadgets(nullptr);
}

TEST(RaceGadgets, KindCountsAndBadInput)
{
    // Both ends of the accepted range; a placement names its kind in one byte, 0 to 255.
    for (uint32_t kinds : {1u, 256u}) {
        GadgetFile f(kinds, 2);
        RunwayView v = f.view();
        CourseGadgets *g = race_load_gadgets(&v);
        EXPECT_NE(g, nullptr) << kinds << " kinds";
        race_free_course_gadgets(g);
    }
    struct Case {
        const char *name;
        void (*edit)(GadgetFile &);
    };
    // Each edit spoils a fresh default image of 2720 bytes. In the wrapping case, 256 + 0xFFFFFFF0
    // cut to 32 bits would be 240, an offset inside the file, so a bounds check on the wrapped sum
    // would let it through.
    const Case refused[] = {
        {"no gadget block", [](GadgetFile &f) { f.put32(188, 0); }},
        {"257 kinds", [](GadgetFile &f) { f.put32(kBlock + 28, 257); }},
        {"0 kinds", [](GadgetFile &f) { f.put32(kBlock + 28, 0); }},
        {"wrong magic", [](GadgetFile &f) { f.bytes[kBlock] = 'X'; }},
        {"block past the file", [](GadgetFile &f) { f.put32(188, (uint32_t)f.bytes.size() - 16); }},
        {"bank without MDLS", [](GadgetFile &f) { f.bytes[kBlock + 32 + 320] = 0; }},
        {"bank past the file", [](GadgetFile &f) { f.put32(kBlock + 16, (uint32_t)f.bytes.size()); }},
        {"kind number equal to the count", [](GadgetFile &f) { f.bytes[f.placements] = 2; }},
        {"NaN part float", [](GadgetFile &f) { f.putf(kBlock + 32 + 20, NAN); }},
        {"zero size", [](GadgetFile &f) { f.putf(kBlock + 32 + 8, 0.0f); }},
        {"+148 not positive", [](GadgetFile &f) { f.putf(kBlock + 32 + 148, 0.0f); }},
        {"+144 negative", [](GadgetFile &f) { f.putf(kBlock + 32 + 144, -1.0f); }},
        {"NaN position", [](GadgetFile &f) { f.putf(f.placements + 12, NAN); }},
        {"infinite angle", [](GadgetFile &f) { f.putf(f.placements + 24, INFINITY); }},
        {"placements past the file", [](GadgetFile &f) { f.put16(kRunway + 68, 0xFFFF); }},
        {"section table past the file", [](GadgetFile &f) { f.put16(kRunway + 84, 0xFFFF); }},
        {"section offset wrapping", [](GadgetFile &f) { f.put32(kRunway + 156, 0xFFFFFFF0u); }},
        {"runway past the file", [](GadgetFile &f) { f.bytes.resize(kRunway + 100); }},
    };
    for (const Case &c : refused) {
        GadgetFile f;
        c.edit(f);
        // Taken after the edit, since the last case shrinks the vector and the view must carry the
        // new size.
        RunwayView v = f.view();
        CourseGadgets *g = race_load_gadgets(&v);
        EXPECT_EQ(g, nullptr) << c.name;
        race_free_course_gadgets(g);
    }
    /* a static kind is not validated */
    GadgetFile f;
    // Kind 1 has 2 in byte +2, so a NaN at +20 and a zero among its sizes, which get kind 0
    // refused, still load here.
    f.putf(kBlock + 32 + 160 + 20, NAN);
    f.putf(kBlock + 32 + 160 + 4, 0.0f);
    RunwayView v = f.view();
    CourseGadgets *g = race_load_gadgets(&v);
    EXPECT_NE(g, nullptr);
    race_free_course_gadgets(g);
    EXPECT_EQ(race_load_gadgets(nullptr), nullptr);
}

} // namespace
