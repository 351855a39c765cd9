/*
 * view_car.cpp: one car of the race view for one frame: its light set
 * from the course, the seated driver, the body parts that turn with the
 * steering, the extra model, and either the detailed body with its
 * wheels, overlays and tyres or the whole-car model. During a pit stop
 * the body and the wheels take their poses from the pit scene.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <string.h>

namespace {

const float TYRE_PI = 3.1415925f; /* as the game has it */
const float TYRE_BLUR_MIN = 0.08726645f;                    /* 5 degrees a step */
// These two bones take their morph amounts from seat_pair, in this order; the other bones get 0.
const int FIGURE_MORPH_BONES[2] = {17, 18};
enum { PROFILE_SHADOWS = 2, PROFILE_BODY = 3, PROFILE_WHEELS = 4 };

/* The draw's lights: the current car lights when there are any. */
void draw_model(GpuModel *model, const ModelDraw *d)
{
    if (!model)
        return;
    // view_draw_car sets these lights before its first call here, so the order there decides what
    // this car is lit by.
    const SceneLights *lights = view_current_car_lights();
    if (lights)
        render_draw_model_lit(model, d, lights);
    else
        render_draw_model(model, d);
}

/* out = rot x m for a part matrix m in row-vector form (rows 0..2 the
 * part's axes, row 3 its translation), as a draw of that part. */
void compose_part(const ModelDraw *parent, const float m[16], ModelDraw *out)
{
    *out = *parent;
    // Rotation is stored by rows in the draw, while the part's axes are rows of m, hence the
    // swapped index: with an unrotated parent, rot[j * 3 + c] is m[c * 4 + j]. Parent and out must
    // be different objects, as the parent is still read while out is written.
    for (int j = 0; j < 3; j++) {
        for (int c = 0; c < 3; c++) {
            float v = 0.0f;
            for (int k = 0; k < 3; k++)
                v += parent->rot[j * 3 + k] * m[c * 4 + k];
            out->rot[j * 3 + c] = v;
        }
        float p = parent->pos[j];
        for (int k = 0; k < 3; k++)
            p += parent->rot[j * 3 + k] * m[12 + k];
        out->pos[j] = p;
    }
}

