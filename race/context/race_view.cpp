/*
 * race_view.cpp: the race view as the race flow calls it. Until the 3D
 * renderer registers its view, every context shares one static headless
 * view: it draws nothing and has loaded as soon as a load begins, so that
 * races run without a renderer.
 */
#include "race/context/race_context_local.h"

namespace {

// Static storage starts with all hooks null, which is the headless state until race_set_view_hooks
// fills it. The wrappers below read this one table at call time, so a new table also applies to
// views created earlier.
RaceViewHooks view_hooks;

/* The headless view: an address of our own that no renderer ever sees. */
char headless_view;

// The pointer serves only as an identity to compare against. It points at a single char, not at a
// RaceView, so it must never be dereferenced or handed to a hook.
RaceView *headless() { return (RaceView *)(void *)&headless_view; }

// Each wrapper that takes a view tests this before it calls a hook, which keeps the fake address
// out of the renderer even when hooks are registered after the headless view was handed out.
int is_headless(RaceView *view) { return view == headless(); }

} // namespace

// The table is copied, so the caller's struct may go away afterwards, but whatever its user
// pointer refers to must outlive the registration. Null clears all hooks, and later
// race_view_create calls return the headless view again.
void race_set_view_hooks(const RaceViewHooks *hooks)
{
    view_hooks = hooks ? *hooks : RaceViewHooks{};
}

RaceView *race_view_create(const char *image_path)
{
    // Only view_create decides between a real and a headless view. Once it is registered, a null
    // from it is passed on as it is, and the other wrappers take null as no view.
    if (!view_hooks.view_create)
        return headless();
    return view_hooks.view_create(view_hooks.user, image_path);
}

// The headless view is shared and static, so destroying it does nothing and other contexts can go
// on using it.
void race_view_destroy(RaceView *view)
{
    if (view && !is_headless(view) && view_hooks.view_destroy)
        view_hooks.view_destroy(view_hooks.user, view);
}

// Returns 0 when there is no view or the renderer registered no loader. The headless view reports
// 1 at once, without looking at the course or car, so the race flow can go on to polling.
int race_view_start_load(RaceView *view, const char *course, const char *car, int32_t colour)
{
    if (!view)
        return 0;
    if (is_headless(view))
        return 1;
    return view_hooks.view_start_load ? view_hooks.view_start_load(view_hooks.user, view, course, car, colour) : 0;
}

// The result has more than two outcomes: a null view or a missing hook gives -1, and the headless
// view gives 1, finished, on the first poll. Test the value itself rather than its truth, since -1
// is also non-zero.
int race_view_poll_loader(RaceView *view, int discard)
{
    if (!view)
        return -1;
    if (is_headless(view))
        return 1;
    return view_hooks.view_poll_loader ? view_hooks.view_poll_loader(view_hooks.user, view, discard) : -1;
}

// Like the other void wrappers here, this silently does nothing for a null view, the headless view
// or an unset hook, so callers need no check of their own.
void race_view_unload(RaceView *view)
{
    if (view && !is_headless(view) && view_hooks.view_unload)
        view_hooks.view_unload(view_hooks.user, view);
}

void race_view_set_strike(RaceView *view, float t, int32_t seed)
{
    if (view && !is_headless(view) && view_hooks.view_set_strike)
        view_hooks.view_set_strike(view_hooks.user, view, t, seed);
}

void race_view_set_field_cars(RaceView *view, const char *const *cars, const int32_t *colours, int32_t count)
{
    if (view && !is_headless(view) && view_hooks.view_set_field_cars)
        view_hooks.view_set_field_cars(view_hooks.user, view, cars, colours, count);
}

void race_view_set_slot_parts(RaceView *view, int32_t slot, const char *wheel, const char *wing)
{
    if (view && !is_headless(view) && view_hooks.view_set_slot_parts)
        view_hooks.view_set_slot_parts(view_hooks.user, view, slot, wheel, wing);
}

void race_view_set_driver_controls(RaceView *view, int32_t slot, const uint32_t words[4],
                                   const RaceDriverFigure *figure)
{
    if (view && !is_headless(view) && view_hooks.view_set_driver_controls)
        view_hooks.view_set_driver_controls(view_hooks.user, view, slot, words, figure);
}

void race_view_set_clock(RaceView *view, double seconds)
{
    if (view && !is_headless(view) && view_hooks.view_set_clock)
        view_hooks.view_set_clock(view_hooks.user, view, seconds);
}

// A 0 can mean that nothing could draw (no view, headless or no hook) or be the renderer's own
// answer; the two can't be told apart here.
int race_view_draw(RaceView *view)
{
    if (!view || is_headless(view) || !view_hooks.view_draw)
        return 0;
    return view_hooks.view_draw(view_hooks.user, view);
}

