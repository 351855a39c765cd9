/*
 * view_shadow_pass.cpp: the sun shadow map of a frame, redrawn around the
 * focus car before the course and the cars, and the hand-off of the
 * camera and that map to the post effects (sky, ambient occlusion, the
 * shadow-mapped sun rays). Any failure only skips work: the frame is then
 * drawn without a receiver and falls back to the projected shadows.
 */
#include "render/view/view_local.h"

#include <string.h>

namespace {

// The far distance passed to render_depth_clip for the post effects.
const float POST_FAR = 20000.0f;

// Slot 0 is the player and slot n is field_slots[n - 1]. The slot isn't range checked here, so
// callers keep it from 0 to VIEW_SLOT_COUNT - 1.
CarSlotPose *slot_pose(RaceView *view, int slot)
{
    return slot == 0 ? &view->player : &view->field_slots[slot - 1];
}

} // namespace

// Adds one car to the open shadow map, as a whole body or as a wheelless body with four separate
// wheels. A car whose position the map doesn't cover is skipped before any pose is worked out.
void view_draw_car_shadow_caster(RaceView *view, const CarGpuSet *gpu, const CarModel *car, const ModelDraw *draw,
                                 const SlotFx *fx, int detailed, const float body[12],
                                 const float (*wheel_placements)[8], const PitCrew *car_state)
{
    if (!view || !gpu || !car || !draw || !view->shadow_map || !render_shadow_map_covers(view->shadow_map, draw->pos))
        return;
    float opacity = 1.0f;
    // By daylight a car casts at full opacity. Otherwise the scene's shade pair, the fx shades and
    // the car's strength set it: lit 1.0, shaded 0.4 and a = 0.5 give 0.7 before the other
    // factors. Without a scene it is 0.
    if (draw->daylight == 0) {
        const CourseScene *s = view->scene;
        float a = 1.0f, b = 1.0f;
        if (fx && fx->shown) {
            a = fx->shade_a;
            b = fx->shade_b;
        }
        float lit = s ? s->shade_pair[0] : 0.0f, shaded = s ? s->shade_pair[1] : 0.0f;
        opacity = (s ? s->sun_alpha : 0.0f) * gpu->shadow_strength * (shaded + (lit - shaded) * a) * b;
    }
    ModelDraw pose;
    view_car_body_pose(&pose, car, draw, car_state, 1);
    // Wheels are added separately only when the wheelless body replaces the full one, so they
    // aren't cast twice.
    int wheels_apart = detailed && gpu->body_without_wheels;
    GpuModel *whole = wheels_apart ? gpu->body_without_wheels : gpu->body;
    if (whole)
        render_draw_shadow_casters(view->shadow_map, whole, &pose, opacity);
    if (!wheels_apart)
        return;
    const float still[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++) {
        if (!gpu->wheels[k])
            continue;
        ModelDraw wheel;
        view_wheel_transform(car, body ? body + 3 * k : still, wheel_placements ? wheel_placements[k] : NULL, k,
                             &pose, &wheel);
        // k ^ 1 swaps the two wheels of a pair to match the crew's numbering. The call adjusts the
        // position that view_wheel_transform has just written, so the order matters.
        view_crew_wheel_position(car_state, k ^ 1, wheel.pos);
        render_draw_shadow_casters(view->shadow_map, gpu->wheels[k], &wheel, opacity);
    }
}

