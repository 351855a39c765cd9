/*
 * ui_strb_video.cpp: connects the movie player's drawing table to the
 * video layer's 2D quad batch and textures.
 */
#include "platform/video.h"
#include "ui/ui.h"

void ui_use_strb_video(void)
{
    StrbVideo video = {};
    video.create_texture = video_create_texture;
    video.free_texture = video_free_texture;
    video.draw_quad = video_draw_quad;
    video.draw_quad_gradient = video_draw_quad_gradient;
    video.draw_quad_sheared = video_draw_quad_sheared;
    video.fill_quad_points = video_fill_quad_points;
    video.set_virtual_screen = video_set_virtual_screen;
    strb_set_video(&video);
}
