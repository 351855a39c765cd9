/*
 * view_shadow.cpp: what darkens the ground under one car. The ambient
 * shadow, soft blobs under the tyres and the body, then either the car's
 * silhouette cast along the sun onto the ground plane or, without it,
 * copies of the shadow model sheared along the course lights; last the
 * car's ground shadow model. Where the sun shadow map covers the car
 * well, the map does the rest. Every draw here is a shadow-mode draw.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <string.h>

namespace {

// GROUND_LIFT is applied along the ground's normal, not world up, so the gap keeps its size on a
// slope.
const float GROUND_LIFT = 0.02f; /* the ground draws float 2 cm above the surface */
// The sheared copies for course lights take the smaller offset. The other ground draws, the sun's
// sheared copy among them, keep the larger one set on the shared ground draw.
const float GROUND_DEPTH_OFFSET = 0.008f, SHEARED_DEPTH_OFFSET = 0.005f;
// These are peak alphas. A tyre resting on the ground gets the full 0.65, and the body blob
// reaches 0.45 when all four tyres rest on it.
const float WHEEL_BLOB = 0.65f, BODY_BLOB = 0.45f;
const char *const NO_CAST_SHADOW = "KIVO_NO_CAST_SHADOW";

float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A rotation is nine floats in row order with the axes in its columns, so column j sits at j, j +
// 3 and j + 6. Column 0 is the side axis, 1 is up and 2 is forward.
void column(const float rot[9], int j, float out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = rot[r * 3 + j];
}

void set_column(float rot[9], int j, const float v[3])
{
    for (int r = 0; r < 3; r++)
        rot[r * 3 + j] = v[r];
}

void scale_column(float rot[9], int j, float k)
{
    for (int r = 0; r < 3; r++)
        rot[r * 3 + j] *= k;
}

/* The ground draw with its up column replaced by the ground-plane part of
 * an offset vector: model height then moves the shadow along the ground. */
ModelDraw sheared(const ModelDraw *ground, const float offset[3])
{
    ModelDraw p = *ground;
    float c0[3], c2[3], c1[3];
    column(ground->rot, 0, c0);
    column(ground->rot, 2, c2);
    // Projecting the offset on the side and forward axes drops its part along the normal, which
    // would lift the shadow off the ground. On flat ground with an unturned basis, an offset of
    // (0.5, -1, 0.2) gives the up column (0.5, 0, 0.2), so a point 2 high lands 1.0 and 0.4 away.
    // This relies on both axes having unit length.
    float a = dot3(offset, c0), b = dot3(offset, c2);
    for (int k = 0; k < 3; k++)
        c1[k] = c0[k] * a + c2[k] * b;
    set_column(p.rot, 1, c1);
    return p;
}

/* The shade of a car at its two fx values, from the scene's lit and
 * shaded pair. */
float shade_level(const CourseScene *scene, float shade_a, float shade_b)
{
    float lit = scene->shade_pair[0], shaded = scene->shade_pair[1];
    // shade_a blends from shaded at 0 to lit at 1, then sun_alpha and shade_b scale the result.
    // With lit 1.0, shaded 0.4 and shade_a 0.5 the blend is 0.7.
    return (shaded + (lit - shaded) * shade_a) * scene->sun_alpha * shade_b;
}

// Accepts a null model, so a car without one of the optional shadow models needs no test at the
// call.
void draw(GpuModel *model, const ModelDraw *d)
{
    if (model)
        render_draw_model(model, d);
}

/* A soft black blob on the ground at p, its quad scaled across and along. */
void draw_blob(GpuModel *blob_model, const ModelDraw *ground, float alpha, const float p[3], float across,
               float along)
{
    // The copy keeps the ground draw's basis, shadow flag and depth offset, so the blob lies in
    // the same plane. Scaling columns 0 and 2 then stretches the quad within that plane and leaves
    // its normal alone.
    ModelDraw blob = *ground;
    blob.shadow_alpha = alpha;
    memset(blob.shadow_rgb, 0, sizeof blob.shadow_rgb);
    blob.daylight = 0;
    blob.modern = 0;
    memcpy(blob.pos, p, sizeof blob.pos);
    scale_column(blob.rot, 0, across);
    scale_column(blob.rot, 2, along);
    render_draw_model(blob_model, &blob);
}

