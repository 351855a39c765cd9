/*
 * showroom_shadow.cpp: the car's shadow on the floor made on the
 * processor, for the software renderer or when KIVO_SHADOW_CPU asks for
 * it: the body projected from the studio's first light onto the floor,
 * filled at half the screen's resolution, blurred twice each way with a
 * box and turned into a black picture whose alpha is the darkness. The
 * car stands at the pivot as the body is drawn there.
 */
#include "models/showroom/showroom_local.h"

#include <math.h>
#include <string.h>

/* A vertex this close under the light, or above it, has no floor point. */
static const float kLightMargin = 0.01f;

// Keeps a running sum, so the cost does not grow with the radius. Samples past the ends count as
// zero while the divisor stays 2 x radius + 1, so values fade at the borders: radius 1 turns 3, 0,
// 0 into 1, 1, 0. Source and target must not overlap, because samples are read again when they
// leave the window.
void showroom_box_blur(const float *source, int source_stride, float *target, int target_stride, int count,
                       int radius)
{
    if (count <= 0)
        return;
    const float scale = 1.0f / (float)(2 * radius + 1);
    float sum = 0;
    // The first window reaches from 0 to radius, as nothing lies to the left of sample 0.
    for (int j = 0; j <= radius && j < count; j++)
        sum += source[(size_t)j * (size_t)source_stride];
    for (int i = 0; i < count; i++) {
        target[(size_t)i * (size_t)target_stride] = sum * scale;
        int enter = i + radius + 1, leave = i - radius;
        if (enter < count)
            sum += source[(size_t)enter * (size_t)source_stride];
        if (leave >= 0)
            sum -= source[(size_t)leave * (size_t)source_stride];
    }
}

/* Fills the projected triangle's pixel centres (edges included) with
 * coverage 1. */
static void fill_cover(Showroom *s, const float p[3][2], int hw)
{
    // Twice the signed area; its sign gives the winding.
    float area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    // Written as a negated comparison so that a NaN is refused along with slivers.
    if (!(fabsf(area) >= 1e-6f))
        return;
    float min_x = fminf(p[0][0], fminf(p[1][0], p[2][0])), max_x = fmaxf(p[0][0], fmaxf(p[1][0], p[2][0]));
    float min_y = fminf(p[0][1], fminf(p[1][1], p[2][1])), max_y = fmaxf(p[0][1], fmaxf(p[1][1], p[2][1]));
    if (!(min_x > -1e7f && max_x < 1e7f && min_y > -1e7f && max_y < 1e7f))
        return;
    // The box is clipped while still in float, so the casts to int below stay within the picture.
    float fx0 = fmaxf(floorf(min_x), 0), fx1 = fminf(ceilf(max_x), (float)(hw - 1));
    float fy0 = fmaxf(floorf(min_y), 0), fy1 = fminf(ceilf(max_y), (float)(SHOWROOM_SHADOW_HEIGHT - 1));
    if (fx0 > fx1 || fy0 > fy1)
        return;
    const float sign = area > 0 ? 1.0f : -1.0f;
    for (int y = (int)fy0; y <= (int)fy1; y++)
        for (int x = (int)fx0; x <= (int)fx1; x++) {
            float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
            int inside = 1;
            for (int k = 0; k < 3 && inside; k++) {
                const float *a = p[k], *b = p[(k + 1) % 3];
                // The edge function is signed by the winding, so triangles facing either way are
                // filled. For (0,0), (4,0), (0,4) the centre (0.5, 0.5) gives 2, 12 and 2, hence
                // inside.
                float e = (b[0] - a[0]) * (cy - a[1]) - (b[1] - a[1]) * (cx - a[0]);
                inside = e * sign >= 0;
            }
            // Coverage is set, not added, so overlapping triangles do not darken the shadow.
            if (inside)
                s->shadow_cover[(size_t)y * (size_t)hw + (size_t)x] = 1.0f;
        }
}

