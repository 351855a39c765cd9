/*
 * menu_course_map.cpp: the two widget kinds of the data logger that the
 * toolkit hands to its host, and the course map: the course's picture
 * from its course file, with the span of the lap the logger graph shows
 * painted over the track and a marker at the graph's cursor.
 *
 * Course file "/crs/<label>": at least 256 bytes; the u32 at 132 is the
 * offset o of the map block ("VXCM"), which must leave 128 bytes:
 *   +16 i32 area width, +20 i32 area height, +24 f32 centre x, +28 f32
 *   centre y, +32 f32 scale, +36 f32 rotation (degrees), +40 u32 picture
 *   offset (a Tex1 set, from o), +44 u32 cross-section count, +48 u32
 *   cross-section offset (from o; count x four f32: x1, y1, x2, y2).
 * Everything little-endian; a bad part of the block leaves that part out.
 */
#include "menu/menu_local.h"

#include "disc/asset/disc_asset.h"
#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// MAP_LABEL_MAX counts the terminator, so a label keeps at most 31 characters. MAP_SECTIONS_MIN is
// 2 because positions are blended between neighbouring cross-sections, and MAP_SECTIONS_MAX keeps
// the table under 1 MiB.
enum {
    MAP_FILE_MIN = 256,
    MAP_BLOCK_WORD = 132,
    MAP_BLOCK_MIN = 128,
    MAP_SECTIONS_MIN = 2,
    MAP_SECTIONS_MAX = 65535,
    MAP_LABEL_MAX = 32,
};

// Red, green, blue and alpha, used when the layout gives no full set of four numbers. The alpha
// here is still multiplied by the face's own.
static const uint8_t MAP_COURSE_COLOUR[4] = {255, 255, 255, 203};
static const uint8_t MAP_SECTOR_COLOUR[4] = {220, 176, 47, 178};

// The one loaded course. It owns both textures and the sections array, and all zero means nothing
// is loaded. section_count is raised only after sections is filled, so a count of 2 or more
// guarantees a readable array, and the drawing code tests just the count.
typedef struct MenuCourseMap {
    char label[MAP_LABEL_MAX];
    VideoTexture *picture;
    int32_t picture_w, picture_h;
    int32_t area_w, area_h;
    float centre_x, centre_y, scale, rotation;
    float *sections; /* count x (x1, y1, x2, y2) */
    uint32_t section_count;
    VideoTexture *marker;
    int32_t marker_w, marker_h;
} MenuCourseMap;

static MenuCourseMap g_map;

