/*
 * car_wheels.cpp: a car's stance from its default parts: the body tilted
 * and lifted by the ride heights, the wheel centres from wheelbase and
 * treads, the tyres sized from their tyre-size rows, the body's own wheel
 * geometry cut out into per-wheel models, and the car file's tyres and
 * rims (or a separate wheel model) added at every wheel.
 *
 * Missing rows, values out of range and undecodable blocks leave the
 * affected step out without a message; the build goes on.
 */
#include "models/car/car.h"
#include "models/car/car_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* Row widths and fields of the part tables. */
enum {
    GENERIC_CAR_ROW = 24,
    DEFAULT_PARTS_ROW = 208,
    PARTS_SUSPENSION = 16,
    PARTS_CHASSIS = 40,
    PARTS_RACINGMODIFY = 48,
    PARTS_FRONT_TYRES = 192,
    PARTS_REAR_TYRES = 200,
    TIRESIZE_ROW = 4,
};

/* Car file offsets of the embedded wheel blocks. */
enum {
    CAR4_STOCK_RIM = 32,
    CAR4_FRONT_TYRE = 44,
    CAR4_REAR_TYRE = 48,
};

/* Rims whose measure reaches past these x are one model across the axle. */
#define AXLE_MODEL_REACH 0.5f
/* Vertices beyond 0.85 of the rim radius (squared) give an axle model's
 * width. */
#define AXLE_MODEL_OUTER2 0.7225f

/* What fitting one car carries between its steps. */
typedef struct WheelFit {
    DiscVolume *disc;
    CarModel *car;
    const uint8_t *car_file;
    uint64_t car_size;
    const uint8_t *wheel_file;
    uint64_t wheel_size;
    const float (*geometry)[3];
    uint8_t parts[CAR_SPEC_ROW_SIZE]; /* the DEFAULT_PARTS row */
    float wheelbase;
    float treads[2];
    int mod;                          /* the mod wheel file replaces radii and widths */
    float mod_radii[2], mod_widths[2];
    int32_t *own;                     /* body triangles of the own wheels */
    int32_t own_count;
} WheelFit;

/* The sizes of one axle's tyres, metres. */
typedef struct TyreSize {
    float width, tyre_radius, rim_radius;
} TyreSize;

/* ---- posture ---- */

/* Turns the body's own triangles and parts about x and raises them. */
static void tilt_model(AssetModel *model, float sine, float cosine, float lift)
{
    if (!model)
        return;
    for (int32_t i = 0; i < model->triangle_count; i++) {
        AssetTriangle *t = &model->triangles[i];
        if (t->level != 0 && t->level < 5)
            continue;
        for (int k = 0; k < 3; k++) {
            float *p = t->v[k].position, *n = t->v[k].normal;
            float y = p[1], z = p[2];
            p[1] = z * sine + y * cosine + lift;
            p[2] = z * cosine - y * sine;
            float ny = n[1], nz = n[2];
            n[1] = nz * sine + ny * cosine;
            n[2] = nz * cosine - ny * sine;
        }
    }
}

/* Front and rear ride heights tilt the body by their difference over the
 * wheelbase and lift it by their mean. */
static void fit_posture(WheelFit *f)
{
    uint8_t row[CAR_SPEC_ROW_SIZE];
    if (model_spec_row(f->disc, "SUSPENSION.dbt", plat_read_u32le(f->parts + PARTS_SUSPENSION), row) <= 11)
        return;
    float front = (float)(int16_t)plat_read_u16le(row + 4) * 0.001f;
    float rear = (float)(int16_t)plat_read_u16le(row + 10) * 0.001f;
    if (!(front >= 0.0f && front < 1.0f && rear >= 0.0f && rear < 1.0f && fabsf(rear - front) < f->wheelbase))
        return;
    CarModel *car = f->car;
    car->pitch_sine = (rear - front) / f->wheelbase;
    car->pitch_cosine = sqrtf(1.0f - car->pitch_sine * car->pitch_sine);
    car->lift = (rear + front) / 2.0f;
    tilt_model(car->body, car->pitch_sine, car->pitch_cosine, car->lift);
    tilt_model(car->extra, car->pitch_sine, car->pitch_cosine, car->lift);
}

