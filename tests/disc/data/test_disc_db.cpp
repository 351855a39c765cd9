/*
 * Table readers: VXDB rows (plain and prefix-coded in all three forms),
 * the binary search, VXID labels and VXST strings, with the bounds that a
 * hostile image runs into.
 */
#include "disc/data/disc_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"

#include <gtest/gtest.h>

static std::vector<uint8_t> row_of(std::initializer_list<int> v)
{
    std::vector<uint8_t> r;
    for (int x : v)
        r.push_back(uint8_t(x));
    return r;
}

TEST(DiscDb, TableHeaders)
{
    std::vector<uint8_t> empty = fixture_vxdb(4, {});
    ASSERT_EQ(empty.size(), 16u);
    EXPECT_TRUE(db_is_table(empty.data(), 16));
    EXPECT_FALSE(db_is_table(empty.data(), 15));
    EXPECT_FALSE(db_is_table(nullptr, 16));
    EXPECT_TRUE(db_is_table(fixture_vxid({}).data(), 16));
    EXPECT_TRUE(db_is_table(fixture_vxst({}).data(), 16));
    std::vector<uint8_t> other = empty;
    other[3] = 'X';
    EXPECT_FALSE(db_is_table(other.data(), other.size()));

    uint8_t out[8];
    EXPECT_EQ(db_row_by_id(empty.data(), 16, 1, out, 8), 0u);
    EXPECT_EQ(db_find_row_index(empty.data(), 16, 1), -1);
    EXPECT_EQ(db_decode_row(nullptr, 16, 0, out, 8), 0u);
    uint32_t id = 0;
    EXPECT_FALSE(db_label_to_id(fixture_vxid({}).data(), 16, "a", &id));
}

TEST(DiscDb, PlainRowsById)
{
    std::vector<uint8_t> t = fixture_vxdb(3, {{5, row_of({1, 2, 3})},
                                              {7, row_of({4, 5, 6})},
                                              {7, row_of({7, 8, 9})},
                                              {7, row_of({10, 11, 12})},
                                              {9, row_of({13, 14, 15})}});
    uint8_t out[3];
    ASSERT_EQ(db_row_by_id(t.data(), t.size(), 7, out, 3), 3u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(db_row_by_id(t.data(), t.size(), 7, out, 2), 0u) << "capacity below the width";
    EXPECT_EQ(db_row_by_id(t.data(), t.size(), 8, out, 3), 0u);
    int rows = 0;
    while (db_row_by_id_nth(t.data(), t.size(), 7, uint32_t(rows), nullptr, 0) == 1)
        rows++;
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(db_row_by_id_nth(t.data(), t.size(), 7, 2, out, 3), 3u);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(db_row_by_id_nth(t.data(), t.size(), 9, 1, nullptr, 0), 0u);
    EXPECT_EQ(db_decode_row(t.data(), t.size(), 5, out, 3), 0u);
    /* a row offset past the end */
    FixtureBuffer b;
    b.bytes = t;
    b.put_u32le(16 + 8 * 4 + 4, 0xFFFFFFF0u);
    EXPECT_EQ(db_decode_row(b.data(), b.size(), 4, out, 3), 0u);
    /* a count whose entry table does not fit */
    b.bytes = t;
    b.put_u32le(8, 1000);
    EXPECT_EQ(db_row_by_id(b.data(), b.size(), 5, out, 3), 0u);
    /* width 0 is unusable */
    b.bytes = t;
    b.put_u32le(12, 0);
    EXPECT_EQ(db_decode_row(b.data(), b.size(), 0, out, 3), 0u);
}

TEST(DiscDb, BinarySearch)
{
    std::vector<FixtureDbRow> rows;
    std::vector<uint32_t> ids = {1, 4, 9, 16, 25, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFEu};
    for (uint32_t id : ids)
        rows.push_back({id, row_of({int(id & 0xFF)})});
    std::vector<uint8_t> t = fixture_vxdb(1, rows);
    for (size_t i = 0; i < ids.size(); i++)
        EXPECT_EQ(db_find_row_index(t.data(), t.size(), ids[i]), int64_t(i)) << ids[i];
    for (uint32_t missing : {0u, 2u, 26u, 0x80000001u, 0xFFFFFFFFu})
        EXPECT_EQ(db_find_row_index(t.data(), t.size(), missing), -1) << missing;
    std::vector<uint8_t> dup = fixture_vxdb(1, {{3, {0}}, {3, {1}}, {3, {2}}});
    int64_t hit = db_find_row_index(dup.data(), dup.size(), 3);
    EXPECT_GE(hit, 0);
    EXPECT_LE(hit, 2);
    std::vector<uint8_t> one = fixture_vxdb(1, {{3, {0}}});
    EXPECT_EQ(db_find_row_index(one.data(), one.size(), 3), 0);
    EXPECT_EQ(db_find_row_index(one.data(), one.size(), 4), -1);
    EXPECT_EQ(db_find_row_index(one.data(), one.size(), 2), -1);
}

/* A compressed table put together by hand: three 4-bit codes read least
 * significant bit first, one literal row of width 2. */
TEST(DiscDb, PackedRowByHand)
{
    FixtureBuffer b;
    b.str("VXDB");
    b.u32le(1);
    b.u32le(1);
    b.u32le(2);
    b.u32le(42);
    b.u32le(0); /* row offset */
    size_t d = b.size();
    b.u32le(520); /* base area right after the (empty) long table */
    b.u32le(0);
    std::vector<uint8_t> shorts(512, 0);
    struct Code {
        uint8_t value, code;
    } codes[] = {{0x40, 0x1}, {0x11, 0x2}, {0x22, 0x3}};
    for (const Code &c : codes)
        for (int i = 0; i < 256; i++)
            if ((i & 0xF) == c.code) {
                shorts[size_t(2 * i)] = c.value;
                shorts[size_t(2 * i + 1)] = 4;
            }
    b.raw(shorts);
    ASSERT_EQ(b.size(), d + 520);
    b.u32le(8); /* streams right after the 8-byte base header */
    b.u32le(0);
    b.u8(3);    /* three symbols */
    b.u8(0x21); /* codes 1, 2 */
    b.u8(0x03); /* code 3 */
    uint8_t out[2] = {0, 0};
    ASSERT_EQ(db_row_by_id(b.data(), b.size(), 42, out, 2), 2u);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0x22);
    /* one symbol more than the bits hold: reading past the end fails */
    b.bytes[b.size() - 3] = 4;
    EXPECT_EQ(db_row_by_id(b.data(), b.size(), 42, out, 2), 0u);
}

