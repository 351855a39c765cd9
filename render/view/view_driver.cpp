/*
 * view_driver.cpp: the seated drivers and the frame states. The race poses
 * each slot's driver from its steering every frame; the frame states keep
 * copies of everything one drawn frame is made of, so that the race's
 * photo mode can freeze a frame and draw it moved back toward the
 * previous race step.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <string.h>

namespace {

// Radians either way from the centre: a quarter turn for driver type 1, about 480 degrees for the
// others.
const float STEER_LIMIT_TYPE1 = 1.5707963f, STEER_LIMIT = 8.3775797f;
const float DEGREES_PER_RADIAN = 57.29578f, RADIANS_PER_DEGREE = 0.017453292f;
// The last seat word is a flag telling that the seat is in use. The first 64 words are floats that
// may be blended; the words after them are not.
enum { SEAT_VALID = VIEW_SEAT_WORDS - 1, SEAT_FLOATS = 64 };

// NULL also when no scene with drivers is present, so the public calls below can be made before a
// load.
DriverSlot *driver_slot(RaceView *view, int slot)
{
    if (!view || !view->scene || !view->scene->drivers || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return NULL;
    return &view->scene->drivers[slot];
}

float seat_float(const uint32_t seat[VIEW_SEAT_WORDS], int index)
{
    float f;
    // Copying the bits reads the word as a float without breaking the aliasing rules.
    memcpy(&f, &seat[index], sizeof f);
    return f;
}

float lerp(float a, float b, float t)
{
    // For finite values this form gives exactly a at t = 0 and exactly b at t = 1; 2 and 6 at 0.25
    // give 3.
    return (1.0f - t) * a + t * b;
}

// The output may be the same array as an input, as blend_poses uses it, since each element is read
// before it is written.
void lerp_floats(float *out, const float *a, const float *b, int n, float t)
{
    for (int i = 0; i < n; i++)
        out[i] = lerp(a[i], b[i], t);
}

// The hook takes angles in degrees. Without it the first angle is kept, so the current frame's
// value stands.
float blend_angle(float a, float b, float t)
{
    const ViewModelHooks *h = view_model_hooks();
    return h->photo_lerp_angle ? h->photo_lerp_angle(h->user, a, b, t) : a;
}

/* Matrices and palette of a pose state into the slot; 1 on success. */
int pose_slot(DriverSlot *d, const void *pose)
{
    const ViewModelHooks *h = view_model_hooks();
    float matrices[VIEW_FIGURE_BONES][16], palette[VIEW_FIGURE_BONES][16];
    // Results go to local arrays first, so a failing hook leaves the slot's last good pose in
    // place. The caller must have checked that the slot has a figure.
    if (!h->figure_pose_to_matrices || !h->figure_pose_to_matrices(h->user, pose, matrices))
        return 0;
    int slots = d->figure->counts.palette_slots > 0;
    if (slots && (!h->figure_compose_palette ||
                  !h->figure_compose_palette(h->user, d->figure->driver_figure, matrices, palette)))
        return 0;
    // The source may be the slot's own pose, and memcpy must not be given overlapping memory.
    if (pose != d->pose)
        memcpy(d->pose, pose, sizeof d->pose);
    memcpy(d->bone_matrices, matrices, sizeof matrices);
    if (slots)
        memcpy(d->palette, palette, sizeof palette);
    d->posed = 1;
    d->pending = 0;
    // A pose set outright ends the seat: the next view_update_driver has to make a new one.
    d->seat[SEAT_VALID] = 0;
    return 1;
}

CarSlotPose *slot_pose(RaceView *view, int slot)
{
    return slot == 0 ? &view->player : &view->field_slots[slot - 1];
}

