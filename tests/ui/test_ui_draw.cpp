/*
 * Widget, container and frame drawing on a real GL context (Mesa under
 * Xvfb), read back from the frame: colour faces, nine-patches, clipped
 * lists, sliders, carousels, clip-area scroll bars, FlashFace frames,
 * visibility, counts, stamps and the fade overlay. A failing picture is
 * saved as a PNG next to the test for a person to look at.
 */
#include "platform/video.h"
#include "ui/ui_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_flash.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_tex1.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include "tests/ui/ui_window.h"
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

/* A Tex1 picture of w x h pixels whose outer `border` pixels are red and
 * the rest green. */
std::vector<uint8_t> ring_picture(uint32_t w, uint32_t h, uint32_t border)
{
    // The buffer width given to the GS memory is counted in blocks of 64 pixels, so the small
    // pictures used here (8 and 32 wide) fall back to 1 instead of 0. With `border` 0 no pixel
    // passes the edge test and the picture is plain green. A border must not exceed w or h,
    // because `w - border` is unsigned and would wrap.
    FixtureGsMemory memory;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            bool edge = x < border || y < border || x >= w - border || y >= h - border;
            // Alpha 128 is full strength on the 0..128 scale of the GS, which is why the tests can
            // expect unmixed 255 red and green.
            uint8_t px[4] = {(uint8_t)(edge ? 255 : 0), (uint8_t)(edge ? 0 : 255), 0, 128};
            memory.put32(0, w / 64 ? w / 64 : 1, x, y, px);
        }
    // The read must use the same buffer width as the writes above, or the rows would be taken from
    // the wrong places.
    uint32_t bw = w / 64 ? w / 64 : 1;
    FixtureTex1Image image = memory.read32(0, bw, w, h);
    FixtureTex1Texture texture;
    FixtureTex0 t0;
    t0.buffer_width = bw;
    // Finds the smallest exponent whose power of two covers the width; for 32 the loop stops at 5,
    // since 1 << 5 is no longer below 32.
    while ((1u << t0.log2_width) < w)
        t0.log2_width++;
    while ((1u << t0.log2_height) < h)
        t0.log2_height++;
    texture.tex0 = fixture_tex0(t0);
    return fixture_tex1_write({image}, {texture});
}

// Writes one ColorFace as layout text. The name goes in unescaped, so it may hold no quote, and
// the whole line has to fit in 255 characters because snprintf cuts the rest.
std::string color_face(const std::string &name, float x, float y, float w, float h, int r, int g, int b, int a = 255)
{
    char text[256];
    snprintf(text, sizeof text,
             "ColorFace { name string {\"%s\"} geometry rectangle {%g %g %g %g} color [1] { RGBA {%d %d %d %d} } }",
             name.c_str(), x, y, w, h, r, g, b, a);
    return text;
}

// The layout syntax puts the number of children in brackets ahead of the block, so it is taken
// from the vector and cannot drift from the items written. An empty vector gives `children [0] {`
// and a closing brace.
std::string children(const std::vector<std::string> &items)
{
    std::string s = "children [" + std::to_string(items.size()) + "] {\n";
    for (const std::string &i : items)
        s += "  " + i + "\n";
    return s + "}";
}

// A test fills `pages` and `fv` first, then calls open() with layout text, changes widget fields
// through find(), calls draw() and checks pixels, stamps and counts. Anything added to `pages` or
// `fv` after open() is not part of the project that was loaded.
class UiDrawTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown, so the
        // pointers below need their null defaults.
        ASSERT_EQ(ui_test_window_open(), 0);
        // With a 640 x 480 virtual screen the tests use layout units directly as pixel coordinates
        // of the frame read back.
        video_set_virtual_screen(640, 480);
    }
    void TearDown() override
    {
        // The frame buffer belongs to the fixture. The rest is taken down in reverse order of
        // creation: the project, the volume it was loaded from, then the window with its GL
        // context.
        free(pixels);
        ui_destroy_project(project);
        disc_close_volume(volume);
        ui_test_window_close();
    }
    // Puts the body on a single page "Top" that covers the whole screen, loads it and keeps the
    // root of page 0. On failure it returns null and leaves `root` null, so callers assert on the
    // result before using find().
    UiProject *open(const std::string &body, const std::string &name = "vxmode")
    {
        FixtureProject p;
        p.name = name;
        p.layout = fixture_project_layout({{"Top", "geometry rectangle {0 0 640 480} " + body}});
        p.pages = pages;
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, name, &volume);
        if (project)
            root = ui_page_root(project, 0);
        return project;
    }
    // Follows one name per level from the page root, so equal names in different branches stay
    // apart: {"list", "l1"} and {"scroll", "list", "l1"} are two widgets. An empty path gives the
    // root itself. EXPECT is used because ASSERT needs a function that returns void.
    UiWidget *find(const std::vector<std::string> &names)
    {
        UiWidget *w = root;
        for (const std::string &n : names)
            w = ui_find_child(w, n.c_str());
        EXPECT_NE(w, nullptr);
        return w;
    }
    /* One frame of page 0, read back; the counts are kept. */
    void draw()
    {
        // The order matters: quads are collected while drawing, so they have to be flushed before
        // the read-back, and the read-back has to happen while the frame is still open.
        video_begin_frame();
        ui_draw_frame(project, 0, &drawn, &not_drawn);
        video_flush_quads();
        // Each frame replaces the one before, so pointers from at() are valid just until the next
        // draw().
        free(pixels);
        pixels = video_read_frame(&width, &height);
        ASSERT_NE(pixels, nullptr);
        video_end_frame();
    }
    // The frame is 4 bytes per pixel, row after row from the top. The cast to size_t makes the
    // index arithmetic unsigned and wide. x and y must lie inside the frame; there is no range
    // check.
    const uint8_t *at(int x, int y) const { return pixels + ((size_t)y * width + x) * 4; }
    /* Compares one channel within 2 and saves the frame when it differs. */
    void expect_pixel(int x, int y, int r, int g, int b)
    {
        // The tolerance of 2 leaves room for rounding in blending, such as 127.5 landing on either
        // side. The alpha of the frame is not compared.
        const uint8_t *p = at(x, y);
        bool ok = abs(p[0] - r) <= 2 && abs(p[1] - g) <= 2 && abs(p[2] - b) <= 2;
        // The channels are cast to int because a stream would print a uint8_t as a character.
        EXPECT_TRUE(ok) << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                        << ", expected " << r << " " << g << " " << b;
        // One picture per test is enough: the first differing pixel writes it, and later failures
        // leave it alone, even those after another draw().
        if (!ok && !saved) {
            std::string name = std::string("ui_draw_") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                               ".png";
            stbi_write_png(name.c_str(), width, height, 4, pixels, width * 4);
            saved = true;
        }
    }
    FixtureTempDir dir;
    FixtureVolume fv;
    // Page packages with images and animations; open() copies them into the project, so they must
    // be pushed before it.
    std::vector<FixtureProjectPage> pages;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
    // Points into `project` and is not released separately.
    UiWidget *root = nullptr;
    uint8_t *pixels = nullptr;
    int width = 0, height = 0;
    // Counts for the latest frame, not running totals: FlashFaceFrames draws the same failing
    // widget twice and expects 1 both times.
    int32_t drawn = 0, not_drawn = 0;
    bool saved = false;
};

} // namespace

