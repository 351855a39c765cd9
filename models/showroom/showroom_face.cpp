/*
 * showroom_face.cpp: a CarFace of the menus drawn through the showroom.
 * A face has its own camera, lights, car placement and optional motion
 * (fade, lift, shadow opacity, camera and light tracks); it can lift the
 * body off its wheels and show animated figures beside the car. Faces
 * driven by a motion are drawn in two jittered passes with a flattened
 * shadow and a faint reflection; plain faces reflect the car in the floor
 * and paint the page behind back over the reflection. GPU only.
 */
#include "models/showroom/showroom_local.h"

#include "platform/host/host.h"
#include "sim/car/car_math.h"
#include "sim/core/helpers/guest_helpers.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Draws the car held in the Showroom through the face view in s->face. showroom_draw_face is the
// entry: it syncs the car's GPU models, settles camera and placement into one ModelDraw record,
// then takes the motion or the plain path. Both paths call the same car and figure helpers several
// times, with altered copies of that record for the reflection and the real view. Figure models
// and lifted car parts are cached in the Showroom and rebuilt when their key or generation
// changes. showroom_face_eval_motion fills the view from a motion and has to run before the draw
// to affect it.
static const float kDegrees = SHOWROOM_PI / 180.0f;
/* The reflection of a motion-driven face shows at 30 %. */
static const float kReflectionAlpha = 0.3f;
/* Below this a fading figure is not drawn. */
static const float kFigureFadeMin = 0.02f;
/* The motion-driven faces' reflection factors. */
static const float kMotionEnvK[2] = {1.1f, 1.3f};
/* The game's console screen: 448 of its 480 rows. */
static const float kScreenAspect = 0.93333334f;
// Stored as the lights' vertex_clamp by showroom_face_eval_motion, so faces that never pass
// through it with a motion keep their own value.
static const float kVertexWeight = 1.9921875f;

/* Figure files: the fields of the model image read here. */
enum {
    MDLS_USED_SIZE = 16,
    MDLS_PART_NAME_COUNT = 42,
    MDLS_NODE_COUNT = 46,
    MDLS_NODE_TABLE = 72,
    MDLS_PART_NAME_TABLE = 88,
    MDLS_NODE_SIZE = 80,
    MDLS_NODE_PALETTE = 64,
    MDLS_NODE_NAME = 68,
    MDLS_PART_NAME_SIZE = 8,
    // Covers the fixed header fields read by read_bones, the last of which ends at byte 92.
    FIGURE_MIN_BYTES = 128,
    // The node count sits at byte 46 and takes two bytes, so 48 is the smallest size at which it
    // can be read.
    FIGURE_PLAIN_BELOW = 48,
};

/* A zero-terminated name at offset, inside the file; NULL otherwise. */
static const char *name_at(const uint8_t *bytes, uint64_t size, uint32_t offset)
{
    // The range test comes first because size - offset would wrap for a larger offset. With size
    // 200 and offset 190 the terminator must lie within the last 10 bytes, so later string reads
    // stay inside the file.
    if (offset >= size || !memchr(bytes + offset, 0, (size_t)(size - offset)))
        return nullptr;
    return (const char *)bytes + offset;
}

/* The skeleton of a figure file: names and palette slots of its bones
 * (a file without bones poses one, named by its first part-name entry
 * whose flag is 0). 0 when the file fails a check or has more than 20. */
typedef struct FigureBones {
    // These point into the file's bytes and are not copies, so the file must outlive this struct.
    const char *names[RENDER_MAX_BONES];
    // palette[b] is the slot that bone b's matrix takes in the skinning palette; names keep node
    // order.
    int32_t palette[RENDER_MAX_BONES];
    int32_t count;
    int32_t skinned;
} FigureBones;

