/*
 * ui_pointer.cpp: the mouse pointer. It is drawn as the cursor image on a
 * critically damped spring behind the mouse, leaning with the motion and
 * growing over a hoverable widget; widgets under it glow. Hit tests use
 * the rectangles the latest frame drew.
 */
#include "ui/ui_local.h"

#include <math.h>
#include <string.h>

// Stores the mouse position and turns it, step by step, into the cursor's place, angle and size
// and the glow of widgets. ui_set_pointer supplies the point, ui_update_pointer_motion chases it
// with springs, and ui_draw_cursor later reads the result from the project. Hit tests depend on
// the rectangles and stamp left by drawing, so they need a frame drawn first.
#define UI_POINTER_LEASH 24.0f

void ui_set_pointer(UiProject *project, int32_t active, float x, float y)
{
    if (!project)
        return;
    if (!active) {
        project->pointer_placed = 0;
        project->pointer_direction = 0;
    } else if (!project->pointer_active || !project->pointer_placed) {
        // A pointer that has just become active starts at the mouse and at rest, instead of flying
        // in from the cursor's old place.
        project->cursor_x = x;
        project->cursor_y = y;
        project->pointer_velocity_x = project->pointer_velocity_y = project->pointer_spin = 0;
        project->pointer_placed = 1;
    }
    project->pointer_x = x;
    project->pointer_y = y;
    project->pointer_active = active;
}

int ui_get_pointer(const UiProject *project, float *out_x, float *out_y)
{
    if (!project || !project->pointer_active)
        return 0;
    if (out_x)
        *out_x = project->pointer_x;
    if (out_y)
        *out_y = project->pointer_y;
    return 1;
}

void ui_set_pointer_widget(UiProject *project, UiWidget *widget)
{
    if (project)
        project->pointer_widget = widget;
}

void ui_set_pointer_direction(UiProject *project, float x, float y)
{
    if (!project)
        return;
    if (x == 0 && y == 0) {
        project->pointer_direction = 0;
        return;
    }
    // Converts the direction to quarter turns with up as 0: right (1, 0) gives 1, down (0, 1)
    // gives 2, left gives -1.
    float d = atan2f(x, -y) * 0.63661975f;
    // Zero already means no direction, so up is stored as 4 quarter turns, the same angle after
    // 360 degrees.
    project->pointer_direction = d == 0 ? 4.0f : d;
}

int ui_widget_hit(const UiProject *project, const UiWidget *widget, float x, float y)
{
    if (!project || !widget || widget->drawn_stamp != project->frame_stamp)
        return 0;
    // Left and top edges count as inside, right and bottom do not, so two touching widgets never
    // both claim their shared edge.
    return widget->drawn_x <= x && x < widget->drawn_x + widget->drawn_w && widget->drawn_y <= y &&
           y < widget->drawn_y + widget->drawn_h;
}

void ui_reset_list_scroll(UiProject *project)
{
    if (!project)
        return;
    for (int32_t i = 0; i < project->widget_count; i++) {
        UiWidget *w = project->widgets[i];
        if (w->scroll_target_set) {
            w->scroll_valid = 0;
            w->step_tick = 0;
        }
        w->scroll_target_set = 0;
    }
}

void ui_update_hover(UiProject *project, float seconds)
{
    if (!project || !isfinite(seconds) || !(seconds > 0))
        return;
    // Derived from elapsed time so that the easing looks alike at any frame rate: a step of 0.06 s
    // covers about 63% of the way.
    float k = 1.0f - expf(-seconds / 0.06f);
    int hovering = project->hover_highlight && project->pointer_active;
    for (int32_t i = 0; i < project->widget_count; i++) {
        UiWidget *w = project->widgets[i];
        int lit = hovering && w == project->pointer_widget;
        w->glow += ((float)lit - w->glow) * k;
        w->glow_time = lit ? w->glow_time + seconds : 0;
    }
}

void ui_spring_step(float *value, float *velocity, float target, float stiffness, float seconds)
{
    // The exact solution of a critically damped spring, so a long step does not overshoot wildly
    // as simple integration could. The terms are computed first because both results need the old
    // value and velocity.
    float diff = *value - target;
    float e = diff * stiffness + *velocity;
    float f = expf(-stiffness * seconds);
    *value = (e * seconds + diff) * f + target;
    *velocity = (*velocity - e * stiffness * seconds) * f;
    if (fabsf(*value - target) < 0.01f && fabsf(*velocity) < 0.1f) {
        *value = target;
        *velocity = 0;
    }
}

void ui_update_pointer_motion(UiProject *project, float seconds)
{
    if (!project || !project->pointer_active || !project->pointer_effects || !isfinite(seconds) || !(seconds > 0))
        return;
    // Kept from before the spring step, since the lean below uses the change in velocity.
    float previous_vx = project->pointer_velocity_x;
    ui_spring_step(&project->cursor_x, &project->pointer_velocity_x, project->pointer_x, 70, seconds);
    ui_spring_step(&project->cursor_y, &project->pointer_velocity_y, project->pointer_y, 70, seconds);
    float dx = project->cursor_x - project->pointer_x, dy = project->cursor_y - project->pointer_y;
    float distance = sqrtf(dx * dx + dy * dy);
    // Limits the lag behind the mouse to 24 units: an offset of (30, 40), distance 50, shrinks to
    // (14.4, 19.2).
    if (distance > UI_POINTER_LEASH) {
        project->cursor_x = project->pointer_x + dx * (UI_POINTER_LEASH / distance);
        project->cursor_y = project->pointer_y + dy * (UI_POINTER_LEASH / distance);
    }

    const UiWidget *hover = project->pointer_widget;
    float base = ui_cursor_align_angle(hover);
    // With alignment 8 the angle follows the pointer across the widget, from 0 degrees at its left
    // edge to -16 at its right. A widget without width gives the middle, -8.
    if (hover && ui_node_number(hover->node, "cursor_align", 8) == 8) {
        float r = 0;
        if (hover->drawn_w > 0) {
            r = (project->pointer_x - hover->drawn_x) * 2 / hover->drawn_w - 1;
            r = r < -1 ? -1 : r > 1 ? 1 : r;
        }
        base = -8 - 8 * r;
    }
    if (project->pointer_direction != 0)
        base = project->pointer_direction * 90;

    float goal = hover ? 1.0f : 0.0f;
    project->hover_amount += (1.0f - expf(-seconds / 0.06f)) * (goal - project->hover_amount);

    float v = project->pointer_velocity_x;
    float lean = -v * 0.018f - (v - previous_vx) / seconds * 0.000025f;
    lean = lean < -12 ? -12 : lean > 12 ? 12 : lean;
    // Takes the shorter way round: from 10 to 350 degrees is -20, not 340.
    float d = remainderf(lean + base - project->cursor_angle, 360.0f);
    ui_spring_step(&project->cursor_angle, &project->pointer_spin, project->cursor_angle + d, 45, seconds);

    float fade = project->pointer_image_fade + seconds / 0.09f;
    project->pointer_image_fade = fade < 1 ? fade : 1;
}
