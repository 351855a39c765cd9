/* uikit_test_window.h: the hidden window of the toolkit's drawing tests. */
#ifndef KIVO_TESTS_UIKIT_TEST_WINDOW_H
#define KIVO_TESTS_UIKIT_TEST_WINDOW_H

#include <stdlib.h>

#include "platform/platform.h"
#include "tools/fixture/fixture.h"

/* A hidden 640 x 480 window whose frames are captured at that size;
 * video_init's result. */
inline int ui_test_window_open(void)
{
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
