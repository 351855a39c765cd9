/*
 * hud_support.h: the race display's tests: a hidden 640 x 480 window and
 * a test volume with the display package, the race fonts, the race text
 * and a course, and frame read-back inside rectangles.
 */
#ifndef KIVO_TESTS_PRESENT_HUD_SUPPORT_H
#define KIVO_TESTS_PRESENT_HUD_SUPPORT_H

#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"
#include "platform/platform_testing.h"
#include "platform/video.h"
#include "present/hud/hud_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_hud.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_window.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

/* The race fonts of the tests: "FC_26", "hn_20R", "VX8meter", "hb_24",
 * "FC_48", "VX8oddmeter", "hm_16", "Gaiji", "hc_20", "hn_14" in race.fnt
 * and "only_system" in system.fnt. */
inline void hud_test_add_files(FixtureVolume &fv, bool package = true, bool texts = true)
{
    /* Passing false leaves the package out of the volume, for a display that has to manage without
       it. */
    if (package)
        fv.add_path("/race_display/vx8/US/display.gpb", fixture_hud_display_gpb(16, 16), false);
    std::vector<FixtureFont> race;
    for (const char *name : {"FC_26", "hn_20R", "VX8meter", "hb_24", "FC_48", "VX8oddmeter", "hm_16", "Gaiji",
                             "hc_20", "hn_14"})
        race.push_back(fixture_hud_font(name));
    fv.add_path("/font/race.fnt", fixture_ft01_write(race), false);
    fv.add_path("/font/system.fnt", fixture_ft01_write({fixture_hud_font("only_system", 9)}), false);
    if (texts)
        fv.add_path("/rtext/raceUS.rt2",
                    fixture_hud_race_text({{"RaceStart", "START"},
                                           {"WordOfSectionTime", "S"},
                                           {"WordOfLap", "Lap"},
                                           {"WordOfLaps", "Laps"},
                                           {"TireShort_01", "SH"},
                                           {"TireShort_02", "SM"},
                                           {"Penalty", "%d%n%s sec"},
                                           {"RaceInfoFormat", "%s|%s|%s"},
                                           {"ARCADE_SINGLE_RACE", "Single"}}),
                    false);
    /* The picture tests derive their marker positions from these numbers, for example 60 and 50 as
       half the frame size, so changing them moves the expected rectangles. */
    FixtureCourseMap map;
    uint8_t grey[3] = {90, 90, 90}, blue[3] = {10, 20, 200};
    map.frame_width = 120;
    map.frame_height = 100;
    map.rotation = 90.0f;
    map.scale = 1.0f;
    map.image = fixture_hud_picture(64, 32, grey);
    map.picture = fixture_hud_picture(32, 16, blue);
    fv.add_path("/crs/oval", fixture_hud_course(map), false);
    /* A course entry that exists but holds nothing except 200 zero bytes. */
    fv.add_path("/crs/tiny", std::vector<uint8_t>(200, 0), false);
    std::vector<uint8_t> late = fixture_hud_course(map);
    uint32_t near_end = uint32_t(late.size() - 100);
    /* Replaces the 32-bit word at byte 132 with the file size less 100, so a 5000-byte course
       would hold 4900 there. The rest of the file stays as in the oval course. */
    memcpy(&late[132], &near_end, 4);
    fv.add_path("/crs/late", late, false);
}

