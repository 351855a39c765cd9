/*
 * view_register.cpp: the 3D renderer and its race view registered with
 * the layers below: the menu host's model icons, the video layer's
 * renderer table with the view's life and frame statistics, and the race
 * flow's view.
 */
#include "render/view/view_local.h"

#include <cstring>

namespace {

// The adapters below fit the hook tables' signatures. The leading opaque argument is ignored
// throughout; all state is in the view or behind the view functions.
RaceView *create(void *, const char *image_path) { return view_create(image_path); }
void destroy(void *, RaceView *view) { view_destroy(view); }
// This is the number of slots, not of cars on screen; the next function gives the drawn count.
// Neither takes a view, so the figures are not tied to a particular one.
int car_count(void *) { return view_stat_slots(); }
int car_draw_count(void *) { return view_stat_cars_drawn(); }

int start_load(void *, RaceView *view, const char *course, const char *car, int32_t colour)
{
    return view_start_load(view, course, car, colour);
}

int poll_loader(void *, RaceView *view, int discard) { return view_poll_loader(view, discard); }
void unload(void *, RaceView *view) { view_unload(view); }

void set_field_cars(void *, RaceView *view, const char *const *cars, const int32_t *colours, int32_t count)
{
    view_set_field_cars(view, cars, colours, count);
}

int set_slot_parts(void *, RaceView *view, int32_t slot, const char *wheel, const char *wing)
{
    return view_set_slot_parts(view, slot, wheel, wing);
}

// The bound in words[4] is not enforced by the language, as the parameter is a plain pointer. The
// caller has to supply four words, and the same holds for the other sized arrays in these
// signatures.
int set_driver_controls(void *, RaceView *view, int32_t slot, const uint32_t words[4],
                        const RaceDriverFigure *figure)
{
    return view_update_driver(view, slot, words, figure);
}

void set_clock(void *, RaceView *view, double seconds) { view_set_clock(view, seconds); }
int draw(void *, RaceView *view) { return view_draw(view); }

int draw_split(void *, RaceView *view, int32_t slot, int show_car, float top, float height)
{
    return view_draw_split(view, slot, show_car, top, height);
}

// An inset, in the race flow's terms, is the view's mirror picture, placed by the rectangle x, y,
// w, h.
int draw_inset(void *, RaceView *view, int32_t slot, float x, float y, float w, float h)
{
    return view_draw_mirror(view, slot, x, y, w, h);
}

/* The backdrop behind a menu and the course preview are both the view's
 * full-frame draw. */
int draw_full(void *, RaceView *view) { return view_draw_full(view); }
// Reads the same statistic as car_draw_count, so the video layer and the race flow report one
// figure.
int drawn_car_count(void *) { return view_stat_cars_drawn(); }
void orbit(void *, RaceView *view, float yaw, float distance) { view_orbit_camera(view, yaw, distance); }

// One hook covers two view calls. The pose is set every time, the body only when one is given, so
// with a null body view_set_player_body is not called at all.
void set_player_pose(void *, RaceView *view, const float position[3], const float basis[9], const float body[12])
{
    view_set_player_pose(view, position, basis);
    if (body)
        view_set_player_body(view, body);
}

// Unlike the player's hook, this passes the body on even when it is null, and
// view_set_opponent_pose has to deal with that case.
void set_opponent_pose(void *, RaceView *view, int32_t index, const float position[3], const float basis[9],
                       const float body[12])
{
    view_set_opponent_pose(view, index, position, basis, body);
}

void set_wheel_spin(void *, RaceView *view, int32_t index, float degrees) { view_set_wheel_spin(view, index, degrees); }

void set_camera(void *, RaceView *view, const float eye[3], const float basis[9], float focal_x, float focal_y,
                float near_plane)
{
    view_set_camera(view, eye, basis, focal_x, focal_y, near_plane);
}

void set_camera_extra(void *, RaceView *view, const float shear[2]) { view_set_camera_extra(view, shear); }

void set_visible(void *, RaceView *view, int on) { view_set_visible(view, on); }

// The hook speaks of a mount, but the bytes come from the view's car paint query. The caller
// provides the 32-byte buffer and gets the query's own result code back.
int get_car_mount(void *, const RaceView *view, int32_t slot, int32_t index, uint8_t out[32])
{
    return view_get_car_paint(view, slot, index, out);
}

void set_slot_fx(void *, RaceView *view, int32_t slot, const float position[3], const float basis[9], float shade_a,
                 float shade_b)
{
    view_set_slot_fx(view, slot, position, basis, shade_a, shade_b);
}

void set_slot_afterfire(void *, RaceView *view, int32_t slot, const float rows[3][4], int on)
{
    view_set_slot_afterfire(view, slot, rows, on);
}

void set_strike(void *, RaceView *view, float t, int32_t seed) { view_set_strike(view, t, seed); }

void set_assist_source(void *, RaceView *view, uint32_t table, int32_t line)
{
    view_set_assist_source(view, table, line);
}

int update_assist_line(void *, RaceView *view, const char *course, int on, float speed_kmh)
{
    return view_update_assist_line(view, course, on, speed_kmh);
}

int load_best_line(void *, RaceView *view, const char *course, int on)
{
    return view_load_best_line(view, course, on);
}

void set_slot_opacity(void *, RaceView *view, int32_t index, float opacity)
{
    view_set_slot_opacity(view, index, opacity);
}

void draw_car_icon(void *, RaceView *view, int32_t slot, float x, float y, float w, float h)
{
    view_draw_car_icon(view, slot, x, y, w, h);
}

void draw_car_portrait_opaque(void *, RaceView *view, int32_t slot, float x, float y, float w, float h)
{
    view_draw_car_portrait_opaque(view, slot, x, y, w, h);
}

void draw_car_portrait(void *, RaceView *view, int32_t slot, float x, float y, float w, float h, float opacity)
{
    view_draw_car_portrait(view, slot, x, y, w, h, opacity);
}

// The state crosses this boundary as an untyped pointer, so the compiler cannot catch a caller
// passing the wrong structure. The two particle system hooks below work the same way.
void set_slot_car_state(void *, RaceView *view, int32_t slot, void *state) { view_set_slot_car_state(view, slot, state); }

const Car4Header *get_car_info(void *, const RaceView *view, int32_t slot) { return view_get_car_info(view, slot); }

CourseGadgets *set_gadget_set(void *, RaceView *view, int32_t index) { return view_set_gadget_set(view, index); }

// Turns six plain floats into the view's grade structure, so the race flow need not know that
// type. A null grade is passed on as null, not as a grade of zeros.
void set_color_grade(void *, RaceView *view, const float grade[6])
{
    ViewColourGrade g;
    // The copy below relies on the structure being exactly six floats long. Adding a field to it
    // stops the build here rather than leaving the field unfilled.
    static_assert(sizeof g == 6 * sizeof(float), "the grade's six words");
    if (grade)
        memcpy(&g, grade, sizeof g);
    // The structure is a local, so the pointer handed over is valid only during this call.
    view_set_color_grade(view, grade ? &g : NULL);
}

void set_env_particles(void *, RaceView *view, void *system) { view_set_env_particles(view, system); }
void set_emitter_particles(void *, RaceView *view, void *system) { view_set_emitter_particles(view, system); }
void snapshot_frame(void *, RaceView *view) { view_snapshot_frame(view); }
void set_wheel_overlay(void *, RaceView *view, int32_t slot, const float amount[4])
{
    view_set_wheel_overlay(view, slot, amount);
}
void set_wheel_spin_blend(void *, RaceView *view, int32_t slot, const float a[4], const float b[4], float t)
{
    view_set_wheel_spin_blend(view, slot, a, b, t);
}

// Hands out a pointer to the course's own bytes, not a copy, so the caller must not free it or use
// it after the course is gone. On a 0 result neither output is written, so the result has to be
// tested first.
int get_course_bytes(void *, const RaceView *view, const uint8_t **bytes, size_t *size)
{
    const RunwayView *course = view_get_course(view);
    if (!course || !course->bytes)
        return 0;
    *bytes = course->bytes;
    *size = (size_t)course->size;
    return 1;
}

} // namespace

