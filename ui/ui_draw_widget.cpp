/*
 * ui_draw_widget.cpp: the walk that draws a widget tree: the visible flag
 * and the state-dependent visibility conditions of the layout files, the
 * hover zoom of list items, the absolute rectangle and opacity, the drawn
 * rectangles the pointer tests against, then the face (ui_draw_faces.cpp)
 * and the children (ui_draw_container.cpp).
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Widgets of these kinds skip ui_draw_face and go straight to ui_draw_container, while a kind
// missing here has its face drawn first. ui_hover_zoom_anchor also accepts only these kinds as
// list items. The match is exact and case sensitive.
static const char *const ui_container_kinds[] = {
    "Composite", "RootWindow", "VBox",       "HBox",       "FBox",     "MBox",       "ScrollBox",  "SelectBox",  "Button",
    "ScrollWindow", "ListBox", "OptionMenu", "SliderBar", "ScaleBar", "ScrollBase", "ScrollPinch", "GraphFace"};

int ui_is_container_kind(const char *kind)
{
    if (!kind)
        return 0;
    for (const char *k : ui_container_kinds)
        if (strcmp(kind, k) == 0)
            return 1;
    return 0;
}

// The layout's is_face number decides when present, otherwise a kind ending in "Face" counts. This
// is not the opposite of ui_is_container_kind: "GraphFace" is in that table and also has the
// ending.
int ui_widget_is_face(const UiWidget *widget)
{
    if (!widget)
        return 0;
    size_t n = widget->kind ? strlen(widget->kind) : 0;
    // The length test keeps the pointer from landing before the start of a kind shorter than four
    // characters.
    int fallback = n >= 4 && strcmp(widget->kind + n - 4, "Face") == 0;
    return ui_node_number(widget->node, "is_face", fallback) != 0;
}

int ui_project_named(const UiProject *project, const char *name)
{
    return strcmp(project->name, name) == 0;
}

int ui_widget_named(const UiWidget *widget, const char *name)
{
    return widget && widget->name && strcmp(widget->name, name) == 0;
}

// While the pointer is active only pointer_widget counts and the focused flags are ignored, so the
// two kinds of input never highlight two widgets at once.
int ui_draw_focused(const UiProject *project, const UiWidget *widget)
{
    return project->pointer_active ? widget == project->pointer_widget : widget->focused != 0;
}

// Intersects the rectangle with the clip; without an enabled clip the rectangle itself becomes the
// clip. The result is always enabled, and rectangles that do not meet give a zero size, not a
// negative one. Example: x 10, w 50 against a clip at x 40, w 100 gives x0 = 40, x1 = 60, so w =
// 20.
UiClip ui_clip_within(float x, float y, float w, float h, const UiClip *clip)
{
    UiClip out = {x, y, w > 0 ? w : 0, h > 0 ? h : 0, 1};
    if (clip && clip->enabled) {
        float x0 = fmaxf(x, clip->x), y0 = fmaxf(y, clip->y);
        float x1 = fminf(x + w, clip->x + clip->w), y1 = fminf(y + h, clip->y + clip->h);
        out.x = x0;
        out.y = y0;
        out.w = x1 - x0 > 0 ? x1 - x0 : 0;
        out.h = y1 - y0 > 0 ? y1 - y0 : 0;
    }
    return out;
}

void ui_record_drawn_rect(UiWidget *widget, float x, float y, float w, float h, float opacity, const UiClip *clip)
{
    if (clip && clip->enabled) {
        UiClip r = ui_clip_within(x, y, w, h, clip);
        x = r.x, y = r.y, w = r.w, h = r.h;
    }
    // A fully transparent widget keeps its position but loses its area, so ui_merge_drawn_rect
    // treats it as empty. The negated test also catches NaN.
    if (!(opacity > 0)) {
        w = 0;
        h = 0;
    }
    widget->drawn_x = x;
    widget->drawn_y = y;
    widget->drawn_w = w > 0 ? w : 0;
    widget->drawn_h = h > 0 ? h : 0;
}

// Grows the target to the bounding box of both. Empty rectangles are left out, since their
// leftover corner would stretch the box. Example: x 10, w 20 merged with x 50, w 10 gives x 10, w
// 50.
void ui_merge_drawn_rect(UiWidget *target, const UiWidget *source)
{
    if (!(source->drawn_w > 0 && source->drawn_h > 0))
        return;
    if (!(target->drawn_w > 0 && target->drawn_h > 0)) {
        target->drawn_x = source->drawn_x;
        target->drawn_y = source->drawn_y;
        target->drawn_w = source->drawn_w;
        target->drawn_h = source->drawn_h;
        return;
    }
    // All edges are worked out before the target is written, because the right and bottom ones
    // need its old position.
    float x0 = fminf(target->drawn_x, source->drawn_x), y0 = fminf(target->drawn_y, source->drawn_y);
    float x1 = fmaxf(target->drawn_x + target->drawn_w, source->drawn_x + source->drawn_w);
    float y1 = fmaxf(target->drawn_y + target->drawn_h, source->drawn_y + source->drawn_h);
    target->drawn_x = x0;
    target->drawn_y = y0;
    target->drawn_w = x1 - x0;
    target->drawn_h = y1 - y0;
}

// Finds the child whose centre stays still during the hover zoom; null means the widget does not
// zoom. Only containers directly inside a SelectBox or ListBox that is not a carousel qualify. A
// sized "Ticket" holding an "image" wins over a sized "bg" ColorFace.
UiWidget *ui_hover_zoom_anchor(const UiWidget *widget)
{
    if (!widget || !widget->parent || !ui_is_container_kind(widget->kind))
        return nullptr;
    const UiWidget *list = widget->parent;
    if ((!ui_kind_is(list, "SelectBox") && !ui_kind_is(list, "ListBox")) || ui_is_carousel(list))
        return nullptr;
    UiWidget *ticket = ui_find_child((UiWidget *)widget, "Ticket");
    if (ticket && ticket->w > 0 && ticket->h > 0 && ui_find_child(ticket, "image"))
        return ticket;
    UiWidget *bg = ui_find_child((UiWidget *)widget, "bg");
    if (bg && ui_kind_is(bg, "ColorFace") && bg->w > 0 && bg->h > 0)
        return bg;
    return nullptr;
}

// The search starts at the parent, so the widget itself never matches. Pass null for b to look for
// one kind.
static const UiWidget *ui_nearest_ancestor_kind(const UiWidget *widget, const char *a, const char *b)
{
    for (const UiWidget *p = widget->parent; p; p = p->parent)
        if (ui_kind_is(p, a) || (b && ui_kind_is(p, b)))
            return p;
    return nullptr;
}

// The rules are tried in order and the first that applies decides. A slider ancestor returns its
// glow even when that is 0, and an exit image without an "Exit" ancestor returns 0 without
// reaching the option rule.
float ui_widget_glow(const UiProject *project, const UiWidget *widget)
{
    if (!project || !widget || !project->hover_highlight)
        return 0;
    const UiWidget *slider = ui_nearest_ancestor_kind(widget, "SliderBar", "ScaleBar");
    if (slider)
        return slider->glow;
    const char *path = widget->image_path;
    if (path && (strstr(path, "/exit.png") || strstr(path, "/exit_over.png"))) {
        for (const UiWidget *p = widget->parent; p; p = p->parent)
            if (ui_widget_named(p, "Exit"))
                return p->glow;
        return 0;
    }
    if (ui_project_named(project, "option")) {
        for (const UiWidget *p = widget->parent; p; p = p->parent) {
            const char *page = ui_page_name(project, p->page);
            // Ancestors that barely glow, lie on another page or already change their look with
            // focus are passed over, and the climb goes on to the next one.
            if (p->glow > 0.005f && page && strcmp(page, "OptionRoot") == 0 && !ui_subtree_changes_with_focus(p))
                return p->glow;
        }
    }
    return 0;
}

/* ---- visibility conditions ---- */