// Picks a focus and a light direction, opens the map, casts the player, the other cars and by
// daylight the course, then closes it. shadow_ready becomes 1 only after the map is closed.
void view_draw_shadow_pass(RaceView *view, const ModelDraw *base_draw, int focus_slot)
{
    if (!view || !base_draw)
        return;
    if (base_draw->daylight != 0 && base_draw->sun_direction[1] <= 0.0f)
        return; /* the sun is below the horizon */
    // Cleared before the remaining tests, so a return from any of them leaves no receiver and no
    // map marked ready.
    view->shadow_ready = 0;
    render_set_shadow_receiver(NULL);
    CourseScene *s = view->scene;
    if (!s || render_shadow_map_size() == 0 || !s->sun_on || view_env_switch("KIVO_NO_CAST_SHADOW"))
        return;
    float focus[3];
    memcpy(focus, base_draw->pos, sizeof focus);
    // A focus slot that is out of range or not shown leaves the focus at base_draw's position.
    if (focus_slot >= 1 && focus_slot < VIEW_SLOT_COUNT && slot_pose(view, focus_slot)->shown)
        memcpy(focus, slot_pose(view, focus_slot)->position, sizeof focus);
    float light[3];
    if (base_draw->daylight != 0)
        for (int k = 0; k < 3; k++)
            light[k] = -base_draw->sun_direction[k];
    else {
        light[0] = s->sun_vector[0];
        light[1] = -1.0f;
        light[2] = s->sun_vector[2];
    }
    if (!render_begin_sun_shadow(&view->shadow_map, focus, light))
        return;

    const CarSlotPose *player = &view->player;
    // The player's pose is already in base_draw, so slot 0 changes just the lamps. The other slots
    // put their own basis and position into a fresh copy.
    ModelDraw d = *base_draw;
    d.lamps_on = s->drivers ? s->drivers[0].brake_lamps : 0;
    view_draw_car_shadow_caster(view, &view->car_gpu[0], s->cars[0], &d, &view->slot_fx[0],
                                player->shown && player->has_body, player->body,
                                player->has_wheels ? player->wheels : NULL, (const PitCrew *)view->car_states[0]);
    for (int slot = 1; slot < VIEW_SLOT_COUNT; slot++) {
        const CarSlotPose *pose = slot_pose(view, slot);
        /* see-through ghost cars cast nothing */
        if (!pose->shown || pose->opacity > 0.0f || !s->cars[slot])
            continue;
        d = *base_draw;
        memcpy(d.rot, pose->basis, sizeof d.rot);
        memcpy(d.pos, pose->position, sizeof d.pos);
        d.lamps_on = s->drivers ? s->drivers[slot].brake_lamps : 0;
        view_draw_car_shadow_caster(view, &view->car_gpu[slot], s->cars[slot], &d, &view->slot_fx[slot],
                                    pose->has_body, pose->body, pose->has_wheels ? pose->wheels : NULL,
                                    (const PitCrew *)view->car_states[slot]);
    }
    if (base_draw->daylight != 0 && view->course_models[0]) {
        // The course model is cast with an identity rotation at the origin, so its vertices are
        // taken as world positions.
        d = *base_draw;
        memset(d.rot, 0, sizeof d.rot);
        d.rot[0] = d.rot[4] = d.rot[8] = 1.0f;
        memset(d.pos, 0, sizeof d.pos);
        render_draw_shadow_casters(view->shadow_map, view->course_models[0], &d, 1.0f);
    }
    render_end_shadow_map(view->shadow_map);
    view->shadow_ready = 1;
}

// Starts from zeroes, so a null draw or one without daylight gives world = 0 and no light map.
// Returns out so that the call can be used as an argument; out itself must not be null.
VideoWorldView *view_fill_post_view(const ModelDraw *draw, VideoWorldView *out)
{
    VideoWorldView &v = *out;
    memset(&v, 0, sizeof v);
    if (draw && draw->daylight != 0) {
        memcpy(v.camera, draw->cam, sizeof v.camera);
        memcpy(v.right, draw->right, sizeof v.right);
        memcpy(v.up, draw->up, sizeof v.up);
        memcpy(v.forward, draw->forward, sizeof v.forward);
        memcpy(v.light_dir, draw->sun_direction, sizeof v.light_dir);
        // Dividing by half the 640 x 448 virtual screen turns focal lengths into clip scales. A
        // focal_x of 320 gives 1.0 before the pass aspect. A focal_y of 0 means the same focal
        // length as focal_x.
        v.focal[0] = draw->focal_x / 320.0f * render_get_pass_aspect();
        v.focal[1] = (draw->focal_y > 0.0f ? draw->focal_y : draw->focal_x) / 224.0f;
        render_depth_clip(draw->near > 0.0f ? draw->near : 0.2f, POST_FAR, v.clip);
        const ShadowMap *receiver = render_get_shadow_receiver();
        // A map without draws is ignored, which leaves the light matrix and light_depth at zero.
        if (receiver && receiver->draw_count > 0) {
            /* the post takes light clip space (xyz / w x 0.5 + 0.5): the
             * map's (u, v, depth) rows become 2 x row - row 3 */
            const float *m = receiver->projection;
            for (int c = 0; c < 4; c++) {
                // The matrix is stored by columns, so c * 4 + r is row r. A map coordinate of 0.75
                // with w = 1 becomes 2 x 0.75 - 1 = 0.5, and the post's 0.5 x 0.5 + 0.5 gives 0.75
                // back. Row 3 is copied unchanged because it is the divisor.
                for (int r = 0; r < 3; r++)
                    v.light_proj[c * 4 + r] = 2.0f * m[c * 4 + r] - m[c * 4 + 3];
                v.light_proj[c * 4 + 3] = m[c * 4 + 3];
            }
            v.light_depth = receiver->texture;
        }
        v.world = 1;
    }
    return out;
}

void render_set_post_view(const ModelDraw *draw)
{
    VideoWorldView v;
    video_set_world_view(view_fill_post_view(draw, &v));
}