// Nothing in the file is trusted: each table offset and name is tested against size before use. On
// a 0 return the struct may be partly filled and must not be used.
static int read_bones(const uint8_t *bytes, uint64_t size, FigureBones *out)
{
    memset(out, 0, sizeof *out);
    if (!bytes || size < FIGURE_MIN_BYTES)
        return 0;
    uint32_t count = plat_read_u16le(bytes + MDLS_NODE_COUNT);
    if (count == 0) {
        uint32_t entries = plat_read_u16le(bytes + MDLS_PART_NAME_COUNT);
        uint32_t table = plat_read_u32le(bytes + MDLS_PART_NAME_TABLE);
        for (uint32_t i = 0; i < entries; i++) {
            // Computed in 64 bits, so a large table offset cannot wrap round and pass the size
            // test.
            uint64_t at = (uint64_t)table + (uint64_t)i * MDLS_PART_NAME_SIZE;
            if (at + MDLS_PART_NAME_SIZE > size)
                return 0;
            if (plat_read_u16le(bytes + at + 6) != 0)
                continue;
            out->names[0] = name_at(bytes, size, plat_read_u32le(bytes + at));
            // Only the first entry with flag 0 counts; if its name is bad the file is refused and
            // later entries are not tried.
            out->count = out->names[0] ? 1 : 0;
            return out->count;
        }
        return 0;
    }
    // This bound protects the fixed arrays and also keeps the shift by slot below within 32 bits.
    if (count > RENDER_MAX_BONES)
        return 0;
    uint32_t table = plat_read_u32le(bytes + MDLS_NODE_TABLE);
    if ((uint64_t)table + (uint64_t)count * MDLS_NODE_SIZE > size)
        return 0;
    uint32_t used = 0;
    for (uint32_t b = 0; b < count; b++) {
        const uint8_t *node = bytes + table + (uint64_t)b * MDLS_NODE_SIZE;
        uint32_t slot = plat_read_u32le(node + MDLS_NODE_PALETTE);
        // Each slot must be below count and unused, so the slots form a permutation and no palette
        // entry is left unfilled. For three bones, 2, 0, 1 passes, while 2, 0, 2 fails at the
        // third node.
        if (slot >= count || (used & (1u << slot)))
            return 0;
        used |= 1u << slot;
        out->names[b] = name_at(bytes, size, plat_read_u32le(node + MDLS_NODE_NAME));
        if (!out->names[b])
            return 0;
        out->palette[b] = (int32_t)slot;
    }
    out->count = (int32_t)count;
    out->skinned = 1;
    return 1;
}

static void figure_gpu_free(ShowroomFaceGpu *g)
{
    render_free_model(g->gpu);
    // Clearing source and key along with the model makes the next sync see a change and load
    // again.
    memset(g, 0, sizeof *g);
}

void showroom_free_face_models(Showroom *s)
{
    figure_gpu_free(&s->face_figure);
    for (ShowroomFaceGpu &g : s->face_scene_models)
        figure_gpu_free(&g);
    s->face_scene_count = 0;
}

/* The GPU model of a figure file, rebuilt when its bytes or key change. */
static void figure_gpu_sync(ShowroomFaceGpu *g, const uint8_t *bytes, uint64_t size, uint64_t key, int skinned_min)
{
    // Bytes are compared by address, not content, so a caller that rewrites a buffer in place must
    // also change the key. A source whose upload failed has no gpu and is tried again on the next
    // call.
    if (g->source == bytes && g->key == key && (g->gpu || !bytes))
        return;
    figure_gpu_free(g);
    g->source = bytes;
    g->key = key;
    if (!bytes || size == 0)
        return;
    // The size test runs before the count is read, so skinned_min must be at least 48. Files below
    // it are loaded as plain models.
    int skinned = size >= (uint64_t)skinned_min && plat_read_u16le((const uint8_t *)bytes + MDLS_NODE_COUNT) > 0;
    AssetModel *model = skinned ? asset_load_skinned_model(bytes, size, 0, nullptr) : asset_load_model(bytes, size, 0, 0);
    g->gpu = render_upload_model(model);
    g->skinned = skinned && g->gpu;
    // The loaded model is needed only for the upload, so it is released here and the cache keeps
    // just the GPU copy.
    asset_free_model(model);
}

/* Turns a time beyond the motion's end back into its loop, or holds it
 * at the end. */
static float figure_time(const AssetMotion *motion, float t, int loop)
{
    float duration = asset_motion_duration(motion), loop_start = asset_motion_loop_start(motion);
    return guest_clamp_above_rz(t, 1, duration, loop_start, loop);
}

// Callback for asset_motion_eval_pose, which makes poses use the simulation's sine and cosine; the
// angle is passed on unchanged.
static void sincos_half(float angle, float *sine, float *cosine)
{
    sim_math_sincos(angle, sine, cosine);
}