int race_view_draw_split(RaceView *view, int32_t slot, int show_car, float top, float height)
{
    if (!view || is_headless(view) || !view_hooks.view_draw_split)
        return 0;
    return view_hooks.view_draw_split(view_hooks.user, view, slot, show_car, top, height);
}

void race_view_draw_car_icon(RaceView *view, int32_t slot, float x, float y, float w, float h)
{
    if (view && !is_headless(view) && view_hooks.view_draw_car_icon)
        view_hooks.view_draw_car_icon(view_hooks.user, view, slot, x, y, w, h);
}

// This one forwards to a hook of a different name, view_draw_car_portrait_opaque; a renderer that
// sets only view_draw_car_icon draws nothing here.
void race_view_draw_car_large(RaceView *view, int32_t slot, float x, float y, float w, float h)
{
    if (view && !is_headless(view) && view_hooks.view_draw_car_portrait_opaque)
        view_hooks.view_draw_car_portrait_opaque(view_hooks.user, view, slot, x, y, w, h);
}

int race_view_draw_inset(RaceView *view, int32_t slot, float x, float y, float w, float h)
{
    if (!view || is_headless(view) || !view_hooks.view_draw_inset)
        return 0;
    return view_hooks.view_draw_inset(view_hooks.user, view, slot, x, y, w, h);
}

// There is no view argument, so the count comes from the hook's user data alone, and is 0 without
// a renderer.
int race_view_drawn_car_count(void)
{
    return view_hooks.view_drawn_car_count ? view_hooks.view_drawn_car_count(view_hooks.user) : 0;
}

int race_view_draw_backdrop(RaceView *view)
{
    if (!view || is_headless(view) || !view_hooks.view_draw_backdrop)
        return 0;
    return view_hooks.view_draw_backdrop(view_hooks.user, view);
}

int race_view_draw_preview(RaceView *view)
{
    if (!view || is_headless(view) || !view_hooks.view_draw_preview)
        return 0;
    return view_hooks.view_draw_preview(view_hooks.user, view);
}

void race_view_orbit(RaceView *view, float yaw, float distance)
{
    if (view && !is_headless(view) && view_hooks.view_orbit_camera)
        view_hooks.view_orbit_camera(view_hooks.user, view, yaw, distance);
}

// The array sizes in the parameters are only documentation, as C++ passes plain pointers. The
// caller must supply 3, 9 and 12 floats; nothing is checked before they are forwarded.
void race_view_set_player_pose(RaceView *view, const float position[3], const float basis[9], const float body[12])
{
    if (view && !is_headless(view) && view_hooks.view_set_player_pose)
        view_hooks.view_set_player_pose(view_hooks.user, view, position, basis, body);
}

void race_view_set_opponent_pose(RaceView *view, int32_t index, const float position[3], const float basis[9],
                                 const float body[12])
{
    if (view && !is_headless(view) && view_hooks.view_set_opponent_pose)
        view_hooks.view_set_opponent_pose(view_hooks.user, view, index, position, basis, body);
}

void race_view_set_wheel_spin(RaceView *view, int32_t index, float degrees)
{
    if (view && !is_headless(view) && view_hooks.view_set_wheel_spin)
        view_hooks.view_set_wheel_spin(view_hooks.user, view, index, degrees);
}

void race_view_set_camera(RaceView *view, const float eye[3], const float basis[9], float focal_x, float focal_y,
                          float near_plane)
{
    if (view && !is_headless(view) && view_hooks.view_set_camera)
        view_hooks.view_set_camera(view_hooks.user, view, eye, basis, focal_x, focal_y, near_plane);
}

void race_view_set_camera_extra(RaceView *view, const float shear[2])
{
    if (view && !is_headless(view) && view_hooks.view_set_camera_extra)
        view_hooks.view_set_camera_extra(view_hooks.user, view, shear);
}

void race_view_set_visible(RaceView *view, int on)
{
    if (view && !is_headless(view) && view_hooks.view_set_visible)
        view_hooks.view_set_visible(view_hooks.user, view, on);
}

int race_view_get_car_mount(const RaceView *view, int32_t slot, int32_t index, uint8_t out[32])
{
    // The cast drops const only so that the address can be compared; the view isn't changed. On
    // this early return `out` is left unwritten, so callers must check the result before reading
    // it.
    if (!view || is_headless((RaceView *)view) || !view_hooks.view_get_car_mount)
        return 0;
    return view_hooks.view_get_car_mount(view_hooks.user, view, slot, index, out);
}

