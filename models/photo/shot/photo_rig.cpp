/*
 * photo_rig.cpp: the camera rig: one fixed step of camera (or car) motion
 * in the shot's operate mode, then the scene's limits: the pan rail along
 * an area's outline, the area search of the map camera, the height limits
 * over the ground and the angle range an area allows.
 */
#include "models/photo/shot/photo_shot_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// Advances the shot by one input step and then forces the result back inside its limits.
// photo_rig_step saves the state it may have to undo, lets move_by_mode apply the axes, and has
// keep_in_areas correct the position through the pan rail or the area search. Ground height, the
// area's angle range and the scene's bounds follow in that order, since each works on the position
// left by the one before. Replay shots skip the area work and leave early with their own limits.
// The rail carries the pan position from step to step, so it has to change together with the
// camera.
static float clampf(float v, float lo, float hi)
{
    return fmaxf(lo, fminf(hi, v));
}

static float ground_under(const RunwayView *course, float x, float z, float ceiling)
{
    float y = 0;
    return asset_runway_height(course, x, z, ceiling, &y) ? y : 0;
}

float photo_cos_angle(const float origin[2], const float a[2], const float b[2])
{
    float ax = a[0] - origin[0], az = a[1] - origin[1];
    float bx = b[0] - origin[0], bz = b[1] - origin[1];
    float la = sqrtf(ax * ax + az * az), lb = sqrtf(bx * bx + bz * bz);
    if (la == 0 || lb == 0)
        return 0;
    return (ax * bx + az * bz) / (la * lb);
}

/* |cos| between the move start->target and the edge a->b; -1 when one of
 * them has no length. */
static float move_edge_cosine(const float start[2], const float target[2], const float a[2], const float b[2])
{
    float mx = target[0] - start[0], mz = target[1] - start[1];
    float ex = b[0] - a[0], ez = b[1] - a[1];
    float lm = sqrtf(mx * mx + mz * mz), le = sqrtf(ex * ex + ez * ez);
    if (lm == 0 || le == 0)
        return -1;
    // The sign is dropped because photo_rail_advance picks the end of the edge to slide to by
    // itself.
    return fabsf((mx * ex + mz * ez) / (lm * le));
}

float photo_rail_advance(PhotoRail *rail, const float a[2], const float b[2], int32_t ia, int32_t ib,
                         const float start[2], const float target[2], float c)
{
    /* slide towards the end the move points to */
    if (photo_cos_angle(start, b, target) < photo_cos_angle(start, a, target)) {
        const float *t = a;
        a = b;
        b = t;
        // The index has to follow the swap, since it is stored as corner_vertex when the slide
        // reaches the new b.
        ib = ia;
    }
    float mx = target[0] - start[0], mz = target[1] - start[1];
    // Squared length of the move projected on the edge. The move (3,4) along an edge in x has c =
    // 0.6, so s2 = 25 * 0.36 = 9 and the slide is 3.
    float s2 = (mx * mx + mz * mz) * c * c;
    float dx = b[0] - a[0], dz = b[1] - a[1];
    float u = 0, w = 0;
    // Dividing by the larger component keeps k within -1..1 and avoids a division by zero; an edge
    // without length leaves u and w at 0. copysignf points the slide towards b.
    if (fabsf(dz) < fabsf(dx)) {
        float k = dz / dx;
        u = copysignf(sqrtf(s2 / (k * k + 1)), dx);
        w = u * k;
    } else if (dz != 0) {
        float k = dx / dz;
        w = copysignf(sqrtf(s2 / (k * k + 1)), dz);
        u = w * k;
    }
    rail->mode = 1;
    rail->point[0] = start[0] + u;
    rail->point[1] = start[1] + w;
    rail->corner_vertex = -1;
    // A is the squared length of the slide and B the squared distance from start to b. A shorter
    // slide ends on the edge with nothing left over; otherwise the rail stops at the corner.
    float A = u * u + w * w;
    float bx = start[0] - b[0], bz = start[1] - b[1];
    float B = bx * bx + bz * bz;
    if (A < B)
        return 0;
    rail->mode = 2;
    rail->point[0] = b[0];
    rail->point[1] = b[1];
    rail->corner_vertex = ib;
    // A fraction of squared lengths, not of lengths: a slide of 5 with the corner 3 away gives (25
    // - 9) / 25 = 0.64.
    return A > 0 ? (A - B) / A : 0;
}

