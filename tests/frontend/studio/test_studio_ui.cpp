/*
 * The studio's UI kit: the canvas on windows of several shapes, the page
 * rectangle, text measured and drawn in a small face of solid glyphs,
 * the opacity cap, pictures from page packages, and the dock (its hit
 * test, the arrow's ticks and the band's pixels) in a hidden window read
 * back after drawing.
 */
#include "frontend/studio/studio_testing.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_font.h"
#include "tools/fixture/fixture_gpb2.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

/* Solid 6 x 8 glyphs advancing 6 for ' '..'z' (or first..last). */
FixtureFont solid_face(const std::string &name, uint32_t first = ' ', uint32_t last = 'z')
{
    FixtureFont f;
    f.name = name;
    f.first = first;
    f.line_height = 18;
    f.ascent = 10;
    // Twice the 6 units that every glyph advances, since this field counts in halves.
    f.default_advance_twice = 12;
    for (uint32_t c = first; c <= last; c++) {
        FixtureFontGlyph g;
        g.width = c == ' ' ? 255 : 6;
        g.height = c == ' ' ? 255 : 8;
        g.advance = 6;
        g.atlas_x = 8;
        g.atlas_y = 8;
        f.glyphs.push_back(g);
    }
    // The solid block covers texels 4 to 19 both ways, while a glyph samples from (8, 8) to (13,
    // 15). At least four solid texels therefore surround each glyph, and its edges don't blend
    // with the transparent part of the atlas.
    std::vector<uint8_t> white(64 * 32 * 4, 0);
    for (int y = 4; y < 20; y++)
        for (int x = 4; x < 20; x++) {
            uint8_t *p = &white[(size_t(y) * 64 + x) * 4];
            p[0] = p[1] = p[2] = 0xFF;
            // The opacity test expects white text in this ink to read above 240 without a cap, so
            // this alpha has to come out as nearly full strength.
            p[3] = 0x80;
        }
    f.atlas = fixture_font_atlas(64, 32, white);
    return f;
}

/* A w x h picture, transparent but for an opaque box [x0, x1) x [y0, y1). */
FixtureRgbaPicture boxed(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                         const uint8_t rgb[3])
{
    FixtureRgbaPicture p;
    p.width = w;
    p.height = h;
    // Zero fill makes the pixels outside the box transparent as well as black, which is what the
    // alpha bounds are measured against. Callers keep x1 <= w and y1 <= h, since the box is
    // written by direct index.
    p.rgba.assign(size_t(w) * h * 4, 0);
    for (uint32_t y = y0; y < y1; y++)
        for (uint32_t x = x0; x < x1; x++) {
            uint8_t *q = &p.rgba[(size_t(y) * w + x) * 4];
            q[0] = rgb[0];
            q[1] = rgb[1];
            q[2] = rgb[2];
            q[3] = 255;
        }
    return p;
}

void add_package(FixtureVolume &fv, const std::string &path, const std::string &entry, const FixtureRgbaPicture &p)
{
    // The package holds a single entry with a single picture. A loader needs both names to reach
    // it: `path` finds the package on the disc, `entry` the picture inside it.
    fv.add_path(path, fixture_gpb2_write({{entry, fixture_tex1_rgba_set({p}), true}}), false);
}

struct Pixel {
    int r, g, b;
};

