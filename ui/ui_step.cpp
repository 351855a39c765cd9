/*
 * ui_step.cpp: what moves by itself on a page, advanced once per frame:
 * car and motion clocks, spinning and easing models, magnifying and
 * scrolling lists with their scroll bars, scroll windows, tooltips' time
 * and widgets gliding to a new place. Most of it runs in fixed 1/60 s
 * ticks carried over between frames so the menus keep the console's pace
 * at any frame rate.
 */
#include "ui/ui_local.h"

#include "sim/core/helpers/guest_helpers.h"

#include <math.h>
#include <string.h>

// Advances a widget tree by one frame's seconds, starting at ui_step_widgets, which runs the steps
// a widget's kind and flags call for and then descends to its children. Car clocks, car spin and
// carousels turn the seconds into whole ticks, each with its own remainder stored on the widget.
// Other movements scale their change by the frame time directly. Results are written back into the
// widget's own position, size, rotation, scroll and time fields, and list scroll is settled before
// its bar is placed from it.
static const float ui_tick_seconds = 1.0f / 60.0f;

// Turns frame time into whole ticks and leaves the fraction in the accumulator. Two frames of
// 0.025 s add 1.5 each: the first gives 1 tick and keeps 0.5, the second gives 2.
int64_t ui_tick_accumulate(double *accumulator, float seconds)
{
    // Zero, negative, infinite and NaN times give no ticks and leave the accumulator untouched, so
    // one bad frame cannot spoil it.
    if (!isfinite(seconds) || !(seconds > 0))
        return 0;
    *accumulator += (double)seconds * 60.0;
    int64_t ticks = 0;
    /* After a long stall the bulk is taken at once; the last few ticks one
     * by one, exactly as a frame of ordinary length takes them. */
    if (*accumulator > 1024.0) {
        // With 1500.5 stored, 1498 are taken here, 2.5 remain, and the loop below takes 2 more,
        // for 1500 ticks and 0.5 left.
        double bulk = floor(*accumulator) - 2.0;
        *accumulator -= bulk;
        ticks = (int64_t)bulk;
    }
    // The limit sits just under 1 so that rounding in the summed frame times does not delay a due
    // tick. The remainder may therefore dip slightly below zero.
    while (*accumulator >= 0.999999) {
        *accumulator -= 1.0;
        ticks++;
    }
    return ticks;
}

/* The 40-byte motion slots of car widgets: the motion at byte 0, its time
 * at byte 8 and its playing flag at byte 28. */
static void ui_step_motion_slot(uint8_t *slot)
{
    void *motion;
    float time;
    int32_t playing;
    // The slot is plain bytes, so its fields are copied out and back rather than read through cast
    // pointers. Only the time is written back.
    memcpy(&motion, slot, sizeof(motion));
    memcpy(&time, slot + 8, sizeof(time));
    memcpy(&playing, slot + 28, sizeof(playing));
    guest_clock_advance(&time, playing, motion != nullptr, ui_tick_seconds);
    memcpy(slot + 8, &time, sizeof(time));
}

static void ui_step_car_clock(UiWidget *w, float seconds)
{
    // Returning before the accumulator is fed means that time spent hidden or idle is not caught
    // up later.
    if (!w->visible || !(w->car_code || w->car_state == 2 || w->motion_slot_count > 0 || w->motion || w->motion2))
        return;
    int64_t ticks = ui_tick_accumulate(&w->car_tick, seconds);
    for (int64_t t = 0; t < ticks; t++) {
        w->car_fade = guest_fade_step(w->car_fade);
        // State 2 eases the view and runs the clocks. State 0 with action_normal set moves only
        // the fade and skips every motion clock for that tick.
        if (w->car_state == 2)
            guest_ease_view(w->view_rotation, w->model_rotate, w->view_offset, w->view_offset_goal);
        else if (w->car_state == 0 && w->action_normal)
            continue;
        for (int32_t i = 0; i < w->motion_slot_count; i++)
            ui_step_motion_slot(w->motion_slots + (size_t)i * UI_MOTION_SLOT_SIZE);
        guest_clock_advance(&w->motion_time, w->motion_playing, w->motion != nullptr, ui_tick_seconds);
        // With slots present, the first slot drives the second motion: its time and playing flag
        // are copied out after being advanced. Without slots that clock runs by itself.
        if (w->motion_slot_count > 0) {
            memcpy(&w->motion2_time, w->motion_slots + 8, sizeof(float));
            memcpy(&w->motion2_playing, w->motion_slots + 28, sizeof(int32_t));
        } else {
            guest_clock_advance(&w->motion2_time, w->motion2_playing, w->motion2 != nullptr, ui_tick_seconds);
        }
    }
}

