#include "ui/data/ui_data.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_font.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

/* A small font over ' '..'Z' on a 64 x 32 atlas. Glyphs default to an
 * advance of 6 and a 4 x 8 bitmap; a few carry what the tests need. */
static FixtureFont test_font(const std::string &name, uint32_t profile_length = 4)
{
    FixtureFont f;
    f.name = name;
    f.first = ' ';
    f.line_height = 18;
    f.ascent = 14;
    f.default_advance_twice = 20;
    f.profile_length = profile_length;
    f.kerning_gap = 2;
    f.mark_width = 7;
    f.mark_height = 9;
    f.mark_x = 2;
    f.mark_y = 3;
    f.mark_advance = 5;
    f.mark_set = 1;
    for (uint32_t c = ' '; c <= 'Z'; c++) {
        FixtureFontGlyph g;
        g.width = 4;
        g.height = 8;
        g.advance = 6;
        g.atlas_x = (c % 15) * 4;
        g.left.assign(profile_length, 4);
        g.right.assign(profile_length, 4);
        f.glyphs.push_back(g);
    }
    FixtureFontGlyph &space = f.glyphs[0];
    space.width = space.height = 255;
    space.advance = 4;
    FixtureFontGlyph &v = f.glyphs['V' - ' '];
    v.right = {5, 3, 1, 0};
    v.width = 9;
    v.advance = 8;
    FixtureFontGlyph &a = f.glyphs['A' - ' '];
    a.left = {0, 1, 2, 6};
    a.x_offset = -2;
    a.advance = 7;
    FixtureFontGlyph &seven = f.glyphs['7' - ' '];
    seven.right = {0, 0, 0, 0};
    FixtureFontGlyph &one = f.glyphs['1' - ' '];
    one.left = {0, 0, 0, 0};
    one.x_offset = 1;
    FixtureFontGlyph &w = f.glyphs['W' - ' '];
    w.left = {-100, 0, 0, 0};
    FixtureFontGlyph &x = f.glyphs['X' - ' '];
    x.right = {-100, 4, 4, 4};
    f.glyphs['?' - ' '].advance = 11;
    f.atlas = fixture_font_atlas(64, 32, std::vector<uint8_t>(64 * 32 * 4, 0x80));
    return f;
}

struct OpenFont {
    UiFont font{};
    int rc;
    OpenFont(const std::vector<uint8_t> &file, const char *name) { rc = font_open(file.data(), file.size(), name, &font); }
    ~OpenFont() { font_close(&font); }
};

static bool zeroed(const UiFont &f)
{
    UiFont z;
    memset(&z, 0, sizeof(z));
    return memcmp(&f, &z, sizeof(z)) == 0;
}

TEST(UiFont, OpenByName)
{
    FixtureFont first = test_font("hm_16"), other = test_font("hn_14"), again = test_font("hm_16");
    again.line_height = 99;
    std::vector<uint8_t> file = fixture_ft01_write({other, first, again});
    OpenFont f(file, "hm_16");
    ASSERT_EQ(f.rc, 1);
    EXPECT_EQ(f.font.line_height, 18); /* the first record of that name */
    EXPECT_EQ(f.font.ascent, 14);
    EXPECT_EQ(f.font.first_code, uint32_t(' '));
    EXPECT_EQ(f.font.glyph_count, uint32_t('Z' - ' ' + 1));
    EXPECT_EQ(f.font.kerning_gap, 2);
    EXPECT_EQ(f.font.profile_length, 4);
    EXPECT_EQ(f.font.mark_width, 7);
    EXPECT_EQ(f.font.mark_height, 9);
    EXPECT_EQ(f.font.mark_x, 2);
    EXPECT_EQ(f.font.mark_y, 3);
    EXPECT_EQ(f.font.mark_advance, 5);
    EXPECT_EQ(f.font.mark_set, 1);
    EXPECT_EQ(f.font.default_advance, 4); /* the space's advance */
    ASSERT_EQ(f.font.atlas_count, 1);
    EXPECT_EQ(f.font.atlas[0].used_width, 64u);

    const UiGlyph *space = font_glyph(&f.font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->width, 0);
    EXPECT_EQ(space->height, 0);
    EXPECT_EQ(space->width_byte, 255);
    const UiGlyph *a = font_glyph(&f.font, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x_offset, -2);
    EXPECT_EQ(a->advance, 7);
    EXPECT_EQ(a->atlas_x, int32_t(('A' % 15) * 4));
    EXPECT_EQ(font_glyph(&f.font, 'Z' + 1), nullptr);
    EXPECT_EQ(font_glyph(&f.font, ' ' - 1), nullptr);

    OpenFont missing(file, "hm_1");
    EXPECT_EQ(missing.rc, 0);
    EXPECT_TRUE(zeroed(missing.font));

    /* without U+0020 the default advance is half of byte 12 */
    FixtureFont no_space = test_font("x");
    no_space.first = '!';
    no_space.glyphs.erase(no_space.glyphs.begin());
    std::vector<uint8_t> f2 = fixture_ft01_write({no_space});
    OpenFont ns(f2, "x");
    ASSERT_EQ(ns.rc, 1);
    EXPECT_EQ(ns.font.default_advance, 10);
    EXPECT_EQ(ns.font.profiles != nullptr, true);

    FixtureFont plain = test_font("p", 0);
    std::vector<uint8_t> f3 = fixture_ft01_write({plain});
    OpenFont p(f3, "p");
    ASSERT_EQ(p.rc, 1);
    EXPECT_EQ(p.font.profiles, nullptr);
}