/* A window, a volume and a display record over it. */
class HudTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        hud_set_widescreen(0);
        /* hud_state is shared by all tests in the process, so it is reset here to keep one test's
           settings out of the next. */
        hud_state.alpha = 1.0f;
        hud_state.offset_y = 0.0f;
        hud_state.spacing = 0.0f;
        FixtureVolume fv;
        /* Virtual, so a derived fixture can choose the files; it has to run before build() turns
           them into the volume image. */
        add_files(fv);
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        ASSERT_NE(volume, nullptr);
    }
    void TearDown() override
    {
        /* Released in reverse order of creation: the display before the volume it was created
           from, and both before the window closes. This also runs after a failed SetUp, and hud is
           still null when create() was not called. */
        hud_destroy(hud);
        disc_close_volume(volume);
        free(pixels);
        hud_set_widescreen(0);
        ui_test_window_close();
    }
    virtual void add_files(FixtureVolume &fv) { hud_test_add_files(fv); }

    /* Kept apart from SetUp so that a test can change files or settings before the display is
       built. A failed check returns from this helper, not from the calling test. */
    void create()
    {
        hud = hud_create(volume);
        ASSERT_NE(hud, nullptr);
    }

    /* Runs the drawing on a black frame and reads the frame back. */
    template <typename F> void frame(F draw)
    {
        video_begin_frame();
        video_set_virtual_screen(640.0f, 480.0f);
        draw();
        /* Queued quads must be drawn before the frame is read, or they would be absent from the
           pixels. */
        video_flush_quads();
        /* The drawing may have switched to another virtual screen, such as the split view's, so
           the full one is restored. */
        video_set_virtual_screen(640.0f, 480.0f);
        /* Frees the previous frame; pointers obtained from at() do not survive the next call. */
        free(pixels);
        pixels = video_read_frame(&width, &height);
        ASSERT_NE(pixels, nullptr);
        /* The rectangles in the tests are in 640 x 480 units and are used directly as pixel
           positions, so the frame must have that size. */
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        video_end_frame();
    }

    /* Four bytes per pixel, rows from the top: at(10, 2) in a 640-wide frame is byte (2 x 640 +
       10) x 4 = 5160. Needs a completed frame() and coordinates inside it, as nothing is checked
       here. */
    const uint8_t *at(int x, int y) const { return pixels + ((size_t)y * width + x) * 4; }

    /* Every pixel of the rectangle (inset by one on scaled edges) within
     * `tolerance` of the colour; the frame is kept as a PNG when not. */
    void expect_rect(int x0, int y0, int x1, int y1, const uint8_t rgb[3], int tolerance = 2)
    {
        int bad = 0, bx = 0, by = 0;
        /* x1 and y1 are exclusive, so 1..99 covers 98 pixels. Alpha is not compared. */
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const uint8_t *p = at(x, y);
                if (abs(p[0] - rgb[0]) > tolerance || abs(p[1] - rgb[1]) > tolerance || abs(p[2] - rgb[2]) > tolerance) {
                    /* Counts every mismatch but remembers the position of the first, for the
                       message. */
                    if (!bad++) {
                        bx = x;
                        by = y;
                    }
                }
            }
        EXPECT_EQ(bad, 0) << "rect " << x0 << "," << y0 << ".." << x1 << "," << y1 << ": first at " << bx << ","
                          << by << " is " << int(at(bx, by)[0]) << " " << int(at(bx, by)[1]) << " "
                          << int(at(bx, by)[2]) << ", expected " << int(rgb[0]) << " " << int(rgb[1]) << " "
                          << int(rgb[2]);
        /* One picture per test, taken at its first mismatch; later failures do not overwrite it. */
        if (bad && !saved) {
            std::string name = std::string("hud_") +
                               testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            stbi_write_png(name.c_str(), width, height, 4, pixels, width * 4);
            saved = true;
        }
    }
    void expect_element(int element, int x0, int y0, int x1, int y1)
    {
        uint8_t rgb[3];
        fixture_hud_element_colour(element, rgb);
        expect_rect(x0, y0, x1, y1, rgb);
    }
    /* The element's colour modulated by an RGB colour. */
    void expect_tinted(int element, const uint8_t tint[3], int x0, int y0, int x1, int y1)
    {
        uint8_t rgb[3];
        fixture_hud_element_colour(element, rgb);
        for (int i = 0; i < 3; i++)
            rgb[i] = uint8_t((rgb[i] * tint[i] + 127) / 255);
        expect_rect(x0, y0, x1, y1, rgb, 3);
    }

    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    RaceHud *hud = nullptr;
    /* Owned by the fixture: the last frame read back, replaced by frame() and freed in TearDown. */
    uint8_t *pixels = nullptr;
    int width = 0, height = 0;
    bool saved = false;
};

#endif