void capture(RaceView *view, FrameState *out)
{
    // Without drivers in the scene the copies stay zero, which reads as neither posed nor seated.
    memset(out, 0, sizeof *out);
    for (int slot = 0; slot < VIEW_SLOT_COUNT; slot++)
        out->poses[slot] = *slot_pose(view, slot);
    memcpy(out->fx, view->slot_fx, sizeof out->fx);
    if (view->scene && view->scene->drivers)
        memcpy(out->drivers, view->scene->drivers, sizeof out->drivers);
    out->camera_set = view->camera_set;
    out->hidden = view->hidden;
    memcpy(out->eye, view->camera_eye, sizeof out->eye);
    memcpy(out->basis, view->camera_basis, sizeof out->basis);
    out->focal_x = view->camera_focal_x;
    out->focal_y = view->camera_focal_y;
    out->near_plane = view->camera_near;
    out->far_plane = view_get_far(view);
}

// The reverse of capture. The state must come from the scene now in the view, since the driver
// slots bring their figure pointers back with them.
void apply(RaceView *view, const FrameState *state)
{
    for (int slot = 0; slot < VIEW_SLOT_COUNT; slot++)
        *slot_pose(view, slot) = state->poses[slot];
    memcpy(view->slot_fx, state->fx, sizeof view->slot_fx);
    if (view->scene && view->scene->drivers)
        memcpy(view->scene->drivers, state->drivers, sizeof state->drivers);
    view->camera_set = state->camera_set;
    view->hidden = state->hidden;
    memcpy(view->camera_eye, state->eye, sizeof state->eye);
    memcpy(view->camera_basis, state->basis, sizeof state->basis);
    view->camera_focal_x = state->focal_x;
    view->camera_focal_y = state->focal_y;
    view->camera_near = state->near_plane;
    view->camera_far = state->far_plane;
}

void blend_poses(FrameState *copy, const FrameState *previous, float t)
{
    for (int slot = 0; slot < VIEW_SLOT_COUNT; slot++) {
        CarSlotPose *a = &copy->poses[slot];
        const CarSlotPose *b = &previous->poses[slot];
        // A car missing from either step has nothing to blend with and keeps its pose from the
        // copy.
        if (a->shown && b->shown) {
            lerp_floats(a->position, a->position, b->position, 3, t);
            lerp_floats(a->basis, a->basis, b->basis, 9, t);
            if (a->has_wheels && b->has_wheels)
                for (int k = 0; k < 4; k++) {
                    float *w = a->wheels[k];
                    const float *v = b->wheels[k];
                    lerp_floats(w, w, v, 3, t);
                    // This value is moved back by its own rate per step instead of being blended,
                    // so a wrap between the steps does no harm: 10 with rate 2 at t = 0.5 gives 9.
                    w[3] -= t * w[6];
                    // Two angles in radians, turned to degrees for the hook and back again.
                    for (int i = 4; i < 6; i++)
                        w[i] = blend_angle(w[i] * DEGREES_PER_RADIAN, v[i] * DEGREES_PER_RADIAN, t) *
                               RADIANS_PER_DEGREE;
                }
            lerp_floats(a->body, a->body, b->body, 12, t);
        }
        SlotFx *fa = &copy->fx[slot];
        const SlotFx *fb = &previous->fx[slot];
        // Effects have their own shown flags and may blend where the car does not.
        if (fa->shown && fb->shown) {
            lerp_floats(fa->position, fa->position, fb->position, 3, t);
            lerp_floats(fa->basis, fa->basis, fb->basis, 9, t);
        }
    }
}