TEST_F(UiDrawTest, ColorFacesVisibilityAndCounts)
{
    // "Colorface" with a small f is deliberately a kind the loader does not know, so its blue
    // child "under" must not appear. "hidden" has a valid child that must stay dark because its
    // parent is invisible.
    ASSERT_NE(open(children({
                  color_face("half", 10, 10, 100, 50, 255, 0, 0, 128),
                  "Composite { name string {\"hidden\"} visible digit {0} geometry rectangle {200 0 100 100} " +
                      children({color_face("inner", 0, 0, 50, 50, 0, 255, 0)}) + " }",
                  "Composite { name string {\"typo\"} geometry rectangle {300 0 100 100} " +
                      children({"Colorface { name string {\"bad\"} geometry rectangle {0 0 50 50} " +
                               children({color_face("under", 0, 0, 50, 50, 0, 0, 255)}) + " }"}) +
                      " }",
                  color_face("white", 10, 200, 50, 50, 255, 255, 255),
              })),
              nullptr);
    find({"half"})->opacity = 0.5f;
    draw();
    /* 255, 0, 0, 128 at opacity 0.5: alpha 64 over black */
    expect_pixel(50, 30, 64, 0, 0);
    // (220, 20) lies in "inner", which would be green at 200..250 if the hidden parent were drawn;
    // (310, 10) lies in "under", which would be blue.
    expect_pixel(220, 20, 0, 0, 0);
    expect_pixel(310, 10, 0, 0, 0);
    expect_pixel(20, 220, 255, 255, 255);
    // The two are "half" and "white". The Composites around the faces add nothing, and the hidden
    // subtree appears in neither count.
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(not_drawn, 1) << "the unknown kind counts once and hides its subtree";

    /* stamps: a hidden widget keeps an old one; the stamp skips 0 */
    UiWidget *inner = find({"hidden", "inner"});
    EXPECT_NE(inner->drawn_stamp, ui_frame_stamp(project));
    EXPECT_EQ(find({"white"})->drawn_stamp, ui_frame_stamp(project));
    // From -1 the next stamp would be 0, which the counter jumps over, so the frame gets 1.
    project->frame_stamp = -1;
    draw();
    EXPECT_EQ(ui_frame_stamp(project), 1);
    int32_t before = project->frame_stamp;
    // Drawing a page on its own marks its widgets with the stamp after the current one but does
    // not advance the project's counter. The stamp therefore differs from that of the last full
    // frame.
    ui_draw_page(project, 0);
    EXPECT_EQ(project->frame_stamp, before);
    EXPECT_EQ(find({"white"})->drawn_stamp, before + 1);
}

TEST_F(UiDrawTest, NinePatchKeepsItsBorders)
{
    FixtureProjectPage page;
    page.name = "Top";
    // The package entry is named .png but holds Tex1 bytes, which is what the image loader gets
    // here.
    page.package.push_back({"image/ring.png", ring_picture(32, 32, 8)});
    pages.push_back(page);
    // "big" stretches a 32 x 32 picture to 120 x 100. Scaled as a whole, its left border would be
    // 8 x 120 / 32 = 30 units wide; with the slice it stays 8, which the pixel at x 112 tells
    // apart.
    ASSERT_NE(open(children({
                  "ImageFace { name string {\"big\"} geometry rectangle {100 100 120 100} image_path string "
                  "{\"image/ring.png\"} slice rectangle {8 8 8 8} }",
                  "ImageFace { name string {\"small\"} geometry rectangle {300 300 10 10} image_path string "
                  "{\"image/ring.png\"} slice rectangle {8 8 8 8} }",
                  "ImageFace { name string {\"natural\"} geometry rectangle {400 100 200 200} }",
              })),
              nullptr);
    ui_set_image_path(find({"natural"}), "image/ring.png");
    // Clearing the flag makes the 200 x 200 rectangle of the layout count for nothing in size,
    // while its position 400, 100 stays in use.
    find({"natural"})->has_geometry = 0;
    draw();
    expect_pixel(104, 150, 255, 0, 0);  /* left border, 8 units wide at any size */
    expect_pixel(216, 150, 255, 0, 0);  /* right border */
    expect_pixel(160, 103, 255, 0, 0);  /* top */
    expect_pixel(160, 150, 0, 255, 0);  /* the middle stretched */
    expect_pixel(112, 150, 0, 255, 0);  /* just inside the border */
    /* 10 x 10: every border clamps to 5, only the corners (all red) */
    expect_pixel(302, 302, 255, 0, 0);
    expect_pixel(307, 307, 255, 0, 0);
    /* without geometry an ordinary project draws the image's own size */
    expect_pixel(410, 110, 0, 255, 0);
    // 440 is past the natural right edge 400 + 32 = 432 but inside the 200 units of the layout
    // rectangle, so it would be green if the image were still stretched.
    expect_pixel(440, 110, 0, 0, 0);
    EXPECT_FLOAT_EQ(find({"natural"})->drawn_w, 32.0f);
}

