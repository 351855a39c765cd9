/*
 * Mod table merges: rows (override, add, identical copies, the signed sort)
 * and lists (labels and strings with their offset rebasing), the refusal
 * texts, and the once-per-text summary notes.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"

#include <gtest/gtest.h>

// Outcome of one merge, copied out so that a test has nothing to free. With ok false, bytes stays
// empty and reason carries the refusal text; note is whatever the call wrote to stderr, possibly
// nothing.
struct Merged {
    std::vector<uint8_t> bytes;
    const char *reason = nullptr;
    std::string note;
    bool ok = false;
};

// Wraps db_merge_tables: a null return means refusal, anything else is copied and then released
// with free. The capture spans just that one call, so note can be compared as a whole string.
static Merged merge(const std::vector<uint8_t> &disc, const std::vector<uint8_t> &mod)
{
    Merged m;
    uint64_t size = 0;
    testing::internal::CaptureStderr();
    void *out = db_merge_tables(disc.data(), disc.size(), mod.data(), mod.size(), &size, &m.reason);
    m.note = testing::internal::GetCapturedStderr();
    if (out) {
        m.ok = true;
        m.bytes.assign((uint8_t *)out, (uint8_t *)out + size);
        free(out);
    }
    return m;
}

// Spells v in little-endian order, as plat_read_u32le reads it back: 0xAAAA becomes AA AA 00 00.
static std::vector<uint8_t> row4(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

TEST(DiscDbMerge, RowsOverrideAddAndSortSigned)
{
    /* the disc's table is compressed; the merge writes plain rows */
    std::vector<uint8_t> disc = fixture_vxdb_packed(4, {row4(0xAAAA)},
                                                    {{1, row4(0xAAAA)}, {5, row4(50)}, {9, row4(90)}});
    // Traced in mod order against disc ids 1, 5 and 9: 5 becomes 55 (overridden), 0xFFFFFFFF and 7
    // are added, 9 equals the disc's row (identical), and 5 goes from 55 to 56 (overridden again).
    // Hence 2 added, 2 overridden, 1 identical and five rows in the result.
    std::vector<uint8_t> mod = fixture_vxdb(4, {{5, row4(55)},
                                                {0xFFFFFFFFu, row4(0xF1)}, /* -1 sorts first */
                                                {7, row4(70)},
                                                {9, row4(90)},
                                                {5, row4(56)}}); /* compared with the replaced row */
    Merged m = merge(disc, mod);
    ASSERT_TRUE(m.ok) << m.reason;
    EXPECT_EQ(m.note, "mod: VXDB (row width 4): 2 row(s) added, 2 overridden, 1 identical copies ignored\n");
    // A 16-byte header, then 8 index bytes and 4 data bytes for each row: 16 + 5 * 12 = 76.
    ASSERT_EQ(m.bytes.size(), 16u + 5 * (4 + 8));
    EXPECT_EQ(plat_read_u32le(m.bytes.data() + 4), 0u);
    EXPECT_EQ(plat_read_u32le(m.bytes.data() + 8), 5u);
    uint32_t expect_ids[] = {0xFFFFFFFFu, 1, 5, 7, 9};
    uint32_t expect_rows[] = {0xF1, 0xAAAA, 56, 70, 90};
    for (uint32_t i = 0; i < 5; i++) {
        // An index entry starts with the id. db_decode_row takes the position i instead, so ids
        // and rows are both checked in sorted order.
        EXPECT_EQ(plat_read_u32le(m.bytes.data() + 16 + 8 * i), expect_ids[i]);
        uint8_t out[4];
        ASSERT_EQ(db_decode_row(m.bytes.data(), m.bytes.size(), i, out, 4), 4u);
        EXPECT_EQ(plat_read_u32le(out), expect_rows[i]) << i;
    }
}

// With nothing new in the mod, the result must equal the disc's bytes, both rows of id 4 included.
// The mod's {3, 4} is compared with the first of them; against {5, 6} it would count as an
// override. The second merge succeeds silently because its text was already printed in this
// process, so the first expectation needs a text that no earlier test has produced.
TEST(DiscDbMerge, IdenticalCopiesAndNotesOnce)
{
    std::vector<uint8_t> disc = fixture_vxdb(2, {{3, {1, 2}}, {4, {3, 4}}, {4, {5, 6}}});
    std::vector<uint8_t> mod = fixture_vxdb(2, {{4, {3, 4}}, {3, {1, 2}}});
    Merged first = merge(disc, mod);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.note, "mod: VXDB (row width 2): 0 row(s) added, 0 overridden, 2 identical copies ignored\n");
    EXPECT_EQ(first.bytes, disc);
    Merged again = merge(disc, mod);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.note, "");
}

