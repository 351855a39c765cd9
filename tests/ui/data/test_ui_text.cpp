/*
 * Checks the UI data readers on images held in memory: the UTF-8 decoder, the RT03 text table and
 * the gpb2 package. Fixture writers build a well-formed image, which must first give the expected
 * lookups. The refusal tests then damage a copy in one place, usually a little-endian word at a
 * fixed offset, so a failure points to one bounds check. Those offsets and sizes follow the layout
 * the fixtures write and must change with it.
 */
#include "ui/data/ui_data.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_gpb2.h"
#include "tools/fixture/fixture_rt03.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

/* ---- UTF-8 ---- */

static std::vector<uint32_t> decode(const char *s)
{
    std::vector<uint32_t> out;
    // A zero return ends the loop, so malformed input has to decode to UI_REPLACEMENT_CHAR and not
    // to 0, or the rest of the string would be lost.
    for (uint32_t c; (c = font_utf8_next(&s)) != 0;)
        out.push_back(c);
    return out;
}

TEST(UiUtf8, Sequences)
{
    const uint32_t R = UI_REPLACEMENT_CHAR;
    // A bad sequence costs one replacement per byte, because the decoder skips only one byte and
    // tries again: E2 82 'A' gives R for E2, R for the lone 82, then 'A'. The literals before "A"
    // and "B" are split because a hex escape would otherwise swallow those letters as further
    // digits.
    struct Case {
        const char *bytes;
        std::vector<uint32_t> want;
    } cases[] = {
        {"A", {'A'}},
        {"\xc3\xa9", {0xE9}},
        {"\xe2\x82\xac", {0x20AC}},
        {"\xf0\x9f\x98\x80", {0x1F600}},
        {"\xf4\x8f\xbf\xbf", {0x10FFFF}},
        {"\xe2\x82" "A", {R, R, 'A'}},          /* truncated three-byte sequence */
        {"\xc0\x80", {R, R}},                   /* overlong two-byte lead */
        {"\xe0\x80\x80", {R, R, R}},            /* overlong three-byte */
        {"\xf0\x80\x80\x80", {R, R, R, R}},     /* overlong four-byte */
        {"\xed\xa0\x80", {R, R, R}},            /* surrogate */
        {"\xf4\x90\x80\x80", {R, R, R, R}},     /* above U+10FFFF */
        {"\xf5\x80", {R, R}},
        {"\xff" "B", {R, 'B'}},
        {"\xe2", {R}},                          /* cut by the NUL */
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.bytes), c.want) << c.bytes;

    const char *s = "";
    EXPECT_EQ(font_utf8_next(&s), 0u);
    EXPECT_EQ(*s, '\0'); /* stays on the NUL */
    const char *t = "\xe2\x82" "A";
    font_utf8_next(&t);
    EXPECT_EQ(uint8_t(*t), 0x82); /* moved past the lead byte only */
}

/* ---- RT03 ---- */

static std::vector<uint8_t> sample_table()
{
    // The repeated "title" key, the second "menu::top" and the category without entries are
    // deliberate: lookups must take the first match and cope with an empty list.
    return fixture_rt03_write({
        {"menu::top", {{"title", "Velar"}, {"start", "Start"}, {"title", "second"}}},
        {"menu::options", {{"title", "Options"}}},
        {"menu::top", {{"exit", "Exit"}}},
        {"empty", {}},
    });
}

