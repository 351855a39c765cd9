/*
 * The drawing caches of a project on a real GL context: fonts through the
 * three font files, atlas enlargement, glyph cells, images from packages
 * and the disc with their replacements, text measuring and drawing,
 * fitting and preloading.
 */
#include "platform/video.h"
#include "ui/ui.h"
#include "ui/data/ui_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_font.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include "tests/ui/ui_window.h"
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

std::vector<uint8_t> bytes_of(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

/* Glyphs ' '..'Z' of 6 x 8 pixels, advance `advance`; 'M' is a 40 x 20 block. */
FixtureFont make_font(const std::string &name, uint32_t advance = 6, uint32_t atlas_w = 64, uint32_t atlas_h = 32)
{
    FixtureFont f;
    f.name = name;
    f.line_height = 18;
    f.ascent = 10;
    // Holds double the advance, here 12 for the default of 6.
    f.default_advance_twice = 2 * advance;
    for (uint32_t c = ' '; c <= 'Z'; c++) {
        FixtureFontGlyph g;
        g.width = 6;
        g.height = 8;
        g.advance = advance;
        f.glyphs.push_back(g);
    }
    // The offset of -10 cancels the ascent of 10, so the block starts exactly at the top of the
    // line. The drawing test relies on that when it looks up pixels.
    FixtureFontGlyph &m = f.glyphs['M' - ' '];
    m.width = 40;
    m.height = 20;
    m.y_offset = -10;
    m.advance = 40;
    // White lets the text color through unchanged. An alpha of 0x80 in the atlas is full strength:
    // the drawing test reads a pure 255 back.
    std::vector<uint8_t> white(size_t(atlas_w) * atlas_h * 4, 0xFF);
    for (size_t i = 3; i < white.size(); i += 4)
        white[i] = 0x80;
    f.atlas = fixture_font_atlas(atlas_w, atlas_h, white);
    return f;
}

/* A Gaiji font whose glyph for 'a' advances 13. */
FixtureFont make_gaiji()
{
    FixtureFont f = make_font("Gaiji");
    f.glyphs['A' - ' '].advance = 13;
    f.first = ' ';
    // Taken by value, because the pushes below may move the vector's storage.
    FixtureFontGlyph a = f.glyphs['A' - ' '];
    // Glyphs are found by their distance from the first character, so the gap from '[' to '`'
    // needs six fillers before 'a' lands on index 65. The font ends there, and later characters
    // such as '~' have no glyph.
    while (f.glyphs.size() < size_t('a' - ' '))
        f.glyphs.push_back(f.glyphs[1]);
    f.glyphs.push_back(a);
    return f;
}

std::vector<uint8_t> hdi_file(uint32_t w, uint32_t h)
{
    // A replacement picture is a four-letter mark, width and height in little-endian order, and
    // the RGBA pixels as a raw deflate stream.
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0x7F);
    FixtureBuffer b;
    b.str("HDI2");
    b.u32le(w);
    b.u32le(h);
    b.raw(fixture_deflate_raw(pixels.data(), pixels.size()));
    return b.bytes;
}

/* The key of a picture as the image cache computes it, from the decoder. */
uint64_t picture_key(const std::vector<uint8_t> &tex1)
{
    AssetTexture *t = nullptr;
    int n = asset_decode_tex1(tex1.data(), tex1.size(), &t);
    EXPECT_GE(n, 1);
    // The key covers the used part of the picture, not its stored size. It has to match what the
    // cache calculates, or the replacement file gets a name that is not looked up. A picture that
    // fails to decode gives 0.
    uint64_t key = n >= 1 ? ui_image_key(t[0].pixels, int(t[0].used_width), int(t[0].used_height)) : 0;
    asset_free_textures(t, n);
    return key;
}

