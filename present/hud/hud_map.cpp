/*
 * hud_map.cpp: the course map of the race display and of the race
 * monitor, from the course file's VXCM block, and the course picture the
 * same file carries; loading it also starts the display's race afresh.
 */
#include "present/hud/hud_local.h"

#include "disc/fs/disc_fs.h"
#include "menu/menu.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns the bytes of a course file into the map fields and the two textures of a RaceHud, and
// draws the map with its cars in two layouts. hud_load_course_map has to run before either draw:
// it clears the last race, reads the file and passes the bytes through hud_read_course to
// hud_parse_course, which yields plain values and offsets. The draws do nothing while map_texture
// is null. Both place cars with hud_map_project, so origin, scale and rotation must belong to the
// same course as the texture.
enum {
    HUD_COURSE_MIN_SIZE = 256,
    HUD_COURSE_PICTURE_OFFSET = 196
};

// Builds the value byte by byte, low byte first, so alignment and host byte order do not matter:
// 34 12 00 00 gives 0x1234.
static uint32_t hud_u32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

void hud_reset_race_state(RaceHud *hud)
{
    memset(hud->messages, 0, sizeof hud->messages);
    // The clock goes back to 0 together with the queue times; an old message_next_free kept
    // against a fresh clock would hold back the first queued message.
    hud->message_clock = hud->message_next_free = hud->message_last_start = 0.0f;
    hud->icon_car = -1;
    video_free_texture(hud->map_texture);
    video_free_texture(hud->course_picture);
    // Cleared after the release, so the draws stop using the freed textures.
    hud->map_texture = hud->course_picture = nullptr;
    hud->display_alpha = 1.0f;
    hud->display_fade_rate = 0.0f;
    hud->finish_seen = 0;
    hud->hint_fade = 0.0f;
    hud->hint_blink.value = 0.0f;
    hud->banner_text = nullptr;
}

// Returns 1 when the map block is found, but picture_offset can be set even when the result is 0.
// out must be valid, as it is cleared before any check.
int hud_parse_course(const uint8_t *bytes, uint64_t size, HudCourseMap *out)
{
    memset(out, 0, sizeof *out);
    // The size limit also keeps the four-byte read at offset 196 inside the buffer.
    if (!bytes || size < HUD_COURSE_MIN_SIZE)
        return 0;
    uint32_t picture = hud_u32(bytes + HUD_COURSE_PICTURE_OFFSET);
    if (picture != 0 && picture < size)
        out->picture_offset = picture;
    MenuCourseMapBlock block;
    if (!menu_parse_course_map(bytes, size, &block))
        return 0;
    out->found = 1;
    out->frame_width = block.area_w;
    out->frame_height = block.area_h;
    out->origin_x = block.centre_x;
    out->origin_z = block.centre_y;
    out->scale = block.scale;
    out->rotation = block.rotation;
    out->image_offset = block.picture ? (uint64_t)(block.picture - bytes) : 0;
    return 1;
}

/* The map fields and textures of a course file image: 1 when a VXCM
 * block was found. */
static int hud_read_course(RaceHud *hud, const uint8_t *bytes, uint64_t size)
{
    HudCourseMap map;
    int found = hud_parse_course(bytes, size, &map);
    // Taken before found is tested, so a file without a map block can still supply its course
    // picture.
    if (map.picture_offset)
        hud->course_picture = hud_texture_from_tex1(bytes + map.picture_offset, size - map.picture_offset,
                                                    &hud->picture_width, &hud->picture_height);
    if (!found)
        return 0;
    hud->frame_width = map.frame_width;
    hud->frame_height = map.frame_height;
    hud->origin_x = map.origin_x;
    hud->origin_z = map.origin_z;
    hud->map_scale = map.scale;
    hud->map_rotation = map.rotation;
    if (map.image_offset)
        hud->map_texture =
            hud_texture_from_tex1(bytes + map.image_offset, size - map.image_offset, &hud->map_width, &hud->map_height);
    return 1;
}

void hud_load_course_map(RaceHud *hud, const char *course)
{
    if (!hud)
        return;
    // Runs before the name is tested, so a null course or a failed read leaves no map instead of
    // the last one.
    hud_reset_race_state(hud);
    if (!course)
        return;
    char path[64];
    snprintf(path, sizeof path, "/crs/%s", course);
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(hud->volume, path, &size);
    if (!bytes)
        return;
    // A file below the minimum size is passed over silently; the message is for a large enough
    // file without a map block.
    if (size >= HUD_COURSE_MIN_SIZE && !hud_read_course(hud, bytes, size))
        fprintf(stderr, "hud: no map in %s\n", path);
    free(bytes);
}

/* A car's place on the map, relative to the map frame's centre. */
static void hud_map_project(const RaceHud *hud, float x, float z, float *mx, float *my)
{
    // Degrees to radians, with the scale folded into sine and cosine. At 90 degrees and scale 0.1,
    // a car 100 units along x from the origin lands at about (0, 10).
    float r = hud->map_rotation * 3.14159265358979f / 180.0f;
    float c = cosf(r) * hud->map_scale, s = sinf(r) * hud->map_scale;
    float dx = x - hud->origin_x, dz = z - hud->origin_z;
    *mx = dx * c - dz * s;
    *my = dz * c + dx * s;
}

static int32_t hud_map_count(const HudFrame *frame)
{
    int32_t n = frame->map_cars;
    return n < 0 ? 0 : n > HUD_MAP_CARS ? HUD_MAP_CARS : n;
}