// Packs a pose as nine rotation floats followed by three position floats, the form passed to
// render_draw_planar_shadow_model.
void transform_of(const ModelDraw *d, float out[12])
{
    memcpy(out, d->rot, sizeof d->rot);
    memcpy(out + 9, d->pos, sizeof d->pos);
}

} // namespace

// Measures how far each tyre is off the ground plane, draws a blob that fades with that gap, and
// adds up the fades to set the body blob's strength. The plane goes through ground_draw->pos with
// column 1 as its normal. Both draws are read without a null test, so the caller must supply them.
void view_draw_contact_shadows(RaceView *view, const CarGpuSet *set, const CarModel *car, const ModelDraw *car_draw,
                               const ModelDraw *ground_draw, int use_states, const float wheel_states[12],
                               const float (*wheel_placements)[8])
{
    if (!view || !car || !set)
        return;
    // The quad is made on first use and kept in the view. If making it fails, the pointer stays
    // null and the next call tries again.
    if (!view->spare_model)
        view->spare_model = render_make_glow_quad();
    if (!view->spare_model)
        return;
    float n[3], centre[3] = {0, 0, 0}, sum = 0.0f;
    column(ground_draw->rot, 1, n);
    const float still[3] = {0, 0, 0};
    for (int j = 0; j < 4; j++) {
        float w = car->wheel_sizes[j][0], r = car->wheel_sizes[j][1];
        // Written as a negated test so that a NaN size is skipped along with zero and negative
        // ones. It also keeps r from being zero in the division below.
        if (!(w > 0.0f && r > 0.0f))
            continue;
        ModelDraw wheel;
        view_wheel_transform(car, use_states && wheel_states ? wheel_states + 3 * j : still,
                             wheel_placements ? wheel_placements[j] : NULL, j, car_draw, &wheel);
        float rel[3];
        for (int k = 0; k < 3; k++)
            rel[k] = wheel.pos[k] - ground_draw->pos[k];
        float u = dot3(rel, n); /* the wheel centre's height over the ground plane */
        // The blob fades out over half a radius of clearance. For r = 0.3 a centre height of 0.3
        // gives v = 0 and full strength, 0.375 gives 0.5, and 0.45 or more gives no blob. A wheel
        // sunk into the ground clamps to full strength.
        float v = (u - r) / (0.5f * r);
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        float a = 1.0f - v, below[3];
        for (int k = 0; k < 3; k++) {
            // Moving the wheel centre back along the normal by its height gives the point straight
            // under it on the plane, where the blob is centred.
            below[k] = wheel.pos[k] - u * n[k];
            centre[k] += 0.25f * below[k];
        }
        sum += 0.25f * a;
        // The tyre's width mostly sets the size across and its radius the size along. A tyre with
        // r = 0.3 and w = 0.2 gives scales of 0.145 and 0.225.
        if (a > 0.0f)
            draw_blob(view->spare_model, ground_draw, WHEEL_BLOB * a, below, 0.15f * r + 0.5f * w, 0.75f * r);
    }
    // sum is the mean fade of the four tyres. With two on the ground and two well clear it is 0.5,
    // and the body blob is drawn at alpha 0.225.
    if (sum > 0.0f)
        draw_blob(view->spare_model, ground_draw, BODY_BLOB * sum, centre,
                  0.6f * (set->bounds_max[0] - set->bounds_min[0]), 0.6f * (set->bounds_max[2] - set->bounds_min[2]));
}