static int32_t ui_clamped_selection(const UiWidget *list)
{
    int32_t s = list->selection;
    // With 3 children a selection of 5 becomes 2. An empty list yields 0, which is no valid index,
    // so callers check child_count first.
    if (s > list->child_count - 1)
        s = list->child_count - 1;
    return s < 0 ? 0 : s;
}

static int ui_widget_active(const UiWidget *widget)
{
    // Either source is enough: clearing the runtime flag does not deactivate a widget whose layout
    // sets "active".
    return widget->active || ui_node_number(widget->node, "active", 0) != 0;
}

static int ui_inside(const UiWidget *widget, const UiWidget *ancestor)
{
    for (const UiWidget *p = widget; p; p = p->parent)
        if (p == ancestor)
            return 1;
    return 0;
}

/* The bits of the popup item of option menu M that holds the widget. */
static uint32_t ui_popup_item_bits(const UiProject *project, const UiWidget *menu, const UiWidget *widget)
{
    // The loop has no count of its own and ends when ui_option_menu_item returns null. A widget in
    // the popup but in none of its items gets 0.
    for (int32_t n = 0;; n++) {
        UiWidget *item = ui_option_menu_item((UiWidget *)menu, n);
        if (!item)
            return 0;
        if (!ui_inside(widget, item))
            continue;
        // Bit 8 marks an insensitive item, 1 the menu's selection and 2 the highlighted item; the
        // last two need an open popup. A sensitive item that is both selected and highlighted
        // gives 3.
        uint32_t bits = item->insensitive ? 8u : 0u;
        if (menu->popup_open && item == ui_option_menu_item((UiWidget *)menu, menu->selection))
            bits |= 1u;
        int highlighted = project->pointer_active ? item == project->pointer_widget
                                                  : item == ui_option_menu_item((UiWidget *)menu, menu->popup_highlight);
        if (menu->popup_open && highlighted)
            bits |= 2u;
        return bits;
    }
}