void showroom_cpu_shadow(Showroom *s, const AssetModel *body, float heading, float lt)
{
    // Cleared first, so that each early return below leaves no shadow marked as ready.
    s->shadow_ready = 0;
    const AssetMotion *motion = showroom_light_motion(s);
    if (!body || !motion)
        return;
    float light[ASSET_MOTION_MAX_COMPONENTS];
    // The light must have three components and stand above 0.1, since its height is the numerator
    // of the projection.
    if (asset_motion_eval_track(motion, 15, 0, lt, light) != 3 || !(light[1] > 0.1f))
        return;
    float darkness;
    if (!asset_motion_eval_named(motion, "shadowDarkness0", lt, &darkness) || !(darkness > 0))
        return;
    float blur = showroom_light_named(motion, "shadowBlur0", lt, 0);
    const int hw = s->screen_width / 2;
    memset(s->shadow_cover, 0, (size_t)hw * SHOWROOM_SHADOW_HEIGHT * sizeof(float));
    // The picture has half the screen's resolution, so the focal length is halved too.
    const float f = s->focal * 0.5f, ch = cosf(heading), sh = sinf(heading);
    const float ly = light[1];
    for (int32_t i = 0; i < body->triangle_count; i++) {
        const AssetTriangle *t = &body->triangles[i];
        float p[3][2];
        int keep = 1;
        for (int k = 0; k < 3 && keep; k++) {
            const float *v = t->v[k].position;
            // One such vertex drops the whole triangle; nothing is clipped.
            if (!(v[1] < ly - kLightMargin)) {
                keep = 0;
                break;
            }
            // Stretches the vertex's offset from the light until it meets the floor. With the
            // light at height 4, a vertex at height 2 gets scale 2 and one on the floor gets 1,
            // which leaves it in place.
            float scale = ly / (ly - v[1]);
            // The vertex is turned by the heading and moved to the spot showroom_get_car_position
            // reports, then projected.
            float floor_point[3] = {(v[0] * ch + v[2] * sh + s->pivot[0] - light[0]) * scale + light[0], 0,
                                    (v[2] * ch - v[0] * sh + s->pivot[2] - s->drop - light[2]) * scale + light[2]};
            float q[3] = {floor_point[0] - s->eye[0], floor_point[1] - s->eye[1], floor_point[2] - s->eye[2]};
            float d = q[0] * s->forward[0] + q[1] * s->forward[1] + q[2] * s->forward[2];
            // Points nearer than 0.2 or behind the eye are refused before the division by d.
            if (!(d >= 0.2f)) {
                keep = 0;
                break;
            }
            p[k][0] = (q[0] * s->right[0] + q[1] * s->right[1] + q[2] * s->right[2]) / d * f + (float)hw / 2;
            p[k][1] = 112 - (q[0] * s->up[0] + q[1] * s->up[1] + q[2] * s->up[2]) / d * f;
        }
        if (keep)
            fill_cover(s, p, hw);
    }
    // A blur of 10 gives radius 3 and a blur of 1 gives 0, which skips the passes. The range test
    // precedes the cast.
    float r_blur = blur * 0.25f + 0.5f;
    int radius = r_blur > 0 && r_blur < 1000 ? (int)r_blur : 0;
    if (radius > 0)
        for (int pass = 0; pass < 2; pass++) {
            // Rows go from cover to temp and columns back again, so each pass ends in
            // shadow_cover.
            for (int y = 0; y < SHOWROOM_SHADOW_HEIGHT; y++)
                showroom_box_blur(&s->shadow_cover[(size_t)y * hw], 1, &s->shadow_temp[(size_t)y * hw], 1, hw, radius);
            for (int x = 0; x < hw; x++)
                showroom_box_blur(&s->shadow_temp[x], hw, &s->shadow_cover[x], hw, SHOWROOM_SHADOW_HEIGHT, radius);
        }
    const float dark = darkness * 255;
    for (int i = 0; i < hw * SHOWROOM_SHADOW_HEIGHT; i++) {
        float c = fminf(1.0f, s->shadow_cover[i]);
        uint8_t *px = &s->shadow_rgba[(size_t)i * 4];
        px[0] = px[1] = px[2] = 0;
        float a = c * dark;
        // Clamped before the cast because the darkness may exceed 1. Full coverage at darkness 0.5
        // gives 127.
        px[3] = (uint8_t)(a > 255 ? 255 : (a > 0 ? a : 0));
    }
    s->shadow_ready = 1;
}