// Twice the signed area of the triangle a, b, p. The sign tells the side of the line a-b that p
// lies on, and 0 means on it.
static float orient(const float a[2], const float b[2], const float p[2])
{
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
}

/* The crossing of the lines a-b and s-t; 0 when they are parallel. */
static int line_crossing(const float a[2], const float b[2], const float s[2], const float t[2], float out[2])
{
    float ex = b[0] - a[0], ez = b[1] - a[1];
    float mx = t[0] - s[0], mz = t[1] - s[1];
    float d = ex * mz - ez * mx;
    if (d == 0 || !isfinite(d))
        return 0;
    // k is the position along a-b. For a (0,0), b (4,0), s (1,-1), t (1,1), d is 8 and k is 2 / 8
    // = 0.25, giving (1,0). Nothing here keeps k within 0..1; the caller tests first that the
    // segments cross.
    float k = ((s[0] - a[0]) * mz - (s[1] - a[1]) * mx) / d;
    out[0] = a[0] + k * ex;
    out[1] = a[1] + k * ez;
    return 1;
}

/* An integer field that holds a distance in whole metres. */
static int32_t whole_metres(float d)
{
    // Written as a negation so that NaN also gives 0.
    if (!(d >= 0))
        return 0;
    // The limit is the largest float below 2^31. The next one up would not fit the cast.
    return d >= 2147483520.0f ? INT32_MAX : (int32_t)d;
}

/* A free rail meeting the outline: the nearest proper crossing of the move
 * with an edge puts the rail on that edge. 1 when one was found. */
static int meet_outline(const PhotoShot *shot, uint32_t polygon, const float start[2], const float target[2],
                        PhotoRail *rail)
{
    PhotoContourList list;
    if (!photo_polygon_list(shot, polygon, &list))
        return 0;
    int found = 0;
    float best = 0;
    PhotoRail chosen = *rail;
    for (uint32_t k = 0; k < list.count; k++) {
        PhotoContour contour;
        if (!photo_list_contour(shot, &list, k, &contour) || contour.count == 0)
            continue;
        for (uint32_t i = 0; i < contour.count; i++) {
            // An edge is named by its end vertex: edge i runs from the vertex before it to i, and
            // edge 0 closes the contour.
            uint32_t prev = i == 0 ? contour.count - 1 : i - 1;
            float a[2], b[2], x[2];
            photo_contour_point(&contour, prev, a);
            photo_contour_point(&contour, i, b);
            // Both pairs must lie strictly on opposite sides. A move that starts or ends exactly
            // on the edge's line gives a product of 0 and is no crossing.
            if (!(orient(a, b, start) * orient(a, b, target) < 0 && orient(start, target, a) * orient(start, target, b) < 0))
                continue;
            if (!line_crossing(a, b, start, target, x))
                continue;
            float dx = x[0] - start[0], dz = x[1] - start[1];
            float distance = sqrtf(dx * dx + dz * dz);
            if (found && distance > best)
                continue;
            float c = move_edge_cosine(start, target, a, b);
            if (c < 0)
                continue;
            // Works on a copy of the original rail, so a candidate that is later beaten leaves no
            // trace. The slide starts at the crossing x, so just the part of the move beyond the
            // outline is projected.
            PhotoRail copy = *rail;
            photo_rail_advance(&copy, a, b, (int32_t)prev, (int32_t)i, x, target, c);
            copy.on_edge = 1;
            copy.contour = (int32_t)k;
            copy.edge_vertex = (int32_t)i;
            copy.spare = whole_metres(distance);
            // Rounding can lift the cosine a little above 1, where acosf would return NaN.
            copy.angle = acosf(fminf(c, 1)) * PHOTO_DEG;
            chosen = copy;
            best = distance;
            found = 1;
        }
    }
    if (found)
        *rail = chosen;
    return found;
}