/* ---- tyre sizes ---- */

/* Rim radius of a rim size code: inches up to 60, tenths of inches above
 * (whole inches when the code is a multiple of 10). */
static float rim_radius_of_code(uint32_t code)
{
    if (code <= 60)
        return (float)code * 0.0254f * 0.5f;
    if (code % 10 == 0)
        return (float)(code / 10) * 0.0254f * 0.5f;
    return (float)code * 0.0254f * 0.05f;
}

static int read_tyre_size(WheelFit *f, int axle, TyreSize *out)
{
    uint8_t tyre[CAR_SPEC_ROW_SIZE], size[CAR_SPEC_ROW_SIZE];
    uint32_t id = plat_read_u32le(f->parts + (axle ? PARTS_REAR_TYRES : PARTS_FRONT_TYRES));
    if (model_spec_row(f->disc, axle ? "REARTIRE.dbt" : "FRONTTIRE.dbt", id, tyre) <= 7 ||
        model_spec_row(f->disc, "TIRESIZE.dbt", plat_read_u32le(tyre), size) != TIRESIZE_ROW)
        return 0;
    TyreSize s;
    s.width = size[3] ? (float)size[3] * 0.005f : 0.01f;
    s.rim_radius = rim_radius_of_code(size[2]);
    s.tyre_radius = (float)size[0] * s.width * 0.05f + s.rim_radius;
    if (!(s.rim_radius > 0.0f && s.tyre_radius > 0.0f && s.width > 0.0f))
        return 0;
    if (f->mod) {
        s.rim_radius *= f->mod_radii[axle] / s.tyre_radius;
        s.tyre_radius = f->mod_radii[axle];
        s.width = f->mod_widths[axle];
    }
    *out = s;
    return 1;
}

/* ---- the body's own wheels ---- */

static float side_sign(int side)
{
    return side ? -1.0f : 1.0f;
}

/* The body triangles tagged as own wheels (tags 1 to 4), found in one
 * walk over the body; null when there are none. */
static int32_t *find_own_wheels(const AssetModel *body, int32_t count, int32_t *out_found)
{
    int32_t *found = NULL, used = 0, room = 0;
    for (int32_t i = 0; i < count; i++) {
        uint8_t level = body->triangles[i].level;
        if (level < 1 || level > 4)
            continue;
        if (used == room) {
            room = room ? room * 2 : 64;
            int32_t *grown = (int32_t *)realloc(found, (size_t)room * sizeof(int32_t));
            if (!grown) {
                free(found);
                *out_found = 0;
                return NULL;
            }
            found = grown;
        }
        found[used++] = i;
    }
    *out_found = used;
    return found;
}

/* Copies wheel w's own triangles into its wheel frame, shifted out by half
 * the width, and places the body's triangles at the wheel centre. */
