/*
 * bench_video.h: the hidden window and GL context the drawing benchmarks
 * draw in, opened and closed the same way by each.
 */
#ifndef KIVO_BENCH_VIDEO_H
#define KIVO_BENCH_VIDEO_H

#include "platform/video.h"
#include "tools/fixture/fixture.h"

#include <stdio.h>

/* Opens a hidden width x height window; `capture_size` ("640x480"), when
 * given, fixes the virtual screen's capture size. 1, or 0 with a line on
 * stderr when there is no GL context. */
static inline int bench_open_video(int width, int height, const char *capture_size)
{
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    if (capture_size)
        fixture_set_env("KIVO_CAPTURE_SIZE", capture_size);
    VideoConfig config = {};
    config.width = width;
    config.height = height;
    if (video_init(&config) != 0) {
        fprintf(stderr, "bench: no GL context (run under xvfb-run)\n");
        return 0;
    }
    return 1;
}

/* Closes what bench_open_video opened and drops the settings it made. */
static inline void bench_close_video(void)
{
    video_shutdown();
    fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
    fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
}

#endif
