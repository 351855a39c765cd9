/*
 * Text drawing on a real GL context, read back from the frame: placement
 * by alignment and scale, prompt glyphs in their tint, replacement of
 * missing glyphs, and the cases that draw nothing.
 */
#include "platform/video.h"
#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_font.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include "tests/ui/ui_window.h"
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

/* Solid 6 x 8 glyphs advancing 6 from `first` to `last`; line height 18,
 * ascent 10. */
FixtureFont make_font(const std::string &name, uint32_t first = ' ', uint32_t last = 'z')
{
    // Every glyph uses the same atlas cell, so characters differ only in position and a box of
    // bright pixels is enough to check the layout. The range decides which characters the font
    // lacks.
    FixtureFont f;
    f.name = name;
    f.first = first;
    f.line_height = 18;
    f.ascent = 10;
    f.default_advance_twice = 12;
    for (uint32_t c = first; c <= last; c++) {
        FixtureFontGlyph g;
        g.width = 6;
        g.height = 8;
        g.advance = 6;
        g.atlas_x = 8;
        g.atlas_y = 8;
        f.glyphs.push_back(g);
    }
    // The white square runs from 4 to 19 on both axes and the glyph cell from 8 to 13 across and 8
    // to 15 down. The margin of at least 4 texels keeps the glyph edges solid when the texture is
    // filtered at other scales.
    std::vector<uint8_t> white(64 * 32 * 4, 0);
    for (int y = 4; y < 20; y++)
        for (int x = 4; x < 20; x++) {
            uint8_t *p = &white[(size_t(y) * 64 + x) * 4];
            p[0] = p[1] = p[2] = 0xFF;
            p[3] = 0x80;
        }
    f.atlas = fixture_font_atlas(64, 32, white);
    return f;
}

// The box starts inside out, so the first bright pixel sets all four sides. right and bottom lie
// one past the last pixel, which makes right - left the width.
struct Box {
    int left = 10000, top = 10000, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

class UiTextDrawTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        video_set_virtual_screen(640, 480);
        FixtureVolume fv;
        // The font "noq" holds A to Z alone, so it lacks "?" as well as "~"; the others run from
        // the space to "z".
        fv.add_path("/font/system.fnt",
                    fixture_ft01_write({make_font("hm_16"), make_font("hn_14"), make_font("Gaiji"),
                                        make_font("noq", 'A', 'Z')}),
                    false);
        FixtureProject p;
        p.name = "setting";
        p.layout = fixture_project_layout({{"TopRoot", ""}});
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, "setting", &volume);
        ASSERT_NE(project, nullptr);
    }
    void TearDown() override
    {
        // Taken down in reverse order of creation: the project was loaded from the volume, and
        // both were set up with the window open.
        ui_destroy_project(project);
        disc_close_volume(volume);
        ui_test_window_close();
    }
    UiWidget *build(const std::string &text)
    {
        UiWidget *w = ui_widget_from_text(project, 0, text.c_str());
        EXPECT_NE(w, nullptr) << text;
        return w;
    }
    /* Draws and returns the box of bright pixels; `colour_at` reads one pixel. */
    Box draw(UiWidget *w, UiDrawFrame frame, const char *font = nullptr, int probe_x = -1, int probe_y = -1,
             uint8_t probe[4] = nullptr)
    {
        video_begin_frame();
        ui_draw_widget_text(project, w, &frame, font);
        // The text waits in the quad batch until this flush; a frame read earlier would miss it.
        video_flush_quads();
        int fw = 0, fh = 0;
        uint8_t *pixels = video_read_frame(&fw, &fh);
        Box box;
        EXPECT_NE(pixels, nullptr);
        // The frame has been begun, so it must be ended on this path too.
        if (!pixels) {
            video_end_frame();
            return box;
        }
        for (int y = 0; y < fh; y++)
            for (int x = 0; x < fw; x++) {
                const uint8_t *p = pixels + ((size_t)y * fw + x) * 4;
                // The sum goes up to 765, so the limit of 200 drops faint edge pixels, which is
                // why the position checks allow a difference of 1.
                if (p[0] + p[1] + p[2] > 200) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
            }
        // A negative probe_x turns the probe off. Otherwise both coordinates must lie inside the
        // frame, as they index the pixels directly.
        if (probe && probe_x >= 0)
            memcpy(probe, pixels + ((size_t)probe_y * fw + probe_x) * 4, 4);
        free(pixels);
        video_end_frame();
        return box;
    }
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