float photo_slide_on_rail(const PhotoShot *shot, uint32_t polygon, const float start[2], float target[2],
                          PhotoRail *rail)
{
    if (!shot || !start || !target || !rail)
        return 0;
    int inside = photo_point_in_polygon(shot, polygon, target[0], target[1]);
    PhotoContour contour = {};
    // The rail holds plain indices, so they are checked against the polygon given now before a
    // vertex is read through them.
    int have = rail->contour >= 0 && photo_polygon_contour(shot, polygon, (uint32_t)rail->contour, &contour) &&
               contour.count > 0;
    if (rail->mode == 2 && have && rail->corner_vertex >= 0 && (uint32_t)rail->corner_vertex < contour.count) {
        uint32_t n = contour.count, ci = (uint32_t)rail->corner_vertex;
        uint32_t pi = ci == 0 ? n - 1 : ci - 1, ni = ci + 1 == n ? 0 : ci + 1;
        float c[2], p[2], nx[2];
        photo_contour_point(&contour, ci, c);
        photo_contour_point(&contour, pi, p);
        photo_contour_point(&contour, ni, nx);
        // At a corner two edges are possible: the one ending at ci and the one leaving it, which
        // ends at ni. The neighbour better aligned with the target decides. At vertex 2 of 5,
        // heading for vertex 3 selects edge 3, and heading back to 1 selects edge 2.
        rail->edge_vertex = photo_cos_angle(c, nx, target) > photo_cos_angle(c, p, target) ? (int32_t)ni : (int32_t)ci;
    }
    if (rail->mode == 0 || rail->contour < 0 || rail->edge_vertex < 0) {
        if (meet_outline(shot, polygon, start, target, rail))
            return 0;
    } else if (have && (uint32_t)rail->edge_vertex < contour.count) {
        uint32_t ei = (uint32_t)rail->edge_vertex, pi = ei == 0 ? contour.count - 1 : ei - 1;
        float e[2], p[2];
        photo_contour_point(&contour, ei, e);
        photo_contour_point(&contour, pi, p);
        const float *t = target;
        // Which side the target is on depends on the direction p to e, and so on the vertex order.
        // With p (0,0) and e (4,0), the target (1,-1) gives 4 and falls through to the inside
        // test, while (1,1) gives -4 and slides. A target on the line itself also slides.
        if (!((e[1] - t[1]) * (t[0] - p[0]) - (e[0] - t[0]) * (t[1] - p[1]) > 0)) {
            // The threshold below also catches the -1 for a move or edge without length, so no
            // negative cosine goes further.
            float c = move_edge_cosine(start, target, p, e);
            /* a move nearly across the edge leaves the camera where it is */
            if (c < 0.29999998f)
                return 0;
            float left = photo_rail_advance(rail, p, e, (int32_t)pi, (int32_t)ei, start, target, c);
            rail->on_edge = 1;
            rail->spare = 0;
            rail->angle = acosf(fminf(c, 1)) * PHOTO_DEG;
            return left;
        }
    }
    // Reached when no edge holds the move back. A target outside leaves the rail as it was, and
    // the camera then stays at the old rail point.
    if (inside)
        photo_rail_free(rail, target[0], target[1]);
    return 0;
}

/* The bearing of p from the camera, 0..360. */
static float bearing(const float camera[3], float x, float z)
{
    // The sum lies in -90..270 and fmodf keeps its sign, so negative values need a full turn
    // added: -45 becomes 315.
    float b = fmodf(atan2f(x - camera[0], z - camera[2]) * PHOTO_DEG + 90, 360);
    return b < 0 ? b + 360 : b;
}

int photo_clamp_yaw_to_area(const PhotoShot *shot, int32_t area, const float camera[3], float *yaw, float *fov,
                            int *narrowed)
{
    PhotoArea a;
    *narrowed = 0;
    if (!photo_read_area(shot, area, &a) ||
        !plat_range_ok(shot->scene.block_bytes, a.angle_offset, (uint64_t)a.angle_count * 8))
        return 0;
    const uint8_t *points = shot->scene.block + a.angle_offset;
    float h = bearing(camera, a.look_x, a.look_z);
    // Finds the gap between angle points that contains the look bearing h: m becomes the nearest
    // point at or below h, l the nearest at or above it. With h = 10 and points at 350 and 40, m
    // is -10 and l is 40. Without points the start values remain and leave more than a full turn
    // either side.
    float l = 720, m = -360;
    for (uint32_t i = 0; i < a.angle_count; i++) {
        float t = bearing(camera, plat_read_f32le(points + 8 * i), plat_read_f32le(points + 8 * i + 4));
        m = fmaxf(m, t > h ? t - 360 : t);
        l = fminf(l, t < h ? t + 360 : t);
    }
    float o = *yaw;
    auto outside = [&](float v) { return !(v >= m && v <= l); };
    // The range may extend below 0 or above 360, so the yaw is first tried one turn away. With the
    // range -10..40 and h = 10, yaw 355 becomes -5 and fits.
    if (o < h && outside(o))
        o += 360;
    if (o > h && outside(o))
        o -= 360;
    // No single turn fitted, so the yaw is rewritten as its equivalent within half a turn of h. It
    // is not pulled into the range; one still outside fails at the end.
    if (outside(o)) {
        float d = fmodf(o, 360);
        if (d < 0)
            d += 360;
        d -= h;
        while (d > 180)
            d -= 360;
        while (d <= -180)
            d += 360;
        o = h + d;
    }
    // The yaw stays and the view shrinks evenly about it. At yaw -5 with m = -10, a view of 20
    // degrees becomes 10.
    if (o - *fov / 2 < m) {
        *fov = (o - m) * 2;
        *narrowed = 1;
    }
    if (o + *fov / 2 > l) {
        *fov = (l - o) * 2;
        *narrowed = 1;
    }
    *yaw = o;
    // A yaw exactly on a limit leaves no width and fails. By now yaw has been written and the view
    // is about to be, so a caller that gets 0 has to put back its own values.
    if (m < o && o < l && *fov >= 0.001f)
        return 1;
    *fov = 0.001f;
    return 0;
}

