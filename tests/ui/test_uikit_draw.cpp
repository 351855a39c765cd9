/*
 * Widget, container and frame drawing on a real GL context (Mesa under
 * Xvfb), read back from the frame: colour faces, nine-patches, clipped
 * lists, sliders, carousels, clip-area scroll bars, FlashFace frames,
 * visibility, counts, stamps and the fade overlay. A failing picture is
 * saved as a PNG next to the test for a person to look at.
 */
#include "platform/platform.h"
#include "ui/ui_local.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_flash.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_tex1.h"
#include "tools/fixture/fixture_volume.h"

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
    // Pixels are written and read back at base 0 with the same buffer width, since a different
    // width would place the rows elsewhere. With w = h = 32 and border = 8, pixels 8 to 23 in both
    // directions are green.
    FixtureGsMemory memory;
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            bool edge = x < border || y < border || x >= w - border || y >= h - border;
            // An alpha of 128 is fully opaque for these pictures: the nine-patch test reads pure
            // 255 red back from them.
            uint8_t px[4] = {(uint8_t)(edge ? 255 : 0), (uint8_t)(edge ? 0 : 255), 0, 128};
            memory.put32(0, w / 64 ? w / 64 : 1, x, y, px);
        }
    // The buffer width counts units of 64 pixels and must not be 0, so a 32-pixel picture gets 1.
    uint32_t bw = w / 64 ? w / 64 : 1;
    FixtureTex1Image image = memory.read32(0, bw, w, h);
    FixtureTex1Texture texture;
    FixtureTex0 t0;
    t0.buffer_width = bw;
    // The texture header stores sizes as powers of two, so the exponent rises until it covers the
    // width: 32 needs 5.
    while ((1u << t0.log2_width) < w)
        t0.log2_width++;
    while ((1u << t0.log2_height) < h)
        t0.log2_height++;
    texture.tex0 = fixture_tex0(t0);
    return fixture_tex1_write({image}, {texture});
}

std::string color_face(const std::string &name, float x, float y, float w, float h, int r, int g, int b, int a = 255)
{
    // Keep names short: snprintf cuts the text at 255 characters, which would lose the closing
    // braces.
    char text[256];
    snprintf(text, sizeof text,
             "ColorFace { name string {\"%s\"} geometry rectangle {%g %g %g %g} color [1] { RGBA {%d %d %d %d} } }",
             name.c_str(), x, y, w, h, r, g, b, a);
    return text;
}

// The count in brackets comes from the number of items, so each item has to be exactly one widget.
// Nested lists are made by putting one result inside an item.
std::string children(const std::vector<std::string> &items)
{
    std::string s = "children [" + std::to_string(items.size()) + "] {\n";
    for (const std::string &i : items)
        s += "  " + i + "\n";
    return s + "}";
}

