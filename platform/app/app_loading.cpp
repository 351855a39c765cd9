/*
 * app_loading.cpp: the frame clock and the loading pump that keeps a
 * covered screen alive while a slow loader works on the main thread.
 */
#include "platform/app/app_local.h"

#include <stdio.h>
#include <stdlib.h>

/* Loading frames come at most this often: a loader's progress calls are
 * far more frequent than frames are worth drawing. */
static const uint64_t app_loading_gap_ns = 16000000;

static uint64_t app_frame_clock;

uint64_t app_frame_clock_ns(void)
{
    return app_frame_clock;
}

void app_stamp_frame_clock(void)
{
    app_frame_clock = plat_now_ns();
}

void app_loading_frame(void *user)
{
    /* only while the fade covers the screen and is not leaving, and only
     * with a window to draw in (a loader may run before video is up) */
    if (app_loading_fade_state() != 1 || !video_get_window())
        return;
    uint64_t now = plat_now_ns();
    uint64_t gap = now - app_frame_clock;
    if (gap < app_loading_gap_ns)
        return;
    if (getenv("KIVO_LOADING_TRACE"))
        fprintf(stderr, "loading work frame: gap=%.3f ms\n", (double)gap / 1e6);
    app_pump_window();
    video_set_menu_pacing(1);
    video_set_ui_stretch(1);
    video_begin_frame();
    app_loading_fade_draw();
    video_end_frame();
    app_stamp_frame_clock();
}