TEST(UiFont, MalformedFonts)
{
    struct Case {
        const char *why;
        void (*change)(FixtureFont &);
    } cases[] = {
        {"atlas rectangle one pixel past the used width", [](FixtureFont &f) { f.glyphs[5].atlas_x = 61; }},
        {"atlas rectangle one pixel past the used height", [](FixtureFont &f) { f.glyphs[5].atlas_y = 25; }},
        {"advance above 1024", [](FixtureFont &f) { f.glyphs[3].advance = 1025; }},
        {"atlas that does not decode", [](FixtureFont &f) { f.atlas[0] = 'X'; }},
    };
    for (const Case &c : cases) {
        FixtureFont f = test_font("hm_16");
        c.change(f);
        std::vector<uint8_t> file = fixture_ft01_write({f});
        OpenFont o(file, "hm_16");
        EXPECT_EQ(o.rc, -1) << c.why;
        EXPECT_TRUE(zeroed(o.font)) << c.why;
    }
    /* the edge itself is fine */
    FixtureFont edge = test_font("e");
    edge.glyphs[5].atlas_x = 60;
    edge.glyphs[5].atlas_y = 24;
    std::vector<uint8_t> ef = fixture_ft01_write({edge});
    OpenFont eo(ef, "e");
    EXPECT_EQ(eo.rc, 1);

    std::vector<uint8_t> good = fixture_ft01_write({test_font("hm_16")});
    const size_t rec = plat_read_u32le(&good[48]);
    struct Patch {
        const char *why;
        size_t at;
        uint32_t value;
    } patches[] = {
        {"font table past the end", 20, uint32_t(good.size() - 3)},
        {"atlas table past the end", 24, uint32_t(good.size() - 3)},
        {"record past the end", 48, uint32_t(good.size() - 31)},
        {"name past the end", rec, uint32_t(good.size())},
        {"glyph table past the end", rec + 4, uint32_t(good.size() - 20)},
        {"atlas past the end", 52, uint32_t(good.size())},
        {"profile past the end", plat_read_u32le(&good[rec + 4]) + 12, uint32_t(good.size() - 3)},
    };
    for (const Patch &p : patches) {
        std::vector<uint8_t> f = good;
        plat_write_u32le(&f[p.at], p.value);
        OpenFont o(f, "hm_16");
        EXPECT_EQ(o.rc, -1) << p.why;
    }
    std::vector<uint8_t> f = good;
    f[rec + 10] = 0; /* last below first */
    f[rec + 11] = 0;
    OpenFont o(f, "hm_16");
    EXPECT_EQ(o.rc, -1);
    /* a malformed name of another font fails too, before the match */
    std::vector<uint8_t> two = fixture_ft01_write({test_font("a"), test_font("hm_16")});
    plat_write_u32le(&two[plat_read_u32le(&two[48])], uint32_t(two.size() + 5));
    OpenFont o2(two, "hm_16");
    EXPECT_EQ(o2.rc, -1);
    EXPECT_EQ(font_open(good.data(), 47, "hm_16", &o2.font), -1);
}