/* The record's texts need not end inside their field. */
static int mode_is(const PhotoShot *s, const char *name)
{
    return strncmp(s->operate_mode, name, sizeof s->operate_mode) == 0;
}

static void move_by_mode(PhotoShot *s, const RunwayView *course, float x, float y, float z)
{
    // The axes are turned against the roll, so a push moves the view along the screen's directions
    // even when the camera is tilted.
    float r = -s->roll * PHOTO_RAD;
    float cy = cosf(s->yaw * PHOTO_RAD), sy = sinf(s->yaw * PHOTO_RAD);
    if (mode_is(s, "move")) {
        if (x != 0 || y != 0)
            s->look_ramp = (s->look_ramp < 0 ? 0 : s->look_ramp >= 22 ? 21 : s->look_ramp) + 1;
        else
            s->look_ramp = 0;
        // The ramp runs from 1 to 22, so a turn starts at 1/22 of its speed and is full after 22
        // steps. At a 45 degree view the full step is 2 degrees, and a narrower view turns
        // proportionally slower.
        float step = photo_focal_to_fov(s->focal) * 2 / 45 * (float)s->look_ramp / 22;
        s->yaw += (cosf(r) * x + sinf(r) * y) * step;
        float lo = s->replay ? -90.0f : -30.0f, hi = s->replay ? 90.0f : 45.0f;
        s->pitch = clampf(s->pitch + (cosf(r) * y - sinf(r) * x) * step, lo, hi);
    } else if (mode_is(s, "roll")) {
        s->roll += x * 2;
    } else if (mode_is(s, "climb")) {
        s->camera[1] -= y * 0.0666666627f;
    } else if (mode_is(s, "pan")) {
        // With an area set, a scene shot uses this only as a wish: keep_in_areas takes the
        // difference from the old position and applies it to the rail point.
        s->camera[0] += (cy * x - sy * y) * 0.133333325f;
        s->camera[2] += (sy * x + cy * y) * 0.133333325f;
    } else if (mode_is(s, "car") || mode_is(s, "camera")) {
        int car = mode_is(s, "car");
        float *t = car ? s->car : s->camera;
        t[0] += x * s->scene.map_extent / 254;
        t[2] += y * s->scene.map_extent / 382;
        if (car)
            s->car_angle += z * 2;
        float g;
        // Where the course gives no height the old one is kept.
        if (asset_runway_height(course, t[0], t[2], 100, &g))
            t[1] = car ? g : g + 1.3f;
    }
}

/* Scene shots: the pan rail, or the area search of the map camera. 0 when
 * the camera has to go back where it was. */