/* One figure posed by its motion and drawn at the record's place. */
static void draw_figure(const ShowroomFaceGpu *g, const uint8_t *bytes, uint64_t size, const AssetMotion *motion,
                        float t, int loop, const ModelDraw *place, const SceneLights *lights)
{
    FigureBones bones;
    if (!g->gpu || !read_bones(bytes, size, &bones))
        return;
    // Starting from identity lets a figure without a motion stand in its unposed shape.
    float matrices[RENDER_MAX_BONES][16];
    for (auto &m : matrices) {
        memset(m, 0, sizeof m);
        m[0] = m[5] = m[10] = m[15] = 1;
    }
    if (motion)
        asset_motion_eval_pose(motion, figure_time(motion, t, loop), bones.names, bones.count, matrices, sincos_half);
    // One infinite or NaN value in a used bone drops the whole figure instead of sending broken
    // vertices to the renderer.
    for (int b = 0; b < bones.count; b++)
        for (float v : matrices[b])
            if (!isfinite(v))
                return;
    ModelDraw d = *place;
    if (g->skinned) {
        float palette[RENDER_MAX_BONES][16];
        memset(palette, 0, sizeof palette);
        // Matrices are in node order but the palette is in slot order: if bone 0 has slot 2,
        // matrices[0] goes to palette[2].
        for (int b = 0; b < bones.count; b++)
            memcpy(palette[bones.palette[b]], matrices[b], sizeof palette[0]);
        // Points at a local array, so the record is valid only until this block ends; the draw
        // follows at once.
        d.palette = &palette[0][0];
        render_draw_model_lit(g->gpu, &d, lights);
        return;
    }
    /* one bone: its matrix (column vectors, column-major) moves the model */
    const float *m = matrices[0];
    // rot is row-major and the bone matrix column-major, hence the differing index patterns. The
    // result is place times bone: the bone's translation m[12] to m[14] is turned by the place's
    // rotation before it is added.
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
            d.rot[r * 3 + c] = place->rot[r * 3 + 0] * m[c * 4 + 0] + place->rot[r * 3 + 1] * m[c * 4 + 1] +
                               place->rot[r * 3 + 2] * m[c * 4 + 2];
        d.pos[r] = place->pos[r] + place->rot[r * 3 + 0] * m[12] + place->rot[r * 3 + 1] * m[13] +
                   place->rot[r * 3 + 2] * m[14];
    }
    render_draw_model_lit(g->gpu, &d, lights);
}

/* The record of a figure turned by heading (degrees) about its place. */
static void figure_place(const ModelDraw *record, float x, float z, float heading, ModelDraw *out)
{
    *out = *record;
    // The turn is multiplied on the right, so it acts in the car's own space before the record's
    // rotation. At heading 90, c is 0 and n is 1, and the figure's z axis points along the car's x
    // axis.
    float c = cosf(heading * kDegrees), n = sinf(heading * kDegrees);
    const float turn[9] = {c, 0, n, 0, 1, 0, -n, 0, c};
    for (int r = 0; r < 3; r++) {
        for (int k = 0; k < 3; k++)
            out->rot[r * 3 + k] = record->rot[r * 3 + 0] * turn[k] + record->rot[r * 3 + 1] * turn[3 + k] +
                                  record->rot[r * 3 + 2] * turn[6 + k];
        // x and z are measured along the car's axes, not the world's, so figures keep their places
        // beside a turning car.
        out->pos[r] = record->pos[r] + record->rot[r * 3 + 0] * x + record->rot[r * 3 + 2] * z;
    }
}

// A scene list takes precedence over the single figure. The caller passes a mirrored record for
// the reflection, and the mirrored flag here only decides which items are left out.
static void draw_face_figures(Showroom *s, const ModelDraw *record, const SceneLights *lights, int mirrored)
{
    const ShowroomFaceView *f = s->face;
    if (f->scene_model_count > 0) {
        if (f->motion_driven && f->fade < kFigureFadeMin)
            return;
        int count = f->scene_model_count < SHOWROOM_FACE_MODELS_MAX ? f->scene_model_count : SHOWROOM_FACE_MODELS_MAX;
        for (int i = 0; i < count; i++)
            figure_gpu_sync(&s->face_scene_models[i], f->scene_models[i].bytes, f->scene_models[i].size,
                            f->scene_models[i].key, FIGURE_PLAIN_BELOW);
        // Releases models left from a longer list: going from 5 models to 3 frees entries 3 and 4.
        for (int i = count; i < s->face_scene_count; i++)
            figure_gpu_free(&s->face_scene_models[i]);
        s->face_scene_count = count;
        for (int i = 0; i < f->scene_item_count && f->scene_items; i++) {
            const ShowroomFaceItem *item = &f->scene_items[i];
            // Tested against the capped count, so an item naming a model beyond the limit is
            // skipped.
            if (item->model < 0 || item->model >= count)
                continue;
            const ShowroomFaceModel *m = &f->scene_models[item->model];
            // Items with placement_flag set have no reflection. Files too short for read_bones are
            // passed over here.
            if (m->size < FIGURE_MIN_BYTES || (mirrored && item->placement_flag))
                continue;
            float x = 0, z = 0, heading = item->heading;
            // Code 0 leaves the item at the car's origin with its own heading; other codes need
            // placement_enabled and take position and heading from guest_place_figure.
            if (item->placement_code) {
                if (!f->placement_enabled)
                    continue;
                GuestFigurePlacement p;
                guest_place_figure(&p, f->car_extent, item->placement_code, item->heading, f->placement_distance,
                                   item->placement_flag, 0);
                x = p.x;
                z = p.z;
                heading = p.heading_deg;
            }
            ModelDraw place;
            figure_place(record, x, z, heading, &place);
            draw_figure(&s->face_scene_models[item->model], m->bytes, m->size, item->motion, item->time, item->loop,
                        &place, lights);
        }
        return;
    }
    if (!f->figure_bytes)
        return;
    figure_gpu_sync(&s->face_figure, f->figure_bytes, f->figure_size, f->figure_key, FIGURE_MIN_BYTES);
    draw_figure(&s->face_figure, f->figure_bytes, f->figure_size, f->figure_motion, f->figure_time, f->figure_loop,
                record, lights);
}

