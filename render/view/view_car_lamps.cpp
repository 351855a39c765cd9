/*
 * view_car_lamps.cpp: the cars' lamps as lights. A car body's lamp
 * triangles are gathered into at most four spots, one per side of each
 * end; each frame the visible cars' spots become the renderer's lamp list
 * (headlights at night or on the default preview car, rear lamps while
 * braking).
 */
#include "render/view/view_local.h"

#include "platform/app/config/app_command_line.h"

#include <math.h>
#include <string.h>

namespace {

const float HEADLIGHT_COLOUR[3] = {1.0f, 0.9f, 0.75f};
const float REAR_COLOUR[3] = {1.0f, 0.015f, 0.005f};
// Share of the car's length at either end in which a lamp triangle must have its centre.
const float END_BAND = 0.22f;
const float MIN_FACING = 0.35f;
const float MIN_HEIGHT = 0.1f;
const float HEADLIGHT_DIP = -0.03f;
enum { LAMP_VARIANT_OFF = 1, LAMP_VARIANT_ON = 2 };

// Running sums for one corner of the car, weighted by triangle area. Centre becomes a position
// only after division by weight, and normal needs scaling to unit length.
struct Bucket {
    float weight;
    float centre[3];
    float normal[3];
    int rear;
};

// Only record 0 counts, and triangles of the off variant are refused first. After that a nonzero
// zero field is enough by itself; otherwise the triangle must be of the on variant with kind 0, 1
// or 5.
int lamp_triangle(const AssetTriangle *t)
{
    if (t->record != 0 || t->pass == LAMP_VARIANT_OFF)
        return 0;
    return t->zero != 0 || (t->pass == LAMP_VARIANT_ON && (t->kind == 0 || t->kind == 1 || t->kind == 5));
}

// A zero vector is left as it is, not divided by zero.
void normalise(float v[3])
{
    float d = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (d > 0.0f)
        for (int k = 0; k < 3; k++)
            v[k] /= d;
}

/* world = position + basis x local (row-major basis) */
void to_world(const float basis[9], const float position[3], const float local[3], float out[3])
{
    // With a null position the vector is only rotated, which is what a direction needs.
    for (int r = 0; r < 3; r++)
        out[r] = (position ? position[r] : 0.0f) + basis[3 * r] * local[0] + basis[3 * r + 1] * local[1] +
                 basis[3 * r + 2] * local[2];
}

} // namespace

// Returns the number of spots found, packed at the front of out in bucket order, with the rest
// zeroed. A spot's index therefore doesn't tell its corner; kind tells front (0) from rear (1).
int view_find_car_lamps(const AssetModel *body, CarLampSpot out[VIEW_CAR_LAMP_SPOTS])
{
    memset(out, 0, sizeof(CarLampSpot) * VIEW_CAR_LAMP_SPOTS);
    if (!body || body->triangle_count <= 0)
        return 0;
    // Starts inside out so that the first vertex sets both bounds. Only record 0 is measured, the
    // same record that lamp triangles must come from.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int32_t i = 0; i < body->triangle_count; i++) {
        const AssetTriangle *t = &body->triangles[i];
        if (t->record != 0)
            continue;
        for (const AssetVertex &v : t->v)
            for (int k = 0; k < 3; k++) {
                lo[k] = fminf(lo[k], v.position[k]);
                hi[k] = fmaxf(hi[k], v.position[k]);
            }
    }
    float length = hi[2] - lo[2], height = hi[1] - lo[1];
    Bucket buckets[VIEW_CAR_LAMP_SPOTS] = {};
    for (int32_t i = 0; i < body->triangle_count; i++) {
        const AssetTriangle *t = &body->triangles[i];
        if (!lamp_triangle(t))
            continue;
        float c[3], n[3];
        for (int k = 0; k < 3; k++) {
            c[k] = (t->v[0].position[k] + t->v[1].position[k] + t->v[2].position[k]) / 3.0f;
            n[k] = (t->v[0].normal[k] + t->v[1].normal[k] + t->v[2].normal[k]) / 3.0f;
        }
        float band = length * END_BAND;
        // The rear is at high z. For a car from z -2 to 2 the band is 0.88, so centres above 1.12
        // are rear, those below -1.12 front, and the rest are dropped.
        int rear = c[2] > hi[2] - band;
        if (!rear && !(c[2] < lo[2] + band))
            continue;
        const float *A = t->v[0].position, *B = t->v[1].position, *C = t->v[2].position;
        float e1[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]}, e2[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        float x[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        float a = sqrtf(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        // When the vertex normals are missing or cancel out, the normal comes from the triangle's
        // edges. The length a is twice the area, which does as a weight because only proportions
        // count.
        if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 1e-8f && a > 1e-8f)
            for (int k = 0; k < 3; k++)
                n[k] = x[k] / a;
        // Drops triangles facing mostly sideways, up or down, and those in the lowest tenth of the
        // car.
        if (fabsf(n[2]) < MIN_FACING || c[1] < lo[1] + height * MIN_HEIGHT)
            continue;
        // Bit 0 is the side and bit 1 the end, so a rear lamp beyond the middle in x lands in
        // bucket 3.
        Bucket *b = &buckets[(c[0] > (lo[0] + hi[0]) / 2.0f ? 1 : 0) + (rear ? 2 : 0)];
        b->weight += a;
        for (int k = 0; k < 3; k++) {
            b->centre[k] += a * c[k];
            b->normal[k] += a * n[k];
        }
        b->rear = rear;
    }
    int count = 0;
    for (const Bucket &b : buckets) {
        if (!(b.weight > 1e-8f))
            continue;
        CarLampSpot *s = &out[count++];
        for (int k = 0; k < 3; k++) {
            s->position[k] = b.centre[k] / b.weight;
            s->direction[k] = b.normal[k];
        }
        normalise(s->direction);
        // Makes lamps point away from the car, rear ones towards positive z and front ones towards
        // negative z, whichever way their triangles were wound.
        if (b.rear ? s->direction[2] < 0.0f : s->direction[2] > 0.0f)
            for (float &d : s->direction)
                d = -d;
        memcpy(s->colour, b.rear ? REAR_COLOUR : HEADLIGHT_COLOUR, sizeof s->colour);
        s->kind = b.rear;
    }
    // Gives the lamps of one kind a shared heading and replaces their own tilt. Front directions
    // (0.6, 0, -0.8) and (-0.6, 0, -0.8) add up to straight ahead and become about (0, -0.03, -1).
    // Dividing by s keeps unit length. Lamps must already point outwards, or opposite ones would
    // cancel.
    for (int kind = 0; kind < 2; kind++) {
        float sx = 0.0f, sz = 0.0f;
        for (int i = 0; i < count; i++)
            if (out[i].kind == kind) {
                sx += out[i].direction[0];
                sz += out[i].direction[2];
            }
        float d = sqrtf(sx * sx + sz * sz);
        if (!(d > 1e-6f))
            continue;
        float t = kind == 0 ? HEADLIGHT_DIP : 0.0f, s = sqrtf(1.0f + t * t);
        for (int i = 0; i < count; i++)
            if (out[i].kind == kind) {
                out[i].direction[0] = sx / d / s;
                out[i].direction[1] = t / s;
                out[i].direction[2] = sz / d / s;
            }
    }
    return count;
}