static int keep_in_areas(PhotoShot *s, const float before[3])
{
    if (mode_is(s, "pan") && s->area >= 0) {
        PhotoArea a;
        if (!photo_read_area(s, s->area, &a) || a.polygon >= s->scene.polygon_count)
            return 1;
        // The move starts from the rail point, not the camera, because the rail is what lies on
        // the outline.
        float start[2] = {s->rail.point[0], s->rail.point[1]};
        float target[2] = {start[0] + s->camera[0] - before[0], start[1] + s->camera[2] - before[2]};
        // Up to four slides in one step, so a move can pass several corners while the loop stays
        // bounded.
        for (int i = 0; i < 4; i++) {
            float t = photo_slide_on_rail(s, a.polygon, start, target, &s->rail);
            if (!(t > 0))
                break;
            float next[2] = {s->rail.point[0], s->rail.point[1]};
            // Lays the leftover part of the old move off from the corner. It reads the old start,
            // so start must be replaced afterwards.
            target[0] = next[0] + (target[0] - start[0]) * t;
            target[1] = next[1] + (target[1] - start[1]) * t;
            start[0] = next[0];
            start[1] = next[1];
        }
        s->camera[0] = s->rail.point[0];
        s->camera[2] = s->rail.point[1];
    } else if (mode_is(s, "camera")) {
        // A copy, because the search zeroes the height and moves the point to the centre of a
        // round area. Just x and z are taken back.
        float p[3] = {s->camera[0], s->camera[1], s->camera[2]};
        // With an extent of 500 the radius is 93.75.
        int32_t found = photo_find_area(s, p, s->scene.map_extent * 24 / 128);
        if (found < 0)
            return 0;
        PhotoArea a;
        // Turns the view to the look point on entering a different area that limits angles; moving
        // within one area keeps the player's yaw.
        if (found != s->area && photo_read_area(s, found, &a) && a.angle_count > 0)
            s->yaw = atan2f(a.look_x - p[0], a.look_z - p[2]) * PHOTO_DEG + 90;
        s->area = found;
        s->camera[0] = p[0];
        s->camera[2] = p[2];
        // Without this a later pan would start from the rail point of the old position.
        photo_rail_free(&s->rail, p[0], p[2]);
    }
    return 1;
}

void photo_rig_step(PhotoShot *s, const RunwayView *course, float x, float y, float z)
{
    if (!s || !s->active || !course || !isfinite(x) || !isfinite(y) || !isfinite(z))
        return;
    // Releasing the input restarts the turning ramp. The limits are not applied again, as nothing
    // has moved.
    if (x == 0 && y == 0 && z == 0) {
        s->look_ramp = 0;
        return;
    }
    // Taken before the move so that a refused one can be undone. Camera and rail have to go back
    // together, or the next pan would start elsewhere; pitch, roll and the car are not undone.
    const float focal = s->focal, yaw = s->yaw;
    const int32_t area = s->area;
    const PhotoRail rail = s->rail;
    const float camera[3] = {s->camera[0], s->camera[1], s->camera[2]};
    auto restore = [&]() {
        s->focal = focal;
        s->yaw = yaw;
        s->area = area;
        s->rail = rail;
        memcpy(s->camera, camera, sizeof camera);
    };
    move_by_mode(s, course, x, y, z);
    if (!s->replay && !keep_in_areas(s, camera))
        memcpy(s->camera, camera, sizeof camera);
    // Read after the area work, which may have changed the camera's x and z.
    float ground = ground_under(course, s->camera[0], s->camera[2], 500);
    if (s->replay) {
        // These limits count only with max_fov above 0. If they were all 0, the clamps would pin
        // height and pitch to 0.
        if (s->max_fov > 0) {
            s->camera[1] = clampf(s->camera[1], s->height_min, s->height_max);
            s->pitch = clampf(s->pitch, s->pitch_min, s->pitch_max);
        }
        s->yaw = fmodf(s->yaw + 360, 360);
        return;
    }
    float lo, hi;
    photo_height_limits(s, s->area, &lo, &hi);
    // The lower limit is applied last, so the camera stays above the ground even if hi is lower.
    s->camera[1] = fmaxf(ground + lo, fminf(hi, s->camera[1]));
    if (s->area >= 0) {
        float fov = photo_focal_to_fov(s->focal);
        int narrowed = 0;
        int ok = photo_clamp_yaw_to_area(s, s->area, s->camera, &s->yaw, &fov, &narrowed);
        // A failed clamp may already have changed the yaw, so everything saved is put back. A pan
        // is refused as soon as the view would have to narrow, while in other modes the focal
        // length is adjusted to the narrower view.
        if (!ok || (narrowed && mode_is(s, "pan")))
            restore();
        else if (narrowed)
            s->focal = photo_fov_to_focal(fov);
    }
    // Adding a turn first brings a yaw down to -360 into 0..360: -5 becomes 355.
    s->yaw = fmodf(s->yaw + 360, 360);
    // Runs after a restore too, so the scene's bounds have the last word on both positions.
    s->car[0] = clampf(s->car[0], s->scene.min_x, s->scene.max_x);
    s->camera[0] = clampf(s->camera[0], s->scene.min_x, s->scene.max_x);
    s->car[2] = clampf(s->car[2], s->scene.min_z, s->scene.max_z);
    s->camera[2] = clampf(s->camera[2], s->scene.min_z, s->scene.max_z);
}