TEST(DiscDb, PackedRowForms)
{
    const uint32_t w = 12;
    std::vector<std::vector<uint8_t>> bases = {
        row_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
        row_of({200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211}),
    };
    std::vector<uint8_t> literal = row_of({255, 128, 64, 0, 17, 99, 130, 250, 1, 2, 3, 4});
    std::vector<uint8_t> patched = bases[1];
    patched[0] = 7;
    patched[11] = 140;
    std::vector<FixtureDbRow> rows = {
        {10, bases[0], 0, 0},  {11, bases[1], 0, 1}, {12, literal, 1, 0},
        {13, patched, 2, 1},   {14, bases[0], 2, 0}, /* all-zero mask */
        {15, bases[0], 3, 0},  /* invalid form with a valid base */
        {16, bases[0], 0, 5},  /* base row past the base area */
    };
    std::vector<uint8_t> t = fixture_vxdb_packed(w, bases, rows);
    uint8_t out[16];
    struct Case {
        uint32_t id;
        const std::vector<uint8_t> *expect;
    } cases[] = {{10, &bases[0]}, {11, &bases[1]}, {12, &literal}, {13, &patched}, {14, &bases[0]},
                 {15, nullptr},   {16, nullptr}};
    for (const Case &c : cases) {
        uint32_t got = db_row_by_id(t.data(), t.size(), c.id, out, sizeof(out));
        if (!c.expect) {
            EXPECT_EQ(got, 0u) << c.id;
            continue;
        }
        ASSERT_EQ(got, w) << c.id;
        EXPECT_EQ(std::vector<uint8_t>(out, out + w), *c.expect) << c.id;
    }
    EXPECT_EQ(db_row_by_id(t.data(), t.size(), 12, out, w - 1), 0u);

    /* more mask bits than replacement bytes; a form-11 record */
    std::vector<uint8_t> odd = fixture_vxdb_packed(
        w, bases, {{20, {}, -1, 0, row_of({0x80, 0x03, 0x00, 0x55})},
                   {21, {}, -1, 0, row_of({0x81, 0x03, 0x00, 0x55, 0x66})},
                   {22, {}, -1, 0, row_of({0xC1})}});
    EXPECT_EQ(db_decode_row(odd.data(), odd.size(), 0, out, sizeof(out)), 0u);
    ASSERT_EQ(db_decode_row(odd.data(), odd.size(), 1, out, sizeof(out)), w);
    EXPECT_EQ(out[0], 0x55);
    EXPECT_EQ(out[1], 0x66);
    EXPECT_EQ(out[2], 202);
    EXPECT_EQ(db_decode_row(odd.data(), odd.size(), 2, out, sizeof(out)), 0u);
    /* a literal record shorter than the width */
    std::vector<uint8_t> short_literal = fixture_vxdb_packed(w, bases, {{23, {}, -1, 0, row_of({0x40, 1, 2})}});
    EXPECT_EQ(db_decode_row(short_literal.data(), short_literal.size(), 0, out, sizeof(out)), 0u);

    /* a data area shorter than the code header */
    std::vector<uint8_t> cut = t;
    cut.resize(16 + 8 * rows.size() + 519);
    EXPECT_EQ(db_decode_row(cut.data(), cut.size(), 0, out, sizeof(out)), 0u);
    /* every truncation of the image fails cleanly or decodes the same */
    for (size_t n = 0; n < t.size(); n += 7) {
        uint32_t got = db_decode_row(t.data(), n, 2, out, sizeof(out));
        if (got) {
            EXPECT_EQ(std::vector<uint8_t>(out, out + w), literal);
        }
    }
}