static void ui_step_spin(UiWidget *w, float seconds)
{
    if (!w->visible || !isfinite(seconds) || !(seconds > 0))
        return;
    // The flash clock counts plain seconds, while the car spin below goes in ticks.
    if (ui_kind_is(w, "FlashFace"))
        w->flash_time += seconds;
    if (!ui_kind_is(w, "CarFace") || !w->car_spin || w->car_state != 1)
        return;
    int64_t ticks = ui_tick_accumulate(&w->car_spin_tick, seconds);
    for (int64_t t = 0; t < ticks; t++) {
        // Each tick adds a push and then loses 4/60 of the speed, so from rest it goes to about
        // 1.24 and levels off near 18.67 degrees per second.
        w->car_spin_speed = (w->car_spin_speed + 1.3333333f) * (1.0f - 4.0f * 0.016666666f);
        float r = fmodf(w->model_rotate[1] + w->car_spin_speed / 60.0f, 360.0f);
        // fmodf keeps the sign of its first argument, so a negative angle is lifted by a full
        // turn.
        w->model_rotate[1] = r < 0 ? r + 360.0f : r;
        if (w->car_follow)
            guest_lerp_vec3(w->view_rotation, w->view_offset, w->car_follow_ratio);
    }
}

static void ui_step_model(UiWidget *w, float seconds)
{
    if (!ui_kind_is(w, "ModelFace") || !(seconds > 0))
        return;
    double target[3] = {0, 0, 0}, speed[3] = {0, 0, 0};
    ui_node_numbers(w->node, "model_rotate", target, 3);
    ui_node_numbers(w->node, "model_rotate_v", speed, 3);
    for (int i = 0; i < 3; i++) {
        if (w->target_mode) {
            float goal = (float)target[i];
            // remainderf picks the shorter way round: from 350 to a goal of 10 it gives 20, not
            // -340.
            float d = remainderf(goal - w->model_rotate[i], 360.0f);
            // Covers 15 percent of the gap per 1/60 s. A frame of 1/30 s covers 1 - 0.85 * 0.85 =
            // 27.75 percent, the same as two short frames.
            w->model_rotate[i] += (1.0f - powf(0.85f, seconds * 60.0f)) * d;
            // Ending on the goal itself also drops whole turns, so 370 becomes 10.
            if (fabsf(d) < 0.01f)
                w->model_rotate[i] = goal;
        } else {
            // The layout's speed is in degrees per 1/60 s: 0.5 turns the model 30 degrees a
            // second.
            w->model_rotate[i] = fmodf(w->model_rotate[i] + seconds * 60.0f * (float)speed[i], 360.0f);
        }
    }
}

// A scale of zero or less counts as not set and stands for 1.
static float ui_step_unit(float v)
{
    return v <= 0 ? 1.0f : v;
}

/* The list's parent may hold a scroll bar: a "bg" track and a "pinch". */
static void ui_step_list_bar(UiWidget *list)
{
    UiWidget *bg = ui_find_child(list->parent, "bg");
    UiWidget *pinch = ui_find_child(list->parent, "pinch");
    if (!bg || !pinch || !(bg->w > 0))
        return;
    float t = ui_list_extent(list), v = list->w, fraction = 0;
    if (ui_kind_is(list, "SelectBox")) {
        // A SelectBox scroll is the content's left offset, running from 0 down to v - t. With t =
        // 500, v = 200 and scroll -150 the fraction is 150 / 300 = 0.5.
        if (v < t)
            fraction = -list->scroll / (t - v);
    } else {
        // Other lists scroll by the content position shown at the centre, so the range runs from
        // the middle of the first item to the middle of the last. This needs at least one child.
        float a = list->children[0]->w / 2;
        float b = t - list->children[list->child_count - 1]->w / 2;
        if (b > a)
            fraction = (list->scroll - a) / (b - a);
    }
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    // The pinch is as wide as the visible share of the content: 200 of 500 gives 0.4 of the track,
    // and never more than the whole of it.
    float shown = v / (t > 1 ? t : 1);
    pinch->w = (shown < 1 ? shown : 1) * bg->w;
    pinch->x = bg->x + (bg->w - pinch->w) * fraction;
}