TEST(UiTextTable, Lookups)
{
    std::vector<uint8_t> file = sample_table();
    TextTable t;
    ASSERT_EQ(ui_text_table_open(&t, file.data(), file.size()), 1);
    EXPECT_EQ(t.category_count, 4u);
    EXPECT_STREQ(ui_text_lookup(&t, "menu::top", "title"), "Velar");
    EXPECT_STREQ(ui_text_lookup(&t, "menu::top", "start"), "Start");
    EXPECT_STREQ(ui_text_lookup(&t, "menu::options", "title"), "Options");
    /* only the first category of a name is searched */
    EXPECT_EQ(ui_text_lookup(&t, "menu::top", "exit"), nullptr);
    EXPECT_EQ(ui_text_lookup(&t, "menu::to", "title"), nullptr);
    EXPECT_EQ(ui_text_lookup(&t, "menu::top", "titl"), nullptr);
    EXPECT_EQ(ui_text_lookup(&t, "empty", "x"), nullptr);
    EXPECT_EQ(ui_text_lookup(&t, nullptr, "x"), nullptr);
    EXPECT_EQ(ui_text_lookup(&t, "empty", nullptr), nullptr);
    EXPECT_EQ(ui_text_lookup(nullptr, "empty", "x"), nullptr);

    // A table with no categories is valid, and opening it into the used `t` must replace what the
    // earlier open left there.
    std::vector<uint8_t> none = fixture_rt03_write({});
    ASSERT_EQ(ui_text_table_open(&t, none.data(), none.size()), 1);
    EXPECT_EQ(ui_text_lookup(&t, "menu::top", "title"), nullptr);
}

TEST(UiTextTable, StrictValidation)
{
    std::vector<uint8_t> good = sample_table();
    TextTable t;
    /* the last text without its NUL */
    std::vector<uint8_t> f(good.begin(), good.end() - 1);
    EXPECT_EQ(ui_text_table_open(&t, f.data(), f.size()), 0);
    // A refused image leaves the table empty, with no pointer into the rejected bytes.
    EXPECT_EQ(t.bytes, nullptr);
    EXPECT_EQ(t.category_count, 0u);

    // Category records are 16 bytes from offset 16, so the first entry is at 16 + 4 * 16 = 80. Its
    // category has three 8-byte entries, 24 bytes, so a table at size - 23 overshoots by one byte.
    // The counts 0x10000000 * 16 and 0x20000000 * 8 both equal 2^32, which a 32-bit product would
    // wrap to 0 and accept.
    struct Patch {
        const char *why;
        size_t at;
        uint32_t value;
    } patches[] = {
        {"categories past the end", 12, 0x10000000},
        {"category name past the end", 16, uint32_t(good.size())},
        {"entry table past the end", 16 + 8, uint32_t(good.size() - 23)},
        {"entry count too large", 16 + 4, 0x20000000},
        {"entry key past the end", 16 + 4 * 16, uint32_t(good.size() + 1)},
        {"entry text past the end", 16 + 4 * 16 + 4, 0xFFFFFFFF},
    };
    for (const Patch &p : patches) {
        std::vector<uint8_t> b = good;
        plat_write_u32le(&b[p.at], p.value);
        EXPECT_EQ(ui_text_table_open(&t, b.data(), b.size()), 0) << p.why;
    }
    f = good;
    f[1] = 'X';
    EXPECT_EQ(ui_text_table_open(&t, f.data(), f.size()), 0);
    // One byte less than the 16-byte header, so the size must be checked before the fields are
    // read.
    EXPECT_EQ(ui_text_table_open(&t, good.data(), 15), 0);
}

/* ---- gpb2 ---- */

static std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    // Bytes depend only on the index, so two calls agree and pattern(5) is a prefix of
    // pattern(300). The i / 97 term shifts the text as it repeats, so misplaced blocks show up.
    for (size_t i = 0; i < n; i++)
        v[i] = uint8_t("page package "[i % 13] + i / 97);
    return v;
}