TEST(DiscDb, Labels)
{
    std::vector<uint8_t> t = fixture_vxid({{"car_a", 100}, {"car_b", 200}, {"car_a2", 100}, {"", 300}});
    uint32_t id = 0;
    ASSERT_TRUE(db_label_to_id(t.data(), t.size(), "car_b", &id));
    EXPECT_EQ(id, 200u);
    EXPECT_FALSE(db_label_to_id(t.data(), t.size(), "car_", &id));
    EXPECT_FALSE(db_label_to_id(t.data(), t.size(), "CAR_B", &id));
    EXPECT_STREQ(db_id_to_label(t.data(), t.size(), 100), "car_a");
    EXPECT_STREQ(db_id_to_label(t.data(), t.size(), 300), "");
    EXPECT_EQ(db_id_to_label(t.data(), t.size(), 400), nullptr);

    /* the first label runs past the end: nothing is found, not even later labels */
    FixtureBuffer b;
    b.bytes = t;
    b.put_u32le(16, 0x00FFFFFF);
    EXPECT_FALSE(db_label_to_id(b.data(), b.size(), "car_b", &id));
    /* a label without its NUL at the end: null, and no later entry is tried */
    b.bytes = t;
    size_t area = 16 + 8 * 4;
    b.bytes[area + 2 + 5] = 'x';
    EXPECT_EQ(db_id_to_label(b.data(), b.size(), 100), nullptr);
    /* a NUL before the end */
    b.bytes = t;
    b.bytes[area + 2 + 2] = 0;
    EXPECT_EQ(db_id_to_label(b.data(), b.size(), 100), nullptr);
}

TEST(DiscDb, Strings)
{
    std::vector<uint8_t> t = fixture_vxst({"zero", "one", ""});
    EXPECT_STREQ(db_string_by_index(t.data(), t.size(), 0), "zero");
    EXPECT_STREQ(db_string_by_index(t.data(), t.size(), 2), "");
    EXPECT_EQ(db_string_by_index(t.data(), t.size(), 3), nullptr);
    FixtureBuffer b;
    b.bytes = t;
    size_t area = 16 + 4 * 3;
    b.bytes[area + 2 + 4] = 'x'; /* "zero" loses its NUL */
    EXPECT_EQ(db_string_by_index(b.data(), b.size(), 0), nullptr);
    b.bytes = t;
    b.put_u32le(16, 0xFFFFFFF0u);
    EXPECT_EQ(db_string_by_index(b.data(), b.size(), 0), nullptr);
    EXPECT_EQ(db_string_by_index(t.data(), t.size() - 1, 2), nullptr);
}
