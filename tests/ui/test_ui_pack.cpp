/*
 * The packing layout and text fitting on a real GL context: stacked,
 * grid and wrapping boxes with the worked sizes, list resting offsets,
 * and text faces measured, narrowed, abbreviated and broken into lines.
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

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

/* Glyphs ' '..'z' of 6 x 8 pixels advancing 6; line height 18. */
FixtureFont make_font(const std::string &name)
{
    FixtureFont f;
    f.name = name;
    f.line_height = 18;
    f.ascent = 10;
    // Held as twice the advance, so 12 agrees with the advance of 6 given to each glyph below.
    f.default_advance_twice = 12;
    // Glyphs are appended in character order, 91 of them, so a glyph's index is its character code
    // less that of the space. Uniform sizes let the tests work out widths by counting characters.
    for (uint32_t c = ' '; c <= 'z'; c++) {
        FixtureFontGlyph g;
        g.width = 6;
        g.height = 8;
        g.advance = 6;
        f.glyphs.push_back(g);
    }
    // Four bytes for each pixel of the 64 x 32 atlas, all at full value.
    std::vector<uint8_t> white(64 * 32 * 4, 0xFF);
    f.atlas = fixture_font_atlas(64, 32, white);
    return f;
}

class UiPackTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        video_set_virtual_screen(640, 480);
    }
    void TearDown() override
    {
        // The project is released before the volume it was loaded from, and the window with its GL
        // context is closed last.
        ui_destroy_project(project);
        disc_close_volume(volume);
        ui_test_window_close();
    }
    // The name matters beyond finding the project: measuring adds letter spacing for "setting",
    // and kerns for "quick-arcade".
    UiProject *open(const std::string &name = "vxmode")
    {
        FixtureVolume fv;
        // Both fonts share the same glyph sizes, so a text measures the same in either.
        fv.add_path("/font/system.fnt", fixture_ft01_write({make_font("hm_16"), make_font("hn_14")}), false);
        FixtureProject p;
        p.name = name;
        p.layout = fixture_project_layout({{"Top", ""}});
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, name, &volume);
        return project;
    }
    UiWidget *build(const std::string &text)
    {
        UiWidget *w = ui_widget_from_text(project, 0, text.c_str());
        EXPECT_NE(w, nullptr) << text;
        return w;
    }
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

// Being a macro, it reports a failure at the line of the test that uses it, and the loop form
// makes it a single statement. The widget expression is evaluated four times, so it must have no
// side effects.
#define EXPECT_RECT(widget, X, Y, W, H)                                                                             \
    do {                                                                                                             \
        EXPECT_FLOAT_EQ((widget)->x, X);                                                                             \
        EXPECT_FLOAT_EQ((widget)->y, Y);                                                                             \
        EXPECT_FLOAT_EQ((widget)->w, W);                                                                             \
        EXPECT_FLOAT_EQ((widget)->h, H);                                                                             \
    } while (0)

TEST_F(UiPackTest, VBoxTakesItsChildrensHeight)
{
    ASSERT_NE(open(), nullptr);
    UiWidget *box = build("VBox { packing digit {1} pad_top digit {4} pad_bottom digit {6} spacing digit {2} "
                          "geometry rectangle {0 0 50 100} children [3] {"
                          " Composite { packing digit {1} geometry rectangle {9 9 30 10} }"
                          " Composite { packing digit {1} geometry rectangle {9 9 30 20} }"
                          " ColorFace { geometry rectangle {1 2 50 90} } } }");
    // The height is padding, children and one gap: 4 + 10 + 2 + 20 + 6 = 42. The second child
    // starts at 4 + 10 + 2 = 16. The positions of 9 given in the text are overwritten.
    ui_layout_tree(project, box);
    EXPECT_FLOAT_EQ(box->h, 42);
    EXPECT_RECT(box->children[0], 0, 4, 30, 10);
    // The box shrank by 58, from 100 to 42, so the face's height goes from 90 to 32. The width of
    // the box did not change, and neither does that of the face.
    EXPECT_RECT(box->children[1], 0, 16, 30, 20);
    /* a face keeps its margins to the box as the box shrinks */
    EXPECT_RECT(box->children[2], 1, 2, 50, 32);

    /* without packing, or without a visible packed child, nothing moves */
    UiWidget *plain = build("VBox { geometry rectangle {0 0 50 100} children [1] {"
                            " Composite { packing digit {1} geometry rectangle {9 9 30 10} } } }");
    UiWidget *hidden = build("VBox { packing digit {1} geometry rectangle {0 0 50 100} children [1] {"
                             " Composite { packing digit {1} visible digit {0} geometry rectangle {9 9 30 10} } } }");
    // The first box lacks packing itself although its child has it; the second packs, but its only
    // child is invisible. Both keep the geometry they were given.
    ui_layout_tree(project, plain);
    ui_layout_tree(project, hidden);
    EXPECT_RECT(plain, 0, 0, 50, 100);
    EXPECT_RECT(plain->children[0], 9, 9, 30, 10);
    EXPECT_RECT(hidden, 0, 0, 50, 100);
    EXPECT_RECT(hidden->children[0], 9, 9, 30, 10);
}