// Rebuilds the whole list on each call. With no scene, lamps switched off or scenery_only set, an
// empty list is sent, which replaces the previous one.
void view_set_car_lamp_lights(RaceView *view, const float focus_pos[3], const float focus_basis[9], int scenery_only)
{
    static CarLamp lamps[RENDER_MAX_CAR_LAMPS];
    uint32_t count = 0;
    const CourseScene *s = view ? view->scene : NULL;
    if (s && !scenery_only && render_get_car_lamps()) {
        for (int slot = 0; slot < VIEW_SLOT_COUNT && count < RENDER_MAX_CAR_LAMPS; slot++) {
            const CarModel *car = s->cars[slot];
            if (!car)
                continue;
            const float *position = focus_pos, *basis = focus_basis;
            // Slot 0 is the focus car and is posed by the arguments; slot n takes field_slots[n -
            // 1]. Cars not shown, or with opacity above 0, add no lamps.
            if (slot > 0) {
                const CarSlotPose *pose = &view->field_slots[slot - 1];
                if (!pose->shown || pose->opacity > 0.0f)
                    continue;
                position = pose->position;
                basis = pose->basis;
            }
            // At night, or on the default car, both kinds are lit. Otherwise only rear lamps pass,
            // and only while that slot is braking.
            int all_lamps = s->night_mode != 0 || strcmp(car->label, app_default_car) == 0;
            int braking = s->drivers && s->drivers[slot].brake_lamps;
            int spots = s->car_lamp_counts[slot] < VIEW_CAR_LAMP_SPOTS ? s->car_lamp_counts[slot] : VIEW_CAR_LAMP_SPOTS;
            for (int i = 0; i < spots && count < RENDER_MAX_CAR_LAMPS; i++) {
                const CarLampSpot *spot = &s->car_lamps[slot][i];
                if (!all_lamps && !(spot->kind == 1 && braking))
                    continue;
                CarLamp *l = &lamps[count++];
                // The position is moved and rotated into the world, the direction only rotated.
                to_world(basis, position, spot->position, l->position);
                to_world(basis, NULL, spot->direction, l->direction);
                // A rear lamp is at 0.35 when merely lit and 3 under braking, so braking still
                // shows at night; headlights are at 100.
                float scale = spot->kind == 0 ? 100.0f : (braking ? 3.0f : 0.35f);
                for (int k = 0; k < 3; k++)
                    l->color[k] = spot->colour[k] * scale;
                l->range = spot->kind == 0 ? 60.0f : 8.0f;
                l->cone_start = spot->kind == 0 ? 0.906307787f : 0.422618262f;
                l->cutoff = spot->kind == 0 ? 0.02f : 0.0f;
            }
        }
    }
    render_set_car_lamp_list(lamps, count);
}