/* rot = a x b (3 x 3, row-major) */
void multiply3(const float a[9], const float b[9], float out[9])
{
    // The result is written while a and b are still being read, so out must not be either of them.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

// Phase 0 stands for no pit stop, and is also the answer without a crew or without the hook, so
// the pit code then falls back to the ordinary poses.
int crew_phase(const PitCrew *crew)
{
    const ViewPresentHooks *h = view_present_hooks();
    return crew && h->pit_crew_phase ? h->pit_crew_phase(h->user, crew) : 0;
}

/* 1 when the car's own tyre of wheel w is not drawn: the crew carries it. */
int draw_pit_tyres(const PitCrew *crew, int w, const ModelDraw *car_draw, GpuModel *tyre)
{
    const ViewPresentHooks *h = view_present_hooks();
    int phase = crew_phase(crew);
    float tracks[2][16];
    // Without a running stop or the motion tracks nothing is drawn here, and the caller draws the
    // car's own tyre.
    if (phase < 1 || !h->cam_motion_eval_tracks || !h->cam_motion_eval_tracks(h->user, crew, w, tracks))
        return 0;
    int lod = h->pit_get_crew_lod ? h->pit_get_crew_lod(h->user, crew, w) : 0;
    for (int i = 0; i < 2; i++) {
        float m[16];
        // The two tyres of a wheel are handled apart: one that is hidden in this phase or has no
        // pose is passed over.
        if (!h->pit_tyre_visible || !h->pit_tyre_visible(h->user, phase, i) || !h->pit_get_tyre_pose ||
            !h->pit_get_tyre_pose(h->user, crew, w, i, lod, tracks[i], m))
            continue;
        ModelDraw d = *car_draw;
        for (int r = 0; r < 3; r++) {
            d.pos[r] = m[r * 4 + 3];
            for (int c = 0; c < 3; c++) {
                // For odd wheels the first and third columns change sign, which is a half turn
                // about the vertical axis. With two columns negated it stays a rotation and does
                // not mirror the tyre.
                float v = m[c * 4 + r];
                d.rot[r * 3 + c] = (w & 1) && c != 1 ? -v : v;
            }
        }
        // A carried tyre is drawn without the spin it would inherit from the car's draw.
        d.spin_steps = 0;
        d.spin_angle = 0.0f;
        if (tyre)
            render_draw_model(tyre, &d);
    }
    // Only in phase 3 does the crew's tyre replace the car's own. In other phases the caller still
    // draws it, next to whatever was drawn here.
    return phase == 3;
}

// Draws the figure as one model posed by its bone palette, as separate parts hung on single bones,
// or both, depending on which models exist. Nothing is drawn until the figure has been posed.
void draw_car_figure(const DriverSlot *figure, const CarModel *car, const ModelDraw *car_draw, const PitCrew *crew)
{
    if (!figure || !figure->posed || !figure->figure)
        return;
    const FigureCacheEntry *e = figure->figure;
    ModelDraw parts;
    // Body frame 0 includes the body's pitch and lift, so the driver moves with the body.
    view_car_body_pose(&parts, car, car_draw, crew, 0);
    if (e->whole_gpu) {
        ModelDraw d = parts;
        d.palette = &figure->palette[0][0];
        draw_model(e->whole_gpu, &d);
    }
    for (int b = 0; b < VIEW_FIGURE_BONES; b++) {
        if (!e->part_gpu[b])
            continue;
        ModelDraw d;
        compose_part(&parts, figure->bone_matrices[b], &d);
        // A part is placed rigidly by its one bone, so a palette carried over from the car's draw
        // has to be cleared.
        d.palette = NULL;
        d.morph_amount = b == FIGURE_MORPH_BONES[0] ? figure->seat_pair[0]
                         : b == FIGURE_MORPH_BONES[1] ? figure->seat_pair[1] : 0.0f;
        draw_model(e->part_gpu[b], &d);
    }
}

/* The car's light set for this frame, or null. */
const SceneLights *car_lights(CourseScene *scene, const RunwayGrid *grid, const ModelDraw *d, const SlotFx *fx)
{
    // One buffer shared by all calls: the returned pointer holds this car's lights only until the
    // next car's are worked out, and two threads must not be in here at once.
    static SceneLights lights;
    if (!scene)
        return NULL;
    int triangle = -1;
    const RunwayView *runway = &scene->runway;
    // The size check covers the two bytes read at offset 64. The ground triangle under the car is
    // looked up only when that value is not zero; otherwise it stays -1.
    if (grid && runway->rnw4_offset + 66 <= runway->size && plat_read_u16le(runway->bytes + runway->rnw4_offset + 64)) {
        float y = 0.0f, normal[3];
        int32_t found = -1;
        if (asset_grid_height_ex(grid, d->pos[0], d->pos[2], d->pos[1] + 5.0f, &y, normal, &found))
            triangle = found;
    }
    // Factors of 1 leave the lights unshaded when the slot has no effect showing.
    float a = 1.0f, b = 1.0f;
    if (fx && fx->shown) {
        a = fx->shade_a;
        b = fx->shade_b;
    }
    // Lights worked out for the car's position come first, then the scene's own set scaled by the
    // shade factors. With neither, null makes draw_model use the plain draw.
    if (view_course_lights(runway, triangle, d->pos, a, b, scene->env_override_on ? scene->env_override : NULL,
                           sizeof scene->env_override, &lights))
        return &lights;
    if (scene->course_lights.light_count > 0) {
        view_scale_lights(&scene->course_lights, scene->shade_factors, a, b, &lights);
        return &lights;
    }
    return NULL;
}

} // namespace

/* The crew's pose of a wheel: its position (row 3 of the pose). */
int view_crew_wheel_position(const PitCrew *crew, int wheel, float out[3])
{
    const ViewPresentHooks *h = view_present_hooks();
    float m[16];
    // Without a pose out is left as it was, and the caller keeps the wheel position it already
    // has.
    if (crew_phase(crew) == 0 || !h->pit_get_wheel_pose || !h->pit_get_wheel_pose(h->user, crew, wheel, m))
        return 0;
    memcpy(out, m + 12, 3 * sizeof(float));
    return 1;
}

// Turns the car's Y and Z axes by the pitch and shifts it along its own up axis, taken before
// pitching. With sine 0.6, cosine 0.8 and an unrotated car, up becomes (0, 0.8, -0.6). Working in
// a local copy allows out and draw to be the same object.
ModelDraw *view_apply_body_offset(ModelDraw *out, const CarModel *car, const ModelDraw *draw)
{
    ModelDraw d = *draw;
    float s = car ? car->pitch_sine : 0.0f, c = car ? car->pitch_cosine : 1.0f, lift = car ? car->lift : 0.0f;
    for (int r = 0; r < 3; r++) {
        float y = draw->rot[r * 3 + 1], z = draw->rot[r * 3 + 2];
        d.rot[r * 3 + 1] = c * y - s * z;
        d.rot[r * 3 + 2] = s * y + c * z;
        d.pos[r] = draw->pos[r] + lift * draw->rot[r * 3 + 1];
    }
    *out = d;
    return out;
}