static void split_own_wheel(WheelFit *f, int w, const float centre[3], float width)
{
    AssetModel *body = f->car->body;
    uint8_t tag = (uint8_t)((w ^ 1) + 1);
    int32_t plain = 0, flagged = 0;
    for (int32_t n = 0; n < f->own_count; n++) {
        const AssetTriangle *t = &body->triangles[f->own[n]];
        if (t->level == tag)
            *(t->tag ? &flagged : &plain) += 1;
    }
    if (plain + flagged == 0)
        return;
    AssetModel *own = car_new_model(), *marked = car_new_model();
    float shift = side_sign(w & 1) * width / 2.0f;
    int ok = own && marked && car_reserve_triangles(own, plain) && car_reserve_triangles(marked, flagged);
    for (int32_t n = 0; n < f->own_count && ok; n++) {
        const AssetTriangle *t = &body->triangles[f->own[n]];
        if (t->level != tag)
            continue;
        AssetTriangle copy = *t;
        for (int k = 0; k < 3; k++)
            copy.v[k].position[0] += shift;
        ok = car_copy_triangle(t->tag ? marked : own, &copy);
    }
    if (!ok) {
        asset_free_model(own);
        asset_free_model(marked);
        return;
    }
    /* the copies went in body order: walk both again to place the body */
    int32_t next_own = 0, next_marked = 0;
    for (int32_t n = 0; n < f->own_count; n++) {
        AssetTriangle *t = &body->triangles[f->own[n]];
        if (t->level != tag)
            continue;
        const AssetTriangle *copy = t->tag ? &marked->triangles[next_marked++] : &own->triangles[next_own++];
        for (int k = 0; k < 3; k++)
            for (int a = 0; a < 3; a++)
                t->v[k].position[a] = centre[a] + copy->v[k].position[a];
    }
    if (marked->triangle_count == 0) {
        asset_free_model(marked);
        marked = NULL;
    }
    f->car->own_wheels[w] = own;
    f->car->own_wheels_marked[w] = marked;
}

/* ---- tyre and rim models ---- */

/* One wheel block of the car file, when its offset lies in the file. */
static int car_block(const WheelFit *f, uint32_t field, const uint8_t **out, uint64_t *out_size)
{
    if (f->car_size < (uint64_t)field + 4)
        return 0;
    uint64_t at = plat_read_u32le(f->car_file + field);
    /* offset 0 is the car file itself, never an embedded block */
    if (at == 0 || at >= f->car_size)
        return 0;
    *out = f->car_file + at;
    *out_size = f->car_size - at;
    return 1;
}

/* One pass's source: the tyre of an axle, or the rim (the separate wheel
 * file when there is one). */
typedef struct WheelSource {
    int tyre;
    const uint8_t *bytes;
    uint64_t size;
    TyreExtent extent; /* tyres */
} WheelSource;

/* A decoded model of the source; a tyre fitted to the given sizes. */
static AssetModel *decode_source(const WheelSource *src, const TyreSize *size)
{
    if (!src->tyre)
        return asset_load_model_texture_switch(src->bytes, src->size, 0);
    AssetModel *m = asset_load_model(src->bytes, src->size, 0, 0);
    if (m)
        model_fit_tyre(m, size->width, size->rim_radius, size->tyre_radius, &src->extent);
    return m;
}

typedef struct ModelMeasure {
    float radial;       /* largest distance from the x axis */
    float min_x, max_x;
    float outer_mean_x; /* mean |x| beyond 0.85 of the radius, 0 when none */
} ModelMeasure;

static void measure_model(const AssetModel *m, ModelMeasure *out)
{
    float radial2 = 0.0f, min_x = INFINITY, max_x = -INFINITY, outer_sum = 0.0f;
    int64_t outer = 0;
    for (int32_t i = 0; i < m->triangle_count; i++)
        for (int k = 0; k < 3; k++) {
            const float *p = m->triangles[i].v[k].position;
            float r2 = p[1] * p[1] + p[2] * p[2];
            radial2 = fmaxf(radial2, r2);
            min_x = fminf(min_x, p[0]);
            max_x = fmaxf(max_x, p[0]);
            if (r2 > AXLE_MODEL_OUTER2) {
                outer_sum += fabsf(p[0]);
                outer++;
            }
        }
    out->radial = sqrtf(radial2);
    out->min_x = min_x;
    out->max_x = max_x;
    out->outer_mean_x = outer ? outer_sum / (float)outer : 0.0f;
}