/* 1 when every visibility condition that applies to the widget holds. */
static int ui_visibility_passes(const UiProject *project, const UiWidget *widget)
{
    // Each block below that fits the widget's place in the tree builds a state of bits and hides
    // the widget when the masked state differs from the condition. Several blocks can apply, and
    // then all must pass.
    const UiLayoutNode *node = widget->node;
    // Going through int64_t gives negative numbers a defined wrap, so -1 becomes 0xFFFFFFFF.
    uint32_t compare = (uint32_t)(int64_t)ui_node_number(node, "visible_compare", 0);
    uint32_t condition = (uint32_t)(int64_t)ui_node_number(node, "visible_condition", 0);
    const UiWidget *parent = widget->parent;
    const UiWidget *grand = parent ? parent->parent : nullptr;
    int applied = 0;

    // The parent is the list item and the grandparent the list, so this covers only direct
    // children of an item.
    if (grand && (ui_kind_is(grand, "ListBox") || ui_kind_is(grand, "SelectBox"))) {
        applied = 1;
        int selected;
        if (project->pointer_active)
            selected = parent == project->pointer_widget;
        else
            selected = grand->selection >= 0 && grand->selection < grand->child_count &&
                       grand->children[grand->selection] == parent;
        if (compare) {
            // The same selection gives 2 in a SelectBox but 1 in a ListBox. With compare 2 and
            // condition 2, a selected item passes in the first and fails in the second.
            uint32_t state = selected ? (ui_kind_is(grand, "SelectBox") ? 2u : 1u) : 0u;
            if ((state & compare) != condition)
                return 0;
        } else if (ui_node_property(node, "visible_condition")) {
            // Without a mask the state must equal the condition exactly: 1 for active, 2 for
            // selected, so condition 3 needs both.
            uint32_t state = (uint32_t)ui_widget_active(widget) | (selected ? 2u : 0u);
            if (state != condition)
                return 0;
        }
    }
    if (parent && grand && ui_kind_is(grand, "ScrollBox") &&
        (ui_widget_named(parent, "inc_arrow") || ui_widget_named(parent, "dec_arrow"))) {
        applied = 1;
        const UiWidget *list = nullptr;
        for (int32_t i = 0; i < grand->child_count && !list; i++)
            if (ui_kind_is(grand->children[i], "SelectBox") || ui_kind_is(grand->children[i], "ListBox"))
                list = grand->children[i];
        uint32_t state = 0;
        if (list && list->child_count > 0) {
            int32_t index = ui_clamped_selection(list);
            // The state is 1 while there is an item left in the arrow's direction. With 3 items
            // and selection 2, inc_arrow gets 0 and dec_arrow 1; an empty or absent list gives 0
            // for both.
            state = ui_widget_named(parent, "inc_arrow") ? index < list->child_count - 1 : index > 0;
        }
        if (compare && (state & compare) != condition)
            return 0;
    }
    if (parent && ui_kind_is(parent, "Button")) {
        applied = 1;
        // Focus sets bits 2 and 4 together, so a condition may test either. A focused insensitive
        // button gives 14.
        uint32_t state = (parent->insensitive ? 8u : 0u) + (ui_draw_focused(project, parent) ? 6u : 0u);
        if (compare && (state & compare) != condition)
            return 0;
    }
    const UiWidget *menu = ui_nearest_ancestor_kind(widget, "OptionMenu", nullptr);
    if (menu) {
        applied = 1;
        int collapsed = menu == project->collapsed_option_menu;
        uint32_t state = menu->insensitive ? 8u : 0u;
        UiWidget *popup = ui_find_child((UiWidget *)menu, "popup");
        // Widgets in the popup take the bits of their own item; the rest of the menu takes the
        // menu's focus. A collapsed menu whose popup is still open gets no focus bit.
        if (popup && !collapsed && ui_inside(widget, popup))
            state |= ui_popup_item_bits(project, menu, widget);
        else if (ui_draw_focused(project, menu) && !(collapsed && menu->popup_open))
            state |= 2u;
        if (compare && (state & compare) != condition)
            return 0;
    }
    // Used only when no block above applied, even one that had nothing to compare. The state
    // gathers active and insensitive from the widget and its ancestors, but focus from the
    // ancestors alone.
    if (!applied && ui_node_property(node, "visible_compare")) {
        uint32_t state = 0;
        for (const UiWidget *p = widget; p; p = p->parent) {
            if (ui_widget_active(p))
                state |= 1u;
            if (p->insensitive)
                state |= 8u;
            if (p != widget && ui_draw_focused(project, p))
                state |= 6u;
        }
        if ((state & compare) != condition)
            return 0;
    }
    return 1;
}