// Returns 1 when it has drawn the silhouette and also the car's ground model, so the caller must
// then stop. Returns 0 before drawing anything, which lets the caller fall back to the sheared
// copies.
int view_draw_cast_shadow(RaceView *view, const CourseScene *scene, const CarGpuSet *set, const CarModel *car,
                          const ModelDraw *car_draw, const ModelDraw *ground_draw, float shade_a, float shade_b,
                          int detailed, const float wheel_states[12], const float (*wheel_placements)[8],
                          const PitCrew *pit_crew)
{
    if (!view || !scene || !set)
        return 0;
    float plane[4];
    column(ground_draw->rot, 1, plane);
    // The plane is stored as n.x + d = 0, and this d makes it pass through the lifted ground
    // position.
    plane[3] = -dot3(plane, ground_draw->pos);
    // With a drop of 1, the x and z of sun_vector are the sideways travel per unit of height. A
    // vector with 0.5 and 0.2 moves the shadow of a point 2 up by 1.0 and 0.4 on level ground.
    const float light[3] = {scene->sun_vector[0], -1.0f, scene->sun_vector[2]};
    float s = shade_level(scene, shade_a, shade_b) * set->shadow_strength;
    // render_begin_planar_shadow comes last because a successful begin has to be matched by the
    // end call below. A zero or NaN strength, or the switch, leaves before anything is opened.
    if (!(s > 0.0f) || view_env_switch(NO_CAST_SHADOW) ||
        !render_begin_planar_shadow(&view->cast_shadow_cache, car_draw, plane, light))
        return 0;
    ModelDraw body;
    view_car_body_pose(&body, car, car_draw, pit_crew, 1);
    float transform[12];
    transform_of(&body, transform);
    GpuModel *whole = detailed == 1 && set->body_without_wheels ? set->body_without_wheels : set->body;
    if (whole)
        render_draw_planar_shadow_model(view->cast_shadow_cache, whole, transform);
    const float still[3] = {0, 0, 0};
    for (int j = 0; set->body_without_wheels && j < 4; j++) {
        if (!set->tyres[j])
            continue;
        ModelDraw tyre;
        view_wheel_transform(car, wheel_states ? wheel_states + 3 * j : still,
                             wheel_placements ? wheel_placements[j] : NULL, j, car_draw, &tyre);
        // The crew numbers the wheels of each pair the other way round, so j ^ 1 maps 0 to 1, 1 to
        // 0, 2 to 3 and 3 to 2. It must follow view_wheel_transform, which fills the position
        // passed here, and come before the pose is packed.
        view_crew_wheel_position(pit_crew, j ^ 1, tyre.pos);
        transform_of(&tyre, transform);
        render_draw_planar_shadow_model(view->cast_shadow_cache, set->tyres[j], transform);
    }
    render_end_planar_shadow(view->cast_shadow_cache, s, scene->sun_colour);
    // The caller returns without reaching its own body_second draw once this function succeeds, so
    // that model is drawn here.
    ModelDraw ground = *ground_draw;
    ground.shadow_alpha = scene->sun_alpha;
    memcpy(ground.shadow_rgb, scene->sun_colour, sizeof ground.shadow_rgb);
    draw(set->body_second, &ground);
    return 1;
}

