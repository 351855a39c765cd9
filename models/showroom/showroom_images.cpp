/*
 * showroom_images.cpp: the pictures the showroom makes with its software
 * rasteriser: the room's four lighting variants (once per screen width),
 * the studio's four environment maps as sphere maps (once per screen
 * width and reflection size) with their per-frame blend, and the whole
 * studio frame when the GPU renderer is not used.
 */
#include "models/showroom/showroom_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// A face has as many rows as the software frame, so each can be rendered there without scaling.
enum { FACE_SIZE = 448, FACE_COUNT = 6 };

/* The six cube faces: forward and up. */
static const float kFaceForward[FACE_COUNT][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
// The order +x, -x, +z, -z, +y, -y must match the candidates in sphere_texel. Rendering and lookup
// both derive the right vector as forward cross up, so changing a row here affects both alike.
static const float kFaceUp[FACE_COUNT][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// The result must not share storage with an input, because out is written while a and b are still
// being read.
static void cross3(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Leaves room_images_state as it is; showroom_render_room makes new images only once that is back
// at 0.
void showroom_free_room_images(Showroom *s)
{
    for (uint8_t *&image : s->room_images) {
        free(image);
        image = nullptr;
    }
}

// Uses the software frame as its canvas, so whatever was in frame_rgba is lost. It therefore has
// to run before the frame's own picture is drawn, as showroom_draw arranges.
void showroom_render_room(Showroom *s)
{
    if (s->room_images_state != 0 || s->plain_backdrop)
        return;
    size_t row_bytes = (size_t)s->screen_width * 4;
    for (int i = 0; i < SHOWROOM_LEVELS; i++) {
        // Allocated for the widest screen, so a buffer still held from an earlier width is large
        // enough to be used again.
        if (!s->room_images[i])
            s->room_images[i] = (uint8_t *)malloc((size_t)SHOWROOM_PIXELS * 4);
        if (!s->room_images[i]) {
            // State -1 stops further attempts; the buffers made so far stay in their slots.
            s->room_images_state = -1;
            return;
        }
        showroom_clear_frame(s);
        showroom_raster_model(s, s->room_models[i], 0, SHOWROOM_PASS_ROOM);
        memcpy(s->room_images[i], s->frame_rgba, row_bytes * SHOWROOM_HEIGHT);
    }
    s->room_images_state = 1;
}

// Ends in state 0, which invites a rebuild. A caller that gives up must set -1 after this call,
// not before it.
void showroom_free_env_maps(Showroom *s)
{
    for (uint8_t *&map : s->env_maps) {
        free(map);
        map = nullptr;
    }
    free(s->env_composite.pixels);
    memset(&s->env_composite, 0, sizeof s->env_composite);
    s->env_maps_state = 0;
}

/* Map texel (x, y) of a sphere map of n texels, from the six faces. */
static const uint8_t *sphere_texel(const Showroom *s, const uint8_t *faces, int n, int x, int y)
{
    const float *right = s->env_basis, *up = s->env_basis + 3, *forward = s->env_basis + 6;
    // Texel centres are mapped to -1..1 with y pointing up; for n = 128 the first column lies at
    // -0.992.
    float o = 2 * (((float)x + 0.5f) / (float)n - 0.5f), l = -2 * (((float)y + 0.5f) / (float)n - 0.5f);
    float t = o * o + l * l;
    // Corners outside the unit circle are pulled onto its rim, so the whole square holds usable
    // colours and the root below never gets a negative value.
    if (t > 1) {
        float k = 1 / sqrtf(t);
        o *= k;
        l *= k;
        t = 1;
    }
    float v = sqrtf(1 - t);
    float d[3];
    // Reflects the view direction at a ball whose normal is (o, l, v) in the saved camera basis.
    // The centre of the map gives minus forward, the scene behind the camera, and the rim gives
    // plus forward.
    for (int k = 0; k < 3; k++)
        d[k] = 2 * v * o * right[k] + 2 * v * l * up[k] - (2 * v * v - 1) * forward[k];
    const float candidates[FACE_COUNT] = {d[0], -d[0], d[2], -d[2], d[1], -d[1]};
    int face = 0;
    // The axis with the largest component decides the face; on a tie the earlier face wins.
    for (int f = 1; f < FACE_COUNT; f++)
        if (candidates[f] > candidates[face])
            face = f;
    float largest = candidates[face];
    float face_right[3];
    cross3(kFaceForward[face], kFaceUp[face], face_right);
    // Dividing by the largest component puts the position on the face within -1..1, which becomes
    // 0..448. The clamp to 447 keeps the far edge inside the face.
    float column = dot3(d, face_right) / largest * 224 + 224, row = 224 - dot3(d, kFaceUp[face]) / largest * 224;
    column = column < 0 ? 0 : (column > 447 ? 447 : column);
    row = row < 0 ? 0 : (row > 447 ? 447 : row);
    // A NaN passes through both clamps unchanged, so it is caught here before being converted to
    // an index.
    if (!(column == column))
        column = 0;
    if (!(row == row))
        row = 0;
    return &faces[(((size_t)face * FACE_SIZE + (size_t)row) * FACE_SIZE + (size_t)column) * 4];
}

void showroom_build_env_maps(Showroom *s)
{
    if (s->env_maps_state != 0)
        return;
    // Saved once, before the face cameras overwrite the studio's vectors. A rebuild at another
    // size then keeps the same orientation even if the camera has moved since.
    if (!s->env_basis_saved) {
        memcpy(s->env_basis, s->right, sizeof s->right);
        memcpy(s->env_basis + 3, s->up, sizeof s->up);
        memcpy(s->env_basis + 6, s->forward, sizeof s->forward);
        s->env_basis_saved = 1;
    }
    int n = s->reflection_size > 0 ? s->reflection_size : 128;
    // Zero-filled, because on a screen narrower than 448 the side columns of each face are not
    // written below.
    uint8_t *faces = (uint8_t *)calloc((size_t)FACE_COUNT * FACE_SIZE * FACE_SIZE, 4);
    int ok = faces != nullptr;
    for (int i = 0; i < SHOWROOM_LEVELS && ok; i++) {
        s->env_maps[i] = (uint8_t *)malloc((size_t)n * (size_t)n * 4);
        ok = s->env_maps[i] != nullptr;
    }
    // Any failed allocation releases everything made so far; the state is set to -1 last because
    // the freeing function resets it to 0.
    if (!ok) {
        free(faces);
        showroom_free_env_maps(s);
        s->env_maps_state = -1;
        return;
    }
    ShowroomCamera saved = {};
    memcpy(saved.eye, s->eye, sizeof s->eye);
    memcpy(saved.right, s->right, sizeof s->right);
    memcpy(saved.up, s->up, sizeof s->up);
    memcpy(saved.forward, s->forward, sizeof s->forward);
    saved.yaw_offset = s->yaw_offset;
    saved.focal = s->focal;
    const int columns = s->screen_width < FACE_SIZE ? s->screen_width : FACE_SIZE;
    for (int i = 0; i < SHOWROOM_LEVELS; i++) {
        for (int f = 0; f < FACE_COUNT; f++) {
            // All six views start 0.8 above the origin. A focal of 224 is half the face size,
            // which gives 90 degrees, so the faces meet without gaps.
            ShowroomCamera face = {{0, 0.8f, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, saved.yaw_offset, 224};
            memcpy(face.forward, kFaceForward[f], sizeof face.forward);
            memcpy(face.up, kFaceUp[f], sizeof face.up);
            cross3(face.forward, face.up, face.right);
            showroom_install_camera(s, &face);
            showroom_clear_frame(s);
            showroom_raster_model(s, s->env_models[i], SHOWROOM_PI, SHOWROOM_PASS_ROOM);
            uint8_t *picture = faces + (size_t)f * FACE_SIZE * FACE_SIZE * 4;
            // Copies the middle columns: a width of 640 reads from column 96 into column 0, while
            // a width of 320 reads from 0 into column 64.
            int from = s->screen_width / 2 - columns / 2, to = FACE_SIZE / 2 - columns / 2;
            for (int y = 0; y < SHOWROOM_HEIGHT; y++)
                memcpy(picture + ((size_t)y * FACE_SIZE + (size_t)to) * 4,
                       s->frame_rgba + ((size_t)y * (size_t)s->screen_width + (size_t)from) * 4, (size_t)columns * 4);
        }
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++)
                memcpy(s->env_maps[i] + ((size_t)y * (size_t)n + (size_t)x) * 4, sphere_texel(s, faces, n, x, y), 4);
    }
    // The studio camera has to be back before the function returns, since the rest of the frame
    // draws with it.
    showroom_install_camera(s, &saved);
    free(faces);
    AssetTexture *c = &s->env_composite;
    memset(c, 0, sizeof *c);
    c->pixels = (uint8_t *)calloc((size_t)n * (size_t)n, 4);
    if (!c->pixels) {
        showroom_free_env_maps(s);
        s->env_maps_state = -1;
        return;
    }
    c->used_width = c->used_height = c->width = c->height = (uint32_t)n;
    c->wrap_u = c->wrap_v = ASSET_WRAP_CLAMP;
    c->region_max_u = c->region_max_v = (uint16_t)(n - 1);
    s->env_maps_state = 1;
}

// Blends the four maps by the motion's weights into one texture owned by the record, so the result
// lasts only until the next call. With weights 0.5, 0.5, 0, 0, values of 200 and 100 give 150. The
// weights are not normalised, hence the clamp at 255. Without maps or a motion it returns null and
// the caller keeps its fallback.
const AssetTexture *showroom_compose_env(Showroom *s, float lt)
{
    const AssetMotion *motion = showroom_light_motion(s);
    if (s->env_maps_state != 1 || !motion)
        return nullptr;
    float w[4];
    showroom_light_weights(motion, lt, w);
    AssetTexture *c = &s->env_composite;
    size_t bytes = (size_t)c->width * c->height * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        for (int k = 0; k < 3; k++) {
            float v = 0;
            for (int m = 0; m < SHOWROOM_LEVELS; m++)
                v += w[m] * (float)s->env_maps[m][i + k];
            c->pixels[i + k] = (uint8_t)(v > 255 ? 255 : v);
        }
        c->pixels[i + 3] = 255;
    }
    return c;
}

/* Steps 1 and 2: the backdrop, or the floor, darkened by the shadow. */
static void software_background(Showroom *s)
{
    const int width = s->screen_width;
    const size_t pixels = (size_t)width * SHOWROOM_HEIGHT;
    const uint8_t *backdrop = showroom_compose_backdrop(s);
    if (backdrop) {
        memcpy(s->frame_rgba, backdrop, pixels * 4);
    } else {
        int spot = showroom_needs_spot(s);
        for (int y = 0; y < SHOWROOM_HEIGHT; y++)
            for (int x = 0; x < width; x++) {
                uint8_t *p = &s->frame_rgba[((size_t)y * width + x) * 4];
                p[0] = p[1] = p[2] = showroom_floor_value(x, y, spot, 320);
                p[3] = 255;
            }
    }
    // The depth buffer holds 1/z, so 0 is infinitely far and the first surface drawn at a pixel
    // wins.
    for (size_t i = 0; i < pixels; i++) {
        s->frame_depth[i] = 0;
        s->frame_alpha[i] = 1.0f;
    }
    if (!s->shadow_ready)
        return;
    const int hw = width / 2;
    for (int y = 0; y < SHOWROOM_HEIGHT; y++)
        for (int x = 0; x < width; x++) {
            // The shadow has one texel for two pixels each way. With an odd width the last column
            // would fall one past the row, so it takes the last texel instead.
            int sx = x / 2 < hw ? x / 2 : hw - 1;
            // The shadow's alpha is the share of light removed: 51 keeps 0.8, which turns 200 into
            // 160, and 255 gives black.
            float keep = 1 - (float)s->shadow_rgba[((size_t)(y / 2) * hw + sx) * 4 + 3] / 255;
            uint8_t *p = &s->frame_rgba[((size_t)y * width + x) * 4];
            for (int c = 0; c < 3; c++)
                p[c] = (uint8_t)((float)p[c] * keep);
        }
}

// Draws background, shadow and car into the software frame and shows it as one quad. During a
// fade, the background is copied before the car goes in and then mixed with the finished frame, so
// the car and its shadow appear together. At w = 0.5, a background of 200 under a car pixel of 100
// gives 150.
void showroom_software_frame(Showroom *s, float w)
{
    software_background(s);
    const size_t bytes = (size_t)s->screen_width * SHOWROOM_HEIGHT * 4;
    CarModel *car = s->car_shown ? s->shown_car : nullptr;
    if (car && s->car_fade < 1)
        memcpy(s->snapshot_rgba, s->frame_rgba, bytes);
    if (car) {
        float h = showroom_car_heading(s);
        showroom_raster_model(s, car->shadow, h, SHOWROOM_PASS_SHADOW);
        showroom_raster_model(s, car->body, h, SHOWROOM_PASS_BODY);
    }
    if (car && s->car_fade < 1)
        for (size_t i = 0; i < bytes; i++)
            s->frame_rgba[i] = (uint8_t)((float)s->snapshot_rgba[i] * (1 - w) + (float)s->frame_rgba[i] * w);
    // The texture is created on first use and refilled afterwards; if creation fails nothing is
    // drawn and the next frame tries again.
    if (!s->frame_texture)
        s->frame_texture = video_create_texture(s->screen_width, SHOWROOM_HEIGHT, s->frame_rgba);
    else
        video_update_texture(s->frame_texture, s->frame_rgba);
    static const uint8_t white[4] = {255, 255, 255, 255};
    if (s->frame_texture)
        video_draw_quad(s->frame_texture, 0, 0, (float)s->screen_width, SHOWROOM_HEIGHT, 0, 0, 1, 1, white);
}