TEST_F(UiDrawTest, VerticalListDrawsOnlyVisibleRowsClipped)
{
    std::vector<std::string> rows;
    // Each row gets a colour of its own so that a pixel tells which row covers it: row 2 is 60, 0,
    // 215 and row 5 is 120, 0, 155. With 8 rows the values stay within 0..255.
    for (int i = 0; i < 8; i++)
        rows.push_back(color_face("row" + std::to_string(i), 0, 0, 200, 30, 20 * (i + 1), 0, 255 - 20 * i));
    ASSERT_NE(open(children({"ListBox { name string {\"list\"} geometry rectangle {50 100 200 100} direction digit "
                             "{1} " +
                             children(rows) + " }"})),
              nullptr);
    UiWidget *list = find({"list"});
    // The selection is what scrolls the list: rows 0 to 5 are 180 high, the view is 100, so the
    // list moves by 80 to bring row 5 fully into view.
    list->selection = 5;
    list->focused = 1;
    draw();
    /* scroll 30 x 6 - 100 = 80: row 2 starts at 80, cut at the list's top */
    expect_pixel(100, 95, 0, 0, 0);
    expect_pixel(100, 105, 60, 0, 215);
    expect_pixel(100, 115, 80, 0, 195);
    expect_pixel(100, 195, 120, 0, 155); /* row 5 ends at the bottom edge */
    // Row 6 would start exactly at the bottom edge, 200, and must leave nothing below it.
    expect_pixel(100, 205, 0, 0, 0);
    // The stamp proves that rows wholly outside the view were skipped, not merely cut away by the
    // clip.
    for (int i : {0, 1, 6, 7})
        EXPECT_NE(find({"list", "row" + std::to_string(i)})->drawn_stamp, ui_frame_stamp(project)) << i;
    for (int i : {2, 3, 4, 5})
        EXPECT_EQ(find({"list", "row" + std::to_string(i)})->drawn_stamp, ui_frame_stamp(project)) << i;
    UiWidget *row2 = find({"list", "row2"});
    // The row is 30 high and starts 20 above the list, so 10 units remain, beginning at the list's
    // top edge.
    EXPECT_FLOAT_EQ(row2->drawn_y, 100.0f) << "drawn rectangles are cut by the clip";
    EXPECT_FLOAT_EQ(row2->drawn_h, 10.0f);
    EXPECT_EQ(project->cursor_widget, find({"list", "row5"})) << "the current row is the cursor's target";
}

TEST_F(UiDrawTest, SliderKnobAndCarouselStart)
{
    std::vector<std::string> items;
    for (int i = 0; i < 5; i++)
        items.push_back("Composite { name string {\"i" + std::to_string(i) +
                        "\"} geometry rectangle {0 0 100 40} }");
    ASSERT_NE(open(children({
                  "SliderBar { name string {\"slider\"} geometry rectangle {0 0 200 20} range rectangle {0 100} " +
                      children({"Composite { name string {\"popup\"} geometry rectangle {0 0 200 20} " +
                                children({"ImageFace { name string {\"pinch\"} geometry rectangle {7 0 20 20} }"}) +
                                " }"}) +
                      " }",
                  "SelectBox { name string {\"row\"} geometry rectangle {100 200 300 60} spacing digit {10} "
                  "magnify_ratio digit {1.5} alignment digit {0} " +
                      children(items) + " }",
                  "SelectBox { name string {\"wide\"} geometry rectangle {0 300 700 60} spacing digit {10} "
                  "magnify_ratio digit {1.5} alignment digit {1} " +
                      children(items) + " }",
              })),
              nullptr);
    // The knob travels the slider's width less its own: (200 - 20) x 25 / 100 = 45. That replaces
    // the x of 7 given in the layout.
    UiWidget *slider = find({"slider"});
    UiWidget *knob = find({"slider", "popup", "pinch"});
    slider->selection = 25;
    draw();
    EXPECT_FLOAT_EQ(knob->x, 45.0f);
    // The range set at run time takes the place of the layout's 0..100. With both ends at 50 the
    // division would be by zero, so this case has its own answer.
    slider->range_set = 1;
    slider->range_minimum = 50;
    slider->range_maximum = 50;
    draw();
    EXPECT_FLOAT_EQ(knob->x, 0.0f) << "high <= low puts the knob at 0";

    /* L = 4 x 110 + 150 = 590 > 300: the offset is 29.999998 */
    EXPECT_NEAR(find({"row", "i0"})->drawn_x, 100 + 29.999998f, 1e-3);
    // Here the same 590 units fit into 700, the opposite case to "row".
    EXPECT_NEAR(find({"wide", "i0"})->drawn_x, 10.0f, 1e-3);
}

TEST_F(UiDrawTest, ClipAreaScrollBar)
{
    ASSERT_NE(open(children({"Composite { name string {\"clip\"} geometry rectangle {100 100 200 80} " +
                             children({"Composite { name string {\"space\"} geometry rectangle {0 0 200 100} }"}) +
                             " }"})),
              nullptr);
    // The content is 100 high in a view of 80, so there is something to scroll and the knob is
    // shorter than its track.
    find({"clip"})->bar_shown = 1;
    draw();
    /* track alpha 26 from y 103 to 177; knob 80 x 74 / 100 = 59.2 high, alpha 130 */
    expect_pixel(102, 110, 142, 142, 142);
    expect_pixel(102, 160, 142, 142, 142);
    expect_pixel(102, 170, 26, 26, 26);
    // Two units above the track's start at 103, and in the next check just right of the bar,
    // nothing may be drawn.
    expect_pixel(102, 101, 0, 0, 0);
    expect_pixel(104, 110, 0, 0, 0);
}