// Gives the pose in one of two frames: 0 with the body's pitch and lift applied, for the driver
// and moving parts, and 1 without them, for the body model. In a pit stop the crew's car matrix
// replaces the car's own pose.
ModelDraw *view_car_body_pose(ModelDraw *out, const CarModel *car, const ModelDraw *draw, const PitCrew *crew,
                              int body_frame)
{
    const ViewPresentHooks *h = view_present_hooks();
    float m[16];
    if (crew_phase(crew) != 0 && h->pit_get_car_matrix && h->pit_get_car_matrix(h->user, crew, m)) {
        ModelDraw d = *draw;
        float jack[9];
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                jack[r * 3 + c] = m[c * 4 + r];
        if (!body_frame) {
            memcpy(d.rot, jack, sizeof d.rot);
            memcpy(d.pos, m + 12, sizeof d.pos);
        } else {
            float s = car ? car->pitch_sine : 0.0f, c = car ? car->pitch_cosine : 1.0f;
            float lift = car ? car->lift : 0.0f;
            // The crew's matrix already holds pitch and lift, so frame 1 needs them taken out
            // again. This is the transpose of the turn in view_apply_body_offset, which undoes it
            // because sine and cosine belong to one angle. The rotation comes first, as the lift
            // is subtracted along the restored up axis.
            const float inverse[9] = {1, 0, 0, 0, c, -s, 0, s, c};
            multiply3(jack, inverse, d.rot);
            for (int r = 0; r < 3; r++)
                d.pos[r] = m[12 + r] - lift * d.rot[r * 3 + 1];
        }
        *out = d;
        return out;
    }
    if (body_frame) {
        *out = *draw;
        return out;
    }
    return view_apply_body_offset(out, car, draw);
}

// A wheel is posed either from state (steer, spin, height offset) or, when given, from placement:
// position in 0 to 2, spin in 3, steer in 4, camber in 5, with 7 passed to the height clamp.
// Angles are in radians.
void view_wheel_transform(const CarModel *car, const float state[3], const float placement[8], int wheel,
                          const ModelDraw *car_draw, ModelDraw *out)
{
    float steer = placement ? placement[4] : state[0];
    float spin = placement ? placement[3] : state[1];
    float camber = placement ? placement[5] : 0.0f;
    float w[3];
    if (placement) {
        w[0] = placement[0];
        w[1] = placement[1];
        w[2] = placement[2];
        // Wheels 0 and 1 share the first axle value, 2 and 3 the second. A value of 0 means the
        // height is not clamped.
        float limit = car ? car->axle_values[wheel < 2 ? 0 : 1] : 0.0f;
        if (limit != 0.0f)
            w[1] = view_clamp_wheel_height(w[1], limit, placement[7]);
    } else {
        for (int k = 0; k < 3; k++)
            w[k] = car ? car->wheel_centres[wheel][k] : 0.0f;
        w[1] += state[2];
    }
    float cs = cosf(steer), ss = sinf(steer), ce = cosf(spin), se = sinf(spin), cc = cosf(camber),
          sc = sinf(camber);
    const float ry[9] = {cs, 0, ss, 0, 1, 0, -ss, 0, cs};
    const float rz[9] = {cc, -sc, 0, sc, cc, 0, 0, 0, 1};
    const float rx[9] = {1, 0, 0, 0, ce, -se, 0, se, ce};
    float yz[9], local[9];
    // The order matters: the wheel spins about its own axle first, then leans, then steers.
    // Spinning last would make the lean and steer turn round with the wheel.
    multiply3(ry, rz, yz);
    multiply3(yz, rx, local);
    *out = *car_draw;
    // Reads the car's rotation while writing out, so the two draws must be separate objects.
    multiply3(car_draw->rot, local, out->rot);
    for (int r = 0; r < 3; r++)
        out->pos[r] = car_draw->pos[r] + car_draw->rot[r * 3] * w[0] + car_draw->rot[r * 3 + 1] * w[1] +
                      car_draw->rot[r * 3 + 2] * w[2];
}