TEST(UiFont, AdvanceAndKerning)
{
    std::vector<uint8_t> file = fixture_ft01_write({test_font("hm_16")});
    OpenFont o(file, "hm_16");
    ASSERT_EQ(o.rc, 1);
    const UiFont *f = &o.font;
    struct Case {
        uint32_t previous, code;
        float kerning, advance;
    } cases[] = {
        /* V's right + A's left: 5 4 3 6, minimum 3; gap 2 - 3 + x offset -2 */
        {'V', 'A', -3, 4},
        /* digits keep their spacing: only the x offset */
        {'7', '1', 1, 7},
        /* a space: its own advance, whatever came before */
        {'V', ' ', 0, 4},
        {0, ' ', 0, 4},
        /* no previous glyph: no kerning */
        {0, 'A', 0, 7},
        {0xFFFF, 'A', 0, 7},
        /* X's right -100 + W's left -100 clamps to -128; as a byte & 0x7F
         * that is 0, so k = gap */
        {'X', 'W', 2, 8},
        /* U+007F is not kerned either (not in this font: default) */
        {'A', 0x7F, 0, 4},
        /* a combining mark: x offset and advance, one more after a glyph */
        {0, 0x301, 2, 5},
        {'A', 0x301, 3, 6},
        /* a code the font lacks: default advance */
        {'A', 'a', 0, 4},
    };
    for (const Case &c : cases) {
        float k = 99;
        float adv = font_advance(f, c.previous, c.code, 2.0f, &k);
        EXPECT_EQ(k, c.kerning * 2) << c.previous << " " << c.code;
        EXPECT_EQ(adv, c.advance * 2) << c.previous << " " << c.code;
    }

    /* without profiles only the x offset after a glyph remains */
    std::vector<uint8_t> plain_file = fixture_ft01_write({test_font("p", 0)});
    OpenFont plain(plain_file, "p");
    ASSERT_EQ(plain.rc, 1);
    float k = 0;
    EXPECT_EQ(font_advance(&plain.font, 'V', 'A', 1.0f, &k), 5.0f);
    EXPECT_EQ(k, -2.0f);
}