// Each test opens its own window, loads a project through open(), then calls draw() and checks
// pixels of the frame read back. Pictures a page needs must be in `pages` before open(), which
// copies them into the project.
class UiDrawTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Both variables are set before video_init, and TearDown removes them again so that they
        // do not reach later tests in the same process.
        setenv("KIVO_WINDOW_HIDDEN", "1", 1);
        setenv("KIVO_CAPTURE_SIZE", "640x480", 1);
        VideoConfig config = {};
        config.width = 640;
        config.height = 480;
        ASSERT_EQ(video_init(&config), 0);
        // The virtual screen has the size of the captured frame, so one layout unit is one pixel
        // and expect_pixel can use layout coordinates directly.
        video_set_virtual_screen(640, 480);
    }
    void TearDown() override
    {
        // The last frame belongs to the test and is released here; free accepts null when nothing
        // was drawn. The project is destroyed before its volume and while the window still exists.
        free(pixels);
        ui_destroy_project(project);
        disc_close_volume(volume);
        video_shutdown();
        unsetenv("KIVO_CAPTURE_SIZE");
        unsetenv("KIVO_WINDOW_HIDDEN");
    }
    UiProject *open(const std::string &body, const std::string &name = "vxmode")
    {
        FixtureProject p;
        p.name = name;
        // The body follows the page's own geometry inside the same page text, so it may hold page
        // fields as well as the children list.
        p.layout = fixture_project_layout({{"Top", "geometry rectangle {0 0 640 480} " + body}});
        p.pages = pages;
        p.add_to(fv);
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        EXPECT_NE(volume, nullptr);
        char error[256];
        project = ui_load_project(volume, name.c_str(), error, sizeof error);
        EXPECT_NE(project, nullptr) << error;
        // After a failed load root stays null, and the caller's ASSERT_NE on the result ends the
        // test before find() uses it.
        if (project)
            root = ui_page_root(project, 0);
        return project;
    }
    // Each name is looked up from the widget found before it, starting at the page root:
    // {"slider", "popup", "pinch"} goes down three levels. This keeps equal names in different
    // containers apart.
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
        video_begin_frame();
        ui_draw_frame(project, 0, &drawn, &not_drawn);
        // Quads are flushed before the frame is read, so that the picture holds all that was
        // drawn. The previous frame is freed next, which ends the life of pointers from at().
        video_flush_quads();
        free(pixels);
        pixels = video_read_frame(&width, &height);
        // A failed ASSERT leaves draw() alone; the calling test goes on.
        ASSERT_NE(pixels, nullptr);
        video_end_frame();
    }
    // Four bytes per pixel with row 0 at the top. The position is not checked, so it must lie
    // within the frame, and a frame must have been drawn.
    const uint8_t *at(int x, int y) const { return pixels + ((size_t)y * width + x) * 4; }
    /* Compares one channel within 2 and saves the frame when it differs. */
    void expect_pixel(int x, int y, int r, int g, int b)
    {
        const uint8_t *p = at(x, y);
        // Small rounding differences in blending pass; alpha is not compared.
        bool ok = abs(p[0] - r) <= 2 && abs(p[1] - g) <= 2 && abs(p[2] - b) <= 2;
        EXPECT_TRUE(ok) << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
                        << ", expected " << r << " " << g << " " << b;
        // Just the first failing frame of a test is written, so later failures do not overwrite
        // the picture that shows where it began.
        if (!ok && !saved) {
            std::string name = std::string("ui_draw_") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                               ".png";
            stbi_write_png(name.c_str(), width, height, 4, pixels, width * 4);
            saved = true;
        }
    }
    FixtureTempDir dir;
    FixtureVolume fv;
    std::vector<FixtureProjectPage> pages;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
    UiWidget *root = nullptr;
    uint8_t *pixels = nullptr;
    int width = 0, height = 0;
    int32_t drawn = 0, not_drawn = 0;
    bool saved = false;
};

} // namespace

TEST_F(UiDrawTest, ColorFacesVisibilityAndCounts)
{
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
    // The opacity is set on the loaded widget and multiplies the colour's alpha: 128 x 0.5 = 64.
    // Colour faces count alpha up to 255, so red 255 over black reads back as 64.
    find({"half"})->opacity = 0.5f;
    draw();
    /* 255, 0, 0, 128 at opacity 0.5: alpha 64 over black */
    expect_pixel(50, 30, 64, 0, 0);
    expect_pixel(220, 20, 0, 0, 0);
    expect_pixel(310, 10, 0, 0, 0);
    expect_pixel(20, 220, 255, 255, 255);
    // The two are "half" and "white". The containers add nothing to either count, and neither does
    // the hidden subtree.
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(not_drawn, 1) << "the unknown kind counts once and hides its subtree";

    /* stamps: a hidden widget keeps an old one; the stamp skips 0 */
    UiWidget *inner = find({"hidden", "inner"});
    EXPECT_NE(inner->drawn_stamp, ui_frame_stamp(project));
    EXPECT_EQ(find({"white"})->drawn_stamp, ui_frame_stamp(project));
    // The step after -1 would be 0, which is passed over, so the next frame gets 1.
    project->frame_stamp = -1;
    draw();
    EXPECT_EQ(ui_frame_stamp(project), 1);
    int32_t before = project->frame_stamp;
    // Drawing a page outside a frame leaves frame_stamp alone but marks its widgets with the
    // following number.
    ui_draw_page(project, 0);
    EXPECT_EQ(project->frame_stamp, before);
    EXPECT_EQ(find({"white"})->drawn_stamp, before + 1);
}