TEST_F(UiTextDrawTest, PlacementByAlignAndScale)
{
    /* top left at scale 2: glyphs 12 x 16 from the baseline 20 below the top */
    UiWidget *left = build("TextFace { text string {\"AB\"} align digit {0} scale_x digit {2} scale_y digit {2} }");
    Box a = draw(left, {100, 100, 200, 50, 1});
    EXPECT_NEAR(a.left, 100, 1);
    EXPECT_NEAR(a.top, 120, 1);
    EXPECT_NEAR(a.right, 100 + 14 + 12, 1); /* advance (6 + spacing 1) x 2 */
    EXPECT_NEAR(a.bottom, 136, 1);

    /* align 8: the last line ends at the bottom right of the frame's block */
    UiWidget *right = build("TextFace { text string {\"A\nAB\"} align digit {8} }");
    Box b = draw(right, {100, 100, 200, 100, 1});
    // Two lines of 18 make a block of 36, which starts 64 down in the frame of 100. The second
    // line's glyphs begin 18 + 10 below that and are 8 high, so they end at 200. "AB" is 6 + 1 + 6
    // = 13 wide and begins at 287.
    EXPECT_NEAR(b.right, 300, 1);
    EXPECT_NEAR(b.bottom, 100 + 64 + 18 + 10 + 8, 1);
    EXPECT_NEAR(b.top, 100 + 64 + 10, 1);
    EXPECT_NEAR(b.left, 300 - 13, 1);

    /* centred on both axes by default (align 1 is top centre) */
    UiWidget *centre = build("TextFace { text string {\"A\"} }");
    Box c = draw(centre, {100, 100, 200, 100, 1});
    // One glyph 6 wide leaves 194, half of it on each side, so it starts at 197. Its top is the
    // ascent of 10 below the frame's top.
    EXPECT_NEAR(c.left, 100 + (200 - 6) / 2.0, 1);
    EXPECT_NEAR(c.top, 110, 1);
}

TEST_F(UiTextDrawTest, PromptGlyphTintAndAdvance)
{
    ui_set_prompt_style(project, 0);
    UiWidget *w = build("TextFace { text string {\"A%BeA\"} align digit {0} }");
    uint8_t probe[4];
    // The probe at (110, 114) is the middle of the button glyph, which spans 107 to 113 across and
    // 110 to 118 down.
    Box box = draw(w, {100, 100, 200, 50, 1}, nullptr, 7 + 100 + 3, 114, probe);
    /* pen: A (6 + 1), the button glyph (6, no spacing), then A */
    EXPECT_NEAR(box.right, 100 + 7 + 6 + 6, 1);
    // The atlas is white, so the colour read here is the tint itself.
    EXPECT_NEAR(probe[0], 81, 3);
    EXPECT_NEAR(probe[1], 114, 3);
    EXPECT_NEAR(probe[2], 179, 3);
}

