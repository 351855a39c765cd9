/*
 * view_single_car.cpp: one loaded car, or a photo scene's map, drawn
 * alone into a small rectangle of the virtual screen: the side-view icon
 * of the race monitor and the result rows, the three-quarter portrait
 * (optionally faded over what lies behind it) and the top-down map
 * picture of a photo scene. Each is one 3D pass of its own on the
 * rectangle and leaves the state the 2D drawing expects.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <string.h>

namespace {

enum { ICON_ENV_SIZE = 128, ICON_ENV_GREY_ROWS = 64 };
// The car fills at most 85% of the rectangle in its tighter direction.
const float ICON_FILL = 0.85f;
// The eye stands far off with a matching long focal length, so perspective nearly vanishes and the
// icon looks like a flat side view.
const float ICON_DISTANCE = 200.0f, ICON_NEAR = 150.0f;
// Angles are in radians: the half angle is about 9 degrees, the elevation 5 and the azimuth -22.
const float PORTRAIT_HALF_ANGLE = 0.157f, PORTRAIT_DISTANCE = 0.55f;
const float PORTRAIT_ELEVATION = 0.0872664675f, PORTRAIT_AZIMUTH = -0.3839724659919739f;
const float PORTRAIT_LIGHT_LENGTH = 10.559356f; /* of (0.5, -10.5, 1) */
const float VERTEX_CLAMP = 1.9921875f;

// One static picture shared by all icons. icon_env points into it, so nobody may free those
// pixels.
uint8_t icon_env_pixels[ICON_ENV_SIZE * ICON_ENV_SIZE * 4];
AssetTexture icon_env;

/* One light with the single-car views' levels. */
SceneLights one_light(const float direction[3])
{
    SceneLights l;
    memset(&l, 0, sizeof l);
    l.light_count = 1;
    memcpy(l.directions[0], direction, sizeof l.directions[0]);
    for (int k = 0; k < 3; k++) {
        l.ambients[0][k] = 0.8f;
        l.diffuses[0][k] = 1.5f;
        l.speculars[0][k] = 1.0f;
    }
    l.vertex_clamp = VERTEX_CLAMP;
    return l;
}

// Rejects NaN, infinite, zero and negative sizes, so the divisions by w and h in the callers are
// defined.
int finite_rect(float x, float y, float w, float h)
{
    return isfinite(x) && isfinite(y) && isfinite(w) && isfinite(h) && w > 0.0f && h > 0.0f;
}

/* The slot's car and body GPU model when the slot can be drawn. */
const CarGpuSet *drawable_slot(const RaceView *view, int slot)
{
    // Each test guards the next one. A non-null result also promises a scene and a body, which the
    // callers use without testing again.
    if (!view || slot < 0 || slot >= VIEW_SLOT_COUNT || !view->scene || !view->scene->cars[slot] ||
        !view->car_gpu[slot].body)
        return NULL;
    return &view->car_gpu[slot];
}

// The extra model is optional and goes first; the body must exist, which drawable_slot has
// checked.
void draw_car_lit(const CarGpuSet *set, const ModelDraw *d, const SceneLights *lights)
{
    if (set->extra)
        render_draw_model_lit(set->extra, d, lights);
    render_draw_model_lit(set->body, d, lights);
}

void normalise(float v[3])
{
    // A zero vector is left as it is rather than divided by zero.
    float d = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (d > 0.0f)
        for (int k = 0; k < 3; k++)
            v[k] /= d;
}

} // namespace

const AssetTexture *view_icon_environment(void)
{
    // Built on the first call. The pixels pointer doubles as the built mark and is set last, after
    // the picture is filled.
    if (!icon_env.pixels) {
        for (int row = 0; row < ICON_ENV_SIZE; row++) {
            uint8_t level = 0;
            // Integer division makes bands of 8 rows, from white down to black. Rows 0 to 7 give
            // 255, rows 8 to 15 give 6 / 7 of it, rounded to 219, and rows 56 to 63 give 0, the
            // same as the lower half.
            if (row < ICON_ENV_GREY_ROWS)
                level = (uint8_t)(int)((float)(7 - row / 8) / 7.0f * 255.0f + 0.5f);
            for (int x = 0; x < ICON_ENV_SIZE; x++) {
                uint8_t *p = icon_env_pixels + ((size_t)row * ICON_ENV_SIZE + x) * 4;
                p[0] = p[1] = p[2] = level;
                p[3] = 255;
            }
        }
        icon_env.width = icon_env.height = icon_env.used_width = icon_env.used_height = ICON_ENV_SIZE;
        icon_env.pixels = icon_env_pixels;
    }
    return &icon_env;
}