// Seated drivers blend their seat and are solved anew, the others blend the finished pose. Where
// one step is seated and the other is not, the pose stays as saved. Input comes from the two
// states, because the view's slots are overwritten on the way.
void blend_drivers(RaceView *view, const FrameState *saved, const FrameState *previous, float t)
{
    const ViewModelHooks *h = view_model_hooks();
    for (int slot = 0; slot < VIEW_SLOT_COUNT; slot++) {
        const DriverSlot *a = &saved->drivers[slot], *b = &previous->drivers[slot];
        DriverSlot *d = &view->scene->drivers[slot];
        if (!a->seat[SEAT_VALID]) {
            if (!b->seat[SEAT_VALID] && a->posed && b->posed && d->figure && h->figure_blend_pose) {
                uint8_t pose[VIEW_POSE_BYTES];
                if (h->figure_blend_pose(h->user, pose, a->pose, b->pose, t))
                    pose_slot(d, pose);
            }
            // The pair is blended even when the pose could not be.
            lerp_floats(d->seat_pair, a->seat_pair, b->seat_pair, 2, t);
        } else if (b->seat[SEAT_VALID]) {
            uint32_t seat[VIEW_SEAT_WORDS];
            // Starting from the saved seat keeps its flag and the words past the floats.
            memcpy(seat, a->seat, sizeof seat);
            for (int i = 0; i < SEAT_FLOATS; i++) {
                float f = lerp(seat_float(a->seat, i), seat_float(b->seat, i), t);
                memcpy(&seat[i], &f, sizeof f);
            }
            // This changes the slot's pose but not its stored seat, so the seat does not drift
            // when the blend is repeated.
            view_apply_driver_pose(view, slot, seat);
        }
    }
}

} // namespace

int view_set_driver_pose(RaceView *view, int slot, const void *pose)
{
    DriverSlot *d = driver_slot(view, slot);
    if (!d)
        return 0;
    // NULL takes the pose away. In a slot without a figure a pose is dropped and still counts as
    // success.
    if (!pose) {
        d->posed = 0;
        return 1;
    }
    if (!d->figure)
        return 1;
    return pose_slot(d, pose);
}

void view_set_driver_extra(RaceView *view, int slot, const float pair[2])
{
    DriverSlot *d = driver_slot(view, slot);
    if (d && pair)
        memcpy(d->seat_pair, pair, sizeof d->seat_pair);
}

// Solves a seat into pose, matrices and palette. The slot is written after the last hook has
// succeeded, so a failure keeps the former pose.
int view_apply_driver_pose(RaceView *view, int slot, const uint32_t seat[VIEW_SEAT_WORDS])
{
    DriverSlot *d = driver_slot(view, slot);
    const CarModel *car = d ? view->scene->cars[slot] : NULL;
    if (!car || !seat || !isfinite(seat_float(seat, VIEW_SEAT_STEER)))
        return 0;
    // With no figure to pose, the steering angle is the one thing kept.
    if (!d->figure) {
        d->steer_angle = seat_float(seat, VIEW_SEAT_STEER);
        return 1;
    }
    const ViewModelHooks *h = view_model_hooks();
    uint8_t pose[VIEW_POSE_BYTES];
    float matrices[VIEW_FIGURE_BONES][16], palette[VIEW_FIGURE_BONES][16];
    // The solver is handed a copy of the current pose to work on, so the slot's own pose survives
    // a failure.
    memcpy(pose, d->pose, sizeof pose);
    if (!h->figure_solve_seated_pose || !h->figure_solve_seated_pose(h->user, &car->info, seat, pose, matrices))
        return 0;
    int slots = d->figure->counts.palette_slots > 0;
    if (slots && (!h->figure_compose_palette ||
                  !h->figure_compose_palette(h->user, d->figure->driver_figure, matrices, palette)))
        return 0;
    memcpy(d->pose, pose, sizeof pose);
    memcpy(d->bone_matrices, matrices, sizeof matrices);
    if (slots)
        memcpy(d->palette, palette, sizeof palette);
    d->steer_angle = seat_float(seat, VIEW_SEAT_STEER);
    d->seat_pair[0] = seat_float(seat, VIEW_SEAT_PAIR);
    d->seat_pair[1] = seat_float(seat, VIEW_SEAT_PAIR + 1);
    d->posed = 1;
    return 1;
}