int race_view_get_course_bytes(const RaceView *view, const uint8_t **bytes, size_t *size)
{
    // Neither `bytes` nor `size` is written on this path, so they hold whatever the caller put
    // there.
    if (!view || is_headless((RaceView *)view) || !view_hooks.view_get_course_bytes)
        return 0;
    return view_hooks.view_get_course_bytes(view_hooks.user, view, bytes, size);
}

void race_view_set_env_particles(RaceView *view, void *system)
{
    if (view && !is_headless(view) && view_hooks.view_set_env_particles)
        view_hooks.view_set_env_particles(view_hooks.user, view, system);
}

void race_view_set_emitter_particles(RaceView *view, void *system)
{
    if (view && !is_headless(view) && view_hooks.view_set_emitter_particles)
        view_hooks.view_set_emitter_particles(view_hooks.user, view, system);
}

void race_view_snapshot_frame(RaceView *view)
{
    if (view && !is_headless(view) && view_hooks.view_snapshot_frame)
        view_hooks.view_snapshot_frame(view_hooks.user, view);
}

void race_view_set_wheel_overlay(RaceView *view, int32_t slot, const float amount[4])
{
    if (view && !is_headless(view) && view_hooks.view_set_wheel_overlay)
        view_hooks.view_set_wheel_overlay(view_hooks.user, view, slot, amount);
}

// Both sets of four wheel values and the factor t go to the renderer unblended; no mixing or
// clamping of t happens here.
void race_view_set_wheel_spin_blend(RaceView *view, int32_t slot, const float a[4], const float b[4], float t)
{
    if (view && !is_headless(view) && view_hooks.view_set_wheel_spin_blend)
        view_hooks.view_set_wheel_spin_blend(view_hooks.user, view, slot, a, b, t);
}

void race_view_set_slot_car_state(RaceView *view, int32_t slot, void *state)
{
    if (view && !is_headless(view) && view_hooks.view_set_slot_car_state)
        view_hooks.view_set_slot_car_state(view_hooks.user, view, slot, state);
}

// Null is a normal answer, given for the headless view as well as for no view, so callers must
// test it before reading the header.
const Car4Header *race_view_car_info(const RaceView *view, int32_t slot)
{
    if (!view || is_headless((RaceView *)view) || !view_hooks.view_get_car_info)
        return NULL;
    return view_hooks.view_get_car_info(view_hooks.user, view, slot);
}

void race_view_set_color_grade(RaceView *view, const float grade[6])
{
    if (view && !is_headless(view) && view_hooks.view_set_color_grade)
        view_hooks.view_set_color_grade(view_hooks.user, view, grade);
}

// Unlike the other setters this hands back a pointer, and a race without a renderer gets null.
CourseGadgets *race_view_set_gadget_set(RaceView *view, int32_t index)
{
    if (!view || is_headless(view) || !view_hooks.view_set_gadget_set)
        return NULL;
    return view_hooks.view_set_gadget_set(view_hooks.user, view, index);
}

void race_view_set_slot_opacity(RaceView *view, int32_t index, float opacity)
{
    if (view && !is_headless(view) && view_hooks.view_set_slot_opacity)
        view_hooks.view_set_slot_opacity(view_hooks.user, view, index, opacity);
}

void race_view_set_slot_fx(RaceView *view, int32_t slot, const float position[3], const float basis[9], float shade_a,
                           float shade_b)
{
    if (view && !is_headless(view) && view_hooks.view_set_slot_fx)
        view_hooks.view_set_slot_fx(view_hooks.user, view, slot, position, basis, shade_a, shade_b);
}

// `rows` arrives as a pointer to rows of four floats, so the caller must provide all three rows.
// It is forwarded whatever `on` says.
void race_view_set_slot_afterfire(RaceView *view, int32_t slot, const float rows[3][4], int on)
{
    if (view && !is_headless(view) && view_hooks.view_set_slot_afterfire)
        view_hooks.view_set_slot_afterfire(view_hooks.user, view, slot, rows, on);
}

void race_view_set_assist_source(RaceView *view, uint32_t table, int32_t line)
{
    if (view && !is_headless(view) && view_hooks.view_set_assist_source)
        view_hooks.view_set_assist_source(view_hooks.user, view, table, line);
}

// Without a renderer the result is 0 whether `on` is set or not, so a 0 doesn't show that the line
// was switched off.
int race_view_update_assist_line(RaceView *view, const char *course, int on, float speed_kmh)
{
    if (!view || is_headless(view) || !view_hooks.view_update_assist_line)
        return 0;
    return view_hooks.view_update_assist_line(view_hooks.user, view, course, on, speed_kmh);
}

int race_view_load_best_line(RaceView *view, const char *course, int on)
{
    if (!view || is_headless(view) || !view_hooks.view_load_best_line)
        return 0;
    return view_hooks.view_load_best_line(view_hooks.user, view, course, on);
}
