/*
 * screens_picture.h: the race screens' drawing tests: a hidden 640 x 480
 * window with the movie player drawing through the video layer, and one
 * frame drawn over black and read back (kept as a PNG by the caller on a
 * failure).
 */
#ifndef KIVO_TESTS_PRESENT_SCREENS_PICTURE_H
#define KIVO_TESTS_PRESENT_SCREENS_PICTURE_H

#include "platform/video.h"
#include "tests/ui/ui_window.h"
#include "ui/strb/strb.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <stdlib.h>

class ScreenPictureTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(ui_test_window_open(), 0);
        ui_use_strb_video();
    }
    void TearDown() override
    {
        strb_set_video(nullptr);
        ui_test_window_close();
    }
    /* The RGBA frame after `draw` (caller frees), null when unreadable. */
    template <typename F> uint8_t *frame(F draw)
    {
        video_begin_frame();
        draw();
        video_flush_quads();
        int w = 0, h = 0;
        uint8_t *pixels = video_read_frame(&w, &h);
        video_end_frame();
        if (pixels && (w != 640 || h != 480)) {
            free(pixels);
            return nullptr;
        }
        return pixels;
    }
};

#endif
