/*
 * photo_place.cpp: a photo scene's placement block (CRPM) in its course
 * file: the scene head, the default shot, and the area and polygon queries
 * that keep the camera inside the scene. Every offset and count comes from
 * the file and is checked in 64 bits before use.
 */
#include "models/photo/shot/photo_shot_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// Decodes a scene from raw course-file bytes and answers geometry queries on it without copying
// its tables. photo_read_placement has to fill the scene first, since the later readers go through
// block_at, which gives null when there is no block or a range leaves it. A lookup runs from area
// to polygon number, polygon entry, contour offset list and vertices, and a range that fails ends
// it at that stage. photo_place_car joins these steps into a starting shot, which it builds
// locally and stores in one assignment at the end.
static const uint8_t *block_at(const PhotoShot *shot, uint64_t offset, uint64_t length)
{
    const PhotoScene *s = &shot->scene;
    if (!s->block || !plat_range_ok(s->block_bytes, offset, length))
        return nullptr;
    return s->block + offset;
}

int photo_read_placement(const uint8_t *bytes, uint64_t size, PhotoScene *out)
{
    if (!out)
        return 0;
    // Cleared before the checks, so a failed read leaves block null and area_count 0, and the
    // queries below then refuse the scene.
    memset(out, 0, sizeof *out);
    if (!bytes || size < PHOTO_PLACEMENT_OFFSET + 4)
        return 0;
    uint64_t start = plat_read_u32le(bytes + PHOTO_PLACEMENT_OFFSET);
    // An offset of 0 is treated as no block. The minimum size covers the fixed header reads below,
    // the last of which ends at byte 92.
    if (start == 0 || !plat_range_ok(size, start, PHOTO_BLOCK_MIN_BYTES))
        return 0;
    const uint8_t *b = bytes + start;
    // The block is taken to run to the end of the file. Offsets stored in it count from its own
    // first byte, not from the file's.
    uint64_t length = size - start;
    if (memcmp(b, "CRPM", 4) != 0)
        return 0;
    PhotoScene s = {};
    s.block = b;
    s.block_bytes = length;
    s.area_count = plat_read_u32le(b + 24);
    s.area_offset = plat_read_u32le(b + 28);
    s.polygon_count = plat_read_u32le(b + 32);
    s.polygon_offset = plat_read_u32le(b + 36);
    // Widening the counts before the multiplication matters: 0x04000000 areas of 64 bytes make 0
    // in 32 bits, which would pass as an empty table. A scene without areas is refused, but a
    // polygon count of 0 is not refused for itself.
    if (s.area_count == 0 || !plat_range_ok(length, s.area_offset, (uint64_t)s.area_count * PHOTO_AREA_BYTES) ||
        !plat_range_ok(length, s.polygon_offset, (uint64_t)s.polygon_count * PHOTO_POLYGON_BYTES))
        return 0;
    s.min_x = plat_read_f32le(b + 40);
    s.min_z = plat_read_f32le(b + 44);
    s.max_x = plat_read_f32le(b + 48);
    s.max_z = plat_read_f32le(b + 52);
    s.default_camera[0] = plat_read_f32le(b + 56);
    s.default_camera[2] = plat_read_f32le(b + 60);
    s.default_car[0] = plat_read_f32le(b + 64);
    s.default_car[2] = plat_read_f32le(b + 68);
    s.default_car_angle = plat_read_f32le(b + 72);
    s.map_width = plat_read_f32le(b + 84) - plat_read_f32le(b + 76);
    s.map_depth = plat_read_f32le(b + 88) - plat_read_f32le(b + 80);
    const float checked[] = {s.min_x, s.min_z, s.max_x, s.max_z, s.default_camera[0], s.default_camera[2],
                             s.default_car[0], s.default_car[2], s.default_car_angle, s.map_width, s.map_depth};
    // A NaN or infinity in one of these would spread into the rig's positions and clamps, so it
    // rejects the whole block. The default heights are not read and stay 0.
    for (float v : checked)
        if (!isfinite(v))
            return 0;
    /* a map without a size is drawn at the scale of a large scene */
    if (s.map_width <= 1)
        s.map_width = 500;
    if (s.map_depth <= 1)
        s.map_depth = 500;
    // Taken after the fallbacks, so it is above 1. The rig scales its map moves and its area
    // search radius by it.
    s.map_extent = fminf(s.map_width, s.map_depth);
    *out = s;
    return 1;
}