TEST_F(UiDrawTest, NinePatchKeepsItsBorders)
{
    FixtureProjectPage page;
    page.name = "Top";
    // The entry is found by its path; despite the .png ending its bytes are a Tex1 picture. Its
    // ring is 8 pixels wide, the same as the slices below, so red shows exactly where the border
    // cells land and green where the middle does.
    page.package.push_back({"image/ring.png", ring_picture(32, 32, 8)});
    pages.push_back(page);
    ASSERT_NE(open(children({
                  "ImageFace { name string {\"big\"} geometry rectangle {100 100 120 100} image_path string "
                  "{\"image/ring.png\"} slice rectangle {8 8 8 8} }",
                  "ImageFace { name string {\"small\"} geometry rectangle {300 300 10 10} image_path string "
                  "{\"image/ring.png\"} slice rectangle {8 8 8 8} }",
                  "ImageFace { name string {\"natural\"} geometry rectangle {400 100 200 200} }",
              })),
              nullptr);
    // This widget gets its image after loading. Clearing has_geometry drops the 200 x 200 size,
    // but its position 400, 100 still holds.
    ui_set_image_path(find({"natural"}), "image/ring.png");
    find({"natural"})->has_geometry = 0;
    draw();
    expect_pixel(104, 150, 255, 0, 0);  /* left border, 8 units wide at any size */
    expect_pixel(216, 150, 255, 0, 0);  /* right border */
    expect_pixel(160, 103, 255, 0, 0);  /* top */
    expect_pixel(160, 150, 0, 255, 0);  /* the middle stretched */
    expect_pixel(112, 150, 0, 255, 0);  /* just inside the border */
    /* 10 x 10: every border clamps to 5, only the corners (all red) */
    expect_pixel(302, 302, 255, 0, 0);
    // Half of 10 is 5, so this pixel lies in the bottom right corner cell and the one before it in
    // the top left.
    expect_pixel(307, 307, 255, 0, 0);
    /* without geometry an ordinary project draws the image's own size */
    expect_pixel(410, 110, 0, 255, 0);
    // The 32-pixel image ends at 432. With the layout's width it would have reached 600.
    expect_pixel(440, 110, 0, 0, 0);
    EXPECT_FLOAT_EQ(find({"natural"})->drawn_w, 32.0f);
}