// Finds the ground pose under the car, then draws in a fixed order: ambient shadow, tyre blobs,
// and one projected kind. A receiver covering the car ends the work after the blobs. Otherwise the
// planar silhouette is tried first, then course lights, then the sun's sheared copy.
void view_draw_car_shadows(RaceView *view, const CourseScene *scene, const CarGpuSet *set, const RunwayGrid *grid,
                           const ModelDraw *car_draw, const SlotFx *fx, const CarModel *car, int detailed,
                           const float wheel_states[12], const float (*wheel_placements)[8], const PitCrew *pit_crew,
                           int max_lights)
{
    if (!view || !set || !car_draw)
        return;
    ModelDraw g = *car_draw;
    g.shadow = 1;
    float shade_a = 1.0f, shade_b = 1.0f;
    float ground[3];
    memcpy(ground, car_draw->pos, sizeof ground);
    // A shown fx already holds the ground position and basis along with the shade values. Without
    // it the ground is looked up in the grid and both shades stay 1.
    if (fx && fx->shown) {
        memcpy(g.rot, fx->basis, sizeof g.rot);
        memcpy(ground, fx->position, sizeof ground);
        shade_a = fx->shade_a;
        shade_b = fx->shade_b;
    } else {
        float h = 0.0f, n[3];
        if (grid && asset_grid_height(grid, ground[0], ground[2], ground[1] + 2.0f, &h, n)) {
            float f[3], c2[3];
            column(car_draw->rot, 2, c2);
            // Taking away the part of the car's forward axis along the normal lays it in the
            // ground plane. On flat ground a forward of (0, 0.6, 0.8) becomes (0, 0, 0.8) and then
            // (0, 0, 1), so the shadow keeps the heading but not the pitch.
            float along = dot3(c2, n);
            for (int k = 0; k < 3; k++)
                f[k] = c2[k] - along * n[k];
            float length = sqrtf(dot3(f, f));
            // A car pointing straight along the normal has no heading on the ground. It keeps its
            // own basis, which avoids a division by almost zero, and still takes the ground
            // height.
            if (length > 1e-6f) {
                for (int k = 0; k < 3; k++)
                    f[k] /= length;
                // Normal cross forward gives the side axis. For n = (0, 1, 0) and f = (0, 0, 1) it
                // is (1, 0, 0), so the basis keeps its handedness.
                const float side[3] = {n[1] * f[2] - n[2] * f[1], n[2] * f[0] - n[0] * f[2],
                                       n[0] * f[1] - n[1] * f[0]};
                set_column(g.rot, 0, side);
                set_column(g.rot, 1, n);
                set_column(g.rot, 2, f);
            }
            ground[1] = h;
        }
    }
    float n[3];
    column(g.rot, 1, n);
    for (int k = 0; k < 3; k++)
        g.pos[k] = ground[k] + GROUND_LIFT * n[k];
    g.depth_offset = GROUND_DEPTH_OFFSET;

    // Copied now because the colour and alpha of g are overwritten further down, while this draw
    // may be held back until the end.
    ModelDraw ambient = g;
    memset(ambient.shadow_rgb, 0, sizeof ambient.shadow_rgb);
    ambient.shadow_alpha = scene ? scene->car_light_level : 0.0f;
    int car_shadows = render_get_car_shadows(), sun = scene && scene->sun_on;
    int covered = render_shadow_receiver_covers(car_draw->pos);
    int late = 0;
    if (set->ambient_shadow && ambient.shadow_alpha > 0.0f) {
        if (covered || (car_shadows && sun))
            render_draw_model(set->ambient_shadow, &ambient);
        else
            late = 1;
    }
    if (car_draw->daylight != 0 && car_shadows)
        view_draw_contact_shadows(view, set, car, car_draw, &g, detailed, wheel_states, wheel_placements);
    if (covered)
        return;
    if (car_shadows && sun &&
        view_draw_cast_shadow(view, scene, set, car, car_draw, &g, shade_a, shade_b, detailed, wheel_states,
                              wheel_placements, pit_crew))
        return;

    ShadowLights lights;
    memset(&lights, 0, sizeof lights);
    if (scene && grid && set->shadow) {
        float y = 0.0f, normal[3];
        int32_t found = -1;
        int triangle = asset_grid_height_ex(grid, car_draw->pos[0], car_draw->pos[2], car_draw->pos[1] + 5.0f, &y,
                                            normal, &found)
                           ? found
                           : -1;
        // A failed lookup may leave values in lights, so they are cleared again. A light_count of
        // 0 then sends the car to the sun branch.
        if (!view_course_shadow_lights(&scene->runway, triangle, car_draw->pos,
                                       scene->env_override_on ? scene->env_override : NULL,
                                       sizeof scene->env_override, &lights))
            memset(&lights, 0, sizeof lights);
    }
    int switched_off = view_env_switch(NO_CAST_SHADOW);
    if (lights.light_count > 0 && !switched_off) {
        /* one light alone casts no sheared copy */
        int count = lights.light_count < max_lights ? lights.light_count : max_lights;
        // The test for two lights uses the full count, while max_lights limits the copies. Three
        // lights with a limit of 1 still give one copy.
        for (int i = 0; lights.light_count >= 2 && i < count; i++) {
            ModelDraw p = sheared(&g, lights.lights[i].offset);
            memcpy(p.shadow_rgb, lights.lights[i].colour, sizeof p.shadow_rgb);
            p.shadow_alpha = lights.lights[i].strength;
            p.depth_offset = SHEARED_DEPTH_OFFSET;
            if (p.shadow_alpha > 0.0f)
                draw(set->shadow, &p);
        }
        if (scene) {
            memcpy(g.shadow_rgb, scene->sun_colour, sizeof g.shadow_rgb);
            g.shadow_alpha = scene->sun_alpha;
        }
    } else if (sun) {
        // Also reached when course lights exist but casting is switched off. The switch drops the
        // sheared copy, yet body_second still gets the sun's colour and alpha.
        memcpy(g.shadow_rgb, scene->sun_colour, sizeof g.shadow_rgb);
        if (set->shadow) {
            float s = shade_level(scene, shade_a, shade_b);
            if (s > 0.0f && !switched_off) {
                ModelDraw p = sheared(&g, scene->sun_vector);
                p.shadow_alpha = s;
                draw(set->shadow, &p);
            }
        }
        g.shadow_alpha = scene->sun_alpha;
    }
    // Reached on every fallback path. With neither course lights nor sun, g still has the shadow
    // colour and alpha copied from car_draw.
    draw(set->body_second, &g);
    if (late)
        render_draw_model(set->ambient_shadow, &ambient);
}