static void hud_draw_marker(RaceHud *hud, const HudFrame *frame, int32_t car, int32_t element, float cx, float cy,
                            int black, float pass_alpha)
{
    const HudElement *e = hud_element(hud, element);
    // A value that differs from itself is NaN, so a car without a usable position gets no marker.
    if (!e || !(frame->car_x[car] == frame->car_x[car]) || !(frame->car_z[car] == frame->car_z[car]))
        return;
    float mx, my;
    hud_map_project(hud, frame->car_x[car], frame->car_z[car], &mx, &my);
    // A car in state 2 is drawn at half strength: 255 * 1.0 * 0.5 is cut to 127.
    float a = 255.0f * pass_alpha * (frame->car_state[car] == 2 ? 0.5f : 1.0f);
    uint8_t c[4];
    int v = black ? 0 : 255;
    hud_rgba(c, v, v, v, a >= 255.0f ? 255 : a > 0.0f ? (int)a : 0);
    hud_draw_element_uv(hud, element, cx + mx - (float)e->width / 2.0f, cy + my - (float)e->height / 2.0f,
                        (float)e->width, (float)e->height, 0.0f, 0.0f, 1.0f, 1.0f, c);
}

void hud_draw_course_map(RaceHud *hud, const HudFrame *frame, float blink)
{
    if (!hud || !frame || !hud->map_texture)
        return;
    // The centre lies 24 units right of half the frame width; a single widescreen view moves it 96
    // further left, the same edge shift hud_place uses.
    float cx = (float)hud->frame_width / 2.0f + (!frame->split_screen && hud_state.widescreen ? -72.0f : 24.0f);
    float cy = (float)hud->frame_height / 2.0f + (frame->split_screen ? 52.0f : 96.0f);
    int32_t own = frame->split_screen ? frame->own_car : 0;
    int32_t n = hud_map_count(frame);
    // The range test on own comes first because it guards the index into car_state.
    int own_drawn = own >= 0 && own < n && (frame->car_state[own] == 2 || frame->car_state[own] == 3);
    if (own_drawn)
        hud_draw_marker(hud, frame, own, HUD_EL_POINT_TARGET, cx, cy, 1, 1.0f);
    uint8_t white[4] = {255, 255, 255, 255}, c[4];
    memcpy(c, white, 4);
    float a = (float)c[3] * hud_state.alpha;
    // This quad does not pass through hud_draw_element_uv, so the alpha factor and the vertical
    // offset are applied here by hand.
    c[3] = (uint8_t)(a >= 255.0f ? 255 : a > 0.0f ? a : 0);
    video_draw_quad(hud->map_texture, cx - (float)hud->map_width / 2.0f,
                    cy - (float)hud->map_height / 2.0f + hud_state.offset_y, (float)hud->map_width,
                    (float)hud->map_height, 0.0f, 0.0f, 1.0f, 1.0f, c);
    for (int32_t i = 0; i < n; i++)
        if (i != own && (frame->car_state[i] == 2 || frame->car_state[i] == 3))
            hud_draw_marker(hud, frame, i, HUD_EL_POINT_RIVAL, cx, cy, 0, 1.0f);
    // The black marker went down before the picture and this white one goes on top of it; blink
    // moves its strength between 0.3 and 1.0, so it never vanishes.
    if (own_drawn)
        hud_draw_marker(hud, frame, own, HUD_EL_POINT_TARGET, cx, cy, 0, hud_clamp(blink, 0.0f, 1.0f) * 0.7f + 0.3f);
}

void hud_draw_monitor_map(RaceHud *hud, const HudFrame *frame, float centre_x, float centre_y, float box,
                          const int32_t *letters, int32_t highlighted, float alpha)
{
    if (!hud || !frame || !hud->map_texture || !(alpha > 0.0f))
        return;
    float a = fminf(alpha, 1.0f);
    video_set_virtual_screen(640.0f, 480.0f);
    // The fade is already in the colours, and hud_draw_string multiplies by this factor again, so
    // it must be 1.
    hud_state.alpha = 1.0f;
    float fw = hud->frame_width > 0 ? box / (float)hud->frame_width : 1.0f;
    float fh = hud->frame_height > 0 ? box / (float)hud->frame_height : 1.0f;
    // Fits the frame into the box without enlarging it, then takes 65 percent. A box of 200 and a
    // 400 x 250 frame give 0.65 * 0.5 = 0.325.
    float t = 0.65f * fminf(fminf(fh, fw), 1.0f);
    uint8_t white[4] = {255, 255, 255, (uint8_t)(a * 255.0f)};
    float w = (float)hud->map_width * t, h = (float)hud->map_height * t;
    video_draw_quad(hud->map_texture, centre_x - w / 2.0f, centre_y - h / 2.0f, w, h, 0.0f, 0.0f, 1.0f, 1.0f, white);
    HudFont *font = hud_get_font(hud, "hn_20R");
    if (!font)
        return;
    int32_t n = hud_map_count(frame);
    uint8_t orange[4] = {255, 153, 0, white[3]};
    for (int pass = 0; pass < 2; pass++)
        for (int32_t i = 0; i < n; i++) {
            // The first pass draws the other cars and the second the highlighted one, which
            // therefore lies on top.
            if ((i == highlighted) != (pass == 1))
                continue;
            if (frame->car_state[i] != 2 && frame->car_state[i] != 3)
                continue;
            float mx, my;
            hud_map_project(hud, frame->car_x[i], frame->car_z[i], &mx, &my);
            int32_t letter = letters ? letters[i] : 0;
            // Values 0 to 5 give A to F; a value outside that range, or a null letters array,
            // gives A.
            char text[2] = {(char)('A' + (letter >= 0 && letter <= 5 ? letter : 0)), 0};
            hud_draw_string(font, centre_x + mx * t, centre_y + my * t, 3, pass ? orange : white, text);
        }
}
