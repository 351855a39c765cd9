/* ui_window.h: the hidden window of the toolkit's drawing tests. */
#ifndef KIVO_TESTS_UI_WINDOW_H
#define KIVO_TESTS_UI_WINDOW_H

#include <stdlib.h>

#include "platform/platform_testing.h"
#include "platform/video.h"
#include "tools/fixture/fixture.h"

/* A hidden 640 x 480 window whose frames are captured at that size, on
 * the platform layer's settings as a fresh process has them; video_init's
 * result. */
inline int ui_test_window_open(void)
{
    platform_reset_for_tests();
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    fixture_set_env("KIVO_CAPTURE_SIZE", "640x480");
    VideoConfig config = {};
    config.width = 640;
    config.height = 480;
    return video_init(&config);
}

inline void ui_test_window_close(void)
{
    video_shutdown();
    fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
    fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
}
#endif