TEST(UiFont, Widths)
{
    std::vector<uint8_t> file = fixture_ft01_write({test_font("hm_16")});
    OpenFont o(file, "hm_16");
    ASSERT_EQ(o.rc, 1);
    const UiFont *f = &o.font;
    struct Case {
        const char *text;
        float plain; /* spacing 1 */
    } cases[] = {
        {"", 0},
        {"AV", 7 + 1 + 8},
        {"AV\nBB", 7 + 1 + 8},
        {"AV\rBB", 7 + 1 + 8},
        {"\x01" "A\x02V", 7 + 1 + 8}, /* controls add nothing, are no first glyph */
        {"Aa", 7 + 1 + 11},           /* a missing code is measured as '?' */
        {"A\xcc\x81", 7 + 2 + 5},     /* a mark after a glyph: spacing + 1, then M */
        {"\xcc\x81", 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(font_text_width(f, c.text, 1.0f), c.plain) << c.text;

    /* kerned: advances with kerning, the last glyph's stored width minus its
     * advance, less half the default advance (4 / 2) */
    EXPECT_EQ(font_kerned_width(f, "VA", 1.0f), 8 + 4 + (4 - 7) - 2);
    /* A's right 4 + V's left 4 = 8: k = 2 - 8 = -6 */
    EXPECT_EQ(font_kerned_width(f, "AV", 2.0f), 2 * (7 + (8 - 6) + (9 - 8) - 2));
    /* after a space the previous code point is 0 again */
    EXPECT_EQ(font_kerned_width(f, "V A", 1.0f), 8 + 4 + 7 + (4 - 7) - 2);
    /* ending in a space: no end correction */
    EXPECT_EQ(font_kerned_width(f, "A ", 1.0f), 7 + 4 - 2);
    /* a missing code is the default advance and gets no end correction */
    EXPECT_EQ(font_kerned_width(f, "Aa", 1.0f), 7 + 4 - 2);
    EXPECT_EQ(font_kerned_width(f, "AV\nVVVV", 1.0f), font_kerned_width(f, "AV", 1.0f));
    EXPECT_EQ(font_kerned_width(f, "", 1.0f), -2);
}

/* ---- abbreviation ---- */

struct MeasureLog {
    int calls = 0;
    bool always_toward_zero = true;
    float (*width_of)(const char *);
};

static float measure(void *user, const char *text)
{
    MeasureLog *log = static_cast<MeasureLog *>(user);
    log->calls++;
    if (fegetround() != FE_TOWARDZERO)
        log->always_toward_zero = false;
    return log->width_of(text);
}

static float ten_per_byte(const char *text) { return 10.0f * float(strlen(text)); }

TEST(UiFontAbbreviate, ShortensToFit)
{
    MeasureLog log;
    log.width_of = ten_per_byte;
    char out[64];
    /* "abcdefghij" is 100 wide; 75 guesses k = 7: "abcdefg..." is 100,
     * then 6: 90, 5: 80, 4: "abcd..." 70 fits */
    ASSERT_EQ(font_abbreviate("abcdefghij", out, sizeof(out), 75.0f, measure, &log), 1);
    EXPECT_STREQ(out, "abcd...");
    EXPECT_TRUE(log.always_toward_zero);
    EXPECT_EQ(fegetround(), FE_TONEAREST);

    EXPECT_EQ(font_abbreviate("abc", out, sizeof(out), 31.0f, measure, &log), 0); /* fits */
    EXPECT_EQ(font_abbreviate("abc", out, sizeof(out), 30.0f, measure, &log), 1); /* W == w does not fit */
    EXPECT_EQ(font_abbreviate("abc", out, sizeof(out), INFINITY, measure, &log), 0);
    EXPECT_EQ(font_abbreviate("abc", out, sizeof(out), NAN, measure, &log), 0);
    EXPECT_EQ(font_abbreviate("", out, sizeof(out), -5.0f, measure, &log), 0); /* w <= 0 */

    /* even "..." too wide: the buffer holds "..." */
    ASSERT_EQ(font_abbreviate("abcdef", out, sizeof(out), 20.0f, measure, &log), 1);
    EXPECT_STREQ(out, "...");
    ASSERT_EQ(font_abbreviate("abcdef", out, sizeof(out), -20.0f, measure, &log), 1);
    EXPECT_STREQ(out, "...");

    /* k = 2 (20 / 40 x 4) stops after one code point: its length + 1
     * reaches k */
    static float (*whole_is_wide)(const char *) = [](const char *t) { return strcmp(t, "abcd") == 0 ? 40.0f : 1.0f; };
    log.width_of = whole_is_wide;
    ASSERT_EQ(font_abbreviate("abcd", out, sizeof(out), 20.0f, measure, &log), 1);
    EXPECT_STREQ(out, "a...");
    /* multi-byte code points are copied whole */
    static float (*utf8)(const char *) = [](const char *t) { return strlen(t) > 12 ? 100.0f : 1.0f; };
    log.width_of = utf8;
    ASSERT_EQ(font_abbreviate("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", out, sizeof(out), 70.0f, measure, &log), 1);
    EXPECT_STREQ(out, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...");
}

TEST(UiFontAbbreviate, BufferLimit)
{
    MeasureLog log;
    log.width_of = ten_per_byte;
    char out[260];
    std::string t256(256, 'x'), t257(257, 'x');
    EXPECT_EQ(font_abbreviate(t256.c_str(), out, sizeof(out), 100.0f, measure, &log), 1);
    EXPECT_EQ(font_abbreviate(t257.c_str(), out, sizeof(out), 100.0f, measure, &log), 0);
}

/* The first guess is W / w x n: with W = 1, w = 3 and n = 3 it is
 * 0.99999994 under round toward zero (k = 0) but 1 to nearest (k = 1). */
TEST(UiFontAbbreviate, GuessRoundsTowardZero)
{
    MeasureLog log;
    static float (*widths)(const char *) = [](const char *t) { return strcmp(t, "abc") == 0 ? 3.0f : 0.5f; };
    log.width_of = widths;
    char out[16];
    ASSERT_EQ(font_abbreviate("abc", out, sizeof(out), 1.0f, measure, &log), 1);
    EXPECT_STREQ(out, "...");
    EXPECT_EQ(log.calls, 2);
    fesetround(FE_DOWNWARD);
    font_abbreviate("abc", out, sizeof(out), 1.0f, measure, &log);
    EXPECT_EQ(fegetround(), FE_DOWNWARD);
    fesetround(FE_TONEAREST);
}

/* ---- KNJI ---- */

TEST(UiKnji, CellsThroughBothPalettes)
{
    std::vector<uint8_t> pal0(64), pal1(64);
    for (int k = 0; k < 16; k++) {
        pal0[k * 4 + 0] = uint8_t(k);
        pal0[k * 4 + 1] = 1;
        pal0[k * 4 + 2] = 2;
        pal0[k * 4 + 3] = uint8_t(k == 1 ? 0x80 : k == 2 ? 0x7F : k);
        pal1[k * 4 + 0] = uint8_t(100 + k);
        pal1[k * 4 + 3] = uint8_t(0xFF);
    }
    FixtureKnjiSet s0, s1;
    s0.first = 0x300;
    s0.last = 0x303;
    s0.width = 3;
    s0.height = 2;
    s0.cells = {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {2, 2, 2, 2, 2, 2}};
    s0.map = {1, 0xFFFF, 2, 1};
    s1 = s0;
    s1.map = {2, 2, 2, 2};
    std::vector<uint8_t> file = fixture_knji_write({s0, s1}, pal0, pal1);

    uint32_t w = 0, h = 0;
    uint8_t img1[24], img2[24];
    ASSERT_EQ(font_knji_glyph(file.data(), file.size(), 0, 0x300, &w, &h, img1, img2, sizeof(img1)), 1);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(img2[0], 1);     /* pixel 0: entry 1 of palette 0 */
    EXPECT_EQ(img2[3], 255);   /* 0x80 -> 255 */
    EXPECT_EQ(img2[4 + 3], 254); /* 0x7F -> 254 */
    EXPECT_EQ(img1[0], 101);   /* palette 1 */
    EXPECT_EQ(img1[3], 255);
    EXPECT_EQ(img2[5 * 4], 6);

    auto first_index = [&](uint32_t set, uint32_t code) {
        uint8_t a[24], b[24];
        EXPECT_EQ(font_knji_glyph(file.data(), file.size(), set, code, &w, &h, a, b, 24), 1);
        return b[0];
    };
    EXPECT_EQ(first_index(0, 0x301), 0); /* 0xFFFF is cell 0 */
    EXPECT_EQ(first_index(0, 0x302), 2);
    EXPECT_EQ(first_index(0, 0x2FF), 0); /* outside: cell 0 */
    EXPECT_EQ(first_index(0, 0x304), 0);
    EXPECT_EQ(first_index(1, 0x300), 2);
    EXPECT_EQ(first_index(7, 0x300), 1); /* past the set count: set 0 */

    EXPECT_EQ(font_knji_glyph(file.data(), file.size(), 0, 0x300, &w, &h, img1, img2, 23), 0);
    EXPECT_EQ(font_knji_glyph(file.data(), 175, 0, 0x300, &w, &h, img1, img2, 24), 0);
    std::vector<uint8_t> f = file;
    f[18] = 1; /* one palette */
    EXPECT_EQ(font_knji_glyph(f.data(), f.size(), 0, 0x300, &w, &h, img1, img2, 24), 0);
    f = file;
    f[16] = 0;
    EXPECT_EQ(font_knji_glyph(f.data(), f.size(), 0, 0x300, &w, &h, img1, img2, 24), 0);
    /* a map entry pointing past the cells */
    FixtureKnjiSet bad = s0;
    bad.map = {900, 0, 0, 0};
    std::vector<uint8_t> fb = fixture_knji_write({bad}, pal0, pal1);
    EXPECT_EQ(font_knji_glyph(fb.data(), fb.size(), 0, 0x300, &w, &h, img1, img2, 24), 0);
    EXPECT_EQ(font_knji_glyph(fb.data(), fb.size(), 0, 0x301, &w, &h, img1, img2, 24), 1);
    /* bytes per cell below (w x h + 1) / 2 */
    FixtureKnjiSet small = s0;
    small.cell_bytes = 2;
    std::vector<uint8_t> fs = fixture_knji_write({small}, pal0, pal1);
    EXPECT_EQ(font_knji_glyph(fs.data(), fs.size(), 0, 0x300, &w, &h, img1, img2, 24), 0);
}

/* A font rasterised from DejaVu Sans: legible atlases for later screens,
 * and real profiles that bring "AV" closer than its plain width. */
TEST(UiFont, RasterisedTrueTypeFont)
{
    std::string path = fixture_dejavu_path();
    if (path.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    FixtureFont ff = fixture_font_from_ttf(path, "hm_16", 16.0f, 32, 126, 18);
    ASSERT_EQ(ff.name, "hm_16");
    std::vector<uint8_t> file = fixture_ft01_write({ff});
    OpenFont o(file, "hm_16");
    ASSERT_EQ(o.rc, 1);
    const UiGlyph *a = font_glyph(&o.font, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width, 5);
    EXPECT_GT(a->height, 8);
    /* some ink in the atlas rectangle */
    const AssetTexture &t = o.font.atlas[0];
    int ink = 0;
    for (int y = 0; y < a->height; y++)
        for (int x = 0; x < a->width; x++)
            ink += t.pixels[((a->atlas_y + y) * t.used_width + a->atlas_x + x) * 4 + 3] > 128;
    EXPECT_GT(ink, 10);
    EXPECT_LT(font_kerned_width(&o.font, "AV", 1.0f), font_kerned_width(&o.font, "AA", 1.0f));
    EXPECT_GT(font_text_width(&o.font, "Hello", 0.0f), 30.0f);
}