TEST_F(UiPackTest, HBoxSharesFreeSpace)
{
    ASSERT_NE(open(), nullptr);
    // The strings are extra attributes for the two packed children of widths 20 and 30, followed
    // by the expected x and width of each. In the third case, 40 - 50 = -10 is shared as -5 each:
    // the first slot is 15 wide, and the second item, 30 wide, is centred in a slot of 25 at 15,
    // which gives 15 - 2.5 = 12.5.
    struct Case {
        const char *first, *second;
        float box_w;
        float x0, w0, x1, w1;
    } cases[] = {
        /* both expand and fill: extra 25 each */
        {"pack_expand_x digit {1} pack_fill_x digit {1}", "pack_expand_x digit {1} pack_fill_x digit {1}", 100, 0, 45,
         45, 55},
        /* only the second fills: the first is centred in its 45-wide slot */
        {"pack_expand_x digit {1}", "pack_expand_x digit {1} pack_fill_x digit {1}", 100, 12.5f, 20, 45, 55},
        /* a shortfall of 10: the filling one narrows, the other shifts by half */
        {"pack_expand_x digit {1} pack_fill_x digit {1}", "pack_expand_x digit {1}", 40, 0, 15, 12.5f, 30},
        /* from the far end in child order */
        {"pack_reverse digit {1}", "pack_reverse digit {1}", 100, 80, 20, 50, 30},
    };
    for (const Case &c : cases) {
        // An ImageFace and an invisible child stand between the two packed ones. Both ask for
        // packing, yet neither may take a slot, or the second child's position would shift.
        std::string text = "HBox { packing digit {1} geometry rectangle {0 0 " + std::to_string(c.box_w) +
                           " 40} children [4] {"
                           " Composite { packing digit {1} geometry rectangle {5 5 20 10} " +
                           c.first +
                           " }"
                           " ImageFace { packing digit {1} geometry rectangle {3 4 5 6} }"
                           " Composite { packing digit {1} visible digit {0} geometry rectangle {7 7 7 7} }"
                           " Composite { packing digit {1} geometry rectangle {5 5 30 10} " +
                           c.second + " } } }";
        UiWidget *box = build(text);
        ui_layout_tree(project, box);
        SCOPED_TRACE(text);
        // Neither child expands vertically, so each moves to the top of the box and keeps its
        // height of 10.
        EXPECT_RECT(box->children[0], c.x0, 0, c.w0, 10);
        EXPECT_RECT(box->children[3], c.x1, 0, c.w1, 10);
        EXPECT_RECT(box->children[1], 3, 4, 5, 6);
        EXPECT_RECT(box->children[2], 7, 7, 7, 7);
        // Unlike the height of the VBox above, the width of this box is given space to be shared
        // and is not fitted to the children.
        EXPECT_FLOAT_EQ(box->w, c.box_w);
    }

    /* the cross axis: centred when expanding, the cross space when filling */
    UiWidget *box = build("HBox { packing digit {1} pad_top digit {2} pad_bottom digit {8} "
                          "geometry rectangle {0 0 100 40} children [2] {"
                          " Composite { packing digit {1} pack_expand_y digit {1} geometry rectangle {0 0 10 10} }"
                          " Composite { packing digit {1} pack_expand_y digit {1} pack_fill_y digit {1} "
                          "geometry rectangle {0 0 10 10} } } }");
    // The space across is 40 - 2 - 8 = 30, starting at 2. The first child, 10 high, is centred at
    // 2 + 10 = 12; the second fills all 30.
    ui_layout_tree(project, box);
    EXPECT_RECT(box->children[0], 0, 12, 10, 10);
    EXPECT_RECT(box->children[1], 10, 2, 10, 30);
}