// Registers with three layers in turn: the menu host, the video layer and the race flow. Each
// table is filled completely before its address is passed on. A new race hook needs an adapter
// above and an assignment here; without the assignment its entry stays null.
void view_register_hooks(void)
{
    render_register_menu_hooks();

    VideoRendererHooks video = {};
    // The renderer fills its part of the table first. The four view entries are assigned
    // afterwards, so they hold whatever that call wrote there.
    render_fill_video_hooks(&video);
    video.view_create = create;
    video.view_destroy = destroy;
    video.car_count = car_count;
    video.car_draw_count = car_draw_count;
    video_set_renderer_hooks(&video);

    RaceViewHooks race = {};
    // Both tables share one create and destroy pair, so a view made through either can be
    // destroyed through the other.
    race.view_create = create;
    race.view_destroy = destroy;
    race.view_start_load = start_load;
    race.view_poll_loader = poll_loader;
    race.view_unload = unload;
    race.view_set_field_cars = set_field_cars;
    race.view_set_slot_parts = set_slot_parts;
    race.view_set_driver_controls = set_driver_controls;
    race.view_set_clock = set_clock;
    race.view_draw = draw;
    race.view_draw_split = draw_split;
    race.view_draw_inset = draw_inset;
    // The backdrop and preview entries share a function, so a change to draw_full affects both
    // screens.
    race.view_draw_backdrop = draw_full;
    race.view_draw_preview = draw_full;
    race.view_drawn_car_count = drawn_car_count;
    race.view_orbit_camera = orbit;
    race.view_set_player_pose = set_player_pose;
    race.view_set_opponent_pose = set_opponent_pose;
    race.view_set_wheel_spin = set_wheel_spin;
    race.view_set_camera = set_camera;
    race.view_set_camera_extra = set_camera_extra;
    race.view_set_visible = set_visible;
    race.view_get_car_mount = get_car_mount;
    race.view_get_course_bytes = get_course_bytes;
    race.view_set_slot_fx = set_slot_fx;
    race.view_set_slot_afterfire = set_slot_afterfire;
    race.view_set_strike = set_strike;
    race.view_set_assist_source = set_assist_source;
    race.view_update_assist_line = update_assist_line;
    race.view_load_best_line = load_best_line;
    race.view_set_slot_opacity = set_slot_opacity;
    race.view_draw_car_icon = draw_car_icon;
    race.view_draw_car_portrait_opaque = draw_car_portrait_opaque;
    race.view_draw_car_portrait = draw_car_portrait;
    race.view_set_slot_car_state = set_slot_car_state;
    race.view_get_car_info = get_car_info;
    race.view_set_gadget_set = set_gadget_set;
    race.view_set_color_grade = set_color_grade;
    race.view_set_env_particles = set_env_particles;
    race.view_set_emitter_particles = set_emitter_particles;
    race.view_snapshot_frame = snapshot_frame;
    race.view_set_wheel_overlay = set_wheel_overlay;
    race.view_set_wheel_spin_blend = set_wheel_spin_blend;
    race_set_view_hooks(&race);
}