/* ------------------------------------------------------------------ */
/* The car, whole or lifted off its wheels                              */

/* The body without its own wheels, sharing the body's textures. */
static GpuModel *upload_lift_body(const CarModel *car, GpuModel *share)
{
    const AssetModel *body = car->body;
    // Triangles from body_triangle_count onwards are left out; the smaller count guards against
    // reading past the model's array.
    int32_t n = car->body_triangle_count < body->triangle_count ? car->body_triangle_count : body->triangle_count;
    // A shallow copy: apart from the new triangle array it borrows the body's data, so only the
    // triangles are freed below.
    AssetModel part = *body;
    part.triangles = (AssetTriangle *)malloc((size_t)(n > 0 ? n : 1) * sizeof(AssetTriangle));
    if (!part.triangles)
        return nullptr;
    part.triangle_count = 0;
    part.weights = nullptr;
    part.skins = nullptr;
    // Triangles of level 1 to 4 are dropped, the others keep their order. If none remain, no model
    // is uploaded and the result is NULL.
    for (int32_t i = 0; i < n; i++)
        if (body->triangles[i].level < 1 || body->triangles[i].level > 4)
            part.triangles[part.triangle_count++] = body->triangles[i];
    part.triangle_capacity = part.triangle_count;
    GpuModel *gpu = part.triangle_count > 0 ? render_upload_model_shared(&part, share) : nullptr;
    free(part.triangles);
    return gpu;
}

// Textures are shared only when both models have the same number of them. Otherwise, or when the
// shared upload fails, the model gets its own full upload.
static GpuModel *upload_sharing(const AssetModel *model, GpuModel *share)
{
    if (!model)
        return nullptr;
    GpuModel *gpu = share && model->texture_count == share->texture_count ? render_upload_model_shared(model, share)
                                                                          : nullptr;
    return gpu ? gpu : render_upload_model(model);
}

static void build_lift_models(Showroom *s)
{
    // The parts are built on the first lifted draw and kept until shown_gen changes. Without a
    // lifted body the set is rebuilt on the next call.
    if (s->lift_gen == s->shown_gen && s->lift_body_gpu)
        return;
    showroom_free_lift_models(s);
    const CarModel *car = s->shown_car;
    s->lift_body_gpu = upload_lift_body(car, s->car_gpu_body);
    for (int w = 0; w < CAR_WHEELS; w++) {
        s->lift_wheel_gpu[w] = render_upload_model(car->wheel_models[w]);
        s->lift_own_wheel_gpu[w] = upload_sharing(car->own_wheels[w], s->car_gpu_body);
    }
    s->lift_gen = s->shown_gen;
}