TEST_F(UiPackTest, MBoxGrid)
{
    ASSERT_NE(open(), nullptr);
    // The text ends by closing both the child list and the box, so what is put in front of it must
    // leave the box open.
    const char *kids = " children [3] {"
                       " Composite { packing digit {1} geometry rectangle {9 9 30 10} }"
                       " ImageFace { packing digit {1} geometry rectangle {9 9 20 15} }"
                       " Composite { packing digit {1} geometry rectangle {9 9 25 12} } } }";
    // Column counts of 0 and 101 are out of range: the box is not laid out at all and the children
    // keep the positions they were given.
    for (const char *column : {"0", "101"}) {
        UiWidget *box = build(std::string("MBox { packing digit {1} column digit {") + column +
                              "} geometry rectangle {0 0 10 10}" + kids);
        ui_layout_tree(project, box);
        EXPECT_RECT(box, 0, 0, 10, 10);
        EXPECT_RECT(box->children[0], 9, 9, 30, 10);
    }
    UiWidget *box = build(std::string("MBox { packing digit {1} pad_left digit {1} pad_top digit {2} "
                                      "column_spacing digit {3} row_spacing digit {4} geometry rectangle {0 0 10 10}") +
                          kids);
    // With no column attribute the box uses two columns. The first is as wide as its widest child,
    // 30 over 25, so the second starts at 1 + 30 + 3 = 34. The second row starts at 2 + 15 + 4 =
    // 21. Here the ImageFace does take a cell, unlike in the HBox.
    ui_layout_tree(project, box);
    /* columns 30 and 20 wide, rows 15 and 12 high; the width stays */
    EXPECT_FLOAT_EQ(box->w, 10);
    EXPECT_FLOAT_EQ(box->h, 2 + 15 + 4 + 12);
    EXPECT_RECT(box->children[0], 1, 2, 30, 10);
    EXPECT_RECT(box->children[1], 34, 2, 20, 15);
    EXPECT_RECT(box->children[2], 1, 21, 25, 12);

    /* an expanding column takes the free width; fill or centre inside it */
    UiWidget *wide = build("MBox { packing digit {1} column digit {2} minimum_width digit {100} minimum_height digit {50} "
                           "geometry rectangle {0 0 10 10} children [2] {"
                           " Composite { packing digit {1} pack_expand_x digit {1} pack_fill_x digit {1} "
                           "geometry rectangle {0 0 30 10} }"
                           " Composite { packing digit {1} pack_expand_y digit {1} geometry rectangle {0 0 20 10} } } }");
    // The minimum sizes raise the box to 100 x 50. Columns of 30 and 20 leave 50 free, all of
    // which goes to the expanding first column, making it 80. The row grows to 50 because its
    // second child expands, and both children are centred in it at (50 - 10) / 2 = 20, even the
    // one that does not expand vertically.
    ui_layout_tree(project, wide);
    EXPECT_RECT(wide, 0, 0, 100, 50);
    EXPECT_RECT(wide->children[0], 0, 20, 80, 10);
    EXPECT_RECT(wide->children[1], 80, 20, 20, 10);
}

TEST_F(UiPackTest, FBoxWrapsContent)
{
    ASSERT_NE(open(), nullptr);
    UiWidget *box = build("FBox { packing digit {1} pad_left digit {10} pad_right digit {10} pad_top digit {5} "
                          "geometry rectangle {0 0 300 100} children [3] {"
                          " ColorFace { }"
                          " Composite { packing digit {1} pack_expand_y digit {1} geometry rectangle {0 0 100 20} }"
                          " Composite { packing digit {1} pack_fill_x digit {1} geometry rectangle {0 0 40 10} } } }");
    // The packed children share one area instead of following each other. The largest, 100 x 20,
    // sets it, and padding makes the box 10 + 100 + 10 by 5 + 20. The face covers the whole box,
    // padding included. The last child fills the width of 100 but stays at the top, as it does not
    // expand vertically.
    ui_layout_tree(project, box);
    EXPECT_RECT(box, 0, 0, 120, 25);
    EXPECT_RECT(box->children[0], 0, 0, 120, 25);
    EXPECT_RECT(box->children[1], 10, 5, 100, 20);
    EXPECT_RECT(box->children[2], 10, 5, 100, 10);

    /* a text face is sized to its text, above its minimum */
    UiWidget *text = build("FBox { packing digit {1} minimum_height digit {40} children [1] {"
                           " TextFace { packing digit {1} is_face digit {0} text string {\"abcd\nab\"} minimum_width digit {5} } } }");
    // Four glyphs of 6 make 24, and two lines of 18 make 36. The text's minimum width of 5 has no
    // effect, while the box's minimum height of 40 lifts the box but not the text.
    ui_layout_tree(project, text);
    EXPECT_RECT(text->children[0], 0, 0, 24, 36);
    EXPECT_RECT(text, 0, 0, 24, 40);

    /* inside a grid: to its content, then again inside the cell */
    UiWidget *grid = build("MBox { packing digit {1} column digit {1} minimum_width digit {60} geometry rectangle {0 0 10 10} children [1] {"
                           " FBox { packing digit {1} pack_expand_x digit {1} pack_fill_x digit {1} children [1] {"
                           "  Composite { packing digit {1} pack_expand_x digit {1} geometry rectangle {0 0 20 10} }"
                           " } } } }");
    // The inner box first measures 20 x 10 from its content, and its cell is then widened to the
    // grid's minimum of 60. Its child must be placed again for that width, at (60 - 20) / 2 = 20;
    // keeping the first result would leave it at 0.
    ui_layout_tree(project, grid);
    UiWidget *inner = grid->children[0];
    EXPECT_RECT(inner, 0, 0, 60, 10);
    EXPECT_RECT(inner->children[0], 20, 0, 20, 10);
}