TEST_F(UiTextDrawTest, MissingGlyphsAndNothingToDraw)
{
    /* a glyph the font lacks is drawn as "?" */
    UiWidget *w = build("TextFace { text string {\"~\"} align digit {0} }");
    Box q = draw(w, {100, 100, 200, 50, 1});
    EXPECT_FALSE(q.empty());
    /* without "?" too, nothing is drawn and the pen stays */
    UiWidget *n = build("TextFace { text string {\"~A\"} align digit {0} }");
    Box a = draw(n, {100, 100, 200, 50, 1}, "noq");
    // The "A" starts at 100, where the "~" would have stood, so a skipped glyph takes neither
    // width nor spacing.
    EXPECT_NEAR(a.left, 100, 1);
    EXPECT_NEAR(a.right, 106, 1);

    UiWidget *empty = build("TextFace { text string {\"\"} }");
    EXPECT_TRUE(draw(empty, {100, 100, 200, 50, 1}).empty());
    // A scale of 0 leaves the glyphs no width, so the frame must stay dark.
    UiWidget *flat = build("TextFace { text string {\"A\"} scale_x digit {0} }");
    EXPECT_TRUE(draw(flat, {100, 100, 200, 50, 1}).empty());
    // Anything printed about the unknown font is caught and dropped, which keeps the test output
    // quiet.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(draw(w, {100, 100, 200, 50, 1}, "missing").empty());
    testing::internal::GetCapturedStderr();
    /* a skew of 80 or more draws upright */
    UiWidget *skewed = build("TextFace { text string {\"A\"} align digit {0} skew digit {85} }");
    Box s = draw(skewed, {100, 100, 200, 50, 1});
    // The box is still exactly one glyph wide; a slanted one would spread further sideways.
    EXPECT_NEAR(s.left, 100, 1);
    EXPECT_NEAR(s.right, 106, 1);
}

TEST_F(UiTextDrawTest, TooltipRestsCentred)
{
    UiWidget *tip = build("ToolTipFace { text string {\"AB\"} }");
    UiDrawFrame frame = {100, 100, 200, 20, 1};
    UiClip clip = {0, 0, 0, 0, 0};
    video_begin_frame();
    // Drawing is what starts the marquee, so its fields can be checked afterwards. The pixels are
    // not read here.
    ui_draw_tooltip(project, tip, &frame, &clip);
    video_end_frame();
    EXPECT_EQ(tip->marquee.running, 1);
    EXPECT_EQ(tip->marquee.fits, 1);
    // "AB" is 13 wide, so centring in 200 puts it at 93.5.
    EXPECT_FLOAT_EQ(tip->marquee.x, (200 - 13) / 2.0f);
    // Five seconds are 300 ticks, enough to pass the wait and ease y up to its rest at 0.
    ui_marquee_tick(&tip->marquee, 5);
    EXPECT_EQ(tip->marquee.state, 100);
    EXPECT_NEAR(tip->marquee.y, 0, 1e-3);
}

} // namespace

