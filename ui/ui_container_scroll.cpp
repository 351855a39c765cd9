/*
 * ui_container_scroll.cpp: pointer scrolling of clip areas and lists,
 * by the wheel and by holding the pointer near an edge. Both only set
 * move and scroll targets; the widget animation eases toward them.
 */
#include "ui/ui_local.h"

#include <math.h>
#include <string.h>

// Turns a pointer position into new scroll targets. Both entry points walk the tree depth first
// from the last child to the first, and a result of 1 ends the walk, so an inner widget is served
// before the one around it. Clip areas move their "space" child through move_target; lists store
// scroll_target, and later steps build on it. Hits are tested against rectangles recorded while
// drawing the current frame, so a widget that was not drawn does not react.
static float ui_clampf(float v, float low, float high)
{
    return v < low ? low : v > high ? high : v;
}

// The right and bottom edges are excluded, so a point on the border of two adjoining widgets hits
// one of them.
static int ui_drawn_at(const UiProject *project, const UiWidget *w, float px, float py)
{
    return w->drawn_stamp == project->frame_stamp && px >= w->drawn_x && py >= w->drawn_y &&
           px < w->drawn_x + w->drawn_w && py < w->drawn_y + w->drawn_h;
}

static int ui_is_list(const UiWidget *w)
{
    return ui_kind_is(w, "SelectBox") || ui_kind_is(w, "ListBox");
}

static int ui_is_vertical(const UiWidget *w)
{
    return w->child_count > 0 && ui_is_list(w) && ui_node_number(w->node, "direction", 0) == 1;
}

/* The carousel's offset now: its target, its eased scroll, or its rest. */
static float ui_carousel_current(const UiWidget *w)
{
    if (w->scroll_target_set)
        return w->scroll_target;
    if (w->scroll_valid)
        return w->scroll;
    return ui_kind_is(w, "SelectBox") ? ui_list_start_offset(w, 0) : ui_list_selected_offset(w);
}

// The limits follow the two offset meanings of the carousel drawing. With width 400 and extent
// 1000 a SelectBox runs from -600 to 0 and a ListBox from 200 to 800. Callers first reject content
// that fits, which keeps the low limit below the high one.
static float ui_carousel_clamp(const UiWidget *w, float value, float extent)
{
    if (ui_kind_is(w, "SelectBox"))
        return ui_clampf(value, w->w - extent, 0);
    return ui_clampf(value, w->w / 2, extent - w->w / 2);
}

static void ui_space_begin_move(UiWidget *space)
{
    // From rest the target starts at the present position. During a move the old target stays, so
    // quick steps add up instead of restarting from the eased position.
    if (!space->moving) {
        space->move_target_x = space->x;
        space->move_target_y = space->y;
    }
}

int ui_scroll_by_wheel(UiProject *project, UiWidget *w, float px, float py, float a)
{
    if (!project || !w || !w->visible || w->insensitive)
        return 0;
    for (int32_t i = w->child_count - 1; i >= 0; i--)
        if (ui_scroll_by_wheel(project, w->children[i], px, py, a))
            return 1;
    UiWidget *clip = ui_find_child(w, "clip");
    UiWidget *space = clip ? ui_find_child(clip, "space") : nullptr;
    if (space) {
        if (!ui_drawn_at(project, clip, px, py))
            return 0;
        ui_space_begin_move(space);
        // Vertical overflow comes before horizontal. One step is 12 percent of the visible size:
        // area 200, content 800 and a = -1 move the target by -24, within -600 to 0.
        if (space->h > clip->h)
            space->move_target_y = ui_clampf(space->move_target_y + a * clip->h * 0.12f, clip->h - space->h, 0);
        else if (space->w > clip->w)
            space->move_target_x = ui_clampf(space->move_target_x + a * clip->w * 0.12f, clip->w - space->w, 0);
        else
            return 0;
        space->moving = 1;
        return 1;
    }
    if (ui_is_carousel(w) && ui_drawn_at(project, w, px, py)) {
        float extent = ui_list_extent(w);
        if (w->w >= extent)
            return 0;
        // The two kinds count their offset in opposite directions, so the sign makes the same
        // input move both the same way on screen.
        float sign = ui_kind_is(w, "SelectBox") ? 1.0f : -1.0f;
        w->scroll_target = ui_carousel_clamp(w, ui_carousel_current(w) + sign * a * w->w * 0.12f, extent);
        w->scroll_target_set = 1;
        return 1;
    }
    if (ui_is_vertical(w) && ui_drawn_at(project, w, px, py)) {
        float spacing = (float)ui_node_number(w->node, "spacing", 0);
        float pitch = spacing + w->children[0]->h;
        // The last row has no gap after it: five rows of 36 with spacing 4 make 196, not 200.
        float content = pitch * (float)w->child_count - spacing;
        float current = 0;
        if (w->scroll_target_set)
            current = w->scroll_target;
        else if (ui_kind_is(w, "SelectBox"))
            current = w->scroll_valid ? w->scroll : ui_list_start_offset(w, 1);
        // For content shorter than the list both limits are 0, so the target is 0.
        w->scroll_target = fminf(0.0f, fmaxf(fminf(0.0f, w->h - content), current + a * w->h * 0.12f));
        w->scroll_target_set = 1;
        // A list whose content fits answers 0, which leaves the wheel to other widgets in the
        // walk.
        return content > w->h;
    }
    return 0;
}