TEST_F(UiDrawTest, FlashFaceFrames)
{
    FixtureProjectPage page;
    page.name = "Top";
    StrbFixture book = fixture_flash_book(4, false);
    page.package.push_back({"anim/a.strb", book.build()});
    pages.push_back(page);
    ASSERT_NE(open(children({
                  "FlashFace { name string {\"a\"} geometry rectangle {0 0 200 100} flash_path string {\"anim/a.strb\"} }",
                  "FlashFace { name string {\"b\"} geometry rectangle {0 200 200 100} flash_path string {\"anim/none.strb\"} }",
              })),
              nullptr);
    // The half frame keeps the time away from a frame boundary, where float rounding could pick
    // frame 1 or 2.
    find({"a"})->flash_time = 2.5 / 30; /* frame 2: the rectangle moved 2 stage units */
    // Whatever drawing writes to stderr in this first frame is caught and dropped. The capture has
    // to be ended with GetCapturedStderr, or the output of the rest of the program would stay
    // redirected.
    testing::internal::CaptureStderr();
    draw();
    testing::internal::GetCapturedStderr();
    /* stage 100 x 50 onto 200 x 100: x = 2 x (2 + 0..10), y = 2 x (0..20) */
    expect_pixel(2, 20, 0, 0, 0);
    expect_pixel(10, 20, 200, 100, 50);
    expect_pixel(22, 38, 200, 100, 50);
    expect_pixel(26, 20, 0, 0, 0);
    expect_pixel(10, 42, 0, 0, 0);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(not_drawn, 1);
    draw();
    EXPECT_EQ(not_drawn, 1) << "a refused set counts as not drawn every frame";
}

TEST_F(UiDrawTest, FadeStepsAndOverlay)
{
    ASSERT_NE(open(children({color_face("white", 0, 0, 640, 480, 255, 255, 255)})), nullptr);
    ui_start_fade(project, 0, 1, 0.5f);
    // The rate is the change per 1/60 second: half a second is 30 such steps, so each one adds
    // 1/30. The remaining time counts one step more than the 30.
    EXPECT_FLOAT_EQ(project->fade_rate, 1.0f / 30);
    EXPECT_NEAR(ui_fade_remaining(project), 31.0f / 60, 1e-5);
    for (int i = 0; i < 15; i++)
        ui_update(project, 0, 1.0f / 60);
    // 15 steps of 1/30 are half of the way. As an alpha that is 0.5 x 128 = 64, because the byte
    // uses the 0..128 scale.
    EXPECT_NEAR(ui_fade_value(project), 0.5f, 1e-5);
    EXPECT_EQ(ui_alpha_byte(ui_fade_value(project)), 64);
    // 15 steps are left and 40 are run, so the value must stop at the target. Exact equality holds
    // because the end value is set rather than summed.
    for (int i = 0; i < 40; i++)
        ui_update(project, 0, 1.0f / 60);
    EXPECT_EQ(ui_fade_value(project), 1.0f);
    EXPECT_EQ(project->fade_done, 1);
    EXPECT_EQ(ui_fade_remaining(project), 0.0f);

    // A duration of 0 jumps straight to the end value and is finished before any update.
    ui_start_fade(project, 1, 0, 0);
    EXPECT_EQ(ui_fade_value(project), 0.0f);
    EXPECT_EQ(project->fade_done, 1);
    EXPECT_EQ(ui_fade_remaining(project), 0.0f);
    // A time step that is NaN or negative must leave the fade where it is.
    ui_update(project, 0, NAN);
    ui_update(project, 0, -1);
    EXPECT_EQ(ui_fade_value(project), 0.0f);
    draw();
    expect_pixel(320, 240, 255, 255, 255);

    // Equal start and end values are finished at once in spite of the 2 seconds, yet the overlay
    // is still drawn at 0.3, so a finished fade does not mean a clear screen.
    ui_start_fade(project, 0.3f, 0.3f, 2);
    EXPECT_EQ(project->fade_done, 1);
    draw();
    /* 38 / 128 of black over white */
    int v = (int)lroundf(255 * (1 - 38.0f / 128));
    expect_pixel(320, 240, v, v, v);
    // A start that is NaN or a duration without end cannot be stepped through, so the fade lands
    // on its end value.
    ui_start_fade(project, NAN, 0.9f, INFINITY);
    EXPECT_EQ(project->fade_value, 0.9f);
    EXPECT_EQ(ui_alpha_byte(0.9f), 115);
    EXPECT_EQ(ui_fade_value(nullptr), 0.0f);
}