TEST_F(UiDrawTest, VerticalListDrawsOnlyVisibleRowsClipped)
{
    std::vector<std::string> rows;
    // All rows are given y = 0 because the list places them itself, 30 apart. Each has its own
    // colour, so a pixel tells which row it came from: row 2 is 60, 0, 215.
    for (int i = 0; i < 8; i++)
        rows.push_back(color_face("row" + std::to_string(i), 0, 0, 200, 30, 20 * (i + 1), 0, 255 - 20 * i));
    ASSERT_NE(open(children({"ListBox { name string {\"list\"} geometry rectangle {50 100 200 100} direction digit "
                             "{1} " +
                             children(rows) + " }"})),
              nullptr);
    UiWidget *list = find({"list"});
    // Selecting row 5 forces a scroll, because rows 0 to 5 need 180 units and the list is 100
    // high. It scrolls just far enough to show that row whole.
    list->selection = 5;
    list->focused = 1;
    draw();
    /* scroll 30 x 6 - 100 = 80: row 2 starts at 80, cut at the list's top */
    expect_pixel(100, 95, 0, 0, 0);
    expect_pixel(100, 105, 60, 0, 215);
    expect_pixel(100, 115, 80, 0, 195);
    expect_pixel(100, 195, 120, 0, 155); /* row 5 ends at the bottom edge */
    expect_pixel(100, 205, 0, 0, 0);
    // On screen row 1 ends at 100 + 60 - 80 = 80 and row 6 begins at 200, both outside 100 to 200.
    // Such rows are skipped, not merely clipped, so they get no stamp.
    for (int i : {0, 1, 6, 7})
        EXPECT_NE(find({"list", "row" + std::to_string(i)})->drawn_stamp, ui_frame_stamp(project)) << i;
    for (int i : {2, 3, 4, 5})
        EXPECT_EQ(find({"list", "row" + std::to_string(i)})->drawn_stamp, ui_frame_stamp(project)) << i;
    // Unclipped, row 2 would run from 80 to 110; the list's top at 100 leaves its last 10 units.
    UiWidget *row2 = find({"list", "row2"});
    EXPECT_FLOAT_EQ(row2->drawn_y, 100.0f) << "drawn rectangles are cut by the clip";
    EXPECT_FLOAT_EQ(row2->drawn_h, 10.0f);
    EXPECT_EQ(project->cursor_widget, find({"list", "row5"})) << "the current row is the cursor's target";
}

TEST_F(UiDrawTest, SliderKnobAndCarouselStart)
{
    // The same five items go into both boxes, and the box name in the find() path tells them
    // apart.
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
    UiWidget *slider = find({"slider"});
    UiWidget *knob = find({"slider", "popup", "pinch"});
    slider->selection = 25;
    draw();
    // The knob can travel 200 - 20 = 180 units, and 25 of 0 to 100 is a quarter of that, 45. The
    // layout's x of 7 is overwritten.
    EXPECT_FLOAT_EQ(knob->x, 45.0f);
    slider->range_set = 1;
    // With equal ends the range has no span to divide by, so this case needs its own result.
    slider->range_minimum = 50;
    slider->range_maximum = 50;
    draw();
    EXPECT_FLOAT_EQ(knob->x, 0.0f) << "high <= low puts the knob at 0";

    /* L = 4 x 110 + 150 = 590 > 300: the offset is 29.999998 */
    EXPECT_NEAR(find({"row", "i0"})->drawn_x, 100 + 29.999998f, 1e-3);
    // The items need the same 590 units here, but the box is 700 wide, so this covers a row that
    // fits. The box starts at x = 0, so drawn_x is the offset itself.
    EXPECT_NEAR(find({"wide", "i0"})->drawn_x, 10.0f, 1e-3);
}

TEST_F(UiDrawTest, ClipAreaScrollBar)
{
    // "space" draws nothing itself; its height of 100 in a clip 80 high is what gives the bar
    // something to scroll.
    ASSERT_NE(open(children({"Composite { name string {\"clip\"} geometry rectangle {100 100 200 80} " +
                             children({"Composite { name string {\"space\"} geometry rectangle {0 0 200 100} }"}) +
                             " }"})),
              nullptr);
    find({"clip"})->bar_shown = 1;
    draw();
    /* track alpha 26 from y 103 to 177; knob 80 x 74 / 100 = 59.2 high, alpha 130 */
    expect_pixel(102, 110, 142, 142, 142);
    // The knob starts at 103 and ends at 103 + 59.2 = 162.2, so 160 is still on it and 170 shows
    // the track alone. White at alpha 26 and then 130 gives 26 + 229 x 130 / 255, about 142.
    expect_pixel(102, 160, 142, 142, 142);
    expect_pixel(102, 170, 26, 26, 26);
    expect_pixel(102, 101, 0, 0, 0);
    // The bar is narrow and sits at the clip's left edge: x 102 is on it, 104 already beside it.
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
    // The time is in seconds at 30 frames each. Aiming at 2.5 keeps clear of the frame's edges,
    // where rounding could pick a neighbour.
    find({"a"})->flash_time = 2.5 / 30; /* frame 2: the rectangle moved 2 stage units */
    testing::internal::CaptureStderr();
    draw();
    testing::internal::GetCapturedStderr();
    /* stage 100 x 50 onto 200 x 100: x = 2 x (2 + 0..10), y = 2 x (0..20) */
    expect_pixel(2, 20, 0, 0, 0);
    // On screen the rectangle covers x 4 to 24 and y 0 to 40; the pixels around this one test just
    // inside and just outside those edges.
    expect_pixel(10, 20, 200, 100, 50);
    expect_pixel(22, 38, 200, 100, 50);
    expect_pixel(26, 20, 0, 0, 0);
    expect_pixel(10, 42, 0, 0, 0);
    EXPECT_EQ(drawn, 1);
    // No package entry exists for "anim/none.strb", so "b" is the one not drawn.
    EXPECT_EQ(not_drawn, 1);
    draw();
    EXPECT_EQ(not_drawn, 1) << "a refused set counts as not drawn every frame";
}