// Built byte by byte because the map block may start at any offset, aligned or not. The casts come
// before the shifts so that a top byte of 128 or more does not overflow a signed int.
static uint32_t map_u32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static float map_f32(const uint8_t *p)
{
    uint32_t bits = map_u32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

/* The first picture of a Tex1 set as a texture with its size. */
static VideoTexture *map_texture(const uint8_t *bytes, uint64_t size, int32_t *w, int32_t *h)
{
    AssetTexture *textures = nullptr;
    int count = asset_decode_tex1(bytes, size, &textures);
    if (count < 1)
        return nullptr;
    VideoTexture *texture = video_create_texture((int)textures[0].used_width, (int)textures[0].used_height,
                                                 textures[0].pixels);
    // The size is written only along with a real texture, so on failure the caller's width and
    // height keep their old values.
    if (texture) {
        *w = (int32_t)textures[0].used_width;
        *h = (int32_t)textures[0].used_height;
    }
    asset_free_textures(textures, count);
    return texture;
}

void menu_free_course_map(void)
{
    video_free_texture(g_map.picture);
    video_free_texture(g_map.marker);
    free(g_map.sections);
    // Clearing the label along with the pointers makes the next load of a named course start
    // afresh, and makes a second call harmless to the sections array.
    g_map = MenuCourseMap{};
}

static void map_load_marker(MenuHost *host)
{
    uint64_t size = 0, image_size = 0;
    uint8_t *package = (uint8_t *)disc_read_file(host->disc, "/race_display/vx8/US/display.gpb", &size);
    uint8_t *image = package ? ui_package_read(package, size, "image/point_target.png", &image_size) : nullptr;
    if (image)
        g_map.marker = map_texture(image, image_size, &g_map.marker_w, &g_map.marker_h);
    free(image);
    free(package);
}

// Returns 1 once the block itself is found, even if its picture or sections are left out as null.
// The pointers in out lead into file, so the caller must keep the file until it has taken what it
// needs.
int menu_parse_course_map(const uint8_t *file, uint64_t size, MenuCourseMapBlock *out)
{
    *out = MenuCourseMapBlock{};
    if (!file || size < MAP_FILE_MIN)
        return 0;
    uint64_t o = map_u32(file + MAP_BLOCK_WORD);
    // o is 64 bits wide, so adding to a large u32 offset cannot wrap past the test. The bound is
    // strict: in a 1000-byte file the block may start at 871 at the latest, since 872 + 128
    // reaches the end.
    if (o == 0 || o + MAP_BLOCK_MIN >= size || memcmp(file + o, "VXCM", 4) != 0)
        return 0;
    const uint8_t *b = file + o;
    out->area_w = (int32_t)map_u32(b + 16);
    out->area_h = (int32_t)map_u32(b + 20);
    out->centre_x = map_f32(b + 24);
    out->centre_y = map_f32(b + 28);
    out->scale = map_f32(b + 32);
    out->rotation = map_f32(b + 36);
    uint64_t picture = o + map_u32(b + 40);
    // The block holds no length for the picture, so the decoder is given everything up to the end
    // of the file.
    if (picture < size) {
        out->picture = file + picture;
        out->picture_size = size - picture;
    }
    uint64_t count = map_u32(b + 44), at = o + map_u32(b + 48);
    // The test at <= size must come before size - at, which would otherwise wrap to a huge number.
    // With 100 bytes left, 6 sections (96 bytes) pass and 7 (112 bytes) drop the whole table.
    if (count >= MAP_SECTIONS_MIN && count <= MAP_SECTIONS_MAX && at <= size && count * 16 <= size - at) {
        out->sections = file + at;
        out->section_count = (uint32_t)count;
    }
    return 1;
}

// Overwrites the pointers in g_map without releasing them, so menu_free_course_map must have run
// first, as it does in menu_load_course_map.
static void map_take_block(const MenuCourseMapBlock *block)
{
    g_map.area_w = block->area_w;
    g_map.area_h = block->area_h;
    g_map.centre_x = block->centre_x;
    g_map.centre_y = block->centre_y;
    g_map.scale = block->scale;
    g_map.rotation = block->rotation;
    if (block->picture)
        g_map.picture = map_texture(block->picture, block->picture_size, &g_map.picture_w, &g_map.picture_h);
    if (!block->sections)
        return;
    g_map.sections = (float *)malloc((size_t)block->section_count * 16);
    if (!g_map.sections)
        return;
    for (size_t i = 0; i < (size_t)block->section_count * 4; i++)
        g_map.sections[i] = map_f32(block->sections + i * 4);
    // Set last, so a failed allocation leaves the count at 0 and the map is drawn as a picture
    // without span or marker.
    g_map.section_count = block->section_count;
}

void menu_load_course_map(MenuHost *host)
{
    const char *label = menu_logger_summary()->course;
    // This runs on every draw, so an unchanged label must return early. Comparing 31 characters
    // matches what g_map.label can hold; a longer label, stored cut short, would otherwise differ
    // each time and reload the files.
    if (!host || strncmp(g_map.label, label, MAP_LABEL_MAX - 1) == 0)
        return;
    menu_free_course_map();
    map_load_marker(host);
    // Has to follow menu_free_course_map, which clears the label. It is stored before the course
    // file is read, so a missing or bad file is not tried again on every draw.
    snprintf(g_map.label, sizeof g_map.label, "%s", label);
    if (!g_map.label[0])
        return;
    char path[64];
    snprintf(path, sizeof path, "/crs/%s", g_map.label);
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)disc_read_file(host->disc, path, &size);
    MenuCourseMapBlock block;
    if (menu_parse_course_map(file, size, &block))
        map_take_block(&block);
    // The block points into this buffer, and map_take_block has already decoded the picture and
    // copied the sections out of it.
    free(file);
}

/* Entry i's four floats blended toward entry i + 1 by t. */
static void map_blend(uint32_t i, float t, float out[4])
{
    // Reads entry i + 1 as well, so i may be at most section_count - 2.
    const float *a = g_map.sections + (size_t)i * 4, *b = a + 4;
    for (int k = 0; k < 4; k++)
        out[k] = a[k] + (b[k] - a[k]) * t;
}