TEST_F(UiPackTest, ListRestingOffsets)
{
    ASSERT_NE(open(), nullptr);
    UiWidget *list = build("SelectBox { spacing digit {10} geometry rectangle {0 0 100 40} children [4] {"
                           " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                           " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                           " } }");
    /* the row (230) is longer than the list: the current item is centred
     * within a margin of 0.29999998 x 50 */
    list->selection = 0;
    EXPECT_FLOAT_EQ(ui_list_start_offset(list, 0), 0.29999998f * 50);
    // The centre of item 2 lies at 2 x 60 + 25 = 145 in the row, so the row starts at 50 - 145 =
    // -95, within both limits.
    list->selection = 2;
    EXPECT_FLOAT_EQ(ui_list_start_offset(list, 0), 50 - (2 * 60 + 25));
    // Centring the last item would need 50 - 205 = -155. The limit at the far end, 100 - 15 - 230
    // = -145, holds it back.
    list->selection = 3;
    EXPECT_FLOAT_EQ(ui_list_start_offset(list, 0), 100 - 0.29999998f * 50 - 230);
    /* vertically the column (110) is longer than 40 too */
    list->selection = 0;
    EXPECT_FLOAT_EQ(ui_list_start_offset(list, 1), 0.29999998f * 20);
    EXPECT_FLOAT_EQ(ui_list_extent(list), 230);
    // Now the row fits and is centred as a whole: (300 - 230) / 2 = 35. The selected offset is
    // then the middle of the row, 115, and not the middle of the selected item, which would be 25.
    list->w = 300;
    EXPECT_FLOAT_EQ(ui_list_start_offset(list, 0), 35);
    EXPECT_FLOAT_EQ(ui_list_selected_offset(list), 115);
    list->w = 100;
    list->selection = 2;
    EXPECT_FLOAT_EQ(ui_list_selected_offset(list), 2 * 60 + 25);
    // The scale applies to the items but not to the gaps: 160 + 30 = 190.
    list->item_scale = 0.8f;
    EXPECT_FLOAT_EQ(ui_list_extent(list), 4 * 40 + 3 * 10);

    UiWidget *magnified = build("SelectBox { magnify_ratio digit {2} alignment digit {1} spacing digit {10} "
                                "geometry rectangle {0 0 300 40} children [2] {"
                                " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                                " } }");
    EXPECT_FLOAT_EQ(ui_list_start_offset(magnified, 0), 10);
    // One item counts at twice its width: 100 + 10 + 50 = 160.
    EXPECT_FLOAT_EQ(ui_list_extent(magnified), 160);
    // A list without children gives 0 throughout.
    UiWidget *empty = build("SelectBox { }");
    EXPECT_FLOAT_EQ(ui_list_start_offset(empty, 0), 0);
    EXPECT_FLOAT_EQ(ui_list_extent(empty), 0);
    EXPECT_FLOAT_EQ(ui_list_selected_offset(empty), 0);
}

