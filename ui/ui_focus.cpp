/*
 * ui_focus.cpp: the focus cursor. The drawing names a rectangle of the
 * focused widget each frame; the cursor's target is an anchor point of
 * it chosen by the widget's `cursor_align`, and the cursor glides there
 * in 1/60 s ticks unless a transition, the host or a script holds it.
 */
#include "ui/ui_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Keeps a target point for the focus cursor and moves the cursor towards it. ui_set_focus decides
// whose rectangles count, ui_set_cursor_target turns an accepted rectangle into a target, and
// ui_update_cursor rebuilds that rectangle for a moving widget before it runs the due ticks. All
// of them share the cursor fields of UiProject, which ui_copy_view_state carries from one project
// to another. The functions at the end count, find and replace the items of an option menu.
static const float ui_cursor_glide = 0.14999999f;

typedef struct UiAnchor {
    int8_t x, y; /* 0 left/top, 1 centre/middle, 2 right/bottom */
    float angle;
} UiAnchor;

// Indexed by `cursor_align`: 0 is the middle of the left edge, then the order runs anticlockwise
// through the bottom left corner (1), the right edge (4) and the top left corner (7); 8 is the
// centre.
static const UiAnchor ui_anchors[9] = {
    {0, 1, 45}, {0, 2, 22.5f}, {1, 2, 0}, {2, 2, -22.5f}, {2, 1, -45},
    {2, 0, 45}, {1, 0, 45},    {0, 0, 45}, {1, 1, -22.5f},
};

static int ui_cursor_align(const UiWidget *widget)
{
    if (!widget)
        return 8;
    double v = ui_node_number(widget->node, "cursor_align", 8);
    // Fractions are cut off, so 2.7 picks 2. Anything outside 0 to 8, NaN included, picks 3, the
    // bottom right corner, and not the centre used for a null widget.
    return v >= 0 && v <= 8 ? (int)v : 3;
}

float ui_cursor_align_angle(const UiWidget *widget)
{
    return ui_anchors[ui_cursor_align(widget)].angle;
}

static float ui_clamp(float v, float low, float high)
{
    return v < low ? low : v > high ? high : v;
}

// Covers the fraction k of the remaining distance, and lands exactly on the target once less than
// one scaled unit is left. From 0 to 100 with k 0.15 the steps give 15, then 27.75. Without the
// landing the steps would shrink on and on, and ui_update_cursor would not see the cursor arrive
// for a long time.
static float ui_glide_axis(float position, float target, float k, float scale)
{
    float d = target - position;
    if (fabsf(d) * scale >= 1)
        return position + d * k;
    return target;
}

void ui_cursor_step(float *x, float *y, float *angle, float target_x, float target_y, float target_angle, float speed,
                    int32_t hold, float scale_x, float scale_y)
{
    if (hold || !x || !y || !angle)
        return;
    float k = speed * ui_cursor_glide;
    // Measured before x and y move, so the angle starts turning only in a tick that begins with
    // both axes less than one scaled unit away.
    int settled = fabsf(target_x - *x) * scale_x < 1 && fabsf(target_y - *y) * scale_y < 1;
    *x = ui_glide_axis(*x, target_x, k, scale_x);
    *y = ui_glide_axis(*y, target_y, k, scale_y);
    if (settled)
        *angle = ui_glide_axis(*angle, target_angle, k, 1);
}

// The same glide as ui_cursor_step with a fixed scale of 1; it runs only when `disabled` is zero
// and both enable flags are nonzero.
void ui_ease_toward(float *x, float *y, float *angle, float target_x, float target_y, float target_angle, float rate,
                    int32_t disabled, int32_t enable_1, int32_t enable_2)
{
    if (disabled || !enable_1 || !enable_2 || !x || !y || !angle)
        return;
    float k = rate * 0.15f;
    int settled = fabsf(target_x - *x) < 1 && fabsf(target_y - *y) < 1;
    *x = ui_glide_axis(*x, target_x, k, 1);
    *y = ui_glide_axis(*y, target_y, k, 1);
    if (settled)
        *angle = ui_glide_axis(*angle, target_angle, k, 1);
}

void ui_set_focus(UiProject *project, UiWidget *widget)
{
    if (!project)
        return;
    // Set for a null widget too. ui_set_cursor_target then tests against a null focus, which no
    // parent chain contains, so every target is refused until a widget gets the focus.
    project->focus_set = 1;
    // Focusing the same widget again keeps the anchor rectangle already reported for it.
    if (widget == project->focus_widget)
        return;
    project->focus_widget = widget;
    project->cursor_widget = nullptr;
    // Until drawing reports a better rectangle, the whole widget serves as the anchor. A ListBox
    // or SelectBox gets none, so its cursor widget stays null until a rectangle inside it is
    // accepted.
    if (widget && !ui_kind_is(widget, "ListBox") && !ui_kind_is(widget, "SelectBox")) {
        project->cursor_widget = widget;
        project->cursor_anchor_dx = project->cursor_anchor_dy = 0;
        project->cursor_anchor_w = widget->w;
        project->cursor_anchor_h = widget->h;
    }
}