static void draw_face_car(Showroom *s, const ModelDraw *record, const SceneLights *lights)
{
    const CarModel *car = s->shown_car;
    const ShowroomFaceView *f = s->face;
    // The extra model is drawn without lights and stays at the record's place even when the body
    // is lifted.
    if (car->extra && s->car_gpu_extra) {
        ModelDraw extra = *record;
        extra.unlit = 1;
        render_draw_model(s->car_gpu_extra, &extra);
    }
    // Written as a negation so that a NaN lift also draws the car whole. A body with no triangle
    // split cannot be lifted and takes this path too.
    if (!(f->lift > 0 && car->body_triangle_count > 0)) {
        if (s->car_gpu_body)
            render_draw_model_lit(s->car_gpu_body, record, lights);
        return;
    }
    build_lift_models(s);
    // The extents are passed with each pair swapped, 9 before 8 and 11 before 10. Keep this order,
    // since drops is then read by wheel index.
    const float limits[4] = {f->car_extent[9], f->car_extent[8], f->car_extent[11], f->car_extent[10]};
    float rise = 0, drops[4] = {0, 0, 0, 0};
    guest_lift_suspension(f->lift, limits, &rise, drops);
    ModelDraw d = *record;
    // The body moves along the car's own up axis, column 1 of rot, not the world's.
    for (int r = 0; r < 3; r++)
        d.pos[r] = record->pos[r] + rise * record->rot[r * 3 + 1];
    if (s->lift_body_gpu)
        render_draw_model_lit(s->lift_body_gpu, &d, lights);
    for (int w = 0; w < CAR_WHEELS; w++) {
        // A wheel takes the body's rise plus its own drop: a rise of 0.10 with a drop of -0.06
        // puts it 0.04 above its normal centre.
        const float c[3] = {car->wheel_centres[w][0], car->wheel_centres[w][1] + rise + drops[w],
                            car->wheel_centres[w][2]};
        ModelDraw wheel = *record;
        for (int r = 0; r < 3; r++)
            wheel.pos[r] =
                record->pos[r] + record->rot[r * 3] * c[0] + record->rot[r * 3 + 1] * c[1] + record->rot[r * 3 + 2] * c[2];
        if (s->lift_wheel_gpu[w])
            render_draw_model_lit(s->lift_wheel_gpu[w], &wheel, lights);
        if (s->lift_own_wheel_gpu[w])
            render_draw_model_lit(s->lift_own_wheel_gpu[w], &wheel, lights);
    }
}

/* ------------------------------------------------------------------ */
/* The face                                                             */

typedef struct FaceCamera {
    float eye[3], right[3], up[3], forward[3];
    float focal;
    // Where the car stands, not the camera; it becomes the draw record's position.
    float position[3];
} FaceCamera;

static void face_camera(const Showroom *s, FaceCamera *c)
{
    const ShowroomFaceView *f = s->face;
    // Values of 1 or less, and NaN, become 25 degrees; the cap at 179 keeps the tangent of the
    // half angle finite.
    float angle = f->view_angle > 1 ? f->view_angle : 25.0f;
    angle = angle < 179.0f ? angle : 179.0f;
    // Focal length against a half height of 224: 90 degrees gives tan 45 = 1 and so 224, 25
    // degrees gives about 1010.
    c->focal = 224.0f / tanf(angle * SHOWROOM_PI / 360.0f);
    // The studio camera replaces eye, axes and focal together, but a face that poses its own car
    // keeps its own camera. The drop has opposite signs in the two branches.
    if (showroom_studio_ready(s) && !f->car_pose) {
        c->position[0] = c->position[1] = 0;
        c->position[2] = -s->drop;
        memcpy(c->eye, s->eye, sizeof c->eye);
        memcpy(c->right, s->right, sizeof c->right);
        memcpy(c->up, s->up, sizeof c->up);
        memcpy(c->forward, s->forward, sizeof c->forward);
        c->focal = s->focal;
    } else {
        if (f->car_pose) {
            memcpy(c->position, f->car_position, sizeof c->position);
        } else {
            c->position[0] = c->position[1] = 0;
            c->position[2] = s->drop;
        }
        memcpy(c->eye, f->camera_trans, sizeof c->eye);
        // camera_rotate holds degrees, pitch first and then yaw. With both 0 the camera looks
        // along -z with x to the right and y up.
        float p = f->camera_rotate[0] * kDegrees, y = f->camera_rotate[1] * kDegrees;
        const float right[3] = {cosf(y), 0, -sinf(y)};
        const float up[3] = {sinf(y) * sinf(p), cosf(p), cosf(y) * sinf(p)};
        const float forward[3] = {-sinf(y) * cosf(p), sinf(p), -cosf(y) * cosf(p)};
        memcpy(c->right, right, sizeof right);
        memcpy(c->up, up, sizeof up);
        memcpy(c->forward, forward, sizeof forward);
    }
    // A motion camera overrides eye and axes from either branch, but leaves the focal length and
    // the car's position as they were.
    if (f->has_motion_camera) {
        float fw[3], rt[3];
        for (int k = 0; k < 3; k++)
            fw[k] = f->motion_target[k] - f->motion_eye[k];
        float fl = sqrtf(fw[0] * fw[0] + fw[1] * fw[1] + fw[2] * fw[2]);
        const float *u = f->motion_up;
        rt[0] = fw[1] * u[2] - fw[2] * u[1];
        rt[1] = fw[2] * u[0] - fw[0] * u[2];
        rt[2] = fw[0] * u[1] - fw[1] * u[0];
        float rl = sqrtf(rt[0] * rt[0] + rt[1] * rt[1] + rt[2] * rt[2]);
        // If the target lies on the eye, or the up vector runs along the view, no axes can be
        // formed and the earlier camera stays in force.
        if (fl > 1e-6f && rl > 1e-6f) {
            for (int k = 0; k < 3; k++) {
                c->forward[k] = fw[k] / fl;
                c->right[k] = rt[k] / rl;
            }
            // Up is rebuilt from right and forward, so the axes are perpendicular even when
            // motion_up is tilted against the view.
            c->up[0] = c->right[1] * c->forward[2] - c->right[2] * c->forward[1];
            c->up[1] = c->right[2] * c->forward[0] - c->right[0] * c->forward[2];
            c->up[2] = c->right[0] * c->forward[1] - c->right[1] * c->forward[0];
            memcpy(c->eye, f->motion_eye, sizeof c->eye);
        }
    }
}