static void ui_step_carousel(UiProject *project, UiWidget *list, float seconds)
{
    int select = ui_kind_is(list, "SelectBox");
    int hovering = project->hover_highlight && project->pointer_active;
    UiWidget *lit = nullptr;
    // While the pointer drives the highlight the selection is ignored; with no widget under the
    // pointer, no item is lit.
    if (hovering)
        lit = project->pointer_widget;
    else if (list->selection >= 0 && list->selection < list->child_count)
        lit = list->children[list->selection];
    float ratio = (float)ui_node_number(list->node, "magnify_ratio", 1);
    // Taken once and used by both loops below, because a second call would add the frame's time
    // again.
    int64_t n = ui_tick_accumulate(&list->step_tick, seconds);
    for (int64_t t = 0; t < n; t++) {
        int changed = 0;
        for (int32_t i = 0; i < list->child_count; i++) {
            UiWidget *item = list->children[i];
            float goal = item == lit ? ratio : 1.0f;
            // An item with no magnification yet starts at its goal. Otherwise a fifth of the gap
            // closes per tick: towards 1.5 from 1 it goes 1.1, then 1.18.
            float m = item->magnify <= 0 ? goal : item->magnify + (goal - item->magnify) * 0.19999999f;
            changed |= m != item->magnify;
            item->magnify = m;
        }
        /* Settled: further ticks change nothing, however many a stall runs. */
        if (!changed)
            break;
    }

    float e = list->scroll_target_set ? list->scroll_target
                                      : select ? ui_list_start_offset(list, 0) : ui_list_selected_offset(list);
    if (hovering && project->pointer_widget) {
        float spacing = (float)ui_node_number(list->node, "spacing", 0);
        // g is the left edge of the current item as it will lie once the list rests at e, not
        // where it is during the scroll.
        float g = select ? e : list->w * 0.5f - e;
        for (int32_t i = 0; i < list->child_count; i++) {
            UiWidget *item = list->children[i];
            float o = item->w * ui_step_unit(list->item_scale) * ui_step_unit(item->magnify);
            if (item == project->pointer_widget) {
                float shift = 0;
                // A hovered item cut off by an edge is brought just inside; one wider than the
                // list is left alone. At g = 350 with width 100 in a list of 400, shift is -50.
                if (list->w >= o && g < 0)
                    shift = -g;
                else if (list->w >= o && g + o > list->w)
                    shift = list->w - g - o;
                if (shift != 0) {
                    list->scroll_target_set = 1;
                    // The two scroll conventions run in opposite directions, hence the opposite
                    // signs. The target stays set after the pointer leaves.
                    list->scroll_target = select ? e + shift : e - shift;
                    e = list->scroll_target;
                }
                break;
            }
            g += o + spacing;
        }
    }

    if (list->scroll_valid) {
        for (int64_t t = 0; t < n; t++) {
            float step = (e - list->scroll) * 0.19999999f;
            // A step of 0.1 means about half a unit is left, and the list then lands on the target
            // instead of creeping towards it.
            if (fabsf(step) <= 0.099999994f) {
                list->scroll = e;
                break;
            }
            list->scroll += step;
        }
    } else {
        // The first step has no earlier position to move from, so the list starts at its target.
        list->scroll = e;
        list->scroll_valid = 1;
    }
    if (fabsf(e - list->scroll) < 0.05f)
        list->scroll = e;
    ui_step_list_bar(list);
}

static void ui_step_vertical_select(UiWidget *list, float seconds)
{
    float c = list->scroll_target_set ? list->scroll_target : ui_list_start_offset(list, 1);
    if (list->scroll_valid) {
        // Closes a share of the gap that depends on the frame time, about 26 percent at 1/60 s,
        // with no tick remainder to keep.
        if (isfinite(seconds) && seconds > 0)
            list->scroll += (1.0f - expf(-18.0f * seconds)) * (c - list->scroll);
    } else {
        list->scroll = c;
        list->scroll_valid = 1;
    }
    if (fabsf(c - list->scroll) < 0.1f)
        list->scroll = c;
}