// Each test gets its own temporary directory, disc and zeroed StudioUi. `window` stays false where
// no window could be opened: the tests that draw skip themselves then, while those that just
// measure text still run.
class StudioUiTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        window = ui_test_window_open() == 0;
        // The cap is kept outside the StudioUi, so a zeroed `ui` does not reset it; -1 means no
        // cap.
        studio_set_panel_cap(-1);
    }
    void TearDown() override
    {
        // The dock's pictures are not part of `ui` and need their own call. Pictures and face are
        // released while the window is still open, and the window closes last. This also runs
        // after tests that skipped or loaded nothing, hence the check on `disc`.
        studio_dock_free_images();
        studio_free_ui(&ui);
        if (disc)
            disc_close_volume(disc);
        ui_test_window_close();
    }
    /* A disc with the face and, when `icons`, the dock's icons and arrow. */
    void open_disc(bool icons)
    {
        FixtureVolume fv;
        // Text needs hm_16; a disc with hn_14 alone fails to load a face, as a later test shows.
        fv.add_path("/font/system.fnt", fixture_ft01_write({solid_face("hn_14"), solid_face("hm_16")}), false);
        if (icons) {
            const uint8_t red[3] = {250, 20, 20};
            // The box is off centre on purpose of the bounds test: columns 16 to 47 and rows 8 to
            // 39 of 64 give four different fractions, 0.25, 0.125, 0.75 and 0.625, so swapped
            // edges would show. No picture is added for MODS, whose missing icon the band test
            // looks for in the log.
            add_package(fv, "/projects/vxmode/US/CourseEntryRoot.gpb", "image/vxmode/course/icon_freerun.png",
                        boxed(64, 64, 16, 8, 48, 40, red));
            add_package(fv, "/projects/vxmode/US/CarViewRoot.gpb", "image/vxmode/home/assessment.png",
                        boxed(32, 32, 0, 0, 32, 32, red));
            const uint8_t white[3] = {255, 255, 255};
            add_package(fv, "/projects/cursor/US/CursorRoot.gpb", "image/cursor/cursor.png",
                        boxed(32, 32, 0, 0, 32, 32, white));
        }
        disc = disc_open_volume(dir.write("VX8.VOL", fv.build()).c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
    }
    /* The frame after `draw`, as pixels of the 640 x 480 capture. */
    template <typename F> std::vector<uint8_t> frame(F draw)
    {
        // The quads are flushed before the read so that queued drawing is in the capture. A failed
        // capture, or one of another size, gives an empty vector; callers check for that before
        // they index pixels. The buffer read back is freed in either case.
        video_begin_frame();
        video_set_virtual_screen(640, 480);
        draw();
        video_flush_quads();
        int w = 0, h = 0;
        uint8_t *pixels = video_read_frame(&w, &h);
        std::vector<uint8_t> out;
        if (pixels && w == 640 && h == 480)
            out.assign(pixels, pixels + size_t(w) * h * 4);
        free(pixels);
        video_end_frame();
        return out;
    }
    static Pixel at(const std::vector<uint8_t> &f, int x, int y)
    {
        // Four bytes a pixel, rows of 640, alpha dropped. The frame must not be empty and the
        // point must lie inside 640 x 480.
        const uint8_t *p = &f[(size_t(y) * 640 + x) * 4];
        return {p[0], p[1], p[2]};
    }
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    StudioUi ui = {};
    bool window = false;
};