/* Adds one source's copies to the body and to the axle's wheel models. */
static void add_wheel_pass(WheelFit *f, const WheelSource *src, int axle, float axle_z, const TyreSize *size)
{
    CarModel *car = f->car;
    float tread = f->treads[axle];
    AssetModel *model = decode_source(src, size);
    if (!model)
        return;
    ModelMeasure m;
    measure_model(model, &m);
    if (!(m.radial > 0.01f && m.max_x - m.min_x > 0.001f)) {
        asset_free_model(model);
        return;
    }
    float out_x = tread / 2.0f + size->width / 2.0f;
    float rr = size->rim_radius;
    AssetPlacement copies[2] = {{{out_x, size->tyre_radius, axle_z}, {-rr, rr, rr}},
                                {{-out_x, size->tyre_radius, axle_z}, {rr, rr, rr}}};
    int count = 2;
    if (src->tyre) {
        if (tread < 0.001f)
            count = 1;
    } else if (m.min_x < -AXLE_MODEL_REACH && m.max_x > AXLE_MODEL_REACH) {
        AssetPlacement across = {{0.0f, size->tyre_radius, axle_z},
                                 {m.outer_mean_x > 0.0f ? out_x / m.outer_mean_x : rr, rr, rr}};
        copies[0] = across;
        count = 1;
    }
    int appended = asset_append_model_scaled(car->body, model, copies, count);
    asset_free_model(model);
    if (!appended)
        return;
    for (int s = 0; s < count; s++) {
        int w = 2 * axle + s;
        TyreSize own = *size;
        if (f->geometry) {
            own.width = f->geometry[w][0];
            own.tyre_radius = f->geometry[w][1];
            own.rim_radius = f->geometry[w][2];
        }
        AssetModel *piece = decode_source(src, &own);
        if (!piece)
            continue;
        float sign = side_sign(s);
        AssetPlacement place;
        if (f->geometry) {
            place = {{sign * own.width / 2.0f, 0.0f, 0.0f}, {-sign * own.rim_radius, own.rim_radius, own.rim_radius}};
        } else {
            place = {{copies[s].offset[0] - sign * tread / 2.0f, 0.0f, 0.0f}, {copies[s].scale[0], rr, rr}};
        }
        if (!car->wheel_models[w])
            car->wheel_models[w] = car_new_model();
        AssetModel *into = car->wheel_models[w];
        if (into && car_reserve_triangles(into, piece->triangle_count) &&
            asset_append_model_scaled(into, piece, &place, 1)) {
            car->wheel_sizes[w][0] = own.width;
            car->wheel_sizes[w][1] = own.tyre_radius;
            car->wheel_sizes[w][2] = own.rim_radius;
            car->wheel_centres[w][0] = sign * tread / 2.0f;
            car->wheel_centres[w][1] = own.tyre_radius;
            car->wheel_centres[w][2] = copies[s].offset[2];
        }
        asset_free_model(piece);
    }
}

static void fit_axle(WheelFit *f, int axle)
{
    CarModel *car = f->car;
    TyreSize size;
    if (!read_tyre_size(f, axle, &size))
        return;
    float tread = f->treads[axle];
    float axle_z = (axle ? 1.0f : -1.0f) * f->wheelbase / 2.0f;
    for (int s = 0; s < 2; s++) {
        int w = 2 * axle + s;
        float centre[3] = {side_sign(s) * tread / 2.0f, size.tyre_radius, axle_z};
        float width = size.width;
        if (f->geometry) {
            centre[1] = f->geometry[w][1];
            width = f->geometry[w][0];
        }
        memcpy(car->wheel_centres[w], centre, sizeof centre);
        split_own_wheel(f, w, centre, width);
    }
    WheelSource tyre = {1, NULL, 0, {0, 0, 0}};
    if (car_block(f, axle ? CAR4_REAR_TYRE : CAR4_FRONT_TYRE, &tyre.bytes, &tyre.size) &&
        asset_measure_wheel(tyre.bytes, tyre.size, &tyre.extent.inner, &tyre.extent.outer, &tyre.extent.half_width))
        add_wheel_pass(f, &tyre, axle, axle_z, &size);
    WheelSource rim = {0, f->wheel_file, f->wheel_size, {0, 0, 0}};
    if (rim.bytes || car_block(f, CAR4_STOCK_RIM, &rim.bytes, &rim.size))
        add_wheel_pass(f, &rim, axle, axle_z, &size);
}