/* The lights with their directions turned under the floor. */
static const SceneLights *mirror_lights(const SceneLights *lights, SceneLights *out)
{
    // NULL means no lights and is passed through. Otherwise the result is the caller's out, which
    // must live until the draw is done.
    if (!lights)
        return nullptr;
    *out = *lights;
    for (int i = 0; i < RENDER_MAX_LIGHTS; i++)
        out->directions[i][1] = -out->directions[i][1];
    return out;
}

/* The shadow model laid flat on the floor, its higher points falling
 * away from light 0. */
static void flatten_shadow(const ModelDraw *record, const SceneLights *lights, ModelDraw *out)
{
    *out = *record;
    // With no lights the offset stays zero and the shadow falls straight down.
    float v[3] = {0, 0, 0};
    if (lights) {
        const float *l = lights->directions[0];
        const float *r = record->rot;
        // Light 0 is turned into the car's space, its height part is dropped, and the rest is
        // negated and turned back below.
        float lx = l[0] * r[0] + l[1] * r[3] + l[2] * r[6], lz = l[0] * r[2] + l[1] * r[5] + l[2] * r[8];
        const float car[3] = {-lx, 0, -lz};
        for (int k = 0; k < 3; k++)
            v[k] = r[k * 3] * car[0] + r[k * 3 + 1] * car[1] + r[k * 3 + 2] * car[2];
    }
    // Column 1 of rot says where a model's height goes. With no rotation and a light of (0.6, 0.8,
    // 0) it becomes (-0.6, 0, 0), so a point 1 high lands on the floor 0.6 towards -x.
    for (int k = 0; k < 3; k++)
        out->rot[k * 3 + 1] = v[k];
}

static void draw_motion_face(Showroom *s, const ModelDraw *record, const SceneLights *lights)
{
    const ShowroomFaceView *f = s->face;
    const float *rect = f->rect;
    const AssetTexture *env = s->env_source;
    // Figures get a layer of their own when their fade differs from the car's opacity or the car
    // is visibly transparent; otherwise they share the car's layer.
    int layered = f->opacity < 0.99f || f->fade != f->opacity;
    ModelDraw d = *record;
    d.env_k[0] = kMotionEnvK[0];
    d.env_k[1] = kMotionEnvK[1];

    SceneLights flipped;
    ModelDraw mirrored = d;
    mirrored.mirror = 1;
    render_begin_3d(rect[0], rect[1], rect[2], rect[3], env);
    // The reflection goes first so that the real car covers it. If no layer can be opened, the
    // reflection is left out.
    if (render_begin_layer(1)) {
        draw_face_car(s, &mirrored, mirror_lights(lights, &flipped));
        if (layered) {
            // Closing the layer blends it as one picture, so overlapping car parts do not show
            // through each other. Opacity 0.5 gives 0.5 * 0.3 = 0.15.
            render_end_layer(f->opacity * kReflectionAlpha, 0);
            if (f->fade >= kFigureFadeMin) {
                render_begin_3d(rect[0], rect[1], rect[2], rect[3], env);
                if (render_begin_layer(1)) {
                    draw_face_figures(s, &mirrored, mirror_lights(lights, &flipped), 1);
                    render_end_layer(f->fade * kReflectionAlpha, 0);
                }
            }
        } else {
            draw_face_figures(s, &mirrored, mirror_lights(lights, &flipped), 1);
            render_end_layer(f->opacity * kReflectionAlpha, 0);
        }
    }
    float offsets[2];
    for (int i = 0; i < 2; i++) {
        guest_view_split_offsets(2, i, offsets);
        ModelDraw pass = d;
        // Turns an offset into a share of the view, which is 2 wide, with y reversed. An offset of
        // 0.25 in a 640 by 480 rectangle gives 0.5 / 640 across and -0.5 / 448 down.
        pass.jitter[0] = 2 * offsets[0] / rect[2];
        pass.jitter[1] = -2 * offsets[1] / (kScreenAspect * rect[3]);
        render_begin_3d(rect[0], rect[1], rect[2], rect[3], env);
        if (!render_begin_layer(1))
            continue;
        if (f->shadow_opacity > 0 && s->car_gpu_shadow) {
            ModelDraw shadow;
            // Built from the jittered pass record, so the shadow shifts together with the car in
            // each pass.
            flatten_shadow(&pass, lights, &shadow);
            shadow.shadow = 1;
            shadow.shadow_alpha = f->shadow_opacity;
            render_draw_model(s->car_gpu_shadow, &shadow);
        }
        draw_face_car(s, &pass, lights);
        if (!layered)
            draw_face_figures(s, &pass, lights, 0);
        // Passes the index and the total of 2 along with the opacity, so the renderer knows which
        // pass it is blending.
        render_end_layer_ex(f->opacity, 0, i, 2);
    }
    // Separately faded figures are drawn once, without jitter, after both car passes, and
    // therefore lie over the car.
    if (layered && f->fade >= kFigureFadeMin) {
        render_begin_3d(rect[0], rect[1], rect[2], rect[3], env);
        if (render_begin_layer(1)) {
            draw_face_figures(s, &d, lights, 0);
            render_end_layer(f->fade, 0);
        }
    }
    render_end_3d();
}