TEST_F(UiDrawTest, OptionMenuPopupRows)
{
    // The green channel 8 x i identifies an item by colour; the last one, 29, gives 232 and still
    // fits in a byte.
    std::vector<std::string> items;
    for (int i = 0; i < 30; i++)
        items.push_back("Composite { name string {\"o" + std::to_string(i) + "\"} geometry rectangle {0 0 100 20} " +
                        children({color_face("bg", 0, 0, 100, 20, 0, 8 * i, 255)}) + " }");
    ASSERT_NE(open(children({"OptionMenu { name string {\"menu\"} geometry rectangle {300 40 100 20} " +
                             children({"Composite { name string {\"popup\"} geometry rectangle {0 0 100 20} " +
                                       children({"VBox { name string {\"vbox\"} geometry rectangle {0 0 100 600} " +
                                                 children(items) + " }"}) +
                                       " }"}) +
                             " }"})),
              nullptr);
    UiWidget *menu = find({"menu"});
    auto item = [&](int i) { return find({"menu", "popup", "vbox", "o" + std::to_string(i)}); };
    menu->focused = 1;
    menu->selection = 2;
    draw();
    // Closed, the menu shows item 2 at its own position 300, 40, although the item lies further
    // down in the VBox.
    EXPECT_EQ(item(2)->drawn_stamp, ui_frame_stamp(project)) << "the current item is shown in the closed menu";
    EXPECT_FLOAT_EQ(item(2)->drawn_x, 300.0f);
    EXPECT_FLOAT_EQ(item(2)->drawn_y, 40.0f);
    EXPECT_NE(item(3)->drawn_stamp, ui_frame_stamp(project));

    /* rows 24 high, 19 of them; the highlight at 25 shows items 7 to 25 */
    menu->popup_open = 1;
    // With 19 rows the highlight has to be the last one shown, so the first is 25 - 18 = 7. Items
    // 6 and 26 are the nearest ones that must stay undrawn.
    menu->popup_highlight = 25;
    draw();
    EXPECT_EQ(project->popup_request, menu);
    EXPECT_NE(item(6)->drawn_stamp, ui_frame_stamp(project));
    EXPECT_NE(item(26)->drawn_stamp, ui_frame_stamp(project));
    for (int i = 7; i <= 25; i++)
        EXPECT_EQ(item(i)->drawn_stamp, ui_frame_stamp(project)) << i;
    /* Y = min(max(4, 40 - 2 x 24), max(4, 466 - 456)) = 4 */
    EXPECT_FLOAT_EQ(item(7)->drawn_y, 4.0f);
    EXPECT_FLOAT_EQ(item(8)->drawn_y, 28.0f);
    EXPECT_FLOAT_EQ(item(25)->drawn_y, 4.0f + 18 * 24);
    expect_pixel(350, 4 + 18 * 24 + 10, 0, 200, 255); /* item 25's colour in the last row */
    EXPECT_EQ(project->cursor_widget, menu);

    /* a background page records no popup */
    ui_draw_page(project, 0);
    video_flush_quads();
    EXPECT_EQ(project->popup_request, menu) << "left from the frame; a page alone records none";
    // The field still holds the menu from the full frame, so it is cleared first; staying null
    // then shows that the page drawing did not write it.
    project->popup_request = nullptr;
    ui_draw_page(project, 0);
    EXPECT_EQ(project->popup_request, nullptr);
}

TEST_F(UiDrawTest, VisibilityConditions)
{
    // Builds a small face whose visibility depends on the state of the widgets around it. Compare
    // and condition are passed separately, though each mark here uses the same number for both.
    auto marked = [](const std::string &name, int compare, int condition) {
        return "ColorFace { name string {\"" + name + "\"} geometry rectangle {0 0 10 10} visible_compare digit {" +
               std::to_string(compare) + "} visible_condition digit {" + std::to_string(condition) + "} }";
    };
    std::vector<std::string> list_items, select_items;
    for (int i = 0; i < 3; i++) {
        list_items.push_back("Composite { name string {\"l" + std::to_string(i) + "\"} geometry rectangle {0 0 50 20} " +
                             children({marked("m", 1, 1)}) + " }");
        select_items.push_back("Composite { name string {\"s" + std::to_string(i) +
                               "\"} geometry rectangle {0 0 50 20} " + children({marked("m", 2, 2)}) + " }");
    }
    ASSERT_NE(open(children({
                  "ListBox { name string {\"list\"} geometry rectangle {0 0 50 100} direction digit {1} " +
                      children(list_items) + " }",
                  "SelectBox { name string {\"sel\"} geometry rectangle {100 0 50 100} direction digit {1} " +
                      children(select_items) + " }",
                  "Button { name string {\"button\"} geometry rectangle {200 0 50 50} " +
                      children({marked("focus", 6, 6), marked("off", 8, 8)}) + " }",
                  "ScrollBox { name string {\"scroll\"} geometry rectangle {300 0 100 100} " +
                      children({"ListBox { name string {\"list\"} geometry rectangle {0 0 50 100} direction digit {1} " +
                                    children(list_items) + " }",
                                "Composite { name string {\"inc_arrow\"} geometry rectangle {0 0 10 10} " +
                                    children({marked("a", 1, 1)}) + " }",
                                "Composite { name string {\"dec_arrow\"} geometry rectangle {0 0 10 10} " +
                                    children({marked("a", 1, 1)}) + " }"}) +
                      " }",
              })),
              nullptr);
    // Reads visibility from the stamps, so it describes the latest draw() and has to be called
    // after it.
    auto shown = [&](std::vector<std::string> path) { return find(path)->drawn_stamp == ui_frame_stamp(project); };
    find({"list"})->selection = 1;
    find({"sel"})->selection = 2;
    // At the last item nothing lies further on, so the mark in inc_arrow goes and the one in
    // dec_arrow shows. With the selection back at 0 further down, the two change places.
    find({"scroll", "list"})->selection = 2;
    draw();
    EXPECT_FALSE(shown({"list", "l0", "m"}));
    EXPECT_TRUE(shown({"list", "l1", "m"}));
    EXPECT_FALSE(shown({"sel", "s1", "m"}));
    EXPECT_TRUE(shown({"sel", "s2", "m"}));
    EXPECT_FALSE(shown({"button", "focus"}));
    EXPECT_FALSE(shown({"button", "off"}));
    EXPECT_FALSE(shown({"scroll", "inc_arrow", "a"})) << "the list shows its last item";
    EXPECT_TRUE(shown({"scroll", "dec_arrow", "a"}));

    find({"button"})->focused = 1;
    find({"button"})->insensitive = 1;
    find({"scroll", "list"})->selection = 0;
    // An active pointer takes over from the stored state: the mark moves from the selected l1 to
    // l2 under the pointer, and the button's own `focused` flag no longer shows its focus mark.
    // The arrows still follow the selection of their list.
    project->pointer_active = 1;
    project->pointer_widget = find({"list", "l2"});
    draw();
    EXPECT_FALSE(shown({"button", "focus"})) << "with the pointer active, focus is the pointer's widget";
    EXPECT_TRUE(shown({"button", "off"}));
    EXPECT_TRUE(shown({"list", "l2", "m"}));
    EXPECT_FALSE(shown({"list", "l1", "m"}));
    EXPECT_TRUE(shown({"scroll", "inc_arrow", "a"}));
    EXPECT_FALSE(shown({"scroll", "dec_arrow", "a"}));
    // Once the pointer's widget is the button itself, its focus mark appears.
    project->pointer_widget = find({"button"});
    draw();
    EXPECT_TRUE(shown({"button", "focus"}));
}