// Cross-sections are spread evenly over the lap, the first at 0 and the last at lap_length. With 5
// sections and a lap of 4000, d = 1500 gives f = 1.5: halfway between entries 1 and 2. Needs at
// least two sections and a nonzero lap_length.
static void map_section_at(float d, float lap_length, float out[4], uint32_t *index)
{
    float f = (float)(g_map.section_count - 1) * d / lap_length;
    // Limits the index, not the fraction. At the end of that lap f is 4, so i becomes 3 and the
    // fraction 1, which lands on the last entry without reading past it. NaN is caught first
    // because converting it to an integer is undefined.
    int64_t i = isnan(f) ? 0 : f < 0 ? 0 : f > (float)(g_map.section_count - 2) ? g_map.section_count - 2 : (int64_t)f;
    map_blend((uint32_t)i, f - (float)i, out);
    if (index)
        *index = (uint32_t)i;
}

void menu_course_map_point(float distance, float lap_length, float out[4])
{
    if (g_map.section_count < MAP_SECTIONS_MIN) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    map_section_at(distance, lap_length, out, nullptr);
}

// Takes a point of the course to the screen: shift by the course centre, rotate and scale, then
// shift to (cx, cy). With rotation 90 and scale 2, a point 10 along x from the centre ends up 20
// along y from cy.
static void map_transform(float cx, float cy, float px, float py, float *out_x, float *out_y)
{
    float a = g_map.rotation * 3.1415927f / 180.0f;
    float c = cosf(a) * g_map.scale, s = sinf(a) * g_map.scale;
    float dx = px - g_map.centre_x, dy = py - g_map.centre_y;
    *out_x = c * dx - s * dy + cx;
    *out_y = c * dy + s * dx + cy;
}

static void map_fill_step(float cx, float cy, const float from[4], const float to[4], const uint8_t colour[4])
{
    // The corners go in as a zigzag, first and second point of one section and then of the next,
    // not around the outline.
    float p[8];
    map_transform(cx, cy, from[0], from[1], &p[0], &p[1]);
    map_transform(cx, cy, from[2], from[3], &p[2], &p[3]);
    map_transform(cx, cy, to[0], to[1], &p[4], &p[5]);
    map_transform(cx, cy, to[2], to[3], &p[6], &p[7]);
    video_fill_quad_points(p, colour);
}

// Fills the track from one distance to another, one quad per stored section in between. With 5
// sections and a lap of 4000, 500 to 2300 gives quads 500-1000, 1000-2000 and 2000-2300. It does
// not wrap at the lap's end; map_draw_span splits such spans beforehand.
void menu_draw_course_span(float cx, float cy, float from, float to, float lap_length, const uint8_t colour[4])
{
    if (g_map.section_count < MAP_SECTIONS_MIN)
        return;
    float previous[4], next[4];
    uint32_t i;
    map_section_at(from, lap_length, previous, &i);
    for (uint32_t j = i + 1;; j++) {
        float at = (float)j * lap_length / (float)(g_map.section_count - 1);
        // The second test stops the walk before it reads beyond the array, whatever value to has.
        int last = at >= to || j >= g_map.section_count;
        if (last)
            map_section_at(to, lap_length, next, nullptr);
        else
            memcpy(next, g_map.sections + (size_t)j * 4, sizeof next);
        map_fill_step(cx, cy, previous, next, colour);
        if (last)
            return;
        // Each quad starts on the edge where the one before ended, so the strip has no gaps.
        memcpy(previous, next, sizeof previous);
    }
}

/* The layout's four numbers, each converted to an integer; the default
 * without them. The alpha takes the face's. */