void model_fit_wheels(DiscVolume *disc, uint32_t car_id, CarModel *car, const uint8_t *car_file, uint64_t car_size,
                      const uint8_t *wheel_file, uint64_t wheel_size, const float (*geometry)[3])
{
    if (!car || !car->body)
        return;
    WheelFit *f = (WheelFit *)calloc(1, sizeof *f);
    if (!f)
        return;
    f->disc = disc;
    f->car = car;
    f->car_file = car_file;
    f->car_size = car_file ? car_size : 0;
    f->wheel_file = wheel_file && wheel_size ? wheel_file : NULL;
    f->wheel_size = f->wheel_file ? wheel_size : 0;
    f->geometry = geometry;
    uint8_t row[CAR_SPEC_ROW_SIZE];
    if (model_spec_row(disc, "GENERIC_CAR.dbt", car_id, row) != GENERIC_CAR_ROW ||
        model_spec_row(disc, "DEFAULT_PARTS.dbt", plat_read_u32le(row), f->parts) != DEFAULT_PARTS_ROW ||
        model_spec_row(disc, "CHASSIS.dbt", plat_read_u32le(f->parts + PARTS_CHASSIS), row) <= 5) {
        free(f);
        return;
    }
    f->wheelbase = (float)plat_read_u16le(row + 4) * 0.001f;
    if (f->wheelbase < 0.1f) {
        free(f);
        return;
    }
    fit_posture(f);
    if (model_spec_row(disc, "RACINGMODIFY.dbt", plat_read_u32le(f->parts + PARTS_RACINGMODIFY), row) <= 5) {
        free(f);
        return;
    }
    f->treads[0] = (float)plat_read_u16le(row + 2) * 0.001f;
    f->treads[1] = (float)plat_read_u16le(row + 4) * 0.001f;
    float wheelbase, treads[2];
    if (model_read_mod_wheels(disc, car->model_name, &wheelbase, treads, f->mod_radii, f->mod_widths)) {
        f->mod = 1;
        f->wheelbase = wheelbase;
        f->treads[0] = treads[0];
        f->treads[1] = treads[1];
    }
    car->body_triangle_count = car->body->triangle_count;
    f->own = find_own_wheels(car->body, car->body_triangle_count, &f->own_count);
    fit_axle(f, 0);
    fit_axle(f, 1);
    free(f->own);
    float steer = model_picture_steer();
    if (steer != 0.0f && !geometry)
        car_turn_front_wheels(car, steer);
    free(f);
}

void model_fit_tyre(AssetModel *tyre, float width, float rim_radius, float tyre_radius, const TyreExtent *extent)
{
    if (!tyre || !extent)
        return;
    for (int32_t i = 0; i < tyre->triangle_count; i++)
        for (int k = 0; k < 3; k++) {
            float *p = tyre->triangles[i].v[k].position;
            p[0] = p[0] * width / (rim_radius * extent->half_width);
            float r = sqrtf(p[1] * p[1] + p[2] * p[2]);
            /* a vertex on the axis stays there */
            if (!(r > 0.0f))
                continue;
            float fitted = 1.0f + (r - extent->inner) * (tyre_radius - rim_radius) /
                                      (rim_radius * (extent->outer - extent->inner));
            p[1] = p[1] * (fitted / r);
            p[2] = p[2] * (fitted / r);
        }
}

float model_clamp_wheel_height(float y, float limit, float radius)
{
    if (limit == 0.0f)
        return y;
    int saved = plat_fpu_round_zero();
    /* the operands are read after the opaque call above and the result
     * leaves through a volatile before the one below, so the subtraction
     * stays in the region */
    volatile float l = limit, r = radius;
    volatile float capped = l - r;
    plat_fpu_restore(saved);
    float cap = capped;
    if (isnan(cap) || isnan(y))
        return y;
    return cap < y ? cap : y;
}
