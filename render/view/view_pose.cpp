/*
 * view_pose.cpp: what the race code hands the race view every frame (car
 * poses, wheels, effect poses, the camera override) and the queries on it.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <string.h>

/* The far plane of a camera override that sets none. */
static const float VIEW_DEFAULT_FAR = 20000.0f;

/* The pose record of slot 0..99. */
static CarSlotPose *view_slot_pose(RaceView *view, int slot)
{
    if (!view || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return NULL;
    // Slot 0 is the player, and slots 1 to 99 are field_slots[0] to field_slots[98]. Slot 5, for
    // example, reads field_slots[4].
    return slot == 0 ? &view->player : &view->field_slots[slot - 1];
}

void view_set_player_pose(RaceView *view, const float position[3], const float basis[9])
{
    if (!view)
        return;
    // A null position hides the car but leaves the last position and basis stored. When position
    // is given, basis must be too, since it is copied unchecked. The body and wheel flags are left
    // alone here, unlike in the opponent setter.
    view->player.shown = position != NULL;
    if (position) {
        memcpy(view->player.position, position, sizeof view->player.position);
        memcpy(view->player.basis, basis, sizeof view->player.basis);
    }
}

void view_set_opponent_pose(RaceView *view, int index, const float position[3], const float basis[9],
                            const float body[12])
{
    CarSlotPose *pose = view_slot_pose(view, index + 1);
    // An index of -1 becomes slot 0, for which view_slot_pose returns the player's record, so the
    // sign needs its own test before anything is written.
    if (!pose || index < 0)
        return;
    pose->shown = position != NULL;
    // Every call drops the wheels set earlier, so view_set_slot_wheels has to come after this one
    // to have effect.
    pose->has_wheels = 0;
    pose->has_body = body != NULL;
    if (position) {
        memcpy(pose->position, position, sizeof pose->position);
        memcpy(pose->basis, basis, sizeof pose->basis);
    }
    if (body)
        memcpy(pose->body, body, sizeof pose->body);
}

void view_set_player_body(RaceView *view, const float body[12])
{
    if (!view)
        return;
    // The last of the body and wheel setters wins: a new body, or a null one, cancels wheel data
    // given before it.
    view->player.has_wheels = 0;
    view->player.has_body = body != NULL;
    if (body)
        memcpy(view->player.body, body, sizeof view->player.body);
}

void view_set_slot_wheels(RaceView *view, int slot, const float wheels[4][8])
{
    CarSlotPose *pose = view_slot_pose(view, slot);
    if (!pose)
        return;
    // Both flags move together. Null wheels therefore also switch off a body set earlier, while
    // the stored body floats stay as they were.
    pose->has_body = pose->has_wheels = wheels != NULL;
    if (wheels)
        memcpy(pose->wheels, wheels, sizeof pose->wheels);
}

void view_set_wheel_spin(RaceView *view, int index, float degrees)
{
    // The index counts opponents from 0, so the player's slot cannot be reached here; a negative
    // index is turned away before the shift by one.
    CarSlotPose *pose = index >= 0 ? view_slot_pose(view, index + 1) : NULL;
    if (!pose)
        return;
    for (int k = 0; k < 4; k++)
        pose->spin[k] = degrees;
}

static const float VIEW_RADIANS_TO_DEGREES = 57.295776f;

static float view_lerp(float a, float b, float u)
{
    return (1.0f - u) * a + u * b;
}

// Spin comes from the difference of two blends one whole step apart, which reduces to a - b
// whatever t is, rounding aside. With a = 2, b = 5 and t = 0.25 it is 2.75 - 5.75 = -3, then
// scaled by the scene's factor and turned into degrees. If either array is null, all four spins
// become 0.
void view_set_wheel_spin_blend(RaceView *view, int slot, const float a[4], const float b[4], float t)
{
    CarSlotPose *pose = view_slot_pose(view, slot);
    if (!pose || !view->scene)
        return;
    for (int k = 0; k < 4; k++)
        pose->spin[k] = a && b ? (view_lerp(a[k], b[k], t) - view_lerp(a[k], b[k], t + 1.0f)) *
                                     view->scene->wheel_spin_scale * VIEW_RADIANS_TO_DEGREES
                               : 0.0f;
}

void view_set_wheel_overlay(RaceView *view, int slot, const float amount[4])
{
    CarSlotPose *pose = view_slot_pose(view, slot);
    if (!pose || !view->scene)
        return;
    // Squaring weakens small amounts: 0.5 gives a quarter of overlay_scale, 1 gives all of it. The
    // sign of an amount is lost.
    for (int k = 0; k < 4; k++)
        pose->wheel_overlay[k] = amount ? amount[k] * amount[k] * view->scene->overlay_scale : 0.0f;
}

void view_set_slot_opacity(RaceView *view, int index, float alpha)
{
    CarSlotPose *pose = index >= 0 ? view_slot_pose(view, index + 1) : NULL;
    if (pose)
        pose->opacity = alpha;
}

void view_set_slot_fx(RaceView *view, int slot, const float position[3], const float basis[9], float shade_a,
                      float shade_b)
{
    if (!view || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return;
    // slot_fx is indexed by the slot itself, player included, without the shift by one that
    // field_slots needs.
    SlotFx *fx = &view->slot_fx[slot];
    fx->shown = position != NULL;
    if (position) {
        memcpy(fx->position, position, sizeof fx->position);
        memcpy(fx->basis, basis, sizeof fx->basis);
        fx->shade_a = shade_a;
        fx->shade_b = shade_b;
    }
}

void view_set_slot_car_state(RaceView *view, int slot, void *state)
{
    // Only the pointer is stored; nothing behind it is copied.
    if (view && slot >= 0 && slot < VIEW_SLOT_COUNT)
        view->car_states[slot] = state;
}

void view_set_slot_afterfire(RaceView *view, int slot, const float rows[3][4], int on)
{
    if (!view || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return;
    view->afterfire_on[slot] = on;
    // Rows are replaced only when switched on with data; on with null rows keeps the previous
    // ones.
    if (on && rows)
        memcpy(view->afterfire[slot], rows, sizeof view->afterfire[slot]);
}

void view_set_env_particles(RaceView *view, void *system)
{
    if (view)
        view->env_particles = system;
}

void view_set_emitter_particles(RaceView *view, void *system)
{
    if (view)
        view->emitter_particles = system;
}

void view_set_color_grade(RaceView *view, const ViewColourGrade *grade)
{
    if (!view)
        return;
    view->colour_grade_on = grade != NULL;
    // The struct is copied, so later changes to the caller's grade show only after another call.
    // Null clears the flag and keeps the old values.
    if (grade)
        view->colour_grade = *grade;
}

void view_set_clock(RaceView *view, double seconds)
{
    if (view)
        view->clock = seconds;
}

void view_set_visible(RaceView *view, int on)
{
    if (view)
        view->hidden = !on;
}

void view_orbit_camera(RaceView *view, float yaw_delta, float distance_delta)
{
    if (!view)
        return;
    view->orbit_yaw += yaw_delta;
    // The distance stays within 3 to 15: at 14, a delta of 4 gives 15, not 18. The yaw is summed
    // without wrapping.
    view->orbit_distance = fmaxf(3.0f, fminf(15.0f, view->orbit_distance + distance_delta));
}

void view_set_camera(RaceView *view, const float eye[3], const float basis[9], float focal_x, float focal_y,
                     float near_plane)
{
    if (!view)
        return;
    view->camera_set = eye != NULL;
    if (!eye)
        return;
    memcpy(view->camera_eye, eye, sizeof view->camera_eye);
    memcpy(view->camera_basis, basis, sizeof view->camera_basis);
    view->camera_focal_x = focal_x;
    view->camera_focal_y = focal_y;
    view->camera_near = near_plane;
    // Each new override resets the far plane, so view_set_far must follow this call, and it then
    // also checks against the new near plane.
    view->camera_far = VIEW_DEFAULT_FAR;
}

void view_set_far(RaceView *view, float far_plane)
{
    // An infinite, NaN or too near value is ignored and the earlier far plane stays.
    if (view && isfinite(far_plane) && far_plane > view->camera_near)
        view->camera_far = far_plane;
}

float view_get_far(const RaceView *view)
{
    // A far plane not beyond the near one, as when both are still zero, falls back to the default.
    if (view && view->camera_far > view->camera_near)
        return view->camera_far;
    return VIEW_DEFAULT_FAR;
}

int view_get_camera(const RaceView *view, float eye_out[3], float basis_out[9], float params_out[3])
{
    // On 0 the outputs are left untouched, so callers must test the result before reading them.
    // The far plane is not among the params; view_get_far gives it.
    if (!view || !view->camera_set)
        return 0;
    memcpy(eye_out, view->camera_eye, sizeof view->camera_eye);
    memcpy(basis_out, view->camera_basis, sizeof view->camera_basis);
    params_out[0] = view->camera_focal_x;
    params_out[1] = view->camera_focal_y;
    params_out[2] = view->camera_near;
    return 1;
}

void view_set_camera_extra(RaceView *view, const float jitter[2])
{
    if (!view)
        return;
    view->projection_jitter[0] = jitter ? jitter[0] : 0.0f;
    view->projection_jitter[1] = jitter ? jitter[1] : 0.0f;
}

int view_get_player_pose(const RaceView *view, float position_out[3], float basis_out[9])
{
    if (!view || !view->player.shown)
        return 0;
    memcpy(position_out, view->player.position, sizeof view->player.position);
    memcpy(basis_out, view->player.basis, sizeof view->player.basis);
    return 1;
}

int view_is_visible(const RaceView *view)
{
    // A null view counts as not visible.
    return view && !view->hidden;
}
