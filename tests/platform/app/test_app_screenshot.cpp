/* Screenshots: the frame as an 8-bit RGBA PNG and one line on standard
 * output. */
#include "platform/app/app.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Draws a frame whose top half is red in a hidden window, saves it, then reads the file back in
// two ways: header bytes directly through be32, pixels through plat_load_png. A test calls start()
// to open the window and draw. be32 joins four bytes with the highest first, the order PNG uses,
// so 00 00 01 40 gives 320; the caller must make sure that at + 3 lies inside the buffer.
uint32_t be32(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

class Screenshot : public ::testing::Test {
  protected:
    void TearDown() override
    {
        if (started)
            video_shutdown();
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
    }
    void start(int width, int height)
    {
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
        VideoConfig config = {};
        config.width = width;
        config.height = height;
        ASSERT_EQ(video_init(&config), 0);
        // Set only once video_init has succeeded, so TearDown does not shut down a window that
        // never opened.
        started = true;
        const uint8_t red[4] = {255, 0, 0, 255};
        video_begin_frame();
        video_draw_quad(nullptr, 0, 0, 640, 240, 0, 0, 1, 1, red); /* the top half */
        video_end_frame();
    }
    FixtureTempDir dir;
    bool started = false;
};

} // namespace

TEST_F(Screenshot, FrameSizedRgbaPng)
{
    start(320, 200);
    int w = 0, h = 0;
    // The expected size comes from the video layer, not from the 320 by 200 asked for, so the
    // checks hold if the two differ.
    video_get_frame_size(&w, &h);
    std::string path = dir.file("shot one.png");
    // A file already at the path has to be replaced; the space in its name is why the shell
    // command below quotes it.
    dir.write("shot one.png", std::string("old contents"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(app_save_screenshot(path.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "saved " + path + "\n");

    std::vector<uint8_t> png = fixture_read_file(path);
    // 8 signature bytes plus the IHDR chunk (4 length, 4 type, 13 data, 4 checksum) make 33, so
    // the fixed offsets below, up to 25, are in range.
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), (uint32_t)w);
    EXPECT_EQ(be32(png, 20), (uint32_t)h);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 6) << "RGBA";
    if (fixture_have_tool("identify")) {
        std::string info = dir.file("identify.txt");
        ASSERT_EQ(fixture_run("identify -format '%w %h %z %[channels]' '" + path + "' > '" + info + "'"), 0);
        std::vector<uint8_t> text = fixture_read_file(info);
        EXPECT_EQ(std::string(text.begin(), text.end()),
                  std::to_string(w) + " " + std::to_string(h) + " 8 srgba");
    }
    int pw = 0, ph = 0;
    uint8_t *pixels = plat_load_png(path.c_str(), &pw, &ph);
    ASSERT_NE(pixels, nullptr);
    size_t middle = (size_t)pw / 2;
    EXPECT_EQ(pixels[middle * 4], 255) << "row 0 is the top of the frame, drawn red";
    // The last row starts (ph - 1) * pw pixels in, at 4 bytes each: for 320 by 200 this reads byte
    // (199 * 320 + 160) * 4 = 255360, a red channel.
    EXPECT_EQ(pixels[((size_t)(ph - 1) * pw + middle) * 4], 0) << "the bottom is not";
    free(pixels);
}

TEST_F(Screenshot, FailuresPrintNothing)
{
    // The capture spans start() too, so opening the window and drawing must also leave standard
    // output empty.
    testing::internal::CaptureStdout();
    EXPECT_EQ(app_save_screenshot(dir.file("before.png").c_str()), 0) << "no frame yet";
    start(160, 100);
    EXPECT_EQ(app_save_screenshot((dir.path() + "missing/folder/shot.png").c_str()), 0);
    EXPECT_EQ(app_save_screenshot(""), 0);
    EXPECT_EQ(app_save_screenshot(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