namespace {

// One entry per hook call, in call order. The sizes stay 0 for a load, which has none.
struct HookCall {
    std::string kind;
    float w = 0, h = 0;
};
// Global because the model loader gets no user pointer through which a test could pass its own
// list. The test clears it before it starts.
std::vector<HookCall> g_hooks;

// The return value decides the count: 1 here makes the face count as drawn, while the 0 of
// scene_hook makes both scene views count as not drawn.
int logger_hook(void *, UiWidget *, float, float, float w, float h, float)
{
    g_hooks.push_back({"logger", w, h});
    return 1;
}

int scene_hook(void *, float, float, float w, float h, float)
{
    g_hooks.push_back({"scene", w, h});
    return 0;
}

// Returns a non-null handle that stands for a model; its content is not used by model_draw.
void *model_load(const uint8_t *, uint64_t)
{
    g_hooks.push_back({"load"});
    return malloc(1);
}

void model_draw(void *, const UiLayoutNode *, const float *, float, float, float w, float h, const UiImage *env)
{
    g_hooks.push_back({env ? "model+env" : "model", w, h});
}

} // namespace

TEST_F(UiDrawTest, HostHookFaces)
{
    g_hooks.clear();
    // The file needs to exist for the load hook to be called, but its single byte is ignored by
    // model_load.
    fv.add_path("/model/a.mdl", {'M'}, false);
    ASSERT_NE(open(children({
                  "LoggerFace { name string {\"log\"} }",
                  "SceneViewFace { name string {\"scene\"} }",
                  "SceneViewFace { name string {\"scene2\"} geometry rectangle {0 0 30 40} }",
                  "ModelFace { name string {\"off\"} geometry rectangle {-100 0 100 50} model_set_path string "
                  "{\"model/a.mdl\"} }",
                  "ModelFace { name string {\"on\"} geometry rectangle {10 10 100 50} model_set_path string "
                  "{\"model/a.mdl\"} }",
                  "MovieFace { name string {\"movie\"} geometry rectangle {0 0 10 10} }",
                  "CarFace { name string {\"car\"} geometry rectangle {0 0 10 10} }",
              })),
              nullptr);
    ui_set_logger_hook(project, logger_hook, nullptr);
    ui_set_scene_view_hook(project, scene_hook, nullptr);
    // `free` is the release hook and pairs with the malloc in model_load.
    UiModelHooks hooks = {model_load, model_draw, free};
    ASSERT_EQ(ui_set_model_hooks(project, &hooks), 1);
    // The face is 100 wide, so it ends at x = 0 and no part of it reaches the screen.
    find({"off"})->x = -100;
    draw();
    UiWidget *log = find({"log"});
    // The calls follow the order of the layout: logger, two scene views, then load and draw of
    // "on". ASSERT stops the test here, because the checks below index the list.
    ASSERT_EQ(g_hooks.size(), 5u);
    EXPECT_EQ(g_hooks[0].kind, "logger");
    EXPECT_EQ(g_hooks[0].w, log->w) << "the logger gets the widget's own size";
    EXPECT_EQ(g_hooks[1].kind, "scene");
    // "scene" has no geometry and is given the whole screen; "scene2" has one and gets its own 30
    // x 40.
    EXPECT_EQ(g_hooks[1].w, 640.0f);
    EXPECT_EQ(g_hooks[1].h, 480.0f);
    EXPECT_EQ(g_hooks[2].w, 30.0f);
    EXPECT_EQ(g_hooks[3].kind, "load") << "the off-screen model is never loaded";
    EXPECT_EQ(g_hooks[4].kind, "model") << "no env_image_path: no environment";
    EXPECT_EQ(g_hooks[4].w, 100.0f);
    /* logger and model drawn; two scene views and the movie without a hook not; the car counts nothing */
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(not_drawn, 3);
}

TEST_F(UiDrawTest, SliderGrabCursor)
{
    FixtureProjectPage page;
    page.name = "Top";
    // A border of 0 makes the picture green throughout, so any part of it shows up against the
    // black background.
    page.package.push_back({"image/common/slider/pinch.png", ring_picture(32, 64, 0)});
    pages.push_back(page);
    ASSERT_NE(open(children({"SliderBar { name string {\"slider\"} geometry rectangle {100 100 200 20} }"})),
              nullptr);
    project->pointer_active = 1;
    project->pointer_widget = find({"slider"});
    // y = 300 is far below the slider's 100 to 120, which shows that the grab image follows the
    // pointer and not the slider.
    project->pointer_x = 200;
    project->pointer_y = 300;
    draw();
    EXPECT_TRUE(project->cursor_placed);
    /* 21 x 31 of the grab image, 8 units left of the pointer */
    expect_pixel(193, 301, 0, 255, 0);
    expect_pixel(212, 329, 0, 255, 0);
    expect_pixel(190, 301, 0, 0, 0);
    expect_pixel(214, 301, 0, 0, 0);
    expect_pixel(200, 332, 0, 0, 0);
}