int photo_read_area(const PhotoShot *shot, int32_t index, PhotoArea *out)
{
    // The sign test has to come before the cast; it is what turns away the -1 that photo_find_area
    // returns for no area.
    if (!shot || index < 0 || (uint32_t)index >= shot->scene.area_count)
        return 0;
    const uint8_t *a = block_at(shot, shot->scene.area_offset + (uint64_t)index * PHOTO_AREA_BYTES, PHOTO_AREA_BYTES);
    if (!a)
        return 0;
    out->flags = a[0];
    out->polygon = plat_read_u16le(a + 4);
    out->angle_count = plat_read_u16le(a + 6);
    out->angle_offset = plat_read_u32le(a + 16);
    out->look_x = plat_read_f32le(a + 24);
    out->look_z = plat_read_f32le(a + 28);
    out->min_height = plat_read_f32le(a + 36);
    out->max_height = plat_read_f32le(a + 40);
    return 1;
}

// Writes both limits on either path. A minimum that is below 0.1 or NaN becomes 0.1, because fmaxf
// prefers the number; area -1 or an unreadable one gets 0.1 to 500.
void photo_height_limits(const PhotoShot *shot, int32_t area, float *lo, float *hi)
{
    PhotoArea a;
    if (area >= 0 && photo_read_area(shot, area, &a)) {
        *lo = fmaxf(0.1f, a.min_height);
        *hi = a.max_height;
    } else {
        *lo = 0.1f;
        *hi = 500;
    }
}

void photo_rail_free(PhotoRail *rail, float x, float z)
{
    memset(rail, 0, sizeof *rail);
    rail->point[0] = x;
    rail->point[1] = z;
    // 0 is a valid vertex or contour index, so -1 marks the unset ones. With mode 0 this makes
    // photo_slide_on_rail look for a new crossing.
    rail->contour = rail->edge_vertex = rail->corner_vertex = -1;
}

static const uint8_t *polygon_entry(const PhotoShot *shot, uint32_t polygon)
{
    if (!shot || polygon >= shot->scene.polygon_count)
        return nullptr;
    return block_at(shot, shot->scene.polygon_offset + (uint64_t)polygon * PHOTO_POLYGON_BYTES, PHOTO_POLYGON_BYTES);
}

uint32_t photo_polygon_contour_count(const PhotoShot *shot, uint32_t polygon)
{
    const uint8_t *p = polygon_entry(shot, polygon);
    return p ? plat_read_u16le(p + 2) : 0;
}

int photo_polygon_list(const PhotoShot *shot, uint32_t polygon, PhotoContourList *out)
{
    const uint8_t *p = polygon_entry(shot, polygon);
    if (!p)
        return 0;
    out->count = plat_read_u16le(p + 2);
    // The whole offset list is checked here, so photo_list_contour can read an entry after a plain
    // index test.
    out->offsets = block_at(shot, plat_read_u32le(p + 4), (uint64_t)out->count * 4);
    return out->offsets != nullptr;
}