// Gives each test a window with a GL context, a volume to fill and at most one project. A test
// adds its files to fv and pages first and then calls open(), which builds the disc from them.
class UiKitTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // If the window cannot be opened the test body is skipped, but TearDown still runs, with
        // project and volume null.
        ASSERT_EQ(ui_test_window_open(), 0);
        video_set_virtual_screen(640, 480);
    }
    void TearDown() override
    {
        // The project goes first, while the volume it was loaded from and the GL context that
        // holds its textures still exist.
        ui_destroy_project(project);
        disc_close_volume(volume);
        // The folder is a global setting, so it is cleared for the tests that follow.
        ui_set_image_override_folder(nullptr);
        ui_test_window_close();
    }
    // Loads the project and keeps it in the fixture for TearDown. It overwrites project and
    // volume, so a test calls it once.
    UiProject *open(const std::string &name, const std::string &layout)
    {
        FixtureProject p;
        p.name = name;
        p.layout = layout;
        p.pages = pages;
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, name, &volume);
        return project;
    }
    FixtureTempDir dir;
    FixtureVolume fv;
    std::vector<FixtureProjectPage> pages;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

TEST(UiKitAtlas, EnlargementFactor)
{
    // The factor is 4 or 2 as long as the longer side stays within 2048, otherwise 1: 512 * 4 just
    // fits, 700 * 4 = 2800 does not and gets 2. Sizes of zero or less give 1.
    struct Case {
        int w, h, factor;
    } cases[] = {{300, 200, 4}, {700, 700, 2}, {512, 64, 4}, {1024, 1024, 2}, {2048, 16, 1},
                 {4096, 8, 1},  {0, 0, 1},     {-5, -5, 1}, {1000, 3, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(ui_atlas_scale(c.w, c.h), c.factor) << c.w << " x " << c.h;
}

TEST_F(UiKitTest, FontSearchOrderAndMessagesOncePerName)
{
    std::vector<uint8_t> broken(64, 0);
    memcpy(broken.data(), "FT01", 4);
    broken[16] = 0xFF; /* a font count whose tables do not fit */
    broken[17] = 0xFF;
    // The fonts are spread so that each lookup ends at another point: hm_16 in the first file,
    // race_24 in the last, behind a broken menu.fnt.
    fv.add_path("/font/system.fnt", fixture_ft01_write({make_font("hm_16"), make_font("hn_14")}), false);
    fv.add_path("/font/menu.fnt", broken, false);
    fv.add_path("/font/race.fnt", fixture_ft01_write({make_font("race_24", 9)}), true);
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", ""}})), nullptr);

    testing::internal::CaptureStderr();
    UiFontSlot *def = ui_font(project, nullptr);
    // No message about menu.fnt here: the search stops at the first file that has the font.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->name, "hm_16");
    ASSERT_NE(def->texture, nullptr);
    EXPECT_EQ(def->texture->width, 256); /* a 64 x 32 atlas enlarged 4 times */
    EXPECT_EQ(def->texture->height, 128);
    /* one atlas image: the drawing atlas serves for both */
    EXPECT_EQ(def->font.atlas_count, 1);
    EXPECT_EQ(def->base_texture, nullptr);

    testing::internal::CaptureStderr();
    UiFontSlot *race = ui_font(project, "race_24");
    UiFontSlot *missing = ui_font(project, "nothing");
    // Repeated requests return the same slots and print nothing more, for the missing font too, so
    // a failed search is not repeated.
    EXPECT_EQ(ui_font(project, "race_24"), race);
    EXPECT_EQ(ui_font(project, "nothing"), missing);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ui: invalid font race_24 in /font/menu.fnt\n"
              "ui: invalid font nothing in /font/menu.fnt\n"
              "ui: font unavailable: nothing\n");
    ASSERT_NE(race, nullptr);
    // The advance of 9 was given to this font alone, so it shows that the data comes from
    // race.fnt.
    EXPECT_EQ(race->font.default_advance, 9);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->font.glyphs, nullptr);
    EXPECT_EQ(missing->texture, nullptr);
    EXPECT_EQ(ui_font(nullptr, "hm_16"), nullptr);
    // One slot each for hm_16, race_24 and the missing name; the call without a project adds none.
    EXPECT_EQ(project->font_count, 3);

    /* slots stay where they are while the cache grows */
    testing::internal::CaptureStderr();
    // Callers hold on to slot pointers, so def is read again after twenty more slots have been
    // added.
    for (int i = 0; i < 20; i++)
        ui_font(project, ("more_" + std::to_string(i)).c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(def->name, "hm_16");
}

TEST_F(UiKitTest, DefaultFontOfQuickProjects)
{
    fv.add_path("/font/system.fnt", fixture_ft01_write({make_font("hm_16"), make_font("hn_14")}), false);
    // Both default fonts are on the disc, so the name of the project alone decides: "vxmode" gets
    // hm_16 in the test above, this one hn_14.
    ASSERT_NE(open("quick-arcade", fixture_project_layout({{"Top", ""}})), nullptr);
    testing::internal::CaptureStderr();
    UiFontSlot *def = ui_font(project, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(def->name, "hn_14");
    EXPECT_NE(def->font.glyphs, nullptr);
}

TEST_F(UiKitTest, TextMeasuringWithPromptGlyphs)
{
    fv.add_path("/font/system.fnt", fixture_ft01_write({make_font("hm_16"), make_gaiji()}), false);
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", ""}})), nullptr);
    const UiFont *font = &ui_font(project, "hm_16")->font;

    /* "A", a prompt for 'a' and a doubled percent: "A%" plus the Gaiji advance */
    EXPECT_EQ(ui_text_width(project, font, "A%Ba%%", 0), font_text_width(font, "A%", 0) + 13);
    // The extra spacing applies to the plain characters only; the symbol still adds just 13.
    EXPECT_EQ(ui_text_width(project, font, "A%Ba%%", 2), font_text_width(font, "A%", 2) + 13);
    // Measuring ends at the line break.
    EXPECT_EQ(ui_text_width(project, font, "AB\nCD", 0), font_text_width(font, "AB", 0));
    EXPECT_EQ(ui_text_width(project, font, "A%B", 0), font_text_width(font, "A%B", 0)); /* nothing after %B */
    EXPECT_EQ(ui_text_width(project, font, "%B~", 0), 0); /* no Gaiji glyph for it */
    // The symbol's advance grows with the factor: 13 * 2 = 26.
    EXPECT_EQ(ui_text_extent(project, font, "%Ba", 2, 0), 26); /* empty copy: only the prompts */
    EXPECT_EQ(ui_text_extent(project, font, "AB", 2, 1), font_kerned_width(font, "AB", 2));
    // Where plain text and symbols meet, 3 units times the factor are added to the two widths.
    EXPECT_EQ(ui_text_extent(project, font, "AB%Ba", 2, 0), font_kerned_width(font, "AB", 2) + 3 * 2 + 26);
    EXPECT_EQ(ui_text_width(project, nullptr, "A", 0), 0);

    std::string longer(3000, 'A');
    // Only the first 1023 characters of a long text are measured.
    EXPECT_EQ(ui_text_width(project, font, longer.c_str(), 0), font_text_width(font, longer.substr(0, 1023).c_str(), 0));
}

TEST_F(UiKitTest, DrawTextRightAlignsInItsBox)
{
    fv.add_path("/font/system.fnt", fixture_ft01_write({make_font("hm_16")}), false);
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", ""}})), nullptr);
    const uint8_t red[4] = {255, 0, 0, 255};

    video_begin_frame();
    // A box of 100 leaves 60 free beside the 40 of the glyph, so the drawing starts at x = 100 +
    // 60 = 160.
    EXPECT_EQ(ui_draw_text(project, "hm_16", 100, 100, 1, 100, red, "M"), 40);
    // A factor of 0 gives no width, and neither does a null text.
    EXPECT_EQ(ui_draw_text(project, "hm_16", 100, 100, 0, 100, red, "M"), 0);
    EXPECT_EQ(ui_draw_text(project, "hm_16", 100, 100, 1, 0, red, nullptr), 0);
    // Quads are collected before they are drawn, so they have to be flushed before the frame is
    // read.
    video_flush_quads();
    int w = 0, h = 0;
    uint8_t *frame = video_read_frame(&w, &h);
    ASSERT_NE(frame, nullptr);
    // The rows of the frame are stored from the bottom up, so y is turned over before indexing.
    auto at = [&](int x, int y) { return &frame[((size_t)(h - 1 - y) * w + x) * 4]; }; /* y from the bottom */
    int px, py, pw, ph;
    // The pixel position comes from the virtual one, so the checks do not depend on the size of
    // the window.
    video_virtual_to_pixels(160, 100, 40, 20, &px, &py, &pw, &ph);
    EXPECT_EQ(at(px + pw / 2, py + ph / 2)[0], 255) << "the glyph starts at x + 60";
    // Red just inside the left edge and black just outside it fix where the glyph begins.
    EXPECT_EQ(at(px + 2, py + ph / 2)[0], 255);
    EXPECT_EQ(at(px - 4, py + ph / 2)[0], 0);
    free(frame);
    video_end_frame();

    testing::internal::CaptureStderr();
    EXPECT_EQ(ui_draw_text(project, "absent", 0, 0, 1, 0, red, "M"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ui: font unavailable: absent\n");
}

TEST_F(UiKitTest, ImagesFromPackagesDiscAndReplacements)
{
    std::vector<uint8_t> big = fixture_tex1_picture(64, 32, 64, 32, 1);
    std::vector<uint8_t> square = fixture_tex1_picture(64, 32, 64, 32, 2);
    // The picture is stored as 16 x 64, but only 15 x 40 of it are used.
    std::vector<uint8_t> narrow = fixture_tex1_picture(16, 64, 15, 40, 3);
    std::vector<uint8_t> piece = fixture_tex1_picture(32, 32, 32, 32, 4);
    pages = {{"Top", {{"image/big.png", big, false}, {"image/square.png", square, true},
                      {"image/narrow.png", narrow, false}, {"image/piece/bad.png", bytes_of("not a picture"), false}}}};
    fv.add_path("/piece/car.img", piece, false);
    fv.add_path("/piece/bad.img", piece, false);
    fv.add_path("/image/disc.png", piece, false);
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", ""}})), nullptr);

    char path[600];
    ui_image_key_path(path, sizeof path, (dir.path() + "hdi").c_str(), picture_key(big));
    // The key path contains the temporary folder, while dir.write takes a path inside it, so the
    // front part is cut off.
    dir.write(std::string(path).substr(dir.path().size()), hdi_file(128, 64));
    ui_image_key_path(path, sizeof path, (dir.path() + "hdi").c_str(), picture_key(square));
    dir.write(std::string(path).substr(dir.path().size()), hdi_file(64, 64));
    ui_image_key_path(path, sizeof path, (dir.path() + "hdi").c_str(), picture_key(narrow));
    // Four times larger both ways, so only the narrow original can be the reason for refusing it.
    dir.write(std::string(path).substr(dir.path().size()), hdi_file(60, 160));
    // Set before the first lookup, because an image stays in the cache as it was first loaded.
    ui_set_image_override_folder((dir.path() + "hdi").c_str());

    testing::internal::CaptureStderr();
    UiImage *b = ui_image(project, 0, "image/big.png");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->texture, nullptr);
    EXPECT_EQ(b->texture->width, 128); /* strictly larger both ways: replaced */
    EXPECT_EQ(b->width, 64);           /* the cache keeps the decoded size */
    EXPECT_EQ(b->height, 32);
    UiImage *s = ui_image(project, 0, "image/square.png");
    EXPECT_EQ(s->texture->width, 64); /* 64 x 64 is not wider than 64 x 32 */
    EXPECT_EQ(s->texture->height, 32);
    UiImage *n = ui_image(project, 0, "image/narrow.png");
    EXPECT_EQ(n->width, 15);
    EXPECT_EQ(n->texture->width, 15); /* 15 pixels wide: never replaced */

    // The package has no such entry, so the name is turned into /piece/car.img on the disc.
    UiImage *car = ui_image(project, 0, "image/piece/car.png");
    ASSERT_NE(car->texture, nullptr); /* from /piece/car.img */
    EXPECT_EQ(car->width, 32);
    UiImage *bad = ui_image(project, 0, "image/piece/bad.png");
    EXPECT_NE(bad->texture, nullptr); /* the package's bytes failed; the disc file served */
    // A name with a leading slash is a path on the disc.
    EXPECT_NE(ui_image(project, 0, "/image/disc.png")->texture, nullptr);

    // A picture that cannot be found still gets an entry, without a texture. The second request
    // returns it, so the search is not repeated.
    UiImage *none = ui_image(project, 0, "image/none.png");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->texture, nullptr);
    EXPECT_EQ(ui_image(project, 0, "image/none.png"), none);
    EXPECT_EQ(ui_image(project, 0, "image/big.png"), b);

    // Neither the packages nor the disc of this test hold this picture, yet it is available at 30
    // x 30.
    UiImage *icon = ui_image(project, 0, "image/labo/memory_header.png");
    EXPECT_EQ(icon->width, 30);
    EXPECT_EQ(icon->texture->height, 30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); /* images fail silently */

    std::vector<uint8_t> px(4 * 3 * 4, 255);
    // The pixels go into the entry that failed before, so the pointer taken earlier sees the new
    // texture.
    ui_set_image_pixels(project, "image/none.png", 4, 3, px.data());
    EXPECT_EQ(none->width, 4);
    ASSERT_NE(none->texture, nullptr);
    ui_set_image_pixels(project, "host/new", 2, 2, px.data());
    ui_set_image_pixels(project, "host/zero", 0, 2, px.data());
    ui_set_image_pixels(project, "host/null", 2, 2, nullptr);
    // Eight names were requested above and host/new makes nine; a zero width or null pixels add no
    // entry.
    EXPECT_EQ(project->image_count, 9);
    EXPECT_EQ(ui_image(project, 0, "host/new")->height, 2);
}

TEST_F(UiKitTest, GlyphCellsReadOnce)
{
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", ""}})), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui_kanji_glyph(project, 0, 0x300), -1);
    // The file is not on this disc. The second lookup fails without a second message, so it was
    // tried only once.
    EXPECT_EQ(ui_kanji_glyph(project, 0, 0x301), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ui: /font/jp_menu.kf unavailable\n");
}

TEST_F(UiKitTest, GlyphCellsCached)
{
    std::vector<uint8_t> pal0(64, 0x80), pal1(64, 0x40);
    FixtureKnjiSet set;
    set.first = 0x300;
    set.last = 0x301;
    set.width = 4;
    set.height = 5;
    set.cells = {std::vector<uint8_t>(20, 1)};
    // Both codes share the single cell, yet each gets its own cache entry, since entries go by set
    // index and code.
    set.map = {0, 0};
    fv.add_path("/font/jp_menu.kf", fixture_knji_write({set}, pal0, pal1), false);
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", ""}})), nullptr);
    int32_t a = ui_kanji_glyph(project, 0, 0x300);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(ui_kanji_glyph(project, 0, 0x301), 1);
    EXPECT_EQ(ui_kanji_glyph(project, 0, 0x300), 0);
    EXPECT_EQ(ui_kanji_glyph(project, 7, 0x300), 2); /* another set index is another entry */
    // Taken after the last lookup, so no later growth of the list can affect it.
    const UiKanjiGlyph &g = project->kanji_glyphs[0];
    EXPECT_EQ(g.width, 4);
    EXPECT_EQ(g.height, 5);
    ASSERT_NE(g.texture1, nullptr);
    EXPECT_EQ(g.texture1->width, 16); /* enlarged 4 times */
    EXPECT_NE(g.texture2, nullptr);
}

TEST_F(UiKitTest, FitToContentAndPreloading)
{
    std::vector<uint8_t> pic = fixture_tex1_picture(64, 32, 50, 30, 5);
    // Both popup and page have pictures in their packages, but only those that a widget names can
    // be loaded.
    pages = {{"Top", {{"image/a.png", pic, false}, {"image/tl.png", pic, false}}},
             {"AskPopup", {{"image/p.png", pic, false}}}};
    fv.add_path("/font/system.fnt", fixture_ft01_write({make_font("hm_16"), make_font("hn_14"), make_font("hm_20")}), false);
    // The visible widgets are the root, the box with its two faces and the last frame, five in
    // all. The hidden frame names an image and a font that must not be loaded.
    std::string top = "children [3] {\n"
                      "  Composite { name string {\"box\"} children [2] {\n"
                      "    ImageFace { geometry rectangle {10 20 5 5} image_path string {\"image/a.png\"} }\n"
                      "    ColorFace { geometry rectangle {100 7 30 10} } } }\n"
                      "  FrameImageFace { visible digit {0} image_path string {\"image/hidden.png\"} font string {\"x\"} }\n"
                      "  FrameImageFace { image_path string {\"image/a.png\"} tl_image_path string {\"image/tl.png\"} }\n"
                      "}";
    std::string popup = "children [1] { Composite { visible digit {0} children [1] {"
                        " TextFace { font string {\"hm_20\"} } } } }";
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", top}, {"AskPopup", popup}})), nullptr);

    int calls = 0;
    auto count = [](void *user) { ++*(int *)user; };
    ui_preload_page(project, 0, count, &calls);
    EXPECT_EQ(calls, 2 * 5); /* two per visible widget */
    // image/a.png is used by two widgets but cached once; tl.png is the second entry.
    EXPECT_EQ(project->image_count, 2);
    EXPECT_EQ(project->font_count, 0);
    // A page index out of range does nothing, and the callback is not called.
    ui_preload_page(project, 9, count, &calls);
    EXPECT_EQ(calls, 10);

    testing::internal::CaptureStderr();
    // Unlike the page, the hidden Composite is entered, so the font of the text below it is loaded
    // before the dialog is first shown.
    ui_preload_dialogs(project, count, &calls);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(calls, 10 + 2 + 2 * 2); /* the root, then every widget below it, hidden or not */
    EXPECT_EQ(project->font_count, 1);
    EXPECT_STREQ(project->fonts[0]->name, "hm_20");

    UiWidget *box = ui_find_child(ui_page_root(project, 0), "box");
    // The picture at (10, 20) becomes 50 x 30 and ends at (60, 50); the color face ends at (130,
    // 17). The larger edge of each direction gives 130 x 50.
    ui_fit_to_content(project, box);
    EXPECT_EQ(box->children[0]->w, 50); /* the picture's used size */
    EXPECT_EQ(box->children[0]->h, 30);
    EXPECT_EQ(box->w, 130); /* the furthest child edges */
    EXPECT_EQ(box->h, 50);
    // The layout gave the box no geometry of its own; fitting supplies it.
    EXPECT_EQ(box->has_geometry, 1);
}

TEST_F(UiKitTest, PreloadingLoadsPageModelsButNotDialogModels)
{
    pages = {{"Top", {}}, {"AskPopup", {}}};
    std::string top = "children [1] { ModelFace { model_set_path string {\"model/car.mdl\"} } }";
    std::string popup = "children [1] { ModelFace { model_set_path string {\"model/other.mdl\"} } }";
    ASSERT_NE(open("vxmode", fixture_project_layout({{"Top", top}, {"AskPopup", popup}})), nullptr);
    UiModelHooks hooks = {};
    // Returning null makes the load fail, so the test needs no real model: the cache entry and the
    // message show that it was attempted.
    hooks.load = [](const uint8_t *, uint64_t) -> void * { return nullptr; };
    ASSERT_EQ(ui_set_model_hooks(project, &hooks), 1);

    testing::internal::CaptureStderr();
    // The dialogs come first, because after the page's preload the count would no longer start at
    // zero. The progress callback may be null.
    ui_preload_dialogs(project, nullptr, nullptr);
    EXPECT_EQ(project->model_count, 0); /* the dialogs' preload takes no models */
    ui_preload_page(project, 0, nullptr, nullptr);
    // The entry stays although the model could not be loaded.
    ASSERT_EQ(project->model_count, 1);
    EXPECT_STREQ(project->models[0].name, "model/car.mdl");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ui: cannot render model model/car.mdl\n");
}

TEST_F(UiKitTest, HudFontTexture)
{
    std::vector<uint8_t> rgba(size_t(512) * 256 * 4, 255);
    VideoTexture *t = hud_font_texture(512, 256, rgba.data());
    ASSERT_NE(t, nullptr);
    // The atlas is enlarged by 4, as 512 * 4 = 2048 still fits.
    EXPECT_EQ(t->width, 2048);
    EXPECT_EQ(t->height, 1024);
    video_free_texture(t);
    // 3000 is already over 2048, so the size stays as it is. The temporary vector lives until the
    // end of this statement, long enough for the call to read it.
    t = hud_font_texture(3000, 2, std::vector<uint8_t>(size_t(3000) * 2 * 4, 0).data());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 3000);
    video_free_texture(t);
    EXPECT_EQ(hud_font_texture(4, 4, nullptr), nullptr);
}

} // namespace