TEST(DiscDbMerge, Refusals)
{
    std::vector<uint8_t> rows3 = fixture_vxdb(3, {{1, {1, 2, 3}}});
    std::vector<uint8_t> rows4 = fixture_vxdb(4, {{1, {1, 2, 3, 4}}});
    std::vector<uint8_t> labels = fixture_vxid({{"a", 1}});
    // Both tables share the width 5000, so the width comparison passes and the width itself has to
    // be the reason.
    std::vector<uint8_t> wide = fixture_vxdb(5000, {{1, {}}});
    std::vector<uint8_t> wide_mod = fixture_vxdb(5000, {{2, {}}});
    std::vector<uint8_t> no_rows = fixture_vxdb(3, {});
    std::vector<uint8_t> broken = fixture_vxdb_packed(3, {}, {{1, {}, -1, 0, {0xC0}}});
    std::vector<uint8_t> empty_list = fixture_vxid({});
    std::vector<uint8_t> lying_list = labels;
    // The entry count starts at offset 4, so the list now claims 200 entries while holding one.
    lying_list[4] = 200;
    // The right magic with no header behind it is refused as a different kind, not as a malformed
    // table.
    std::vector<uint8_t> tiny = {'V', 'X', 'D', 'B'};
    struct Case {
        const char *what;
        const std::vector<uint8_t> &disc, &mod;
        const char *reason;
    } cases[] = {
        {"kinds differ", rows3, labels, "the disc's file and the mod's are not the same kind of table"},
        {"short image", rows3, tiny, "the disc's file and the mod's are not the same kind of table"},
        {"width differs", rows3, rows4, "row width differs from the disc's table"},
        {"disc without rows", no_rows, rows3, "malformed VXDB (disc)"},
        {"mod without rows", rows3, no_rows, "malformed VXDB (mod)"},
        {"wide rows", wide, wide_mod, "implausible row width"},
        {"undecodable", rows3, broken, "a row would not decode with the engine's own reader"},
        {"empty list", empty_list, labels, "malformed table (disc)"},
        {"lying mod list", labels, lying_list, "malformed table (mod)"},
    };
    for (const Case &c : cases) {
        Merged m = merge(c.disc, c.mod);
        EXPECT_FALSE(m.ok) << c.what;
        EXPECT_STREQ(m.reason, c.reason) << c.what;
    }
    const char *reason = nullptr;
    EXPECT_EQ(db_merge_tables(nullptr, 0, rows3.data(), rows3.size(), nullptr, &reason), nullptr);
    EXPECT_STREQ(reason, "empty input");
    EXPECT_EQ(db_merge_tables(rows3.data(), rows3.size(), rows3.data(), 0, nullptr, &reason), nullptr);
    EXPECT_STREQ(reason, "empty input");
}

// The merged list keeps all four entries, also the two that share id 10. Looking up id 10 stops at
// the disc's "car_a", while "car_a_mod" can still be turned into 10.
TEST(DiscDbMerge, LabelsKeepTheDiscAnswerFirst)
{
    std::vector<uint8_t> disc = fixture_vxid({{"car_a", 10}, {"car_b", 11}});
    std::vector<uint8_t> mod = fixture_vxid({{"car_a_mod", 10}, {"car_new", 12}});
    Merged m = merge(disc, mod);
    ASSERT_TRUE(m.ok) << m.reason;
    EXPECT_EQ(m.note, "mod: VXID: 1 label(s) added, 1 id(s) already in the disc's list (the disc's entry "
                      "answers first)\n");
    EXPECT_STREQ(db_id_to_label(m.bytes.data(), m.bytes.size(), 10), "car_a");
    EXPECT_STREQ(db_id_to_label(m.bytes.data(), m.bytes.size(), 12), "car_new");
    uint32_t id = 0;
    ASSERT_TRUE(db_label_to_id(m.bytes.data(), m.bytes.size(), "car_a_mod", &id));
    EXPECT_EQ(id, 10u);
    EXPECT_EQ(plat_read_u32le(m.bytes.data() + 4), 4u);
    EXPECT_EQ(plat_read_u32le(m.bytes.data() + 8), 0u);
}

// The disc's strings hold indices 0 to 99, so the mod's string k must answer at 100 + k and no
// existing index may shift.
TEST(DiscDbMerge, StringsGetTheFollowingIndices)
{
    std::vector<std::string> disc_strings;
    for (int i = 0; i < 100; i++)
        disc_strings.push_back("disc " + std::to_string(i));
    Merged m = merge(fixture_vxst(disc_strings), fixture_vxst({"m0", "m1", "m2"}));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.note, "mod: VXST: 3 string(s) added\n");
    EXPECT_STREQ(db_string_by_index(m.bytes.data(), m.bytes.size(), 99), "disc 99");
    EXPECT_STREQ(db_string_by_index(m.bytes.data(), m.bytes.size(), 100), "m0");
    EXPECT_STREQ(db_string_by_index(m.bytes.data(), m.bytes.size(), 102), "m2");
}

TEST(DiscDbMerge, ModOffsetsCountedFromTheFileStartAreRebased)
{
    /* mod VXID of two entries: string area at 32. Entry 0 gives its offset
     * as 32 (from the file start), entry 1 as 40, which the rule reduces
     * to 8 as well: the second label at relative offset 8. */
    FixtureBuffer mod;
    mod.str("VXID");
    mod.u32le(2);
    mod.zeros(8);
    // The string area starts at 16 header bytes + 2 entries * 8 = 32. Taken as a relative offset,
    // 32 would point beyond the 17 bytes of strings (8 + 9).
    mod.u32le(32);
    mod.u32le(7);
    mod.u32le(40);
    mod.u32le(8);
    // The stored length counts the terminator: 6 for "first". With the two length bytes that
    // string fills 8 bytes, which puts "second" at 32 + 8 = 40.
    mod.u16le(6);
    mod.str("first");
    mod.u8(0);
    mod.u16le(7);
    mod.str("second");
    mod.u8(0);
    Merged m = merge(fixture_vxid({{"disc", 1}}), mod.bytes);
    ASSERT_TRUE(m.ok);
    EXPECT_STREQ(db_id_to_label(m.bytes.data(), m.bytes.size(), 7), "first");
    EXPECT_STREQ(db_id_to_label(m.bytes.data(), m.bytes.size(), 8), "second");
    EXPECT_STREQ(db_id_to_label(m.bytes.data(), m.bytes.size(), 1), "disc");
}