/* ---- the walk ---- */

static int ui_hover_zoom(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                         int32_t *drawn, int32_t *not_drawn)
{
    // zoom_redraw stops endless recursion, because the zoom draws the same widget through
    // ui_draw_widget again. It also keeps nested items from zooming a second time.
    if (project->zoom_redraw || !project->hover_highlight || !project->pointer_active || !(widget->glow > 0.001f))
        return 0;
    UiWidget *anchor = ui_hover_zoom_anchor(widget);
    if (!anchor)
        return 0;
    int32_t count = ui_count_widgets(widget);
    UiScaleRecord *saved = (UiScaleRecord *)malloc((size_t)(count > 0 ? count : 1) * sizeof *saved);
    if (!saved)
        return 0;
    float f = 1.0f + 0.045f * widget->glow;
    // Shifts the item so that the anchor's centre stays in place. At glow 1, f is 1.045, and an
    // anchor at x 0 with w 200 moves the item left by 100 * 0.045 = 4.5. This must be read before
    // ui_scale_subtree changes the sizes.
    float nx = widget->x - (anchor->x + anchor->w * 0.5f) * (f - 1.0f);
    float ny = widget->y - (anchor->y + anchor->h * 0.5f) * (f - 1.0f);
    int32_t used = 0;
    ui_scale_subtree(widget, f, saved, count, &used);
    widget->x = nx;
    widget->y = ny;
    project->zoom_redraw = 1;
    ui_draw_widget(project, widget, frame, clip, drawn, not_drawn);
    project->zoom_redraw = 0;
    // The scaling lasts for one draw; without this restore it would build up from frame to frame.
    // The drawn rectangles are not put back, so pointer tests see the zoomed size.
    for (int32_t i = 0; i < used; i++) {
        UiWidget *w = saved[i].widget;
        w->x = saved[i].x;
        w->y = saved[i].y;
        w->w = saved[i].w;
        w->h = saved[i].h;
        w->scale_x = saved[i].scale_x;
        w->scale_y = saved[i].scale_y;
    }
    free(saved);
    return 1;
}

static int ui_parent_geometry_width(const UiWidget *parent, float *out)
{
    double g[4];
    if (!parent || ui_node_numbers(parent->node, "geometry", g, 4) != 4)
        return 0;
    *out = (float)g[2];
    return 1;
}

void ui_draw_widget(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                    int32_t *drawn, int32_t *not_drawn)
{
    if (!project || !widget || !frame || !widget->visible)
        return;
    // Comes before the other checks because a zoomed item enters this function again from the top
    // and meets them there.
    if (ui_hover_zoom(project, widget, frame, clip, drawn, not_drawn))
        return;
    // In this mode "VX8" is left out and "StartScroll" is replaced by the start list. Both return
    // before the visibility conditions and before a rectangle is recorded here.
    if (project->start_list_mode && ui_project_named(project, "arcade") && widget->parent &&
        ui_widget_named(widget->parent, "TopRoot")) {
        if (ui_widget_named(widget, "VX8"))
            return;
        if (ui_widget_named(widget, "StartScroll")) {
            ui_draw_start_list(project, widget, frame, clip, drawn);
            return;
        }
    }
    if (!ui_visibility_passes(project, widget))
        return;

    float x = frame->x + widget->x, y = frame->y + widget->y, w = widget->w, h = widget->h;
    float opacity = widget->opacity * frame->opacity;
    // Set only after the early returns, so a widget hidden this frame keeps its old stamp along
    // with its old rectangle.
    widget->drawn_stamp = project->frame_stamp;
    if (ui_project_named(project, "setting")) {
        int color = ui_kind_is(widget, "ColorFace");
        // In the setting project, colour and image faces without a geometry of their own fill the
        // frame.
        if ((color || ui_kind_is(widget, "ImageFace")) && !widget->has_geometry) {
            w = frame->w;
            h = frame->h;
        }
        float gw;
        if (color && (ui_widget_named(widget, "bgf") || ui_widget_named(widget, "bgi")) &&
            ui_parent_geometry_width(widget->parent, &gw))
            w += frame->w - gw;
    }
    // Recorded after the size changes above, so the pointer tests use the same rectangle that is
    // passed on for drawing.
    ui_record_drawn_rect(widget, x, y, w, h, opacity, clip);

    if (!ui_is_container_kind(widget->kind)) {
        // A zero from ui_draw_face ends the walk here, and the children are not drawn.
        if (!ui_draw_face(project, widget, frame, clip, x, y, w, h, opacity, drawn, not_drawn))
            return;
    }
    ui_draw_container(project, widget, x, y, w, h, opacity, clip, drawn, not_drawn);
}