// Draws in a fixed order: shadows, lights, driver, moving parts, extra model, then the body. Only
// a detailed car goes on to its wheels. wheel_states holds three values per wheel, and without
// wheel_placements the wheels are posed from those alone.
void view_draw_car(RaceView *view, CourseScene *scene, CarGpuSet *set, const CarModel *car, const RunwayGrid *grid,
                   const ModelDraw *draw, const SlotFx *fx, int detailed, const float wheel_states[12],
                   const float (*wheel_placements)[8], const float spin[4], const float wheel_overlay[4], int detail,
                   float steer, const PitCrew *pit_crew, const DriverSlot *figure)
{
    view_count_car_draw();
    if (!set || !car)
        return;
    ModelDraw d = *draw;
    if (scene)
        memcpy(d.env_k, scene->car_light_lit, sizeof d.env_k);
    // Shadows belong to pass mode 0 alone; other passes skip them.
    if (d.pass_mode == 0) {
        uint64_t t_shadows = plat_now_ns();
        view_draw_car_shadows(view, scene, set, grid, &d, fx, car, detailed, wheel_states, wheel_placements, pit_crew,
                              detail > 1 ? 4 : 2);
        video_profile_add(PROFILE_SHADOWS, plat_now_ns() - t_shadows);
    }
    // Has to come before the first draw_model call, which would otherwise use the lights of
    // whichever car set them last.
    view_set_current_car_lights(car_lights(scene, grid, &d, fx));
    draw_car_figure(figure, car, &d, pit_crew);

    ModelDraw parts;
    view_car_body_pose(&parts, car, &d, pit_crew, 0);
    // Bounded by both the model's part count and the size of the variants array. A part without a
    // model or a matrix for this steering is skipped.
    for (int i = 0; car->body && i < car->body->part_count && i < CAR_PARTS; i++) {
        float m[16];
        if (!set->variants[i] || !asset_model_part_matrix(car->body, i, steer, m))
            continue;
        ModelDraw part;
        compose_part(&parts, m, &part);
        draw_model(set->variants[i], &part);
    }
    // Goes straight to the renderer, not through draw_model, so the car's light set is not passed
    // with it.
    if (set->extra)
        render_draw_model(set->extra, &d);

    uint64_t t0 = plat_now_ns();
    // Any detail setting other than 1, or a car without a separate wheelless body, is drawn as the
    // whole-car model and ends here. Going on would put a second set of wheels on it.
    if (!(detailed == 1 && set->body_without_wheels)) {
        draw_model(set->body, &d);
        video_profile_add(PROFILE_BODY, plat_now_ns() - t0);
        return;
    }
    ModelDraw body;
    draw_model(set->body_without_wheels, view_car_body_pose(&body, car, &d, pit_crew, 1));
    uint64_t t1 = plat_now_ns();
    video_profile_add(PROFILE_BODY, t1 - t0);
    for (int j = 0; j < 4; j++) {
        // The crew numbers the two wheels of a pair the other way round: 0 and 1 swap, as do 2 and
        // 3.
        int crew_wheel = j ^ 1;
        const float *state = wheel_states + 3 * j;
        const float *placement = wheel_placements ? wheel_placements[j] : NULL;
        float pit_pos[3];
        int pit = view_crew_wheel_position(pit_crew, crew_wheel, pit_pos);
        ModelDraw wheel;
        // The wheel and its overlay are drawn with zero spin but the same steer and height; only
        // the tyre gets the real spin. The placement is copied because the caller's values must
        // stay unchanged for the tyre.
        const float still_state[3] = {state[0], 0.0f, state[2]};
        float still_placement[8];
        if (placement) {
            memcpy(still_placement, placement, sizeof still_placement);
            still_placement[3] = 0.0f;
        }
        view_wheel_transform(car, still_state, placement ? still_placement : NULL, j, &d, &wheel);
        // The crew's pose replaces only the position; steer and camber still come from the wheel
        // transform.
        if (pit)
            memcpy(wheel.pos, pit_pos, sizeof wheel.pos);
        if (set->wheels[j])
            draw_model(set->wheels[j], &wheel);
        // Reuses the finished wheel pose, pit position included, so the overlay sits exactly on
        // the wheel.
        if (set->wheel_overlays[j] && wheel_overlay && wheel_overlay[j] > 0.0f) {
            ModelDraw overlay = wheel;
            overlay.vertex_alpha_on = 1;
            overlay.vertex_alpha = wheel_overlay[j];
            draw_model(set->wheel_overlays[j], &overlay);
        }
        // This test also draws: the crew's tyres appear as a side effect, and the result says
        // whether the car's own is to be left out.
        if (set->tyres[j] && !draw_pit_tyres(pit_crew, crew_wheel, &d, set->tyres[j])) {
            ModelDraw tyre;
            view_wheel_transform(car, state, placement, j, &d, &tyre);
            if (pit)
                memcpy(tyre.pos, pit_pos, sizeof tyre.pos);
            // Degrees to radians. Unless detail sets the steps, 10 degrees gives 0.17, above the
            // limit, and one blur step, while 3 degrees gives 0.05 and none. The angle passed on
            // has no sign, so both directions blur alike.
            float r = (spin ? spin[j] : 0.0f) * TYRE_PI / 180.0f;
            tyre.spin_steps = detail > 1 ? detail : (fabsf(r) > TYRE_BLUR_MIN ? 1 : 0);
            tyre.spin_angle = fabsf(r);
            draw_model(set->tyres[j], &tyre);
        }
    }
    video_profile_add(PROFILE_WHEELS, plat_now_ns() - t1);
}
