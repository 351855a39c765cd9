/*
 * pages_tiles.cpp: the room's preview tiles, a picture of the studio car
 * in each theme and light colour, rendered one a frame while a room row
 * of GENERAL is under the cursor. A tile borrows the studio's showroom:
 * its camera, field of view and backdrop are given back before the
 * studio draws its own frame, so the room never shows a tile's camera.
 */
#include "frontend/studio/pages/pages.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Keeps a cache of preview textures, one per theme and light colour, valid for one car and one
// raster width. The render call waits until the car has been ready for a while, then fills the
// first empty slot of a priority list, at most one per call. An empty slot means still to be made,
// so a failed draw is simply tried again. Changing the car or width empties the cache, and
// studio_tiles_free resets it all.
enum { STUDIO_TILE_WAIT_FRAMES = 40, STUDIO_TILE_CAR_BYTES = 48 };

static struct {
    VideoTexture *tiles[2][STUDIO_LIGHTS];
    char car[STUDIO_TILE_CAR_BYTES];
    int32_t width;
    int32_t frames; /* frames since the car was shown */
} studio_tiles;

static int studio_tile_light(int light)
{
    // The second remainder brings negative input into range: with 10 lights, -1 becomes -1 + 10 =
    // 9 and 10 becomes 0.
    return ((light % STUDIO_LIGHTS) + STUDIO_LIGHTS) % STUDIO_LIGHTS;
}

static int studio_tile_row(int32_t row)
{
    return row == STUDIO_ROW_THEME || row == STUDIO_ROW_LIGHT || row == STUDIO_ROW_SCENE;
}

// Lists theme and light pairs, most urgent first, and returns their count. The row's own tiles
// lead, then all lights of the current theme, then the other theme. Pairs may repeat, so out needs
// room for 2 * STUDIO_LIGHTS + 3.
int studio_tiles_wanted(int32_t row, int dark, int light, int32_t out[][2])
{
    if (!studio_tile_row(row))
        return 0;
    dark = dark != 0;
    light = studio_tile_light(light);
    int n = 0;
    auto add = [&](int d, int l) {
        out[n][0] = d;
        out[n][1] = studio_tile_light(l);
        n++;
    };
    if (row == STUDIO_ROW_THEME) {
        add(0, light);
        add(1, light);
    } else if (row == STUDIO_ROW_SCENE) {
        add(dark, light);
    } else {
        add(dark, light - 1);
        add(dark, light);
        add(dark, light + 1);
    }
    for (int i = 0; i < STUDIO_LIGHTS; i++)
        add(dark, light + i);
    for (int i = 0; i < STUDIO_LIGHTS; i++)
        add(!dark, light + i);
    return n;
}

VideoTexture *studio_preview_tile(int dark, int light)
{
    return studio_tiles.tiles[dark != 0][studio_tile_light(light)];
}

int32_t studio_tiles_width(void)
{
    return studio_tiles.width;
}

static void studio_tiles_drop(void)
{
    for (auto &theme : studio_tiles.tiles)
        for (VideoTexture *&tile : theme) {
            video_free_texture(tile);
            // Null marks the slot as unrendered; a stale pointer would be shown again after its
            // texture was freed.
            tile = nullptr;
        }
}

void studio_tiles_free(void)
{
    studio_tiles_drop();
    studio_tiles.car[0] = 0;
    studio_tiles.width = 0;
    studio_tiles.frames = 0;
}

// Theme and light rows test only the last of their leading tiles in the wanted order.
int studio_tiles_preparing(int32_t row, int dark, int light)
{
    if (row == STUDIO_ROW_THEME)
        return !studio_preview_tile(1, light);
    if (row == STUDIO_ROW_LIGHT)
        return !studio_preview_tile(dark, light + 1);
    /* the Room shows its own tile */
    return row == STUDIO_ROW_SCENE && scene_selected() == 0 && !studio_preview_tile(dark, light);
}

int studio_render_preview_tile(Showroom *showroom, const char *car, int32_t raster_width, int32_t row, int dark,
                               int light, const float car_pivot[3], float car_angle, const float eye[3],
                               const float target[3], float fov)
{
    if (!studio_tile_row(row))
        return 0;
    if (!showroom || !car || app_showroom_poll_car(showroom, car) != 1) {
        // Restarts the wait, so the frames counted are consecutive ones with the car ready.
        studio_tiles.frames = 0;
        return 0;
    }
    // Compares only the 47 characters the buffer can hold. Otherwise a longer code would never
    // match its stored copy and the cache would be dropped on every call.
    if (strncmp(studio_tiles.car, car, sizeof studio_tiles.car - 1) != 0 || studio_tiles.width != raster_width) {
        studio_tiles_drop();
        snprintf(studio_tiles.car, sizeof studio_tiles.car, "%s", car);
        studio_tiles.width = raster_width;
    }
    // The first 40 calls with the car ready only count; the next one may render.
    if (studio_tiles.frames < STUDIO_TILE_WAIT_FRAMES) {
        studio_tiles.frames++;
        return 0;
    }
    int32_t wanted[2 * STUDIO_LIGHTS + 3][2];
    int count = studio_tiles_wanted(row, dark, light, wanted), next = -1;
    for (int i = 0; i < count && next < 0; i++)
        if (!studio_tiles.tiles[wanted[i][0]][wanted[i][1]])
            next = i;
    if (next < 0)
        return 0;
    int tile_dark = wanted[next][0], tile_light = wanted[next][1];
    float tile_eye[3], tile_target[3], rgb[3];
    studio_camera_start_framing(car_pivot, car_angle, tile_eye, tile_target);
    app_showroom_set_view(showroom, tile_eye, tile_target, car_pivot, car_angle, 32.0f);
    studio_light_rgb(tile_light, rgb);
    app_showroom_set_backdrop(showroom, tile_dark, rgb);
    video_begin_frame();
    video_begin_scene();
    video_set_virtual_screen((float)raster_width, 448.0f);
    app_showroom_draw(showroom, car, scene_is_live() ? 0.05f : 0.0f);
    video_end_scene();
    int drawn = app_showroom_drawn(showroom);
    if (drawn) {
        VideoTexture **tile = &studio_tiles.tiles[tile_dark][tile_light];
        *tile = video_grab_region(*tile, 0, 0, (float)raster_width, 448.0f);
    }
    // Runs whether or not the tile was drawn, so an early return must not be added between the
    // view change above and here.
    studio_light_rgb(light, rgb);
    app_showroom_set_backdrop(showroom, dark, rgb);
    app_showroom_set_view(showroom, eye, target, car_pivot, car_angle, fov);
    return drawn;
}