TEST_F(UiDrawTest, WheelAndEdgeScrolling)
{
    std::vector<std::string> items;
    for (int i = 0; i < 10; i++)
        items.push_back("Composite { name string {\"c" + std::to_string(i) + "\"} geometry rectangle {0 0 100 40} }");
    ASSERT_NE(open(children({
                  "Composite { name string {\"area\"} geometry rectangle {0 0 200 300} " +
                      children({"Composite { name string {\"clip\"} geometry rectangle {0 0 200 100} " +
                                children({"Composite { name string {\"space\"} geometry rectangle {0 0 200 400} }"}) +
                                " }"}) +
                      " }",
                  "SelectBox { name string {\"row\"} geometry rectangle {0 300 300 60} spacing digit {10} " +
                      children(items) + " }",
              })),
              nullptr);
    draw();
    UiWidget *space = find({"area", "clip", "space"});
    EXPECT_EQ(ui_scroll_by_wheel(project, root, 50, 50, -1), 1);
    EXPECT_TRUE(space->moving);
    EXPECT_FLOAT_EQ(space->move_target_y, -12.0f); /* 100 x 0.12 per notch */
    // 100 notches would add -1200 to the target; the content of 400 in a view of 100 can move by
    // 300 at most.
    EXPECT_EQ(ui_scroll_by_wheel(project, root, 50, 50, -100), 1);
    EXPECT_FLOAT_EQ(space->move_target_y, -300.0f) << "clamped at clip h - space h";
    // The point is inside "area", which is 300 high, but below the 100 units of "clip".
    EXPECT_EQ(ui_scroll_by_wheel(project, root, 50, 250, -1), 0) << "outside the clip area";

    UiWidget *row = find({"row"});
    float extent = ui_list_extent(row);
    // Ten items with their spacing are 1100 long, and the gap after the last one is not counted.
    EXPECT_FLOAT_EQ(extent, 10 * 110 - 10.0f);
    EXPECT_EQ(ui_scroll_by_wheel(project, root, 150, 330, -1), 1);
    EXPECT_TRUE(row->scroll_target_set);
    float after_wheel = row->scroll_target;
    EXPECT_LE(after_wheel, 0.0f);
    // The row can move left until its end meets the right edge: 300 - 1090 = -790.
    EXPECT_GE(after_wheel, 300 - extent);
    /* the pointer at the right edge scrolls the row further left */
    EXPECT_EQ(ui_scroll_at_edges(project, root, 299, 330, 0.1f), 1);
    EXPECT_LT(row->scroll_target, after_wheel);
    EXPECT_EQ(project->pointer_direction, 1.0f);
    EXPECT_EQ(ui_scroll_at_edges(project, root, 150, 330, 0.1f), 0) << "the middle is no edge";
    // No frame is drawn after hiding the row, so the wheel has to respect the flag itself and not
    // the last picture.
    row->visible = 0;
    EXPECT_EQ(ui_scroll_by_wheel(project, root, 150, 330, -1), 0);
}

TEST_F(UiDrawTest, ColorChipsProgressAndGraph)
{
    ASSERT_NE(open(children({
                  "ColorChipFace { name string {\"stripes\"} geometry rectangle {0 0 30 30} }",
                  "ColorChipFace { name string {\"single\"} geometry rectangle {100 0 30 30} }",
                  "ColorChipFace { name string {\"off\"} geometry rectangle {200 0 30 30} }",
                  "ProgressFace { name string {\"full\"} geometry rectangle {0 100 100 10} }",
                  "ProgressFace { name string {\"none\"} geometry rectangle {0 200 100 10} }",
                  "GraphFace { name string {\"graph\"} geometry rectangle {300 100 100 100} line_width digit {4} }",
              })),
              nullptr);
    UiWidget *stripes = find({"stripes"});
    stripes->chip_mode = 1;
    stripes->stripe_count = 3;
    // Three stripes of 4 bytes, each 10 units high. 64 on the 0..128 scale becomes about 128 and
    // 127 about 254. The fourth byte is 0 in all three, yet the stripes are solid, so it is not
    // used as their alpha.
    const uint8_t s[12] = {128, 0, 0, 0, 0, 64, 0, 0, 0, 0, 127, 0};
    memcpy(stripes->stripe_colors, s, sizeof s);
    stripes->color_set = 1;
    memcpy(stripes->color_override, "\xff\xff\xff\xff", 4);
    UiWidget *single = find({"single"});
    single->chip_mode = 2;
    single->chip_colors[0] = 64;
    // In this mode the override does apply: the green replaces the dark red from `chip_colors`.
    single->color_set = 1;
    memcpy(single->color_override, "\x00\xff\x00\xff", 4);
    // Progress beyond 1 fills the bar and below 0 leaves it empty. The empty bar still counts as
    // drawn.
    find({"full"})->progress = 1.7f;
    find({"none"})->progress = -0.2f;
    UiWidget *graph = find({"graph"});
    float points[6] = {0, 0.5f, 1, 0.5f, 1, 1};
    // The widget borrows a local array. Both fields are reset right after drawing, before the
    // array goes out of scope and TearDown destroys the project.
    graph->graph_points = points;
    graph->graph_point_count = 3;
    draw();
    graph->graph_points = nullptr;
    graph->graph_point_count = 0;
    /* stripes take their own colours (0..128 scale), never the override */
    expect_pixel(15, 5, 255, 0, 0);
    expect_pixel(15, 15, 0, 128, 0);
    expect_pixel(15, 25, 0, 0, 254);
    expect_pixel(115, 15, 0, 255, 0);
    expect_pixel(215, 15, 0, 0, 0);
    expect_pixel(95, 105, 255, 255, 255);
    expect_pixel(5, 205, 0, 0, 0);
    /* "type" missing: separate pairs, one segment along y = 150 */
    expect_pixel(350, 150, 255, 255, 255);
    // A joined line would also run from the second point to the third along the right edge and
    // colour this pixel. As separate pairs, the third point has no partner and draws nothing.
    expect_pixel(399, 120, 0, 0, 0);
    /* the chips, progress bars and the graph drawn; the chip of mode 0 not */
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(not_drawn, 1);
}