int photo_list_contour(const PhotoShot *shot, const PhotoContourList *list, uint32_t contour, PhotoContour *out)
{
    if (contour >= list->count)
        return 0;
    uint64_t at = plat_read_u32le(list->offsets + 4 * (uint64_t)contour);
    const uint8_t *head = block_at(shot, at, 4);
    if (!head)
        return 0;
    uint32_t count = plat_read_u32le(head);
    // The count comes from the file, so the full vertex range is checked before it is handed out.
    // photo_contour_point reads without a check and relies on this and on i being below count.
    const uint8_t *points = block_at(shot, at + 4, (uint64_t)count * 8);
    if (!points)
        return 0;
    out->points = points;
    out->count = count;
    return 1;
}

int photo_polygon_contour(const PhotoShot *shot, uint32_t polygon, uint32_t contour, PhotoContour *out)
{
    PhotoContourList list;
    return out && photo_polygon_list(shot, polygon, &list) && photo_list_contour(shot, &list, contour, out);
}

void photo_contour_point(const PhotoContour *contour, uint32_t i, float out[2])
{
    out[0] = plat_read_f32le(contour->points + 8 * (uint64_t)i);
    out[1] = plat_read_f32le(contour->points + 8 * (uint64_t)i + 4);
}

int photo_point_in_contour(const PhotoContour *contour, float x, float z)
{
    if (!contour || contour->count == 0)
        return 0;
    int inside = 0;
    float prev[2], cur[2];
    // Starting with the last vertex as the previous one makes the closing edge part of the loop.
    photo_contour_point(contour, contour->count - 1, prev);
    for (uint32_t i = 0; i < contour->count; i++, prev[0] = cur[0], prev[1] = cur[1]) {
        photo_contour_point(contour, i, cur);
        // A level edge has no height for the half-open test below to match, and its ends are
        // covered by the neighbouring edges.
        if (prev[1] == cur[1])
            continue;
        const float *a = prev[1] < cur[1] ? prev : cur;
        const float *b = prev[1] < cur[1] ? cur : prev;
        // Counts edges on the low-x side of the point. The lower end is included and the upper one
        // is not, so a vertex shared by two rising edges counts once. In the square (0,0) to
        // (4,4), the point (1,2) gives 4 for the edge x = 0 and -12 for x = 4: one toggle, inside.
        // At x = 5 both are positive and cancel out.
        if (a[1] <= z && z < b[1] && (x - a[0]) * (b[1] - a[1]) - (z - a[1]) * (b[0] - a[0]) > 0)
            inside ^= 1;
    }
    return inside;
}

/* Parity over all contours; -1 when one of them is out of bounds. */
static int polygon_parity(const PhotoShot *shot, uint32_t polygon, float x, float z)
{
    int inside = 0;
    PhotoContourList list;
    // An absent or empty polygon is simply outside (0), while one that has contours but an
    // unreadable list is an error (-1).
    if (!photo_polygon_list(shot, polygon, &list))
        return photo_polygon_contour_count(shot, polygon) == 0 ? 0 : -1;
    for (uint32_t c = 0; c < list.count; c++) {
        PhotoContour contour;
        if (!photo_list_contour(shot, &list, c, &contour))
            return -1;
        // The exclusive or lets an inner contour cut a hole: a point within both the outer and the
        // inner outline ends at 0.
        inside ^= photo_point_in_contour(&contour, x, z);
    }
    return inside;
}

int photo_point_in_polygon(const PhotoShot *shot, uint32_t polygon, float x, float z)
{
    // Comparing with 1 makes the -1 of a damaged polygon count as outside.
    return polygon_parity(shot, polygon, x, z) == 1;
}

/* The mean of the polygon's first contour (the origin without one); 0 when
 * that contour is out of bounds. */
static int round_centre(const PhotoShot *shot, uint32_t polygon, float centre[2])
{
    centre[0] = centre[1] = 0;
    if (photo_polygon_contour_count(shot, polygon) == 0)
        return 1;
    PhotoContour contour;
    if (!photo_polygon_contour(shot, polygon, 0, &contour))
        return 0;
    if (contour.count == 0)
        return 1;
    for (uint32_t i = 0; i < contour.count; i++) {
        float p[2];
        photo_contour_point(&contour, i, p);
        centre[0] += p[0];
        centre[1] += p[1];
    }
    centre[0] /= (float)contour.count;
    centre[1] /= (float)contour.count;
    return 1;
}