namespace {

class UiStartListTest : public UiTextDrawTest {
  protected:
    // Builds the nesting the start list drawing works on: an outer composite, the SelectBox inside
    // it and one composite with a label per row. The count in brackets is written from `items` so
    // that it agrees with the rows appended below.
    UiWidget *start_list(int items)
    {
        std::string text = "Composite { name string {\"StartScroll\"} children [1] { SelectBox { name string "
                           "{\"SelectBox\"} children [" +
                           std::to_string(items) + "] {";
        for (int i = 0; i < items; i++)
            text += " Composite { children [1] { TextFace { name string {\"label\"} text string {\"A\"} } } }";
        return build(text + " } } } }");
    }
};

TEST_F(UiStartListTest, FiveRowsAroundTheSelection)
{
    UiWidget *few = start_list(3);
    UiWidget *list = few->children[0];
    list->selection = 2;
    UiDrawFrame frame = {0, 0, 640, 480, 1};
    UiClip clip = {0, 0, 0, 0, 0};
    int32_t drawn = 0;
    video_begin_frame();
    ui_draw_start_list(project, few, &frame, &clip, &drawn);
    // Three rows fit in the five that can be shown, so the list does not scroll. Rows are 25 apart
    // from y 300, which puts row 2 at 350.
    EXPECT_EQ(project->start_list_top, 0);
    EXPECT_EQ(drawn, 3);
    EXPECT_FLOAT_EQ(list->children[2]->drawn_y, 350);
    /* the lit row sets the cursor target */
    EXPECT_EQ(project->cursor_widget, list->children[2]);

    UiWidget *many = start_list(10);
    list = many->children[0];
    list->selection = 9;
    // Cleared so that the second count stands for the second list alone.
    drawn = 0;
    ui_draw_start_list(project, many, &frame, &clip, &drawn);
    video_end_frame();
    // Selection 9 of 10 must stay in view, so the five rows shown are 5 to 9, from y 300 to 400.
    EXPECT_EQ(project->start_list_top, 5);
    EXPECT_EQ(drawn, 5);
    EXPECT_FLOAT_EQ(list->children[5]->drawn_y, 300);
    EXPECT_FLOAT_EQ(list->children[9]->drawn_y, 400);
    // Row 4 lies just above the top row and was not drawn, so its stamp is still 0.
    EXPECT_EQ(list->children[4]->drawn_stamp, 0);
}

TEST_F(UiStartListTest, WheelMovesTheArcadeStartList)
{
    /* only in the arcade project's "TopRoot" page with the start list on, over its area */
    EXPECT_EQ(ui_pointer_wheel(project, 0, 300, 350, 1), 0);
    snprintf(project->name, sizeof project->name, "arcade");
    // The project name alone is not enough; the start list mode must be on as well.
    EXPECT_EQ(ui_pointer_wheel(project, 0, 300, 350, 1), 0);
    ui_set_start_list_mode(project, 1);
    project->start_list_top = 3;
    EXPECT_EQ(ui_pointer_wheel(project, 0, 300, 350, 1), 1);
    // A positive wheel step moves the list towards its start, 3 to 2, and -2 moves it on to 4.
    EXPECT_EQ(project->start_list_top, 2);
    EXPECT_EQ(ui_pointer_wheel(project, 0, 490, 430, -2), 1);
    EXPECT_EQ(project->start_list_top, 4);
    // x 490 is still inside the area and 491 is not. A wheel event outside is not taken and leaves
    // the top row as it was.
    EXPECT_EQ(ui_pointer_wheel(project, 0, 491, 350, 1), 0);
    EXPECT_EQ(project->start_list_top, 4);
}

} // namespace

namespace {

TEST_F(UiTextDrawTest, ButtonLabelsCentredOnTheirGlyphs)
{
    UiWidget *button = build("Composite { geometry rectangle {50 60 200 40} children [2] {"
                             " ImageFace { name string {\"bg\"} t_image_path string {\"image/bt_ok.png\"} "
                             "geometry rectangle {10 5 100 30} }"
                             " TextFace { text string {\"A\"} align digit {0} geometry rectangle {0 0 200 40} } } }");
    UiWidget *label = button->children[1];
    /* centred on the glyph box inside the background, not at the top left */
    Box b = draw(label, {50, 60, 200, 40, 1});
    // The background covers 60 to 160 across and 65 to 95 down, so its centre is (110, 80). The 6
    // x 8 glyph around that point spans 107 to 113 and 76 to 84; align 0 would have put it at (50,
    // 70).
    EXPECT_NEAR(b.left, 107, 1);
    EXPECT_NEAR(b.right, 113, 1);
    EXPECT_NEAR(b.top, 76, 1);
    EXPECT_NEAR(b.bottom, 84, 1);
    /* two lines are placed by their alignment */
    UiWidget *two = build("Composite { children [2] {"
                          " ImageFace { name string {\"bg\"} t_image_path string {\"image/bt_ok.png\"} "
                          "geometry rectangle {10 5 100 30} }"
                          " TextFace { text string {\"A\nA\"} align digit {0} geometry rectangle {0 0 200 40} } } }");
    Box t = draw(two->children[1], {50, 60, 200, 40, 1});
    // Here align 0 holds again: the left edge of the frame, and its top at 60 plus the ascent of
    // 10.
    EXPECT_NEAR(t.left, 50, 1);
    EXPECT_NEAR(t.top, 70, 1);
}

} // namespace