namespace {

int g_captures;

// Counts each call, even when it hands back the previous texture, so the test can tell whether a
// capture was asked for. Reusing that texture avoids creating a new one per frame.
VideoTexture *capture_blue(VideoTexture *previous, float, float, float, float)
{
    g_captures++;
    if (previous)
        return previous;
    std::vector<uint8_t> blue(16 * 16 * 4, 0);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    return video_create_texture(16, 16, blue.data());
}

} // namespace

TEST_F(UiDrawTest, TransitionOverlaysAndImages)
{
    FixtureProjectPage page;
    page.name = "Top";
    page.package.push_back({"image/green.png", ring_picture(8, 8, 0)});
    pages.push_back(page);
    ASSERT_NE(open(children({color_face("white", 0, 0, 640, 480, 255, 255, 255)})), nullptr);
    g_captures = 0;
    ui_set_capture_hook(project, capture_blue);
    // Stands for the page being left. This direct call also raises the counter, so the checks
    // below compare against a value read later and not against 0.
    project->snapshot_textures[0] = capture_blue(nullptr, 0, 0, 640, 480);
    UiTransition *t = &project->transition;

    /* cross-fade: the old page over the new one at the progress */
    t->active = 1;
    t->type = 1;
    t->effect = 0;
    t->state = 2;
    t->progress = 0.5f;
    draw();
    // 0.5 x 255 is cut to 127, so blue over white leaves red and green at 128 and blue at 255.
    int a = (int)(0.5f * 255);
    expect_pixel(320, 240, 255 - a, 255 - a, 255);

    /* block grid: only cells with time left show the snapshot */
    t->type = 2;
    t->columns = 2;
    t->rows = 1;
    // The last value of a cell is its time left: the left half has 1.0 and shows the blue
    // snapshot, the right half has 0 and shows the new white page.
    t->cells[0] = {0, 0, 320, 480, 0, 0, 1.0f};
    t->cells[1] = {320, 0, 320, 480, 320, 0, 0.0f};
    draw();
    expect_pixel(100, 240, 0, 0, 255);
    expect_pixel(500, 240, 255, 255, 255);

    /* zoom-in waiting for release: the old snapshot alone, no fade over it */
    t->type = 1;
    t->effect = 1;
    t->state = 1;
    // The fade is held at full black, so blue in the frame shows that it is not laid over the
    // snapshot. `active` is set again after each fade start so that the transition is on when the
    // frame is drawn.
    ui_start_fade(project, 1, 1, 0);
    t->active = 1;
    int before = g_captures;
    draw();
    expect_pixel(320, 240, 0, 0, 255);
    EXPECT_EQ(g_captures, before) << "nothing captured while the old page waits";
    /* running: the new page is captured and drawn over black and the snapshot */
    t->state = 2;
    t->progress = 0;
    t->steps = 5;
    // One below the 5 steps, so a single frame is enough to see the trail move on.
    project->snapshot_step = 4;
    ui_start_fade(project, 0, 0, 0);
    t->active = 1;
    draw();
    EXPECT_GT(g_captures, before);
    EXPECT_EQ(project->snapshot_step, 5u) << "the trail keeps a capture per step";
    t->active = 0;

    /* one project image: white at the opacity, clamped */
    draw();
    // The images have to be drawn between the start of the frame and the flush, so draw() cannot
    // be used and its read-back is repeated here.
    video_begin_frame();
    // Opacity 7 is clamped to 1, which gives pure green. The missing image and the null project in
    // the next two calls must simply draw nothing.
    ui_draw_image(project, "image/green.png", 10, 10, 20, 20, 7.0f);
    ui_draw_image(project, "image/none.png", 40, 10, 20, 20, 1.0f);
    ui_draw_image(nullptr, "image/green.png", 40, 10, 20, 20, 1.0f);
    video_flush_quads();
    free(pixels);
    pixels = video_read_frame(&width, &height);
    video_end_frame();
    expect_pixel(20, 20, 0, 255, 0);
}

TEST_F(UiDrawTest, HoverZoomOfListItemsRestoresTheSubtree)
{
    ASSERT_NE(open(children({"ListBox { name string {\"list\"} geometry rectangle {100 100 200 100} " +
                             children({"Composite { name string {\"item\"} geometry rectangle {0 0 100 40} " +
                                       children({color_face("bg", 0, 0, 100, 40, 255, 0, 0)}) + " }"}) +
                             " }"})),
              nullptr);
    UiWidget *item = find({"list", "item"});
    UiWidget *bg = find({"list", "item", "bg"});
    // The zoom is centred on the child face, not on the item that carries the glow.
    EXPECT_EQ(ui_hover_zoom_anchor(item), bg);
    // Three things together turn the zoom on here: highlighting enabled, an active pointer and
    // glow on the item. Taking away the glow alone ends it further down.
    project->hover_highlight = 1;
    project->pointer_active = 1;
    item->glow = 1;
    draw();
    /* f = 1.045 about the centre of bg: the item keeps its centre at (200, 150) */
    EXPECT_NEAR(bg->drawn_w, 104.5f, 1e-3);
    EXPECT_NEAR(bg->drawn_x + bg->drawn_w / 2, 200.0f, 1e-3);
    EXPECT_NEAR(bg->drawn_y + bg->drawn_h / 2, 150.0f, 1e-3);
    // The zoomed redraw changes the sizes of the whole subtree for a moment. If they were not put
    // back, the item would grow again with each frame.
    EXPECT_EQ(item->w, 100.0f) << "sizes come back after the zoomed redraw";
    EXPECT_EQ(bg->w, 100.0f);
    EXPECT_EQ(project->zoom_redraw, 0);
    // At normal size the face starts at x = 150; zoomed it starts at 200 - 52.25 = 147.75, so this
    // pixel is red because of the zoom.
    expect_pixel(148, 150, 255, 0, 0);
    item->glow = 0;
    draw();
    EXPECT_FLOAT_EQ(bg->drawn_w, 100.0f);
}