TEST(StudioLayout, CanvasOnWindowsOfEveryShape)
{
    // The cases follow one rule: the scale is the smaller of w / 640 and h / 448, but not below
    // 0.4; the canvas is centred across and sits on the window's bottom edge. At 640 x 896 the
    // scale is 1 and all 448 spare units lie above. At 100 x 60 the width would give 0.16, so 0.4
    // holds and the canvas overhangs, with offsets of -78 and -119.2.
    struct Case {
        float w, h, scale, ox, oy;
    } cases[] = {
        {640, 448, 1.0f, 0.0f, 0.0f},
        {1920, 1080, 1080.0f / 448.0f, (1920.0f - 640.0f * 1080.0f / 448.0f) / 2.0f, 0.0f},
        {1280, 448, 1.0f, 320.0f, 0.0f},
        {640, 896, 1.0f, 0.0f, 448.0f},
        {100, 60, 0.4f, (100.0f - 256.0f) / 2.0f, 60.0f - 448.0f * 0.4f},
    };
    for (const Case &c : cases) {
        StudioUi ui = {};
        studio_layout(&ui, c.w, c.h);
        EXPECT_FLOAT_EQ(ui.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(ui.offset_x, c.ox, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(ui.offset_y, c.oy, 1e-3) << c.w << "x" << c.h;
    }
    // The 1920 x 1080 case again with plain numbers, so that it does not lean on the same formula
    // as the table.
    StudioUi wide = {};
    studio_layout(&wide, 1920, 1080);
    EXPECT_NEAR(wide.scale, 2.41, 0.01);
    EXPECT_NEAR(wide.offset_x, 189, 1);
    StudioUi blank = {};
    // A StudioUi that was not laid out has a stored scale of 0; the getter answers 1.5 instead, so
    // text and pictures keep a size.
    EXPECT_FLOAT_EQ(studio_ui_scale(&blank), 1.5f) << "no layout yet";
    for (int slot = 0; slot < 4; slot++)
        EXPECT_FLOAT_EQ(studio_dock_slot_x(slot), 128.0f * (float)(slot + 1));
}

TEST(StudioLayout, PageRectangleAndItsRows)
{
    StudioUi ui = {};
    // At this size the scale is 1 and both offsets are 0, so the figures below are canvas units:
    // the page runs from 80 to 333, and its width is 640 less 14 on each side.
    studio_layout(&ui, 640, 448);
    StudioPanelRect r;
    studio_panel_rect(&r, &ui);
    EXPECT_FLOAT_EQ(r.x, 14);
    EXPECT_FLOAT_EQ(r.y, 80);
    EXPECT_FLOAT_EQ(r.width, 612);
    EXPECT_FLOAT_EQ(r.height, 253);
    EXPECT_FLOAT_EQ(r.first_row, 136);
    EXPECT_FLOAT_EQ(r.tab_line, 104);
    // (333 - 136 - 4) / 12 is about 16.08: the twelve rows share what is left between the first
    // row and the bottom, less a margin of 4.
    EXPECT_FLOAT_EQ(r.row_height, (333.0f - 136.0f - 4.0f) / 12.0f) << "twelve rows of 20 would end at 376";
    EXPECT_FLOAT_EQ(r.value_edge, 626);
    studio_layout(&ui, 640, 896);
    studio_panel_rect(&r, &ui);
    EXPECT_FLOAT_EQ(r.row_height, 20) << "a tall window has room for them";
    // The top stays at 80 from the window's top while the bottom moves down with the canvas, whose
    // offset is 448 here: 448 + 333 - 80 = 701.
    EXPECT_FLOAT_EQ(r.height, 448 + 333 - 80);
    /* a wide and low window: the rows shrink with the scale */
    studio_layout(&ui, 2000, 600);
    float s = 600.0f / 448.0f;
    studio_panel_rect(&r, &ui);
    float bottom = ui.offset_y + 333.0f * s;
    // Makes sure this case really is a squeezed one. With s about 1.339, full rows would end near
    // 503.6, past the page bottom at 446, so they shrink from 26.8 to about 21.5.
    ASSERT_GT(136.0f * s + 240.0f * s, bottom);
    EXPECT_FLOAT_EQ(r.row_height, (bottom - 136.0f * s - 4.0f * s) / 12.0f);
    // The page spans the window, not the centred canvas: 2000 less both margins, where the canvas
    // is just 857 wide.
    EXPECT_FLOAT_EQ(r.width, 2000.0f - 28.0f * s);
}

TEST(StudioDockArrow, TicksEaseThenTurn)
{
    // The arrow starts at rest on slot 0. Setting a target changes the target fields alone; the
    // cursor fields move in the steps that follow.
    StudioUi ui = {};
    ui.cursor_x = 128;
    ui.cursor_y = 404;
    ui.cursor_angle = 22.5f;
    studio_dock_set_target(&ui, 2);
    EXPECT_FLOAT_EQ(ui.target_x, 384);
    EXPECT_FLOAT_EQ(ui.target_angle, -22.5f);
    studio_dock_cursor_step(&ui, 0);
    studio_dock_cursor_step(&ui, -1);
    EXPECT_FLOAT_EQ(ui.cursor_x, 128) << "no time, no tick";
    // A tick lasts 1/60 s and left-over time is kept between calls, so two calls of 1/120 make one
    // tick. That tick covers 15 % of the way: 128 + 0.15 x 256 = 166.4.
    studio_dock_cursor_step(&ui, 1.0 / 120.0);
    EXPECT_FLOAT_EQ(ui.cursor_x, 128) << "half a tick waits";
    studio_dock_cursor_step(&ui, 1.0 / 120.0);
    EXPECT_NEAR(ui.cursor_x, 166.4, 1e-3);
    EXPECT_FLOAT_EQ(ui.cursor_y, 404);
    EXPECT_FLOAT_EQ(ui.cursor_angle, 22.5f);
    /* the closed form of the x ease in double: 384 - 256 x 0.85^n; the
     * angle holds while x started its tick more than a unit away */
    int arrived = 0;
    // Counting starts at 2 because the two half steps above were tick 1.
    for (int tick = 2; tick <= 60; tick++) {
        // Taken before the step, because the distance at the start of a tick decides whether x
        // eases or snaps and whether the angle may turn.
        float before = ui.cursor_x;
        studio_dock_cursor_step(&ui, 1.0 / 60.0);
        if (fabsf(384.0f - before) >= 1) {
            EXPECT_NEAR(ui.cursor_x, 384.0 - 256.0 * pow(0.85, tick), 0.01) << tick;
            EXPECT_FLOAT_EQ(ui.cursor_angle, 22.5f) << tick;
        } else if (!arrived) {
            // After 35 ticks x is 256 x 0.85^35, about 0.87, from its target, so tick 36 is the
            // first to start within a unit. It snaps x and makes the first turn in the same tick:
            // 22.5 - 6.75 = 15.75.
            arrived = tick;
            EXPECT_FLOAT_EQ(ui.cursor_x, 384) << "snapped";
            EXPECT_FLOAT_EQ(ui.cursor_angle, 22.5f - 45.0f * 0.15f) << "turning starts";
        }
    }
    EXPECT_GT(arrived, 20);
    // Easing alone would still be about 0.77 degrees short after the 25 turning ticks from 36 to
    // 60, so equality here shows that the angle snaps at the end too.
    EXPECT_FLOAT_EQ(ui.cursor_angle, -22.5f);
}

TEST_F(StudioUiTest, FaceTextWidthFitAndQuestionMarks)
{
    open_disc(false);
    ASSERT_EQ(studio_load_face(&ui, disc), 1);
    EXPECT_FLOAT_EQ(studio_text_width(&ui, "\x01\x02\t\n"), 0) << "control characters only";
    float abc = studio_text_width(&ui, "abc");
    EXPECT_GT(abc, 0);
    // The three bytes are one code point, U+20AC, which the face lacks as it ends at 'z'. It
    // counts as one '?' and not three, and all glyphs advance alike, so the width equals that of
    // "abc". The literal is split because the 'c' would otherwise be read as part of the hex
    // escape.
    EXPECT_FLOAT_EQ(studio_text_width(&ui, "a\xe2\x82\xac" "c"), abc) << "a missing code point measures as '?'";
    studio_layout(&ui, 640, 448);
    EXPECT_FLOAT_EQ(studio_text_fit(&ui, "abc", 1.0f, 1000.0f), 1.0f);
    // Text is drawn at 0.8 x size x scale of its measured width. At scale 1, "abc" needs 0.8 of
    // that width and gets 0.4, so the size halves to 0.5.
    float fitted = studio_text_fit(&ui, "abc", 1.0f, abc * 0.4f);
    EXPECT_NEAR(abc * 0.8f * fitted, abc * 0.4f, 1e-3);
    // Negative room gives size 0, not a negative size.
    EXPECT_FLOAT_EQ(studio_text_fit(&ui, "abc", 1.0f, -5.0f), 0.0f);

    StudioUi none = {};
    FixtureVolume empty;
    empty.add_path("/font/system.fnt", fixture_ft01_write({solid_face("hn_14")}), false);
    // Kept apart from the fixture's `disc`, which TearDown closes; this one is closed at the end
    // of the test.
    DiscVolume *other = disc_open_volume(dir.write("EMPTY.VOL", empty.build()).c_str(), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(studio_load_face(&none, other), 0) << "no hm_16 in the file";
    EXPECT_EQ(studio_load_face(&none, nullptr), 0);
    EXPECT_FLOAT_EQ(studio_text_width(&none, "abc"), 0);
    disc_close_volume(other);
}

/* The face keeps its printable pairs' kerning in a table: every pair
 * measures as the face's own advance says, after a space too (which ends
 * the kerning). */
TEST_F(StudioUiTest, KernedPairsMeasureAsTheFaceSays)
{
    FixtureFont face = fixture_font_from_ttf(fixture_dejavu_path(), "hm_16", 16.0f, 32, 126, 18);
    ASSERT_FALSE(face.name.empty()) << "DejaVu Sans (fonts-dejavu-core)";
    FixtureVolume fv;
    fv.add_path("/font/system.fnt", fixture_ft01_write({face}), false);
    disc = disc_open_volume(dir.write("VX8.VOL", fv.build()).c_str(), nullptr);
    ASSERT_NE(disc, nullptr);
    ASSERT_EQ(studio_load_face(&ui, disc), 1);
    int kerned = 0;
    for (uint32_t a = 32; a < 127; a++)
        for (uint32_t b = 32; b < 127; b++) {
            // The pair, then a space and the second glyph again. That last glyph follows a space,
            // so it must measure without kerning, whatever the pair before it did.
            const char text[5] = {(char)a, (char)b, ' ', (char)b, 0};
            float k = 0;
            float first = font_advance(&ui.face, 0, a, 1.0f, &k);
            // A previous glyph of 0 asks for the plain advance. A space before the glyph is passed
            // as 0 too, which is how the expected width ends the kerning.
            float second = font_advance(&ui.face, a == ' ' ? 0 : a, b, 1.0f, &k);
            // Counts the pairs whose advance differs from the plain one. Without this the test
            // would also pass on a face with no kerning, where the table has nothing to get wrong.
            kerned += second != font_advance(&ui.face, 0, b, 1.0f, nullptr);
            float want = first + second + font_advance(&ui.face, b == ' ' ? 0 : b, ' ', 1.0f, nullptr) +
                         font_advance(&ui.face, 0, b, 1.0f, nullptr);
            ASSERT_FLOAT_EQ(studio_text_width(&ui, text), want) << "'" << (char)a << (char)b << "'";
        }
    EXPECT_GT(kerned, 1000) << "the face kerns: the glyph before changes the advance";
}

/* A line longer than one layout buffer (400 glyphs) keeps its pen from
 * buffer to buffer: centred, its ink spans its measured width about the
 * centre. */
TEST_F(StudioUiTest, LongLineCentredOverItsWholeWidth)
{
    if (!window)
        GTEST_SKIP() << "no display";
    open_disc(false);
    ASSERT_EQ(studio_load_face(&ui, disc), 1);
    studio_layout(&ui, 640, 480);
    const std::string line(400, 'l');
    // The layout scale is 1 here, so a measured unit comes out as 0.25 x 0.8 = 0.2 pixels.
    const float size = 0.25f, m = size * 0.8f * studio_ui_scale(&ui);
    float width = studio_text_width(&ui, line.c_str()) * m;
    // The line must be long enough to show a pen that restarts, yet fit in the 640 columns; a
    // clipped end would spoil the span and centre measured below.
    ASSERT_GT(width, 200.0f);
    ASSERT_LT(width, 620.0f);
    const uint8_t white[4] = {255, 255, 255, 255};
    std::vector<uint8_t> f = frame([&] { studio_draw_text(&ui, line.c_str(), 320, 200, 0, 0, white, size); });
    ASSERT_EQ(f.size(), 640u * 480u * 4u);
    // Starting values no pixel can have: if nothing is drawn, `right` stays -1 and the check below
    // stops the test.
    int left = 640, right = -1;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (f[(size_t(y) * 640 + size_t(x)) * 4] > 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "ink drawn";
    EXPECT_NEAR(right - left, width, 6.0f);
    EXPECT_NEAR((left + right) / 2.0f, 320.0f, 4.0f);
}

TEST_F(StudioUiTest, TextUnderTheOpacityCapAndValueSides)
{
    if (!window)
        GTEST_SKIP() << "no display";
    open_disc(false);
    ASSERT_EQ(studio_load_face(&ui, disc), 1);
    studio_layout(&ui, 640, 480);
    const uint8_t white[4] = {255, 255, 255, 255};
    // The cap is set around a single frame and lifted again, so one call does not affect the next.
    // The ink is white, so the red byte is enough; an empty capture reads as 0.
    auto brightest = [&](int cap) {
        studio_set_panel_cap(cap);
        std::vector<uint8_t> f = frame([&] { studio_draw_text(&ui, "HHHH", 320, 200, 0, 0, white, 3.0f); });
        studio_set_panel_cap(-1);
        int best = 0;
        for (size_t i = 0; i + 3 < f.size(); i += 4)
            best = std::max(best, (int)f[i]);
        return best;
    };
    EXPECT_GT(brightest(-1), 240);
    EXPECT_EQ(brightest(0), 0) << "a cap of 0 draws nothing";
    // The cap limits alpha on a scale of 255: white at alpha 63 over black reads as 63.
    EXPECT_NEAR(brightest(63), 63, 3);

    /* the options pages' audit: uncapped ink that outlives its cap ends
     * the program */
    fixture_set_env("KIVOSTUDIO_PANEL_INK_NEGATIVE", "1");
    studio_set_ink_audit(1);
    EXPECT_GT(brightest(-1), 240) << "no cap, nothing to audit";
    // The block runs in a child process, so the cap of 100 set there does not reach this test. If
    // the audit lets the text through, exit(0) ends the child with code 0 instead of 86 and the
    // expectation fails.
    EXPECT_EXIT(
        {
            studio_set_panel_cap(100);
            studio_draw_text(&ui, "Tab", 320, 200, 0, 0, white, 1.0f);
            exit(0);
        },
        testing::ExitedWithCode(86), "panel text outlived its opacity: Tab");
    // TearDown does not reset the audit, so it is switched off here before other text is drawn.
    studio_set_ink_audit(0);
    fixture_set_env("KIVOSTUDIO_PANEL_INK_NEGATIVE", nullptr);

    StudioPanelRect r;
    studio_layout(&ui, 640, 448);
    studio_panel_rect(&r, &ui);
    // The drawn width of the value at size 0.8 and scale 1. The value ends at the right edge, 626,
    // and the points below are placed from its two ends: 5 units before its start still answers -1
    // and 7 does not; 10 units past the edge still answers 1 and 11 does not.
    float v = studio_text_width(&ui, "On") * 0.8f * 0.8f;
    EXPECT_EQ(studio_value_side(&ui, &r, "On", r.value_edge - v - 5.0f), -1);
    EXPECT_EQ(studio_value_side(&ui, &r, "On", r.value_edge - v / 2.0f), 1);
    EXPECT_EQ(studio_value_side(&ui, &r, "On", r.value_edge + 10.0f), 1);
    EXPECT_EQ(studio_value_side(&ui, &r, "On", r.value_edge + 11.0f), 0);
    EXPECT_EQ(studio_value_side(&ui, &r, "On", r.value_edge - v - 7.0f), 0);
}

TEST_F(StudioUiTest, PicturesFromPackagesWithAlphaBounds)
{
    if (!window)
        GTEST_SKIP() << "no display";
    open_disc(true);
    int32_t w = 0, h = 0;
    float b[4] = {};
    VideoTexture *t = studio_load_disc_image(disc, "/projects/vxmode/US/CourseEntryRoot.gpb",
                                             "image/vxmode/course/icon_freerun.png", &w, &h, b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // The bounds are left, top, right and bottom of the opaque box as fractions of the picture,
    // with right and bottom exclusive: 48 / 64 rather than 47 / 64.
    EXPECT_FLOAT_EQ(b[0], 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(b[1], 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(b[2], 48.0f / 64.0f);
    EXPECT_FLOAT_EQ(b[3], 40.0f / 64.0f);
    // The texture belongs to the caller.
    video_free_texture(t);
    // Three ways to fail, each giving null: no such package, a package without that entry, and no
    // disc at all.
    EXPECT_EQ(studio_load_disc_image(disc, "/projects/none.gpb", "x.png", &w, &h, b), nullptr);
    EXPECT_EQ(studio_load_disc_image(disc, "/projects/vxmode/US/CourseEntryRoot.gpb", "image/other.png", &w, &h, b),
              nullptr);
    EXPECT_EQ(studio_load_disc_image(nullptr, "/a", "b", &w, &h, b), nullptr);
}

TEST_F(StudioUiTest, DockHitSelectsBySlotBelowTheLine)
{
    if (!window)
        GTEST_SKIP() << "no display";
    int ww = 0, wh = 0;
    SDL_GetWindowSize(video_get_window(), &ww, &wh);
    int dw = 0, dh = 0;
    video_drawable_size(&dw, &dh);
    ASSERT_GT(ww, 0);
    // The layout works in drawable pixels, while the hit test takes window points. The two sizes
    // differ on high-density displays, so the helper below converts canvas points back by their
    // ratio.
    studio_layout(&ui, (float)dw, (float)dh);
    /* canvas point to window point */
    auto window_at = [&](float cx, float cy, float *x, float *y) {
        *x = (ui.offset_x + cx * ui.scale) * (float)ww / (float)dw;
        *y = (ui.offset_y + cy * ui.scale) * (float)wh / (float)dh;
    };
    int slot = 0;
    float x, y;
    window_at(300, 320, &x, &y);
    EXPECT_EQ(studio_dock_hit(&ui, &slot, x, y), 0) << "above the dock";
    window_at(300, 330, &x, &y);
    // Both hits are captured together: the second lands on the slot already selected and must
    // still answer 1 but print nothing, which leaves a single line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(studio_dock_hit(&ui, &slot, x, y), 1);
    EXPECT_EQ(slot, 1);
    EXPECT_FLOAT_EQ(ui.target_x, 256);
    EXPECT_EQ(studio_dock_hit(&ui, &slot, x, y), 1) << "the current slot again";
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "studio: dock OPTIONS\n");
    // A slot reaches 64 units either side of its centre, the left end included: slot 0 takes 64 up
    // to but not including 192, and slot 3 ends before 576. The points sit on or just inside those
    // edges.
    struct Case {
        float cx;
        int slot;
    } cases[] = {{64, 0}, {191.9f, 0}, {192, 1}, {511, 3}, {575.9f, 3}};
    for (const Case &c : cases) {
        window_at(c.cx, 400, &x, &y);
        testing::internal::CaptureStdout();
        EXPECT_EQ(studio_dock_hit(&ui, &slot, x, y), 1) << c.cx;
        // The output is not needed, but the capture has to be ended before the next round can
        // start one.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(slot, c.slot) << c.cx;
    }
    window_at(20, 400, &x, &y);
    EXPECT_EQ(studio_dock_hit(&ui, &slot, x, y), 0) << "left of the first slot";
}

TEST_F(StudioUiTest, DockBandIconsNamesAndArrow)
{
    if (!window)
        GTEST_SKIP() << "no display";
    open_disc(true);
    testing::internal::CaptureStdout();
    studio_dock_load_images(disc);
    ASSERT_EQ(studio_load_face(&ui, disc), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("studio: dock START icon loaded from the disc\n"), std::string::npos) << out;
    EXPECT_NE(out.find("studio: dock MODS icon MISSING - check the asset name\n"), std::string::npos) << out;
    EXPECT_NE(out.find("studio: dock arrow image/cursor/cursor.png loaded from the disc\n"), std::string::npos);
    EXPECT_NE(out.find("studio: dock names in the disc's own face hm_16\n"), std::string::npos);
    /* a window twice as wide as the canvas is high: the canvas in the middle */
    studio_layout(&ui, 640, 480);
    // The arrow is put straight on slot 0's point, as no ticks run in this test. The other slots
    // keep weight 0 and stay dim.
    ui.cursor_x = 128;
    ui.cursor_y = 404;
    ui.cursor_angle = 0;
    ui.slot_weights[0] = 1;
    std::vector<uint8_t> f = frame([&] { studio_draw_dock(&ui, 0, 1, nullptr); });
    ASSERT_FALSE(f.empty());
    // 480 - 448 = 32 pixels lie above the canvas, so canvas row 390 is row 422 of the capture.
    float oy = ui.offset_y;
    /* the flat band (no wall picture on this disc) across the whole width */
    Pixel band = at(f, 620, (int)(oy + 390));
    // The band is drawn at alpha 230 of 255 over black, which gives about 34 for red and 39 for
    // blue. Column 620 lies right of the last slot's end at 576, clear of icons and names.
    EXPECT_NEAR(band.r, 38 * 230 / 255, 3);
    EXPECT_NEAR(band.b, 44 * 230 / 255, 3);
    Pixel below = at(f, 620, (int)(oy + 440));
    EXPECT_LE(below.r + below.g + below.b, 6) << "black under the band";
    Pixel above = at(f, 620, (int)(oy + 300));
    EXPECT_EQ(above.r + above.g + above.b, 0) << "nothing over the scene";
    /* START's red icon, fully highlighted, centred at (128, 360) */
    Pixel icon = at(f, 128, (int)(oy + 350));
    EXPECT_GT(icon.r, 200);
    EXPECT_LT(icon.g, 60);
    /* the arrow hangs from its point at (128, 404), 32 units wide */
    Pixel arrow = at(f, 128, (int)(oy + 420));
    EXPECT_GT(arrow.r + arrow.g + arrow.b, 700);
    // 28 units left of the point, where the arrow reaches just 16.
    Pixel beside = at(f, 100, (int)(oy + 425));
    EXPECT_LT(beside.r, 100) << "outside the arrow";
    /* the name of the dim MODS slot, drawn under it near y 408 */
    int bright = 0;
    for (int y = (int)(oy + 400); y < (int)(oy + 417); y++)
        for (int x = 360; x < 410; x++)
            bright += at(f, x, y).r > 150;
    EXPECT_GT(bright, 20) << "MODS written in the face";
}

/* The dock's arrow for other screens' pointers: hung from any point,
 * turned about it, and nothing once the dock's pictures are gone. */
TEST_F(StudioUiTest, ArrowDrawnFromAnyPointTurnedAboutIt)
{
    if (!window)
        GTEST_SKIP() << "no display";
    open_disc(true);
    testing::internal::CaptureStdout();
    studio_dock_load_images(disc);
    testing::internal::GetCapturedStdout();
    studio_layout(&ui, 640, 480);
    // Scale 1 makes the picture 32 pixels square, so the points in the table can be read as
    // pixels.
    ASSERT_FLOAT_EQ(studio_ui_scale(&ui), 1.0f);
    // With its tip at (300, 100), the picture covers x 284 to 316 and y 100 to 132 at angle 0. At
    // 90 it swings to the left, x 268 to 300 and y 84 to 116, and at -90 to the right. Points are
    // chosen inside and just outside each square.
    struct Case {
        float angle;
        int x, y;
        bool lit;
    } cases[] = {
        {0, 300, 116, true},   {0, 286, 128, true},  {0, 300, 96, false}, {0, 320, 116, false},
        {0, 300, 136, false},  {90, 284, 100, true}, {90, 270, 90, true}, {90, 300, 120, false},
        {90, 310, 100, false}, {-90, 316, 100, true}, {-90, 284, 100, false},
    };
    for (float angle : {0.0f, 90.0f, -90.0f}) {
        std::vector<uint8_t> f = frame([&] { studio_draw_arrow(&ui, 300, 100, angle); });
        ASSERT_FALSE(f.empty());
        for (const Case &c : cases) {
            if (c.angle != angle)
                continue;
            Pixel p = at(f, c.x, c.y);
            if (c.lit)
                EXPECT_GT(p.r + p.g + p.b, 700) << angle << " at " << c.x << "," << c.y;
            else
                EXPECT_EQ(p.r + p.g + p.b, 0) << angle << " at " << c.x << "," << c.y;
        }
    }
    studio_dock_free_images();
    std::vector<uint8_t> f = frame([&] { studio_draw_arrow(&ui, 300, 100, 0); });
    ASSERT_FALSE(f.empty());
    Pixel p = at(f, 300, 116);
    EXPECT_EQ(p.r + p.g + p.b, 0) << "no picture, no pointer";
}

} // namespace

TEST_F(StudioUiTest, HintShrinksToTheScreenAndTheDiscDotFollowsItsLine)
{
    if (!window)
        GTEST_SKIP() << "no display";
    open_disc(false);
    ASSERT_EQ(studio_load_face(&ui, disc), 1);
    studio_layout(&ui, 640, 480);
    auto bright_columns = [](const std::vector<uint8_t> &f, int y0, int y1, int *left, int *right) {
        *left = 640;
        *right = -1;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < 640; x++)
                if (f[(size_t(y) * 640 + x) * 4] > 150) {
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
    };
    const uint8_t white[4] = {255, 255, 255, 255};
    std::string wide(200, 'H');
    std::vector<uint8_t> f = frame([&] { studio_draw_dock_hint(&ui, wide.c_str(), 320, 300, white); });
    ASSERT_FALSE(f.empty());
    int left, right;
    bright_columns(f, 250, 340, &left, &right);
    ASSERT_GE(right, 0);
    // The limit is 47 % of 640 either side of the centre, 300 pixels, plus 2 for soft edges. The
    // lower bound further down catches a hint that shrinks more than it must.
    EXPECT_GE(left, 320 - (int)(0.47f * 640) - 2) << "within 94 % of the width";
    EXPECT_LE(right, 320 + (int)(0.47f * 640) + 2);
    EXPECT_GT(right - left, (int)(0.9f * 640)) << "and no narrower";

    /* the header's disc line, far too long for its column, and its dot */
    AppStudioStatus status = {};
    status.disc_ready = 1;
    snprintf(status.disc, sizeof status.disc, "%s", std::string(120, 'H').c_str());
    studio_set_status(&status, "");
    f = frame([&] { studio_draw_header(&ui, 1); });
    float s = studio_ui_scale(&ui);
    int text_left = 640, green_right = -1;
    for (int y = (int)(18 * s); y < (int)(30 * s); y++)
        for (int x = 200; x < 640; x++) {
            const uint8_t *p = &f[(size_t(y) * 640 + x) * 4];
            // White text is bright in both red and green, while the dot has little red, so the two
            // tests cannot take the same pixel.
            if (p[0] > 200 && p[1] > 200)
                text_left = std::min(text_left, x);
            if (p[0] < 60 && p[1] > 150 && p[2] < 100)
                green_right = std::max(green_right, x);
        }
    ASSERT_GE(green_right, 0) << "the ready dot";
    // 55 % of 640 is 352, so the text may begin no further left than about column 286.
    EXPECT_GE(text_left, 640 - (int)(0.55f * 640) - 2) << "the line shrunk into its column";
    // A dot that starts 12 units before the text and is 7 wide leaves a gap of 5.
    EXPECT_NEAR(text_left - green_right, (int)(5 * s), 3) << "the dot 12 units left of the text, 7 wide";
    // The status is held outside `ui` and outlives the fixture, so it is cleared by hand.
    studio_set_status(nullptr, "");
}