TEST(UiPackage, FindAndRead)
{
    std::vector<uint8_t> big = pattern(70000);
    std::vector<uint8_t> seven = {0xC5, 0xEE, 0xF7, 0xFF, 1, 2, 3};
    std::vector<uint8_t> file = fixture_gpb2_write({
        {"top.png", pattern(300)},
        {"font/menu.fnt", big, true},
        {"empty", {}},
        {"seven", seven},
        {"top.png", pattern(5)},
    });
    uint64_t stored = 0;
    const uint8_t *p = ui_package_find(file.data(), file.size(), "top.png", &stored);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(stored, 300u); /* the first of that name */
    EXPECT_EQ(memcmp(p, pattern(300).data(), 300), 0);
    EXPECT_EQ(ui_package_find(file.data(), file.size(), "top.pn", &stored), nullptr);
    // `stored` held 300 from the hit above, so the miss itself must have cleared it.
    EXPECT_EQ(stored, 0u);
    EXPECT_NE(ui_package_find(file.data(), file.size(), "seven", nullptr), nullptr);

    uint64_t size = 0;
    uint8_t *b = ui_package_read(file.data(), file.size(), "font/menu.fnt", &size);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(size, big.size());
    EXPECT_EQ(memcmp(b, big.data(), big.size()), 0);
    free(b);
    b = ui_package_read(file.data(), file.size(), "empty", &size);
    // An empty entry still returns a buffer that the caller frees; null is kept for failure.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(size, 0u);
    free(b);
    /* seven bytes that begin with the packed magic are stored bytes */
    b = ui_package_read(file.data(), file.size(), "seven", &size);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(size, 7u);
    EXPECT_EQ(memcmp(b, seven.data(), 7), 0);
    free(b);
    EXPECT_EQ(ui_package_read(file.data(), file.size(), "missing", &size), nullptr);
}

TEST(UiPackage, Refusals)
{
    std::vector<uint8_t> one = fixture_gpb2_write({{"a", pattern(40)}});
    uint64_t size = 0;
    // Offset 12 holds the entry count, 16 the name offset, 20 the data offset and 24 the stored
    // size. The limits are tight: 40 bytes starting at size - 39 end one byte past the file, and
    // so do 41 bytes from the true start.
    struct Patch {
        const char *why;
        size_t at;
        uint32_t value;
    } patches[] = {
        {"no entries", 12, 0},
        {"bit 31 of the count", 12, 0x80000001u},
        {"entries past the end", 12, 5},
        {"name past the end", 16, uint32_t(one.size())},
        {"data past the end", 20, uint32_t(one.size() - 39)},
        {"stored size past the end", 24, 41},
    };
    for (const Patch &p : patches) {
        std::vector<uint8_t> f = one;
        plat_write_u32le(&f[p.at], p.value);
        EXPECT_EQ(ui_package_find(f.data(), f.size(), "a", nullptr), nullptr) << p.why;
        EXPECT_EQ(ui_package_read(f.data(), f.size(), "a", &size), nullptr) << p.why;
    }
    EXPECT_EQ(ui_package_find(one.data(), 15, "a", nullptr), nullptr);

    /* packed headers: unpacked size 0, above 64 MiB, or not matching */
    std::vector<uint8_t> data = pattern(1000);
    std::vector<uint8_t> packed = fixture_gpb2_pack(data);
    // The second header word is 2^32 minus the unpacked size: 1000 bytes would be 0xFFFFFC18. The
    // last case claims 1001 bytes for a stream that yields 1000.
    struct Header {
        const char *why;
        uint32_t second;
    } headers[] = {
        {"unpacked size 0", 0},
        {"unpacked size above 64 MiB", uint32_t(0x100000000ull - 67108865)},
        {"more than the stream holds", uint32_t(0x100000000ull - 1001)},
    };
    for (const Header &h : headers) {
        std::vector<uint8_t> e = packed;
        plat_write_u32le(&e[4], h.second);
        std::vector<uint8_t> f = fixture_gpb2_write({{"p", e}});
        EXPECT_EQ(ui_package_read(f.data(), f.size(), "p", &size), nullptr) << h.why;
        // Finding succeeds because it only locates the stored bytes; the packed header matters to
        // reading alone.
        EXPECT_NE(ui_package_find(f.data(), f.size(), "p", nullptr), nullptr) << h.why;
    }
    // The package around the cut stream is well formed, so the refusal has to come from unpacking.
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 5);
    std::vector<uint8_t> f = fixture_gpb2_write({{"p", cut}});
    EXPECT_EQ(ui_package_read(f.data(), f.size(), "p", &size), nullptr);
    /* exactly 64 MiB is allowed */
    std::vector<uint8_t> huge(UI_PACKAGE_MAX_UNPACKED, 'z');
    std::vector<uint8_t> hp = fixture_gpb2_write({{"h", huge, true}});
    uint8_t *b = ui_package_read(hp.data(), hp.size(), "h", &size);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(size, uint64_t(UI_PACKAGE_MAX_UNPACKED));
    free(b);
}