static void draw_plain_face(Showroom *s, const FaceCamera *c, const ModelDraw *record, const SceneLights *lights)
{
    const ShowroomFaceView *f = s->face;
    const float x = f->rect[0], y = f->rect[1], w = f->rect[2], h = f->rect[3];
    // Must happen before anything is drawn: this copy of the page is used both to dim the
    // reflection and to fade the car in.
    s->face_grab = video_grab_region(s->face_grab, x, y, w, h);
    ModelDraw mirrored = *record;
    mirrored.mirror = 1;
    render_begin_3d(x, y, w, h, s->env_source);
    draw_face_car(s, &mirrored, lights);
    draw_face_figures(s, &mirrored, lights, 1);
    render_end_3d();
    if (s->face_grab) {
        // Vector from the eye to the floor point at x 0, y 0, which is projected to find where the
        // reflection begins on screen.
        const float p[3] = {0 - c->eye[0], 0 - c->eye[1], c->position[2] - c->eye[2]};
        float depth = c->forward[0] * p[0] + c->forward[1] * p[1] + c->forward[2] * p[2];
        float a = 0.6f * h;
        // Gives the point's height as a share of h. With focal 224, a point 1 below the view axis
        // at depth 4 lands at 0.5 + 0.125 = 0.625 h. Points nearer than 0.2 or behind the eye use
        // 0.6 h.
        if (depth > 0.2f)
            a = (0.5f - (c->up[0] * p[0] + c->up[1] * p[1] + c->up[2] * p[2]) * 0.5f * c->focal / 224 / depth) * h;
        float line = y + a - 0.04f * h;
        // Keeps the line inside the rectangle. NaN fails line == line and becomes the lower edge,
        // where neither quad below has any height.
        line = line < y ? y : (line > y + h ? y + h : (line == line ? line : y + h));
        // The page returns over 40 % of the height, from alpha 90 to 255. With h 400 and a at 250
        // the line is 234 below y and the gradient ends at 394.
        float bottom = fminf(line + 0.4f * h, y + h);
        const uint8_t fade[4][4] = {{255, 255, 255, 90}, {255, 255, 255, 90}, {255, 255, 255, 255}, {255, 255, 255, 255}};
        if (bottom > line)
            video_draw_quad_gradient(s->face_grab, x, line, w, bottom - line, 0, (line - y) / h, 1, (bottom - y) / h,
                                     fade);
        static const uint8_t white[4] = {255, 255, 255, 255};
        // Below the gradient the page is painted back opaque, which hides the remaining
        // reflection.
        if (bottom < y + h)
            video_draw_quad(s->face_grab, x, bottom, w, y + h - bottom, 0, (bottom - y) / h, 1, 1, white);
    }
    // The real car is drawn after the page was painted back, otherwise the quads would cover its
    // lower part.
    render_begin_3d(x, y, w, h, s->env_source);
    if (s->car_gpu_shadow) {
        ModelDraw shadow = *record;
        shadow.shadow = 1;
        render_draw_model(s->car_gpu_shadow, &shadow);
    }
    draw_face_car(s, record, lights);
    draw_face_figures(s, record, lights, 0);
    render_end_3d();
    // Without a car pose, car_fade is eased with a smooth start and end: 0.25 gives 2.5 * 0.0625,
    // about 0.16, and 0.5 stays 0.5.
    float e = f->car_pose ? f->opacity : (3 - 2 * s->car_fade) * s->car_fade * s->car_fade;
    if (e < 1 && s->face_grab) {
        // The fade-in works by laying the page over the finished car: e of 0.25 gives a veil alpha
        // of 191. Negative e counts as 0, so the byte cannot overflow.
        const uint8_t veil[4] = {255, 255, 255, (uint8_t)((1 - (e > 0 ? e : 0)) * 255)};
        video_draw_quad(s->face_grab, x, y, w, h, 0, 1, 1, 0, veil);
    }
}