static int ui_is_within(const UiWidget *widget, const UiWidget *ancestor)
{
    for (const UiWidget *w = widget; w; w = w->parent)
        if (w == ancestor)
            return 1;
    return 0;
}

static int ui_is_vertical_select(const UiWidget *w)
{
    return ui_kind_is(w, "SelectBox") && w->child_count > 0 && ui_node_number(w->node, "direction", 0) == 1;
}

void ui_set_cursor_target(UiProject *project, UiWidget *widget, float x, float y, float w, float h)
{
    // Parking and transitions block new targets as well as movement. `cursor_frozen` is tested
    // only in ui_update_cursor, so a frozen cursor still takes new targets.
    if (!project || project->drawing_page_only || project->cursor_hold_transition || project->cursor_parked)
        return;
    // With a focus set, only the focused widget and its descendants may move the target. Without
    // one, another widget takes the cursor over only if its rectangle overlaps the 640 by 480
    // screen; the very first target and the current cursor widget are accepted even off screen.
    if (project->focus_set) {
        if (!ui_is_within(widget, project->focus_widget))
            return;
    } else if (project->cursor_target_set && project->cursor_widget != widget &&
               (x >= 640 || y >= 480 || x + w <= 0 || y + h <= 0)) {
        return;
    }
    const UiAnchor *a = &ui_anchors[ui_cursor_align(widget)];
    // The edges are drawn in by 2 units. With x 100 and w 50 the left anchor is 102, the right 148
    // and the centre 125.
    float left = x + 2, right = x + w - 2, top = y + 2, bottom = y + h - 2;
    float ax = a->x == 0 ? left : a->x == 2 ? right : (left + right) / 2;
    float ay = a->y == 0 ? top : a->y == 2 ? bottom : (top + bottom) / 2;
    project->cursor_target_x = ui_clamp(ax, 0, 640);
    project->cursor_target_y = ui_clamp(ay, 0, 480);
    project->cursor_target_angle = a->angle;
    project->cursor_widget = widget;
    float ox = 0, oy = 0;
    ui_widget_origin(widget, &ox, &oy);
    // The rectangle is kept relative to the widget's origin, so that ui_update_cursor can find it
    // again after the widget or a list above it has moved. A rectangle at 110 in a widget at 100
    // stores 10; with the widget at 130 it is rebuilt at 140.
    project->cursor_anchor_dx = x - ox;
    project->cursor_anchor_dy = y - oy;
    project->cursor_anchor_w = w;
    project->cursor_anchor_h = h;
    project->cursor_target_set = 1;
}

/* Where a child sits inside its parent, lists placing their items. */
static void ui_position_in_parent(const UiWidget *w, float *x, float *y)
{
    const UiWidget *p = w->parent;
    *x = w->x;
    *y = w->y;
    if (!p || p->child_count <= 0)
        return;
    int32_t index = 0;
    while (index < p->child_count && p->children[index] != w)
        index++;
    float spacing = (float)ui_node_number(p->node, "spacing", 0);
    // A vertical list gives every row the height of its first child: with height 24 and spacing 4,
    // row 2 starts at 56 plus the scroll offset. The item's own x and y are ignored.
    if (ui_is_vertical_select(p)) {
        float s = p->scroll_valid ? p->scroll : ui_list_start_offset(p, 1);
        *x = (float)ui_node_number(p->node, "border_width", 0);
        *y = (float)index * (spacing + p->children[0]->h) + s;
        return;
    }
    if (!ui_is_carousel(p))
        return;
    // `a` is the left edge of the first item. A SelectBox uses its scroll as that offset directly,
    // while other carousels subtract the scroll from half their width: 300 wide and scrolled by 40
    // gives 110. The loop then adds the real width of each earlier item, so widths may differ.
    float a;
    if (ui_kind_is(p, "SelectBox"))
        a = p->scroll_valid ? p->scroll : ui_list_start_offset(p, 0);
    else
        a = p->w * 0.5f - (p->scroll_valid ? p->scroll : ui_list_selected_offset(p));
    for (int32_t i = 0; i < index; i++)
        a += spacing + p->children[i]->w;
    *x = a;
    *y = (p->h - w->h) * 0.5f;
}

void ui_widget_origin(const UiWidget *widget, float *out_x, float *out_y)
{
    float x = 0, y = 0;
    // Each step adds the place of one widget inside its parent, up to the root, so list scrolling
    // at any level is included.
    for (const UiWidget *w = widget; w; w = w->parent) {
        float px, py;
        ui_position_in_parent(w, &px, &py);
        x += px;
        y += py;
    }
    if (out_x)
        *out_x = x;
    if (out_y)
        *out_y = y;
}