void view_draw_car_icon(RaceView *view, int slot, float x, float y, float w, float h)
{
    const CarGpuSet *set = drawable_slot(view, slot);
    if (!set || !finite_rect(x, y, w, h))
        return;
    const float *lo = set->bounds_min, *hi = set->bounds_max;
    float length = hi[2] - lo[2], height = hi[1] - lo[1], width = hi[0] - lo[0];
    if (!(length > 0.0f && height > 0.0f && width > 0.0f) || !render_init_main_program())
        return;
    // s is pixels per model unit, taken from the tighter side. A car 4 long and 1.5 high in a 100
    // x 50 rectangle has 25 and 33.3 to choose from, so s is 0.85 x 25 = 21.25.
    float s = ICON_FILL * fminf(w / length, h / height);
    ModelDraw d;
    memset(&d, 0, sizeof d);
    d.rot[0] = d.rot[4] = d.rot[8] = 1.0f;
    // The eye is on the negative x side looking along +x with z to the right, so the car's length
    // runs across the icon.
    d.cam[0] = -ICON_DISTANCE;
    d.cam[1] = (lo[1] + hi[1]) / 2.0f;
    d.right[2] = 1.0f;
    d.up[1] = 1.0f;
    d.forward[0] = 1.0f;
    // The rectangle stands for the whole 640 x 448 virtual screen, and multiplying by the distance
    // cancels the perspective division. With s = 21.25 and w = 100 the focal length is 27200, and
    // a 4 unit car at depth 200 spans 544 of 640, which is 85%.
    d.focal_x = s * 640.0f / w * ICON_DISTANCE;
    d.focal_y = s * 448.0f / h * ICON_DISTANCE;
    d.near = ICON_NEAR;
    memcpy(d.env_k, view->scene->car_light, sizeof d.env_k);
    float direction[3] = {1.0f, s, -21.0f * s};
    normalise(direction);
    SceneLights lights = one_light(direction);
    render_begin_3d_clipped(x, y, w, h, view_icon_environment());
    draw_car_lit(set, &d, &lights);
    render_end_3d();
}