int photo_find_area(const PhotoShot *shot, float point[3], float radius)
{
    if (!shot || !point || !isfinite(radius) || radius < 0 || shot->scene.area_count == 0 ||
        !block_at(shot, shot->scene.area_offset, (uint64_t)shot->scene.area_count * PHOTO_AREA_BYTES))
        return -1;
    // Written even when no area matches, so callers that need their height pass a copy.
    point[1] = 0;
    for (uint32_t i = 0; i < shot->scene.area_count; i++) {
        PhotoArea a;
        // A damaged entry is skipped rather than ending the search, and the first match in file
        // order wins where areas overlap.
        if (!photo_read_area(shot, (int32_t)i, &a) || a.polygon >= shot->scene.polygon_count)
            continue;
        if (a.flags & 1) {
            float c[2];
            if (!round_centre(shot, a.polygon, c))
                continue;
            float dx = c[0] - point[0], dz = c[1] - point[2];
            // Strictly greater, so a radius of 0 matches no round area, not even at its exact
            // centre.
            if (radius * radius > dz * dz + dx * dx) {
                point[0] = c[0];
                point[2] = c[1];
                return (int32_t)i;
            }
        } else if (polygon_parity(shot, a.polygon, point[0], point[2]) == 1) {
            return (int32_t)i;
        }
    }
    return -1;
}

static float ground_under(const RunwayView *course, float x, float z)
{
    float y = 0;
    return asset_runway_height(course, x, z, 100, &y) ? y : 0;
}

int photo_place_car(PhotoShot *out, const RunwayView *course)
{
    if (!out || !course)
        return 0;
    PhotoShot shot;
    memset(&shot, 0, sizeof shot);
    if (!photo_read_placement(course->bytes, course->size, &shot.scene))
        return 0;
    memcpy(shot.camera, shot.scene.default_camera, sizeof shot.camera);
    memcpy(shot.car, shot.scene.default_car, sizeof shot.car);
    shot.car_angle = shot.scene.default_car_angle;
    // A copy, because photo_find_area overwrites the height and may move the point. The radius of
    // 0 below limits the match to outline areas, so the default position is not snapped to a
    // centre.
    float probe[3] = {shot.camera[0], shot.camera[1], shot.camera[2]};
    shot.area = photo_find_area(&shot, probe, 0);
    photo_rail_free(&shot.rail, shot.camera[0], shot.camera[2]);
    float ground = ground_under(course, shot.camera[0], shot.camera[2]);
    shot.car[1] = ground_under(course, shot.car[0], shot.car[2]);
    float lo, hi;
    photo_height_limits(&shot, shot.area, &lo, &hi);
    // The lower limit is applied last and wins if the two cross. With ground 2, lo 0.1 and hi 500
    // the camera stands at 3.3.
    shot.camera[1] = fmaxf(ground + lo, fminf(hi, ground + 1.3f));
    PhotoArea a;
    // Without an area the yaw stays 0. The 90 added matches bearing in the rig, so a look point
    // straight along +z gives yaw 90.
    if (shot.area >= 0 && photo_read_area(&shot, shot.area, &a))
        shot.yaw = atan2f(a.look_x - shot.camera[0], a.look_z - shot.camera[2]) * PHOTO_DEG + 90;
    // The rig's move_by_mode has no branch for this name, so the axes move nothing until another
    // mode is stored.
    strcpy(shot.operate_mode, "none");
    strcpy(shot.colour_filter, "none");
    shot.focal = 70;
    shot.aperture = 7;
    shot.lightness = 10;
    shot.image_scale = 1;
    shot.can_shoot = 1;
    shot.active = 1;
    *out = shot;
    return 1;
}