static void ui_step_scroll_bar(UiWidget *bar, const UiWidget *clip, const UiWidget *space, int vertical)
{
    UiWidget *base = ui_find_child(bar, "base");
    UiWidget *pinch = ui_find_child(bar, "pinch");
    if (!base || !pinch)
        return;
    float e = vertical ? space->h : space->w, f = vertical ? clip->h : clip->w;
    float d = vertical ? space->y : space->x, g = vertical ? base->h : base->w;
    // The pinch takes the visible share of the track: a window of 200 over content of 800 on a
    // track of 100 gives 25.
    float size = e > f ? g * f / e : g;
    float fraction = 0;
    if (e > f) {
        // The content's offset goes negative as it scrolls. At -300 in that example the fraction
        // is 300 / 600 = 0.5, which puts the pinch 37.5 along the track.
        fraction = -d / (e - f);
        fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    }
    float position = (vertical ? base->y : base->x) + fraction * (g - size);
    if (vertical) {
        pinch->h = size;
        pinch->y = position;
    } else {
        pinch->w = size;
        pinch->x = position;
    }
    pinch->has_geometry = 1;
    for (int32_t i = 0; i < pinch->child_count; i++) {
        if (vertical)
            pinch->children[i]->h = size;
        else
            pinch->children[i]->w = size;
    }
}

// The bars only mirror the scroll: the position of "space" is read here and never changed.
static void ui_step_scroll_window(UiWidget *w)
{
    UiWidget *clip = ui_find_child(w, "clip");
    UiWidget *space = ui_find_child(clip, "space");
    if (!space)
        return;
    UiWidget *hbar = ui_find_child(w, "hbar"), *vbar = ui_find_child(w, "vbar");
    if (hbar)
        ui_step_scroll_bar(hbar, clip, space, 0);
    if (vbar)
        ui_step_scroll_bar(vbar, clip, space, 1);
}

static float ui_step_glide(float position, float target, float k)
{
    // Landing within half a unit ends a movement that would otherwise only get closer.
    if (fabsf(target - position) < 0.5f)
        return target;
    return position + (target - position) * k;
}

static void ui_step_moving(UiWidget *w, float seconds)
{
    const UiWidget *grand = w->parent ? w->parent->parent : nullptr;
    float ratio = grand ? (float)ui_node_number(grand->node, "interpolate_ratio", 0.15) : 0.15f;
    // Held within 0 to 1 so that the base given to powf below is never negative.
    ratio = ratio < 0 ? 0 : ratio > 1 ? 1 : ratio;
    float k = 1.0f - powf(1.0f - ratio, seconds * 60.0f);
    w->x = ui_step_glide(w->x, w->move_target_x, k);
    w->y = ui_step_glide(w->y, w->move_target_y, k);
}

void ui_step_widgets(UiProject *project, UiWidget *widget, float seconds)
{
    if (!project || !widget)
        return;
    ui_step_car_clock(widget, seconds);
    ui_step_spin(widget, seconds);
    ui_step_model(widget, seconds);
    if (ui_is_carousel(widget))
        ui_step_carousel(project, widget, seconds);
    if (ui_kind_is(widget, "SelectBox") && widget->child_count > 0 && ui_node_number(widget->node, "direction", 0) == 1)
        ui_step_vertical_select(widget, seconds);
    if (ui_kind_is(widget, "ToolTipFace") && isfinite(seconds)) {
        // The time counts on while the tooltip is hidden; only its marquee waits for it to be
        // visible.
        widget->tooltip_time += seconds;
        if (widget->visible)
            ui_marquee_tick(&widget->marquee, seconds);
    }
    if (ui_kind_is(widget, "ScrollWindow"))
        ui_step_scroll_window(widget);
    if (widget->moving && isfinite(seconds) && seconds > 0)
        ui_step_moving(widget, seconds);
    // Children are visited even under a hidden widget, since each step makes its own visibility
    // test.
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_step_widgets(project, widget->children[i], seconds);
}
