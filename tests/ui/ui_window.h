/* uikit_test_window.h: the hidden window of the toolkit's drawing tests. */
#ifndef KIVO_TESTS_UIKIT_TEST_WINDOW_H
#define KIVO_TESTS_UIKIT_TEST_WINDOW_H

#include <stdlib.h>

#include "platform/video.h"

/* A hidden 640 x 480 window whose frames are captured at that size;
 * video_init's result. */
inline int ui_test_window_open(void)
{
    setenv("KIVO_WINDOW_HIDDEN", "1", 1);
    setenv("KIVO_CAPTURE_SIZE", "640x480", 1);
    VideoConfig config = {};
    config.width = 640;
    config.height = 480;
    return video_init(&config);
}

inline void ui_test_window_close(void)
{
    video_shutdown();
    unsetenv("KIVO_CAPTURE_SIZE");
    unsetenv("KIVO_WINDOW_HIDDEN");
}
#endif