TEST_F(UiPackTest, MeasureFitAbbreviateBreak)
{
    ASSERT_NE(open("setting"), nullptr);
    /* letter spacing 1 outside the quick projects: 5 glyphs of 6 + 4 gaps */
    UiWidget *t = build("TextFace { text string {\"abcde\r\nab\rc\"} scale_y digit {2} geometry rectangle {0 0 20 10} }");
    float size[2];
    // A carriage return with a line feed is one break, and a lone carriage return is one too, so
    // there are three lines. The widest has five glyphs and sets the width. The vertical scale of
    // 2 doubles the height to 108.
    ui_measure_text_face(project, t, size);
    EXPECT_FLOAT_EQ(size[0], 34);
    EXPECT_FLOAT_EQ(size[1], 3 * 18 * 2);
    UiWidget *empty = build("TextFace { text string {\"\"} }");
    // An empty text has no height either, not that of one line.
    ui_measure_text_face(project, empty, size);
    EXPECT_FLOAT_EQ(size[0], 0);
    EXPECT_FLOAT_EQ(size[1], 0);
    EXPECT_FLOAT_EQ(ui_font_line_height(project, "hm_16", 1.5f), 27);
    // Captured only to keep the output quiet; what is printed for an unknown font is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FLOAT_EQ(ui_font_line_height(project, "missing", 1), 0);
    testing::internal::GetCapturedStderr();

    // Fitting changes only the horizontal scale: 34 units go into 20, a factor of about 0.59.
    ui_fit_text_width(project, t);
    EXPECT_FLOAT_EQ(t->scale_x, 20.0f / 34.0f);
    // Two glyphs and a gap measure 13, which is within 20, so the scale stays at 1; text is
    // narrowed but not stretched.
    UiWidget *fits = build("TextFace { text string {\"ab\"} geometry rectangle {0 0 20 10} }");
    ui_fit_text_width(project, fits);
    EXPECT_FLOAT_EQ(fits->scale_x, 1);

    UiWidget *longer = build("TextFace { text string {\"abcdefghij\"} geometry rectangle {0 0 40 10} }");
    // Ten glyphs and nine gaps measure 69 against a width of 40, so the text is cut and ends in
    // three dots. The return value tells whether it was changed.
    EXPECT_EQ(ui_abbreviate_text(project, longer), 1);
    ASSERT_NE(longer->text, nullptr);
    EXPECT_LT(strlen(longer->text), 10u);
    EXPECT_STREQ(longer->text + strlen(longer->text) - 3, "...");
    EXPECT_EQ(ui_abbreviate_text(project, fits), 0);
    // 300 characters are far too wide for 40 units, yet a text this long is left alone and
    // reported as unchanged.
    std::string huge = "TextFace { text string {\"" + std::string(300, 'a') + "\"} geometry rectangle {0 0 40 10} }";
    UiWidget *big = build(huge);
    EXPECT_EQ(ui_abbreviate_text(project, big), 0);
    EXPECT_EQ(strlen(big->text), 300u);

    /* "aaa b" is 34 wide, "aaa" 20: breaks after words only */
    UiWidget *words = build("TextFace { text string {\"aaa bbb ccc\"} }");
    ui_break_text_lines(project, words, 30);
    EXPECT_STREQ(words->wrapped_text, "aaa\nbbb\nccc");
    // Once a text has been broken, the display text is the wrapped form.
    EXPECT_STREQ(ui_display_text(project, words), "aaa\nbbb\nccc");
    // The first word alone measures 12 x 6 + 11 = 83, well over 30. It is not split and sticks
    // out; the break comes at the space after it.
    UiWidget *one = build("TextFace { text string {\"abcdefghijkl x\"} }");
    ui_break_text_lines(project, one, 30);
    EXPECT_STREQ(one->wrapped_text, "abcdefghijkl\nx");
    // A width of 100 needs no new break, and the line break already in the text is kept.
    UiWidget *lines = build("TextFace { text string {\"aa bb\ncc dd\"} }");
    ui_break_text_lines(project, lines, 100);
    EXPECT_STREQ(lines->wrapped_text, "aa bb\ncc dd");
    // An empty text gets no wrapped form at all, so the pointer stays null.
    ui_break_text_lines(project, empty, 30);
    EXPECT_EQ(empty->wrapped_text, nullptr);
}

TEST_F(UiPackTest, QuickProjectsMeasureKerned)
{
    ASSERT_NE(open("quick-arcade"), nullptr);
    /* kerned: advances less half the default advance, plus that half as a
     * margin unless aligned left */
    UiWidget *left = build("TextFace { text string {\"abc\"} align digit {0} }");
    UiWidget *right = build("TextFace { text string {\"abc\"} align digit {2} }");
    float a[2], b[2];
    ui_measure_text_face(project, left, a);
    ui_measure_text_face(project, right, b);
    // Three advances of 6 make 18, less half the default advance of 6, which is 3. Aligned right,
    // the same 3 come back as a margin, giving 18. The letter spacing seen with "setting" is not
    // added here.
    EXPECT_FLOAT_EQ(a[0], 15);
    EXPECT_FLOAT_EQ(b[0], 18);
}

} // namespace