TEST_F(UiDrawTest, FadeStepsAndOverlay)
{
    ASSERT_NE(open(children({color_face("white", 0, 0, 640, 480, 255, 255, 255)})), nullptr);
    ui_start_fade(project, 0, 1, 0.5f);
    // The rate is the change per sixtieth of a second: 0.5 seconds are 30 steps. The remaining
    // time counts one step more, 31 / 60.
    EXPECT_FLOAT_EQ(project->fade_rate, 1.0f / 30);
    EXPECT_NEAR(ui_fade_remaining(project), 31.0f / 60, 1e-5);
    for (int i = 0; i < 15; i++)
        ui_update(project, 0, 1.0f / 60);
    EXPECT_NEAR(ui_fade_value(project), 0.5f, 1e-5);
    // The overlay's alpha runs to 128 for full black, so 0.5 gives 64.
    EXPECT_EQ(ui_alpha_byte(ui_fade_value(project)), 64);
    // Only 15 more steps are needed, so the rest run past the end. The value must stop at exactly
    // 1, hence the comparison without a tolerance.
    for (int i = 0; i < 40; i++)
        ui_update(project, 0, 1.0f / 60);
    EXPECT_EQ(ui_fade_value(project), 1.0f);
    EXPECT_EQ(project->fade_done, 1);
    EXPECT_EQ(ui_fade_remaining(project), 0.0f);

    // A duration of 0 jumps to the target at once, with no update needed.
    ui_start_fade(project, 1, 0, 0);
    EXPECT_EQ(ui_fade_value(project), 0.0f);
    EXPECT_EQ(project->fade_done, 1);
    EXPECT_EQ(ui_fade_remaining(project), 0.0f);
    // A time step that is not a number or is negative must leave the value as it was.
    ui_update(project, 0, NAN);
    ui_update(project, 0, -1);
    EXPECT_EQ(ui_fade_value(project), 0.0f);
    draw();
    expect_pixel(320, 240, 255, 255, 255);

    // With equal start and end the fade is done at once despite its 2 seconds, yet the overlay
    // keeps being drawn at 0.3, where 0.3 x 128 = 38.4 becomes 38.
    ui_start_fade(project, 0.3f, 0.3f, 2);
    EXPECT_EQ(project->fade_done, 1);
    draw();
    /* 38 / 128 of black over white */
    int v = (int)lroundf(255 * (1 - 38.0f / 128));
    expect_pixel(320, 240, v, v, v);
    // A start that is not a number and an endless duration still leave a usable value: the target,
    // 0.9, whose alpha is 115.2 cut to 115.
    ui_start_fade(project, NAN, 0.9f, INFINITY);
    EXPECT_EQ(project->fade_value, 0.9f);
    EXPECT_EQ(ui_alpha_byte(0.9f), 115);
    EXPECT_EQ(ui_fade_value(nullptr), 0.0f);
}