namespace {

TEST_F(UiTextDrawTest, HoverShineBand)
{
    UiWidget *parent = build("Composite { children [1] { ColorFace { } } }");
    UiWidget *chip = parent->children[0];
    // The glow is set on the parent, while the band is drawn over the child.
    parent->glow = 1;
    parent->glow_time = 0.7f; /* the band's lower edge at the middle of the frame */
    UiDrawFrame frame = {100, 100, 100, 100, 1};
    UiClip clip = {0, 0, 0, 0, 0};
    // Draws one frame and returns the red byte at column 150 of row y, or -1 if the frame could
    // not be read. Each call also checks that row 50, above the widget's frame, stays black.
    auto shade = [&](int y) {
        video_begin_frame();
        ui_draw_hover_shine(project, chip, &frame, &clip);
        video_flush_quads();
        int fw = 0, fh = 0;
        uint8_t *pixels = video_read_frame(&fw, &fh);
        int v = pixels ? pixels[((size_t)y * fw + 150) * 4] : -1;
        int outside = pixels ? pixels[((size_t)50 * fw + 150) * 4] : -1;
        free(pixels);
        video_end_frame();
        EXPECT_EQ(outside, 0);
        return v;
    };
    /* off without hover feedback or a pointer */
    EXPECT_EQ(shade(120), 0);
    ui_set_hover_highlight(project, 1);
    // The pointer lies inside the widget's frame, which covers 100 to 200 on both axes.
    ui_set_pointer(project, 1, 150, 150);
    // The band's edge is at 150, so rows 149 and 151 test the bright part on both sides of it.
    // Rows 120 and 190 lie far enough away to show just the faint wash of about 12.
    int wash = shade(120), near_edge = shade(149), below = shade(151), far_below = shade(190);
    EXPECT_NEAR(wash, 12, 2);
    EXPECT_GT(near_edge, 40);
    EXPECT_GT(below, 40);
    EXPECT_NEAR(far_below, 12, 2);
}

} // namespace

namespace {

TEST_F(UiTextDrawTest, CarNameLine)
{
    UiWidget *root = ui_page_root(project, 0);
    ASSERT_NE(root, nullptr);
    UiWidget *scroll = build("Composite { name string {\"CarScroll\"} children [1] {"
                             " TextFace { name string {\"Name\"} text string {\"kept\"} } } }");
    // The line has to hang under the page root, because ui_draw_car_name is given a page number
    // and not a widget.
    ui_append_child(root, scroll);
    video_begin_frame();
    ui_draw_car_name(project, 0, "AB");
    video_flush_quads();
    int fw = 0, fh = 0;
    uint8_t *pixels = video_read_frame(&fw, &fh);
    ASSERT_NE(pixels, nullptr);
    Box box;
    for (int y = 0; y < fh; y++)
        for (int x = 0; x < fw; x++)
            if (pixels[((size_t)y * fw + x) * 4] > 100) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
            }
    free(pixels);
    // A null name and page 5 must be accepted without a crash. Both calls come after the frame was
    // read, so they cannot affect the box.
    ui_draw_car_name(project, 0, nullptr);
    ui_draw_car_name(project, 5, "AB");
    video_end_frame();
    /* scale 0.62, centred in the line at (34, 295) 572 wide */
    EXPECT_NEAR(box.left, 34 + (572 - 13 * 0.62f) / 2, 1);
    // At scale 0.62 the ascent of 10 becomes 6.2, so the top is near 301. The 13 wide "AB" shrinks
    // to about 8 and starts near 316.
    EXPECT_NEAR(box.top, 295 + 10 * 0.62f, 1);
    // The name is drawn through the "Name" widget without being left there: its own text is back
    // and no wrapped copy remains.
    EXPECT_STREQ(scroll->children[0]->text, "kept");
    EXPECT_EQ(scroll->children[0]->wrapped_text, nullptr);
}

} // namespace