void view_draw_car_portrait(RaceView *view, int slot, float x, float y, float w, float h, float opacity)
{
    const CarGpuSet *set = drawable_slot(view, slot);
    /* nothing shows at opacity 0; above 1 the layer would brighten the
     * rectangle, so the car is drawn opaque */
    if (!set || !finite_rect(x, y, w, h) || !(opacity > 0.0f))
        return;
    const float *lo = set->bounds_min, *hi = set->bounds_max;
    float c[3], e[3];
    for (int k = 0; k < 3; k++) {
        c[k] = (lo[k] + hi[k]) / 2.0f;
        e[k] = (hi[k] - lo[k]) / 2.0f;
    }
    // Half the diagonal of the bounds is the radius of a sphere around the car, so the framing
    // holds for cars of any proportions.
    float d = sqrtf(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (!(d > 0.0f) || !isfinite(d) || !render_init_main_program())
        return;
    // radius / tan(half angle) is roughly where the sphere fills the view, and 0.55 moves the eye
    // closer. A radius of 2.5 gives about 15.8 and then 8.7.
    float distance = d / tanf(PORTRAIT_HALF_ANGLE) * PORTRAIT_DISTANCE;
    const float toward_eye[3] = {sinf(PORTRAIT_AZIMUTH) * cosf(PORTRAIT_ELEVATION), sinf(PORTRAIT_ELEVATION),
                                 -cosf(PORTRAIT_AZIMUTH) * cosf(PORTRAIT_ELEVATION)};
    ModelDraw m;
    memset(&m, 0, sizeof m);
    m.rot[0] = m.rot[4] = m.rot[8] = 1.0f;
    for (int k = 0; k < 3; k++) {
        m.cam[k] = c[k] + distance * toward_eye[k];
        m.forward[k] = -toward_eye[k];
    }
    // A level axis at right angles to forward. Its length is the cosine of the elevation, hence
    // the normalising. Right cross forward then gives an up axis that needs none.
    m.right[0] = -m.forward[2];
    m.right[2] = m.forward[0];
    normalise(m.right);
    m.up[0] = m.right[1] * m.forward[2] - m.right[2] * m.forward[1];
    m.up[1] = m.right[2] * m.forward[0] - m.right[0] * m.forward[2];
    m.up[2] = m.right[0] * m.forward[1] - m.right[1] * m.forward[0];
    m.focal_y = 224.0f / tanf(PORTRAIT_HALF_ANGLE);
    m.focal_x = 213.33334f / tanf(PORTRAIT_HALF_ANGLE);
    // The near plane stays two radii in front of the car's centre and never under 0.1. With
    // distance 8.7 and radius 2.5 it is 3.7.
    m.near = fmaxf(distance - 2.0f * d, 0.1f);
    memcpy(m.env_k, view->scene->car_light, sizeof m.env_k);
    float direction[3];
    // The light is built from the camera's axes, so it falls the same way on the screen wherever
    // the eye stands. As those axes are orthonormal, dividing by the constant length leaves a unit
    // vector.
    for (int k = 0; k < 3; k++)
        direction[k] = (0.5f * m.up[k] - 10.5f * m.right[k] + m.forward[k]) / PORTRAIT_LIGHT_LENGTH;
    SceneLights lights = one_light(direction);
    render_begin_3d_clipped_plain(x, y, w, h);
    // Full opacity needs no layer. If a layer can't be started the car is left out, and
    // render_end_3d still closes the pass.
    if (opacity >= 1.0f) {
        draw_car_lit(set, &m, &lights);
    } else if (render_begin_layer(1)) {
        /* the layer starts as a copy of what lies behind, so only the car
         * is faded into it */
        draw_car_lit(set, &m, &lights);
        render_end_layer(opacity, 0);
    }
    render_end_3d();
}

void view_draw_car_portrait_opaque(RaceView *view, int slot, float x, float y, float w, float h)
{
    view_draw_car_portrait(view, slot, x, y, w, h, 1.0f);
}

// Returns 1 once the map is drawn and 0 when the model, the numbers or the program rule it out.
// All tests come before the pass is opened.
int view_draw_photo_map(RaceView *view, const ViewPhotoMap *map, float x, float y, float w, float h)
{
    if (!view || !view->map_model || !map || !(map->extent > 0.0f) || !isfinite(map->extent) ||
        !isfinite(map->centre_x) || !isfinite(map->centre_z) || !finite_rect(x, y, w, h) ||
        !render_init_main_program())
        return 0;
    // extent world units are mapped to the width of 2 from edge to edge. With extent 200 and
    // centre_x 50, f is 0.01 and a point at x = 150 lands at 1.5 - 0.5 = 1, the right edge.
    float f = 2.0f / map->extent, aspect = w / h;
    ModelDraw d;
    memset(&d, 0, sizeof d);
    d.rot[0] = f;
    // The aspect keeps both directions at one scale: a rectangle twice as wide as high shows half
    // the extent from top to bottom. rot[8] stays 0, which flattens the model to a single depth of
    // 1 in front of the eye.
    d.rot[4] = f * aspect;
    d.pos[0] = -map->centre_x * f;
    // The plus sign means that the model's y holds minus the world z. A point with y = -centre_z
    // then lands in the middle.
    d.pos[1] = map->centre_z * f * aspect;
    d.pos[2] = -1.0f;
    d.right[0] = 1.0f;
    d.up[1] = 1.0f;
    d.forward[2] = -1.0f;
    d.focal_x = 320.0f;
    d.focal_y = 224.0f;
    d.near = 0.01f;
    d.unlit = 1;
    d.color_scale = 2.0f;
    render_begin_3d_clipped_plain(x, y, w, h);
    render_draw_model(view->map_model, &d);
    render_end_3d();
    return 1;
}