/* e for a point in the edge zones of a widget: 0 at the zone's inner
 * edge up to +1 at the left edge, down to -1 at the right; 0 outside. */
static float ui_edge_amount(const UiWidget *w, float px)
{
    // A width of 400 gives zones of 40: local 10 yields 0.75 and local 390 yields -0.75.
    float zone = 0.1f * w->w, local = px - w->drawn_x;
    if (!(zone > 0))
        return 0;
    if (local < zone)
        return (zone - local) / zone;
    if (local > w->w - zone)
        return ((w->w - zone) - local) / zone;
    return 0;
}

static void ui_pointer_direction_from(UiProject *project, float e)
{
    project->pointer_direction = e < 0 ? 1.0f : -1.0f;
}

int ui_scroll_at_edges(UiProject *project, UiWidget *w, float px, float py, float t)
{
    if (!project || !w || !w->visible || w->insensitive)
        return 0;
    for (int32_t i = w->child_count - 1; i >= 0; i--)
        if (ui_scroll_at_edges(project, w->children[i], px, py, t))
            return 1;
    // Capped so that a long gap between calls cannot scroll by more than one unit's worth.
    float step = fminf(t, 1.0f);
    UiWidget *space = ui_widget_named(w, "clip") ? ui_find_child(w, "space") : nullptr;
    const char *page = ui_page_name(project, w->page);
    if (space && !(ui_project_named(project, "vxmode") && page && strcmp(page, "TopRoot") != 0)) {
        if (space->w > w->w && ui_drawn_at(project, w, px, py)) {
            float e = ui_edge_amount(w, px);
            if (e == 0)
                return 0;
            ui_space_begin_move(space);
            float before = space->move_target_x;
            // At the very edge the speed is one and a half widths per unit of t: width 400 and t
            // 0.1 give 60.
            space->move_target_x = ui_clampf(before + step * w->w * e * 1.5f, w->w - space->w, 0);
            space->moving = 1;
            // At the end of the content the target no longer changes and the pointer keeps its
            // former direction, yet the area still claims the pointer by returning 1.
            if (space->move_target_x != before)
                ui_pointer_direction_from(project, e);
            return 1;
        }
        return 0;
    }
    if (ui_is_carousel(w) && ui_drawn_at(project, w, px, py)) {
        float extent = ui_list_extent(w);
        float e = ui_edge_amount(w, px);
        if (e == 0 || w->w >= extent)
            return 0;
        float sign = ui_kind_is(w, "SelectBox") ? 1.0f : -1.0f;
        float before = ui_carousel_current(w);
        w->scroll_target = ui_carousel_clamp(w, before + sign * step * e * w->w * 1.5f, extent);
        w->scroll_target_set = 1;
        if (w->scroll_target != before)
            ui_pointer_direction_from(project, e);
        return 1;
    }
    return 0;
}