static void map_colour(UiWidget *face, const char *name, const uint8_t fallback[4], float alpha, uint8_t out[4])
{
    double n[4];
    int have = face->node && ui_node_numbers(face->node, name, n, 4) == 4;
    for (int k = 0; k < 4; k++) {
        double v = have ? n[k] : fallback[k];
        // Clamped before the cast, since converting NaN or a value out of range is undefined.
        // 127.9 becomes 127 and 300 becomes 255.
        int32_t i = isnan(v) ? 0 : v < 0 ? 0 : v > 255 ? 255 : (int32_t)v;
        out[k] = (uint8_t)i;
    }
    float a = (float)out[3] * alpha;
    out[3] = (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
}

static int map_member_on(MenuHost *host, UiWidget *face, const char *name)
{
    AdhocObject *object = (AdhocObject *)face->script_object;
    AdhocValue v;
    return object && adhoc_get_member(host->vm, object, name, &v) && adhoc_is_true(&v);
}

static void map_draw_span(float cx, float cy, float lap_length, const uint8_t colour[4])
{
    float s, e;
    menu_present_view_span(menu_logger_recording(), &s, &e, nullptr);
    if (!isfinite(s) || !isfinite(e))
        return;
    // A view of a lap or more covers the whole track, so it is drawn once and no part is painted
    // twice with the translucent colour.
    if (e - s >= lap_length) {
        s = 0;
        e = lap_length;
    } else {
        /* whole laps, so that 0 <= s < L */
        float laps = floorf(s / lap_length);
        s -= laps * lap_length;
        e -= laps * lap_length;
        // Rounding can leave s equal to the lap: a tiny negative s has laps = -1, and adding the
        // lap gives lap_length itself.
        if (s >= lap_length) {
            s -= lap_length;
            e -= lap_length;
        }
    }
    // s lies below one lap and the span is shorter than a lap, so it crosses the line at most
    // once. With a lap of 4000, 7500 to 8500 becomes 3500 to 4500 and is drawn as 3500-4000 and
    // 0-500.
    if (e > lap_length) {
        menu_draw_course_span(cx, cy, s, lap_length, lap_length, colour);
        menu_draw_course_span(cx, cy, 0, e - lap_length, lap_length, colour);
    } else {
        menu_draw_course_span(cx, cy, s, e, lap_length, colour);
    }
}

static void map_draw_marker(float cx, float cy, float lap_length, float alpha)
{
    float d;
    menu_present_view_span(menu_logger_recording(), nullptr, nullptr, &d);
    if (!isfinite(d) || !g_map.marker)
        return;
    // fmodf keeps the sign of d, so -500 on a lap of 4000 stays -500 and needs a lap added to
    // become 3500. That sum can round up to the full lap, hence the last test.
    d = fmodf(d, lap_length);
    if (d < 0)
        d += lap_length;
    if (d >= lap_length)
        d = 0;
    float section[4], mx, my;
    menu_course_map_point(d, lap_length, section);
    // The marker sits midway between the two points of the cross-section, and the quad below is
    // centred on that spot.
    map_transform(cx, cy, (section[0] + section[2]) / 2, (section[1] + section[3]) / 2, &mx, &my);
    float a = 255.0f * alpha;
    const uint8_t colour[4] = {255, 255, 255, (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a)};
    video_draw_quad(g_map.marker, mx - (float)g_map.marker_w / 2, my - (float)g_map.marker_h / 2,
                    (float)g_map.marker_w, (float)g_map.marker_h, 0, 0, 1, 1, colour);
}

// Returns 0 when there is no picture and nothing was drawn, and 1 once the picture is up, even if
// span and marker are left out. The order picture, span, marker puts the marker on top.
int menu_draw_course_map(MenuHost *host, UiWidget *face, float x, float y, float alpha)
{
    menu_load_course_map(host);
    if (!g_map.picture)
        return 0;
    uint8_t course[4], sector[4];
    map_colour(face, "course_color", MAP_COURSE_COLOUR, alpha, course);
    map_colour(face, "sector_color", MAP_SECTOR_COLOUR, alpha, sector);
    float cx = x + (float)g_map.area_w / 2, cy = y + (float)g_map.area_h / 2;
    video_draw_quad(g_map.picture, cx - (float)g_map.picture_w / 2, cy - (float)g_map.picture_h / 2,
                    (float)g_map.picture_w, (float)g_map.picture_h, 0, 0, 1, 1, course);
    float lap_length = menu_logger_summary()->trace_a.lap_length;
    // Lap length is the divisor in all the position sums. Writing the test as !(lap_length > 0)
    // also turns away NaN.
    if (!menu_logger_recording()->ready || !(lap_length > 0) || !isfinite(lap_length) ||
        g_map.section_count < MAP_SECTIONS_MIN)
        return 1;
    if (map_member_on(host, face, "display_span"))
        map_draw_span(cx, cy, lap_length, sector);
    if (map_member_on(host, face, "display_main_point"))
        map_draw_marker(cx, cy, lap_length, alpha);
    return 1;
}

int menu_draw_custom_face(MenuHost *host, UiWidget *face, float x, float y, float w, float h, float alpha)
{
    // Written as !(alpha > 0) so that a NaN alpha is refused along with zero and negative ones.
    if (!host || !face || !(alpha > 0))
        return 0;
    if (menu_kind_is(face, "RaceCourseMapFace"))
        return menu_draw_course_map(host, face, x, y, alpha);
    return menu_draw_logger_face(host, face, x, y, w, h, alpha);
}

/* The toolkit's hook: the host is its user. */
int menu_logger_face_hook(void *user, UiWidget *face, float x, float y, float w, float h, float opacity)
{
    return menu_draw_custom_face((MenuHost *)user, face, x, y, w, h, opacity);
}