// Moves the seat on by one step but does not solve the pose; the pending mark records that a solve
// is due.
int view_update_driver(RaceView *view, int slot, const uint32_t car_input[4], const RaceDriverFigure *driver)
{
    DriverSlot *d = driver_slot(view, slot);
    if (!d || !car_input || !driver)
        return 0;
    // Set before the tests below, so the lamps follow the brake even when the call returns 0.
    d->brake_lamps = driver->brake > 0.0f;
    const CarModel *car = view->scene->cars[slot];
    if (!car || !isfinite(driver->steering))
        return 0;
    const ViewModelHooks *h = view_model_hooks();
    // A seat is made when the slot has none in use; later calls go straight on to advancing it.
    if (!d->seat[SEAT_VALID] &&
        !(h->figure_make_seat && h->figure_make_seat(h->user, d->seat, &car->info, car_input, driver))) {
        // No seat could be made. Unless the hook reports the car as blocked, the steering is taken
        // directly, held to the limit: 2.0 becomes 1.5707963 for driver type 1 and stays 2.0 for
        // the others.
        if (h->figure_seat_blocked && h->figure_seat_blocked(h->user, &car->info))
            return 0;
        float limit = car->info.car_tag[2] == 1 ? STEER_LIMIT_TYPE1 : STEER_LIMIT; /* the driver type */
        d->steer_angle = fmaxf(-limit, fminf(limit, driver->steering));
        return 1;
    }
    if (!h->figure_advance_seat || !h->figure_advance_seat(h->user, d->seat, &car->info, driver))
        return 0;
    d->steer_angle = seat_float(d->seat, VIEW_SEAT_STEER);
    // A driver that has not been posed yet is not marked.
    d->pending = d->posed;
    return 1;
}

void view_save_frame_state(RaceView *view)
{
    // A second save is ignored, so a blended frame cannot replace the frozen one.
    if (!view || view->state_saved)
        return;
    capture(view, &view->saved_state);
    view->state_saved = 1;
}

void view_restore_frame_state(RaceView *view)
{
    if (!view || !view->state_saved)
        return;
    // Undoes the blends made since the save and lets snapshots run again.
    apply(view, &view->saved_state);
    view->state_saved = 0;
}

void view_snapshot_frame(RaceView *view)
{
    // While a frame is frozen the snapshots stand still, so they stay the two steps before the
    // freeze.
    if (!view || view->state_saved)
        return;
    view->snapshot_previous = view->snapshot_current;
    capture(view, &view->snapshot_current);
    // The first snapshot serves as both steps, so a blend made from it shows no movement.
    if (!view->snapshots_valid)
        view->snapshot_previous = view->snapshot_current;
    view->snapshots_valid = 1;
}

void view_blend_saved_frame(RaceView *view, float t, float eye_out[3], float basis_out[9])
{
    if (!view || !view->state_saved)
        return;
    // Static storage keeps this large state off the stack. Calls share it, so two must not run at
    // once.
    static FrameState copy;
    // Starting from the saved state on each call keeps blends from adding up.
    copy = view->saved_state;
    int moving = view->snapshots_valid && t > 0.0f;
    if (moving)
        blend_poses(&copy, &view->snapshot_previous, t);
    // The camera is shifted by the movement between the snapshots, not set to the earlier place. A
    // saved x of 10 with snapshots 12 and 8 at t = 0.5 gives 8.
    if (view->snapshot_current.camera_set && view->snapshot_previous.camera_set) {
        for (int k = 0; k < 3; k++)
            copy.eye[k] += (view->snapshot_previous.eye[k] - view->snapshot_current.eye[k]) * t;
        for (int k = 0; k < 9; k++)
            copy.basis[k] += (view->snapshot_previous.basis[k] - view->snapshot_current.basis[k]) * t;
    }
    // Must come before blend_drivers, whose results in the view's driver slots it would otherwise
    // overwrite.
    apply(view, &copy);
    if (view->scene && view->scene->drivers && moving)
        blend_drivers(view, &view->saved_state, &view->snapshot_previous, t);
    if (eye_out)
        memcpy(eye_out, view->camera_eye, 3 * sizeof(float));
    if (basis_out)
        memcpy(basis_out, view->camera_basis, 9 * sizeof(float));
}