void ui_set_cursor_parked(UiProject *project, int32_t flag)
{
    if (project)
        project->cursor_parked = flag;
}

int32_t ui_set_cursor_frozen(UiProject *project, int32_t flag)
{
    if (!project)
        return 0;
    int32_t previous = project->cursor_frozen;
    project->cursor_frozen = flag;
    // The old value is returned so that a caller can put it back.
    return previous;
}

void ui_show_cursor(UiProject *project, int32_t flag)
{
    if (project)
        project->cursor_hidden = !flag;
}

void ui_set_cursor_speed(UiProject *project, float ratio)
{
    // NaN, infinities and negative ratios leave the speed as it was. Zero is accepted, and
    // `cursor_speed_set` tells it apart from a speed never set, which counts as 1.
    if (!project || !isfinite(ratio) || !(ratio >= 0))
        return;
    project->cursor_speed = ratio;
    project->cursor_speed_set = 1;
}

static void ui_begin_image_fade(UiProject *project)
{
    // Must run before `pointer_image` is overwritten, as it saves the outgoing name for the fade.
    snprintf(project->previous_pointer_image, sizeof(project->previous_pointer_image), "%s", project->pointer_image);
    project->pointer_image_fade = 0;
}

void ui_set_cursor_image(UiProject *project, const char *name)
{
    if (!project)
        return;
    // Null, an empty name and "cursor" all ask for the default picture, which is stored as an
    // empty name.
    if (name && *name && strcmp(name, "cursor") != 0) {
        /* The name becomes part of an image path. */
        if (strchr(name, '/') || strchr(name, '\\') || strstr(name, "..") ||
            strlen(name) >= sizeof(project->pointer_image))
            return;
        if (project->pointer_effects && project->pointer_active && strcmp(name, project->pointer_image) != 0)
            ui_begin_image_fade(project);
        snprintf(project->pointer_image, sizeof(project->pointer_image), "%s", name);
        project->pointer_image_reset_pending = 0;
        return;
    }
    // During a transition a reset is only noted and the current picture stays. Naming another
    // picture clears the note, so the later choice wins.
    if (project->cursor_hold_transition) {
        project->pointer_image_reset_pending = 1;
        return;
    }
    if (project->pointer_effects && project->pointer_active && project->pointer_image[0])
        ui_begin_image_fade(project);
    project->pointer_image[0] = 0;
    project->pointer_image_reset_pending = 0;
}

void ui_copy_view_state(UiProject *to, const UiProject *from)
{
    if (!to || !from)
        return;
    to->hover_highlight = from->hover_highlight;
    to->pointer_velocity_x = from->pointer_velocity_x;
    to->pointer_velocity_y = from->pointer_velocity_y;
    to->pointer_spin = from->pointer_spin;
    to->hover_amount = from->hover_amount;
    to->pointer_effects = from->pointer_effects;
    to->pointer_placed = from->pointer_placed;
    to->pointer_image_fade = from->pointer_image_fade;
    memcpy(to->previous_pointer_image, from->previous_pointer_image, sizeof(to->previous_pointer_image));
    to->prompt_style = from->prompt_style;
    to->pointer_active = from->pointer_active;
    to->pointer_x = from->pointer_x;
    to->pointer_y = from->pointer_y;
    memcpy(to->pointer_image, from->pointer_image, sizeof(to->pointer_image));
    to->pointer_image_reset_pending = from->pointer_image_reset_pending;
    to->cursor_frozen = from->cursor_frozen;
    to->cursor_parked = from->cursor_parked;
    to->cursor_speed = from->cursor_speed;
    to->cursor_speed_set = from->cursor_speed_set;
    to->cursor_tick = from->cursor_tick;
    // Position and target travel together, so a glide under way goes on in `to`. If `from` never
    // placed its cursor, `to` keeps its own.
    if (from->cursor_placed) {
        to->cursor_placed = from->cursor_placed;
        to->cursor_x = from->cursor_x;
        to->cursor_y = from->cursor_y;
        to->cursor_angle = from->cursor_angle;
        to->cursor_target_x = from->cursor_target_x;
        to->cursor_target_y = from->cursor_target_y;
        to->cursor_target_angle = from->cursor_target_angle;
    }
    // Widget pointers are dropped and not copied, and with `focus_set` at 0 the next targets are
    // no longer tested against a focused widget.
    to->pointer_widget = nullptr;
    to->cursor_widget = nullptr;
    to->focus_widget = nullptr;
    to->focus_set = 0;
}

/* The cursor widget moves with a focused widget, or with a focused list
 * whose current item it is. */