void showroom_draw_face(Showroom *s)
{
    // Runs before the tests, so the car's models are brought up to date even when the face has no
    // area to draw in.
    showroom_sync_car_gpu(s);
    if (!s->car_shown || !s->shown_car)
        return;
    const ShowroomFaceView *f = s->face;
    // Also rejects NaN sizes; both values are divisors further down.
    if (!(f->rect[2] > 0 && f->rect[3] > 0))
        return;
    FaceCamera c;
    face_camera(s, &c);
    float aspect[2];
    guest_view_aspect(2, 0, aspect);
    // Only motion-driven faces scale the vertical focal length. The horizontal one below follows
    // the rectangle: at 640 by 448 its factor 320 / 224 * 448 / 640 is 1.
    float focal_y = f->motion_driven ? c.focal * aspect[1] : c.focal;
    ModelDraw record;
    memset(&record, 0, sizeof record);
    // The heading is in radians, unlike the figures' headings, and turns the car about the y axis.
    float h = showroom_car_heading(s), ch = cosf(h), sh = sinf(h);
    const float rot[9] = {ch, 0, sh, 0, 1, 0, -sh, 0, ch};
    memcpy(record.rot, rot, sizeof rot);
    memcpy(record.pos, c.position, sizeof record.pos);
    /* square pixels in the face's rectangle, the view angle across its
     * height */
    showroom_camera_draw_record(&record, c.eye, c.right, c.up, c.forward,
                                c.focal * 320.0f / 224.0f * f->rect[3] / f->rect[2], focal_y);
    showroom_log_camera(f->root_name && f->root_name[0] ? f->root_name : "CarFace", c.eye, c.forward, c.focal);
    // A count of 0 becomes NULL, which mirror_lights and flatten_shadow both accept as having no
    // lights.
    const SceneLights *lights = f->lights.light_count != 0 ? &f->lights : nullptr;
    if (f->motion_driven)
        draw_motion_face(s, &record, lights);
    else
        draw_plain_face(s, &c, &record, lights);
}

void showroom_face_eval_motion(ShowroomFaceView *face, const AssetMotion *motion, float time)
{
    if (!face)
        return;
    // Set before the motion is tested, so a face without one still takes the two-pass path, fully
    // opaque.
    face->motion_driven = 1;
    // Lift is not reset here: without a lift track it keeps the value the face already had.
    face->opacity = face->fade = face->shadow_opacity = 1;
    if (!motion)
        return;
    float v;
    if (asset_motion_eval_named(motion, "fade", time, &v))
        face->fade = v;
    if (asset_motion_eval_named(motion, "lift", time, &v))
        face->lift = v;
    if (asset_motion_eval_named(motion, "shadowOpacity", time, &v))
        face->shadow_opacity = v;
    // NaN fails the self-comparison and becomes 1. Other values are held to 0 to 1, so 1.2 gives 1
    // and -0.1 gives 0; lift is not limited.
    face->fade = face->fade == face->fade ? fminf(1.0f, fmaxf(0.0f, face->fade)) : 1.0f;
    face->shadow_opacity =
        face->shadow_opacity == face->shadow_opacity ? fminf(1.0f, fmaxf(0.0f, face->shadow_opacity)) : 1.0f;
    SceneLights *l = &face->lights;
    // The count is limited to the light array's size before the tracks are evaluated into it;
    // light_count itself is not changed here.
    int count = l->light_count < 0 ? 0 : (l->light_count > RENDER_MAX_LIGHTS ? RENDER_MAX_LIGHTS : l->light_count);
    showroom_motion_lights(motion, time, count, l);
    // Set after the light tracks, so these two values hold whatever the motion wrote.
    l->spec_scale = 1.0f;
    l->vertex_clamp = kVertexWeight;
}
