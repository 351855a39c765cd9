/* Tests of strb texts: named font slots with suffixes, the outline pass,
 * Gaiji symbols, text tables, embedded fonts and fitting. */
#include <gtest/gtest.h>

#include "tests/ui/strb/strb_support.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_font.h"
#include "tools/fixture/fixture_rt03.h"

namespace {

/* Glyphs 32..255, 8 x 8 bitmaps with advance 10 (space: no bitmap). */
FixtureFont test_font(const std::string &name)
{
    // Each glyph samples the same 8 x 8 atlas cell at (8, 0), so characters cannot be told apart
    // by their texture coordinates. The tests go by the number of calls, their positions and their
    // colors instead.
    FixtureFont font;
    font.name = name;
    font.first = 32;
    font.ascent = 12;
    font.line_height = 16;
    for (uint32_t c = 32; c < 256; c++) {
        FixtureFontGlyph g;
        // A size of 255 marks a glyph without a bitmap: it moves the pen by 10 but adds no draw
        // call, which the counts for texts with spaces depend on.
        g.width = c == 32 ? 255 : 8;
        g.height = c == 32 ? 255 : 8;
        g.advance = 10;
        g.atlas_x = 8;
        g.atlas_y = 0;
        g.y_offset = -8;
        font.glyphs.push_back(g);
    }
    // Holds double the advance, so 20 stands for the 10 given to each glyph above.
    font.default_advance_twice = 20;
    font.atlas = fixture_font_atlas(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
    return font;
}

// Serves the test fonts from a temporary overlay folder and records draw calls instead of showing
// them. A test creates it before its player, because fonts are looked up by name while the player
// runs.
struct FontDisc {
    FixtureTempDir dir;
    FontDisc()
    {
        dir.write("font/race.fnt", fixture_ft01_write({test_font("hm_16"), test_font("hm_16#1"),
                                                       test_font("hm_16*90,110"), test_font("wide")}));
        dir.write("font/menu.fnt", fixture_ft01_write({test_font("Gaiji")}));
        fixture_set_env("KIVO_OVERLAY", dir.path().c_str());
        // The roots are reset after each change of the variable, here and in the destructor, so
        // that lookups follow its new value.
        mods_reset_overlay_roots();
        strb_install_recorder();
    }
    // This body runs before the member dir is destroyed, so the overlay variable is cleared while
    // the folder still exists.
    ~FontDisc()
    {
        strb_set_video(nullptr);
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods_reset_overlay_roots();
    }
};

/* One text field showing `key` in font `font_name` (0 to 3 named fonts). */
StrbFixture text_movie(const char *font_name, const std::string &key, uint8_t align = 0, uint16_t size = 320)
{
    StrbFixture f;
    StrbFixtureFont font;
    font.name = font_name;
    f.fonts.push_back(font);
    StrbFixtureText text;
    // Left, top, right, bottom: the field is 40 wide and 20 high, and the alignment and fitting
    // tests calculate with that width.
    text.box = {{100, 50, 140, 70}};
    text.color = {{255, 128, 0, 128}};
    text.size = size;
    text.align = align;
    text.key = key;
    f.texts.push_back(text);
    StrbFixtureSprite root;
    StrbFixturePlacement p;
    // Kind 5 places a text. The name makes the field reachable by path, as the fitting test needs.
    p.kind = 5;
    p.name = "field";
    root.placements.push_back(p);
    f.sprites.push_back(root);
    return f;
}

// Picks the glyph quads out of the recorded calls in drawing order. The result is a copy, so it
// stays valid when the recorder is cleared.
std::vector<StrbDrawCall> sheared()
{
    std::vector<StrbDrawCall> out;
    for (const StrbDrawCall &c : strb_calls())
        if (c.kind == "sheared")
            out.push_back(c);
    return out;
}

} // namespace

TEST(StrbText, NamedFontDrawsOutlineAndFacePasses)
{
    FontDisc disc;
    StrbPlayer *p = strb_open_bytes(text_movie("hm_16", "AB").build());
    strb_draw(p);
    std::vector<StrbDrawCall> calls = sheared();
    // Two letters in two passes: calls 0 and 1 are the outline, calls 2 and 3 the face. Drawn the
    // other way round, the outline would cover the letters.
    ASSERT_EQ(calls.size(), 4u);
    StrbFontSlot *slot = strb_font(p, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(calls[0].texture, (void *)slot->outline);
    EXPECT_EQ(calls[2].texture, (void *)slot->face);
    // The outline is black at full alpha whatever the text color is; the face takes the color of
    // the text record.
    EXPECT_EQ(calls[0].colors[0][0], 0);
    EXPECT_EQ(calls[0].colors[0][3], 255);
    EXPECT_EQ(calls[2].colors[0][0], 255);
    EXPECT_EQ(calls[2].colors[0][1], 128);
    /* "hm_16" at size 320 is scale 1: glyph 8 x 8, pen steps of 10 */
    EXPECT_FLOAT_EQ(calls[2].x, 100.0f);
    EXPECT_FLOAT_EQ(calls[3].x, 110.0f);
    EXPECT_FLOAT_EQ(calls[2].w, 8.0f);
    EXPECT_FLOAT_EQ(calls[2].h, 8.0f);
    EXPECT_FLOAT_EQ(calls[2].y, 50.0f + 12.0f - 8.0f); /* line y + ascent + glyph y offset */
    EXPECT_FLOAT_EQ(calls[2].uv[0], 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(calls[2].uv[2], 16.0f / 64.0f);
    strb_close(p);
}

TEST(StrbText, SuffixesSetStyleAndScale)
{
    FontDisc disc;
    StrbPlayer *one = strb_open_bytes(text_movie("hm_16#1", "AB").build());
    strb_draw(one);
    // Style 1 draws a single pass, so two letters make two calls instead of four.
    EXPECT_EQ(sheared().size(), 2u);
    EXPECT_EQ(strb_font(one, 0)->style, 1);
    strb_close(one);

    // The recorder keeps its calls across players, so they are cleared before the next one draws.
    strb_calls().clear();
    StrbPlayer *scaled = strb_open_bytes(text_movie("hm_16*90,110", "AB").build());
    strb_draw(scaled);
    std::vector<StrbDrawCall> calls = sheared();
    ASSERT_EQ(calls.size(), 4u);
    // The suffix gives width and height in percent. The pen step follows the width: 10 * 0.9 = 9.
    EXPECT_FLOAT_EQ(calls[2].w, 8.0f * 0.9f);
    EXPECT_FLOAT_EQ(calls[2].h, 8.0f * 1.1f);
    EXPECT_FLOAT_EQ(calls[3].x - calls[2].x, 9.0f);
    strb_close(scaled);

    /* no "_N" in the name: scale 1 whatever the size */
    strb_calls().clear();
    StrbPlayer *wide = strb_open_bytes(text_movie("wide", "A", 0, 640).build());
    strb_draw(wide);
    ASSERT_EQ(sheared().size(), 2u);
    EXPECT_FLOAT_EQ(sheared()[0].w, 8.0f);
    strb_close(wide);
}

TEST(StrbText, PercentEscapesAndGaiji)
{
    FontDisc disc;
    // A doubled percent is one sign. "%B" with nothing behind it stays literal, so "A%B" has three
    // glyphs. With a character behind it, all three bytes become one symbol, so "x%Bdy" also has
    // three: x, the symbol and y.
    struct Case {
        const char *text;
        size_t glyphs_per_pass;
    } cases[] = {{"%%", 1}, {"A%B", 3}, {"%Bc", 1}, {"x%Bdy", 3}};
    for (const Case &c : cases) {
        strb_calls().clear();
        StrbPlayer *p = strb_open_bytes(text_movie("hm_16", c.text).build());
        strb_draw(p);
        EXPECT_EQ(sheared().size(), 2 * c.glyphs_per_pass) << c.text;
        if (std::string(c.text) == "%Bc") {
            // The Gaiji slot lies one past the fonts of the movie, at index font_count.
            StrbFontSlot *gaiji = strb_font(p, p->font_count);
            ASSERT_NE(gaiji, nullptr);
            EXPECT_STREQ(gaiji->name, "Gaiji");
            std::vector<StrbDrawCall> calls = sheared();
            ASSERT_EQ(calls.size(), 2u);
            // With one glyph per pass, call 0 is the outline and call 1 the face. The symbol has a
            // color of its own instead of the 255, 128, 0 of the text.
            const StrbDrawCall &face = calls[1];
            EXPECT_EQ(face.texture, (void *)gaiji->face);
            EXPECT_EQ(face.colors[0][0], 0);
            EXPECT_EQ(face.colors[0][1], 153);
            EXPECT_EQ(face.colors[0][2], 191);
            EXPECT_EQ(face.colors[0][3], 255);
        }
        strb_close(p);
    }
}

TEST(StrbText, AlignmentAndTheStyleLine)
{
    FontDisc disc;
    StrbPlayer *p = strb_open_bytes(text_movie("hm_16", "AB", 1).build());
    // Set around a single draw and removed again, so that other tests print no style lines.
    fixture_set_env("KIVO_RESULT_STYLE", "1");
    testing::internal::CaptureStderr();
    strb_draw(p);
    std::string err = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_RESULT_STYLE", nullptr);
    /* kerned width of "AB": 10 + 10 + (8 - 10) - 10 / 2 = 13 */
    EXPECT_EQ(err, "style text: id=0 font=hm_16 bounds=100.00,50.00,140.00,70.00 x=127.00 y=50.00 align=1 "
                   "color=255,128,0,255 text=AB\n");
    // Alignment 1 ends the text at the right edge of the box: 140 - 13 = 127.
    EXPECT_FLOAT_EQ(sheared()[0].x, 127.0f);
    strb_close(p);
}

TEST(StrbText, TextTableLookupUnderTheCategory)
{
    FontDisc disc;
    // Both categories hold the key. "Wrong" would give 2 * 5 calls and "Hi there" gives 2 * 7, so
    // the count shows which entry was used.
    std::vector<uint8_t> table_bytes =
        fixture_rt03_write({{"Other", {{"greet", "Wrong"}}}, {"RaceDisplay", {{"greet", "Hi there"}}}});
    TextTable table;
    ASSERT_EQ(ui_text_table_open(&table, table_bytes.data(), table_bytes.size()), 1);
    StrbPlayer *p = strb_open_bytes(text_movie("hm_16", "greet").build(), nullptr, &table);
    strb_draw(p);
    EXPECT_EQ(sheared().size(), 2u * 7u); /* the space draws nothing */
    strb_close(p);
    strb_calls().clear();
    p = strb_open_bytes(text_movie("hm_16", "no such key").build(), nullptr, &table);
    strb_draw(p);
    // A key that is not in the table is shown as it stands: 11 characters less two spaces leave 9
    // glyphs.
    EXPECT_EQ(sheared().size(), 2u * 9u);
    strb_close(p);
}

TEST(StrbText, MissingFontIsReportedOnce)
{
    FontDisc disc;
    StrbPlayer *p = strb_open_bytes(text_movie("nothere", "AB").build());
    testing::internal::CaptureStderr();
    // The second draw finds the failure remembered in the slot and does not report it again.
    strb_draw(p);
    strb_draw(p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: no font nothere\n");
    EXPECT_TRUE(sheared().empty());
    strb_close(p);
}

TEST(StrbText, PreloadOpensOneSlotPerCall)
{
    FontDisc disc;
    StrbPlayer *p = strb_open_bytes(text_movie("hm_16", "A").build());
    // The movie has one font, so slot 0 is its own and slot 1 is Gaiji. The call returns 0 while
    // it still had a slot to open and 1 once none is left.
    EXPECT_EQ(strb_preload_font(p), 0);
    EXPECT_EQ(p->fonts[0].loaded, 1u);
    EXPECT_EQ(p->fonts[1].loaded, 0u);
    EXPECT_EQ(strb_preload_font(p), 0);
    EXPECT_EQ(p->fonts[1].loaded, 1u);
    EXPECT_EQ(strb_preload_font(p), 1);
    strb_close(p);
}

TEST(StrbText, FittedTextEndsWithDotsAndKeepsCharactersWhole)
{
    FontDisc disc;
    StrbPlayer *p = strb_open_bytes(text_movie("hm_16", "").build());
    /* box 40 wide: "A..." measures 10 + 30 - 2 - 5 = 33 */
    EXPECT_EQ(strb_set_text_fitted(p, "field", "AAAAAA"), 1);
    StrbValue field = strb_resolve_path(p, "field");
    StrbValue text = strb_get_member(p, &field, "text");
    EXPECT_STREQ(text.string, "A...");
    // Five two-byte characters measure 43 as well, so they are cut too. The cut has to fall
    // between characters, since half of one would leave invalid UTF-8.
    EXPECT_EQ(strb_set_text_fitted(p, "field", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), 1);
    text = strb_get_member(p, &field, "text");
    EXPECT_STREQ(text.string, "\xC3\xA9...");
    EXPECT_EQ(strb_set_text_fitted(p, "field", "AB"), 1);
    text = strb_get_member(p, &field, "text");
    EXPECT_STREQ(text.string, "AB");
    // A null text or an empty path is refused with 0.
    EXPECT_EQ(strb_set_text_fitted(p, "field", nullptr), 0);
    EXPECT_EQ(strb_set_text_fitted(p, "", "AB"), 0);
    strb_close(p);
}

TEST(StrbText, EmbeddedFontsFillTheirGlyphOutlines)
{
    strb_install_recorder();
    StrbFixture f;
    f.fill_styles.push_back(StrbFixtureFillStyle());
    StrbFixtureFont font;
    font.ascent = 200;
    StrbFixtureGlyph glyph;
    glyph.code = 'A';
    glyph.advance = 200;
    StrbFixturePath square;
    square.sx = 0;
    square.sy = -100;
    // The outline runs from the baseline up to -100, as y grows downwards. The bent middle segment
    // makes the number of fill calls depend on how finely the curve is divided.
    square.segments = {{0, 0, 0, 0, 0}, {1, 50, 10, 100, 0}, {0, 0, 0, 100, -100}};
    glyph.fills.push_back({0, {square}});
    font.glyphs.push_back(glyph);
    f.fonts.push_back(font);
    StrbFixtureText text;
    text.box = {{10, 20, 60, 40}};
    // At this size 200 font units come out as 10 pixels. That is the pen step between letters, and
    // also the ascent that puts the baseline at 20 + 10 = 30.
    text.size = 1024;
    text.color = {{0, 0, 0, 0}};
    text.key = "AxA";
    f.texts.push_back(text);
    StrbFixtureSprite root;
    StrbFixturePlacement p;
    p.kind = 5;
    root.placements.push_back(p);
    f.sprites.push_back(root);
    StrbPlayer *player = strb_open_bytes(f.build());
    fixture_set_env("KIVO_RESULT_STYLE", "1");
    testing::internal::CaptureStderr();
    strb_draw(player);
    std::string err = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_RESULT_STYLE", nullptr);
    EXPECT_EQ(err, "style embedded: bounds=10.00,20.00,60.00,40.00 x=10.00 y=30.00 align=0 color=0,0,0,0 "
                   "text=AxA\n");
    ASSERT_FALSE(strb_calls().empty());
    // The calls per letter are not fixed here; both letters have the same outline, so each owns
    // one half of the list.
    size_t per_glyph = strb_calls().size() / 2;
    ASSERT_EQ(strb_calls().size(), 2 * per_glyph);
    float first_left = 1e9f, second_left = 1e9f;
    for (size_t i = 0; i < per_glyph; i++) {
        first_left = std::min(first_left, strb_calls()[i].points[0]);
        second_left = std::min(second_left, strb_calls()[per_glyph + i].points[0]);
    }
    EXPECT_FLOAT_EQ(first_left, 10.0f);
    // Had "x" moved the pen by a letter's width, the second A would start at 30.
    EXPECT_FLOAT_EQ(second_left, 20.0f); /* "x" has no glyph and adds nothing */
    strb_close(player);
    strb_set_video(nullptr);
}