static int ui_cursor_follows(const UiWidget *w)
{
    if (w->focused)
        return 1;
    const UiWidget *p = w->parent;
    if (!p || !p->focused || !(ui_is_carousel(p) || ui_is_vertical_select(p)))
        return 0;
    return p->selection >= 0 && p->selection < p->child_count && p->children[p->selection] == w;
}

void ui_update_cursor(UiProject *project, float seconds)
{
    if (!project || !project->cursor_placed || !isfinite(seconds) || !(seconds > 0))
        return;
    UiWidget *w = project->cursor_widget;
    if (w && ui_cursor_follows(w)) {
        float ox, oy;
        ui_widget_origin(w, &ox, &oy);
        // Goes through the normal setter, so the holds and the focus test apply here as well.
        ui_set_cursor_target(project, w, ox + project->cursor_anchor_dx, oy + project->cursor_anchor_dy,
                             project->cursor_anchor_w, project->cursor_anchor_h);
    }
    // Time is taken up before the pointer and hold checks, so ticks that pass meanwhile are
    // dropped and do not come out later as a jump.
    int64_t ticks = ui_tick_accumulate(&project->cursor_tick, seconds);
    if (project->pointer_active)
        return;
    int hold = project->cursor_frozen || project->cursor_parked || project->cursor_hold_transition;
    float speed = project->cursor_speed_set ? project->cursor_speed : 1.0f;
    for (int64_t t = 0; t < ticks && !hold; t++) {
        float x = project->cursor_x, y = project->cursor_y, a = project->cursor_angle;
        ui_cursor_step(&project->cursor_x, &project->cursor_y, &project->cursor_angle, project->cursor_target_x,
                       project->cursor_target_y, project->cursor_target_angle, speed, 0, 1, 1);
        /* Arrived: a stall of many ticks changes nothing further. */
        if (x == project->cursor_x && y == project->cursor_y && a == project->cursor_angle)
            break;
    }
}

static int ui_is_menu_item(const UiWidget *w)
{
    return ui_kind_is(w, "Composite") || ui_kind_is(w, "Button");
}

static UiWidget *ui_option_menu_items(UiWidget *menu)
{
    if (!ui_kind_is(menu, "OptionMenu"))
        return nullptr;
    return ui_find_child(ui_find_child(menu, "popup"), "vbox");
}

int32_t ui_option_menu_count(UiWidget *menu)
{
    UiWidget *vbox = ui_option_menu_items(menu);
    int32_t n = 0;
    for (int32_t i = 0; vbox && i < vbox->child_count; i++)
        n += ui_is_menu_item(vbox->children[i]);
    return n;
}

UiWidget *ui_option_menu_item(UiWidget *menu, int32_t n)
{
    UiWidget *vbox = ui_option_menu_items(menu);
    if (n < 0)
        return nullptr;
    for (int32_t i = 0; vbox && i < vbox->child_count; i++) {
        if (!ui_is_menu_item(vbox->children[i]))
            continue;
        // n counts down over menu items only; n = 1 passes the first Composite or Button and
        // returns the second, whatever other children lie between.
        if (n-- == 0)
            return vbox->children[i];
    }
    return nullptr;
}

/* The face that shows an item's text. */
static UiWidget *ui_item_label(UiWidget *item)
{
    UiWidget *label = ui_find_child(item, "label");
    return label ? label : item;
}

int ui_option_menu_set_choices(UiProject *project, UiWidget *menu, const char *const *texts, int32_t count)
{
    UiWidget *vbox = ui_option_menu_items(menu);
    // The first existing item is the pattern: it becomes choice 0 itself and is cloned for the
    // others. A menu without an item is refused before anything changes.
    UiWidget *model = ui_option_menu_item(menu, 0);
    if (!project || !vbox || !model || count < 0 || (count > 0 && !texts))
        return 0;
    // Runs backwards so that removing a child does not shift those still to be visited. Children
    // that are not menu items stay.
    for (int32_t i = vbox->child_count - 1; i >= 0; i--)
        if (ui_is_menu_item(vbox->children[i]))
            ui_detach_widget(vbox->children[i]);
    for (int32_t i = 0; i < count; i++) {
        UiWidget *item = i == 0 ? model : ui_clone_widget(project, model);
        // A failed clone leaves the menu with the choices added so far.
        if (!item)
            return 0;
        // Rows are 24 units apart, so choice 2 sits at 48. Visibility and sensitivity are set each
        // time because the pattern may have been hidden or disabled.
        item->y = 24.0f * (float)i;
        item->visible = 1;
        item->insensitive = 0;
        ui_set_widget_text(ui_item_label(item), texts[i]);
        ui_append_child(vbox, item);
    }
    // A selection past the end moves to the last choice: 5 becomes 2 when three choices remain,
    // and an empty menu gets 0.
    if (menu->selection >= count)
        menu->selection = count > 0 ? count - 1 : 0;
    return 1;
}
