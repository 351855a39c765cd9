/*
 * platform_reset.cpp: the layer's process-wide settings and latches put
 * back as a fresh process has them, for test binaries that run many cases
 * in one process. What a window owns is already released by
 * video_shutdown; these are what outlive it.
 */
#include "platform/platform_testing.h"

void platform_reset_for_tests(void)
{
    input_reset_events();
    video_reset_screen();
    video_reset_scene_settings();
    video_reset_frame_settings();
}
