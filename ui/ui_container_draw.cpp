/*
 * ui_container_draw.cpp: the second half of drawing a widget: its own
 * clip, the children as the container kinds place them at draw time
 * (carousels, vertical lists, sliders, option menus, graphs), the merged
 * drawn rectangle, the focus cursor target and the scroll bar of a clip
 * area; and the open option menu's popup drawn over the whole page.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Draws what lies inside a widget whose box is already resolved. ui_draw_container chooses a clip,
// hands the children to one placement routine by kind, then merges their drawn rectangles into its
// own, sets the cursor target and draws the scroll bar; the placement routines recurse through
// ui_draw_widget. An open option menu leaves just a request in the project during this pass, and
// ui_draw_option_popup turns that request into a popup, so it has to run after the page's widgets.
// A routine that narrows the clip puts the caller's clip back before it returns.
#define UI_POPUP_MAX_ITEMS 512
// Rows are at least 24 high, so 462 / 24 = 19.25 already yields no more than 19 rows; the cap
// states the same bound outright.
#define UI_POPUP_MAX_ROWS 19

// Limits the stored selection to a valid child index: 7 in a list of three gives 2. An empty list
// passes through -1 and ends at 0, so callers must check child_count before they index with the
// result.
static int32_t ui_selection_of(const UiWidget *list)
{
    int32_t s = list->selection;
    if (s > list->child_count - 1)
        s = list->child_count - 1;
    return s < 0 ? 0 : s;
}

static float ui_spacing(const UiWidget *w)
{
    return (float)ui_node_number(w->node, "spacing", 0);
}

// The child_count test also guards the vertical drawing routines, which read children[0] for their
// row pitch.
static int ui_is_vertical_list(const UiWidget *w)
{
    return w->child_count > 0 && (ui_kind_is(w, "SelectBox") || ui_kind_is(w, "ListBox")) &&
           ui_node_number(w->node, "direction", 0) == 1;
}

// Puts the item's top left corner at (sx, sy) whatever its own position is, by giving it a frame
// origin that cancels its x and y: an item with x 12 that is to appear at 100 gets the origin 88.
static void ui_draw_child_at(UiProject *project, UiWidget *list, UiWidget *item, float sx, float sy, float opacity,
                             const UiClip *clip, int selected, int32_t *drawn, int32_t *not_drawn)
{
    UiDrawFrame f = {sx - item->x, sy - item->y, list->w, list->h, opacity};
    ui_draw_widget(project, item, &f, clip, drawn, not_drawn);
    // The cursor goes to the selected item when either the list or the item holds the focus, and
    // not while the list is fully faded out.
    if (selected && opacity > 0 && (list->focused || item->focused))
        ui_set_cursor_target(project, item, sx, sy, item->w, item->h);
}

static void ui_draw_children_plain(UiProject *project, UiWidget *widget, const UiDrawFrame *f, const UiClip *clip,
                                   int32_t *drawn, int32_t *not_drawn)
{
    // Array order is paint order, so later children cover earlier ones.
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_draw_widget(project, widget->children[i], f, clip, drawn, not_drawn);
}

/* An enlarged carousel item: its children from scaled temporary copies. */
static void ui_draw_enlarged_item(UiProject *project, UiWidget *item, float e, float cx, float cy,
                                  const UiDrawFrame *list_frame, const UiClip *clip, int32_t *drawn,
                                  int32_t *not_drawn)
{
    // The item itself does not pass through ui_draw_widget on this path, so its stamp and
    // rectangle are written here. Without the stamp the container would leave the item out when it
    // merges drawn rectangles. The children's rectangles are merged into this one below.
    item->drawn_stamp = project->frame_stamp;
    ui_record_drawn_rect(item, cx, cy, item->w, item->h, list_frame->opacity * item->opacity, clip);
    UiDrawFrame f = {cx, cy, list_frame->w, list_frame->h, list_frame->opacity * item->opacity};
    int car_item = ui_widget_named(item, "CarItem");
    for (int32_t i = 0; i < item->child_count; i++) {
        UiWidget *c = item->children[i];
        // A shallow copy shares its pointers with the child. The two prompt strings are cleared so
        // that whatever the draw stores there belongs to the copy, and ui_release_widget_copy can
        // free it without touching the child's strings.
        UiWidget copy = *c;
        copy.prompt_text = nullptr;
        copy.prompt_source = nullptr;
        float cw = c->w, ch = c->h;
        // A child without geometry has no size of its own to scale. It takes the item's box inside
        // a CarItem, otherwise its image's pixel size, or 0 x 0 when there is no texture. Setting
        // has_geometry on the copy makes the image face keep the scaled size instead of returning
        // to the image's own.
        if (!c->has_geometry) {
            if (car_item) {
                cw = item->w;
                ch = item->h;
                copy.has_geometry = 1;
            } else if (c->image_path && c->image_path[0]) {
                UiImage *image = ui_image(project, c->resource_page, c->image_path);
                cw = image && image->texture ? (float)image->width : 0;
                ch = image && image->texture ? (float)image->height : 0;
                copy.has_geometry = 1;
            }
        }
        copy.w = e * cw;
        copy.h = e * ch;
        copy.x = e * c->x;
        // Growth is centred vertically but runs rightward from the left edge, which matches the
        // carousel's advance by the scaled width. With e = 1.5 and an item 100 high, a child at y
        // 0 and 100 high spans -25 to 125.
        copy.y = e * c->y - (e - 1) * item->h * 0.5f;
        ui_draw_widget(project, &copy, &f, clip, drawn, not_drawn);
        // The copy is about to go out of scope, so the drawn rectangle and stamp go back to the
        // child in the tree, where later lookups find them.
        c->drawn_x = copy.drawn_x;
        c->drawn_y = copy.drawn_y;
        c->drawn_w = copy.drawn_w;
        c->drawn_h = copy.drawn_h;
        c->drawn_stamp = copy.drawn_stamp;
        ui_release_widget_copy(&copy, c);
        ui_merge_drawn_rect(item, &copy);
    }
}

// Lays the items out in one row from a running cursor. The scroll offset has a different meaning
// in the two kinds: in a SelectBox it is the first item's distance from the left edge, in a
// ListBox it is the content position that sits at the centre. With x 0, w 640 and offset 100, the
// row starts at 100 in the first and at 220 in the second.
static void ui_draw_carousel(UiProject *project, UiWidget *list, float x, float y, float w, float h, float opacity,
                             const UiClip *clip, int32_t *drawn, int32_t *not_drawn)
{
    int select_box = ui_kind_is(list, "SelectBox");
    float s = ui_spacing(list);
    float offset = select_box ? ui_list_start_offset(list, 0) : ui_list_selected_offset(list);
    // A valid scroll position overrides the resting offset computed from the selection.
    if (list->scroll_valid)
        offset = list->scroll;
    float cursor = select_box ? x + offset : x + w / 2 - offset;
    UiClip list_clip = ui_clip_within(x, y, w, h, clip);
    ui_apply_clip(&list_clip);
    int32_t sel = ui_selection_of(list);
    float ratio = (float)ui_node_number(list->node, "magnify_ratio", 1);
    float f = list->item_scale > 0 ? list->item_scale : 1;
    UiDrawFrame list_frame = {x, y, w, h, opacity};
    for (int32_t i = 0; i < list->child_count; i++) {
        UiWidget *item = list->children[i];
        // A positive magnify stored in the item wins; otherwise the selected item takes the node's
        // magnify_ratio and the others stay at 1.
        float m = item->magnify > 0 ? item->magnify : i == sel ? ratio : 1;
        if (cursor + item->w > x && cursor < x + w) {
            float iy = y + (h - item->h) / 2;
            // ui_draw_enlarged_item scales nothing but the children, so a childless item takes the
            // ordinary path.
            if (f * m == 1 || item->child_count == 0) {
                ui_draw_child_at(project, list, item, cursor, iy, opacity, &list_clip, i == sel, drawn, not_drawn);
            } else {
                ui_draw_enlarged_item(project, item, f * m, cursor, iy, &list_frame, &list_clip, drawn, not_drawn);
                // The enlarged path bypasses ui_draw_child_at, so the cursor target is set here
                // under the same condition.
                if (i == sel && opacity > 0 && (list->focused || item->focused))
                    ui_set_cursor_target(project, item, cursor, iy, item->w, item->h);
            }
        }
        // The advance also runs for items skipped as out of view, or the ones after them would
        // shift. A factor of 1.2, a width of 100 and a spacing of 10 move the cursor by 130.
        cursor += f * m * item->w + s;
    }
    ui_apply_clip(clip);
}

// Needs at least one child, which ui_is_vertical_list has checked. The first child's height sets
// the pitch for all rows.
static void ui_draw_vertical_select(UiProject *project, UiWidget *list, float x, float y, float h, float opacity,
                                    const UiClip *clip, int32_t *drawn, int32_t *not_drawn)
{
    float pitch = ui_spacing(list) + list->children[0]->h;
    float offset = list->scroll_valid ? list->scroll : ui_list_start_offset(list, 1);
    float bx = x + (float)ui_node_number(list->node, "border_width", 0);
    int32_t count = list->child_count, sel = ui_selection_of(list);
    int64_t from, to;
    // With a scroll target the visible rows follow from the offset, which is negative when the
    // content has moved up. Pitch 40, offset -100 and height 200 give floor(2.5) = 2 to ceil(7.5)
    // = 8, limited to the existing rows.
    if (list->scroll_target_set && pitch > 0) {
        from = (int64_t)fmax(0.0, floor(-offset / pitch));
        to = (int64_t)fmin((double)(count - 1), ceil((h - offset) / pitch));
    } else {
        // Without a target the rows within one list height of the selection are taken, so 200 / 40
        // reaches five rows either way. The 1e9 limit keeps the cast in range for a tiny pitch,
        // and a pitch of 0 or less leaves the selected row alone.
        int64_t n = pitch > 0 ? (int64_t)fmin(h / pitch, 1e9) : 0;
        from = sel - n;
        to = sel + n;
    }
    // The first pass draws the other rows and the second the selected one, so the selected row
    // lies over its neighbours.
    for (int pass = 0; pass < 2; pass++)
        for (int64_t j = from; j <= to; j++) {
            // The range around the selection can run past both ends of the list, so the index is
            // checked before children is read.
            if (j < 0 || j >= count || (pass == 0) == (j == sel))
                continue;
            ui_draw_child_at(project, list, list->children[j], bx, y + offset + pitch * (float)j, opacity, clip,
                             j == sel, drawn, not_drawn);
        }
}

static void ui_draw_vertical_listbox(UiProject *project, UiWidget *list, float x, float y, float h, float opacity,
                                     const UiClip *clip, int32_t *drawn, int32_t *not_drawn)
{
    float pitch = ui_spacing(list) + list->children[0]->h;
    int32_t sel = ui_selection_of(list);
    float scroll;
    if (list->scroll_target_set) {
        // scroll_target is zero or negative for content moved up, while scroll here counts the
        // same distance as positive.
        scroll = -list->scroll_target;
    } else {
        // Scrolls just far enough to bring the selected row's bottom to the bottom of the box.
        // With pitch 40 and height 200, row 6 gives 280 - 200 = 80, and row 2 gives a negative
        // value that becomes 0.
        scroll = pitch * (float)(sel + 1) - h;
        if (!(scroll > 0))
            scroll = 0;
    }
    for (int32_t i = 0; i < list->child_count; i++) {
        float t = y + pitch * (float)i - scroll;
        // Rows that are partly inside the box are drawn too; the clip set by ui_draw_container
        // cuts them.
        if (t + pitch > y && t < y + h)
            ui_draw_child_at(project, list, list->children[i], x, t, opacity, clip, i == sel, drawn, not_drawn);
    }
}

// Moves the knob in the widget tree before the children are drawn, so it appears at the new value
// in the same frame.
static void ui_draw_slider(UiProject *project, UiWidget *widget, const UiDrawFrame *f, const UiClip *clip,
                           int32_t *drawn, int32_t *not_drawn)
{
    UiWidget *bar = ui_find_child(widget, "popup");
    UiWidget *knob = bar ? ui_find_child(bar, "pinch") : nullptr;
    if (knob) {
        double range[2] = {0, 100};
        ui_node_numbers(widget->node, "range", range, 2);
        double low = range[0], high = range[1], value = widget->selection;
        // An explicitly set range comes before a ScaleBar's own limits, and then the value remains
        // the selection even for a ScaleBar.
        if (widget->range_set) {
            low = widget->range_minimum;
            high = widget->range_maximum;
        } else if (ui_kind_is(widget, "ScaleBar")) {
            low = widget->bar_minimum;
            high = widget->bar_maximum;
            value = widget->bar_value;
        }
        // An empty or reversed range gives 0 and avoids the division. The next line limits the
        // ratio to 0..1 and also turns a NaN into 0.
        double r = high > low ? (value - low) / (high - low) : 0;
        r = r > 1 ? 1 : r > 0 ? r : 0;
        // The knob travels over the bar's width less its own: ratio 0.25, bar 200 and knob 20 give
        // x = 45.
        knob->x = (float)r * (bar->w - knob->w);
    }
    // The bar stays hidden until the popup is open or the active pointer rests on this widget with
    // hover highlighting on.
    int bar_shown = widget->popup_open ||
                    (project->hover_highlight && project->pointer_active && project->pointer_widget == widget);
    for (int32_t i = 0; i < widget->child_count; i++) {
        UiWidget *c = widget->children[i];
        if (c == bar && !bar_shown)
            continue;
        ui_draw_widget(project, c, f, clip, drawn, not_drawn);
    }
}

// Draws the collapsed menu: its children except the popup, then the selected item moved to the
// menu's corner.
static void ui_draw_option_menu(UiProject *project, UiWidget *menu, float x, float y, float w, float h,
                                float opacity, const UiClip *clip, int32_t *drawn, int32_t *not_drawn)
{
    // The popup is not drawn at this point, because widgets drawn after this menu would cover it.
    // The position and opacity are saved since the menu's resolved box is known just here.
    if (menu->popup_open && menu->focused && !project->drawing_page_only) {
        project->popup_request = menu;
        project->popup_request_x = x;
        project->popup_request_y = y;
        project->popup_request_opacity = opacity;
    }
    UiClip own = ui_clip_within(x, y, w, h, clip);
    ui_apply_clip(&own);
    UiDrawFrame f = {x, y, w, h, opacity};
    for (int32_t i = 0; i < menu->child_count; i++)
        if (!ui_widget_named(menu->children[i], "popup"))
            ui_draw_widget(project, menu->children[i], &f, &own, drawn, not_drawn);
    UiWidget *item = ui_option_menu_item(menu, menu->selection);
    if (item) {
        UiWidget *marker = project->collapsed_option_menu;
        // The marker is set just for the item's drawing and the former value is put back
        // afterwards, so nested use leaves an outer menu's marker intact.
        project->collapsed_option_menu = menu;
        float item_w = item->w;
        // The item belongs to the tree, so its width is widened for this one draw and restored
        // below.
        if (ui_project_named(project, "setting"))
            item->w = w;
        UiDrawFrame at = {x - item->x, y - item->y, w, h, opacity};
        ui_draw_widget(project, item, &at, &own, drawn, not_drawn);
        item->w = item_w;
        project->collapsed_option_menu = marker;
    }
    ui_apply_clip(clip);
}

// Points are x, y pairs as fractions of the box, with y growing upward: 0 lies at the bottom edge
// and 1 at the top.
static void ui_draw_graph(UiWidget *widget, float x, float y, float w, float h, float opacity, int32_t *drawn)
{
    float t = widget->graph_line_width > 0 ? widget->graph_line_width
                                           : (float)ui_node_number(widget->node, "line_width", 2);
    int pairs;
    if (widget->graph_line_mode_set) {
        pairs = widget->graph_line_mode != 0;
    } else {
        const char *type = ui_node_string(widget->node, "type");
        pairs = !type || strcmp(type, "lines") == 0;
    }
    uint8_t colors[4][4];
    if (ui_node_colors(widget->node, "color", colors) == 0)
        memset(colors, 255, sizeof colors);
    uint8_t c[4];
    memcpy(c, widget->color_set ? widget->color_override : colors[0], 4);
    c[3] = (uint8_t)(int)((float)c[3] * opacity);
    const float *p = widget->graph_points;
    int32_t n = p ? widget->graph_point_count : 0;
    // In pairs mode points 0-1 and 2-3 form separate lines; otherwise consecutive points join up.
    // Four points give two lines in the first case and three in the second. The k + 1 bound leaves
    // a last unpaired point undrawn.
    for (int32_t k = 0; k + 1 < n; k += pairs ? 2 : 1) {
        float x0 = x + w * p[2 * k], y0 = y + h * (1 - p[2 * k + 1]);
        float x1 = x + w * p[2 * k + 2], y1 = y + h * (1 - p[2 * k + 3]);
        float dx = x1 - x0, dy = y1 - y0, len = sqrtf(dx * dx + dy * dy);
        // The negated tests skip zero-length lines, which would divide by zero below, and NaN
        // coordinates.
        if (!(len > 0) || !(t > 0))
            continue;
        // The normal is scaled to half the line width. A horizontal line with dx 10 and t 2 gives
        // ny = 1, so the quad reaches one unit to either side.
        float nx = -dy * t / (2 * len), ny = dx * t / (2 * len);
        float q[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x0 - nx, y0 - ny, x1 - nx, y1 - ny};
        video_fill_quad_points(q, c);
    }
    if (drawn)
        (*drawn)++;
}

/* The clip of a snapped box, on the 640 x 224 raster of the console's field. */
static UiClip ui_snapped_clip(float x, float y, float w, float h, const UiClip *clip)
{
    UiClip r = ui_clip_within(x, y, w, h, clip);
    r.x = truncf(r.x);
    r.w = truncf(r.w);
    r.y = truncf(r.y * (448.0f / 480.0f * 0.5f)) / 0.46666667f;
    r.h = truncf(r.h * (448.0f / 480.0f * 0.5f)) / 0.46666667f;
    // Truncating on the field raster can move the top edge up: y 100 becomes 46.67, then 46, then
    // about 98.57. The second intersection keeps the result inside the caller's clip.
    return ui_clip_within(r.x, r.y, r.w, r.h, clip);
}

static void ui_draw_scroll_bar(UiWidget *widget, float x, float y, float h, float opacity)
{
    UiWidget *space = ui_find_child(widget, "space");
    // Content taller than the area keeps the divisor of p above zero, and h > 8 leaves the track a
    // positive length.
    if (!ui_widget_named(widget, "clip") || !widget->bar_shown || !space || !(space->h > widget->h) || !(h > 8))
        return;
    uint8_t track[4] = {255, 255, 255, (uint8_t)(int)(opacity * 26)};
    video_draw_quad(nullptr, x + 1, y + 3, 2, h - 6, 0, 0, 1, 1, track);
    // Knob and track are in the proportion of the area to its content, with a minimum of 3: area
    // and h 200 with content 800 give 200 * 194 / 800 = 48.5.
    float k = fmaxf(3.0f, widget->h * (h - 6) / space->h);
    // The scrolled fraction, limited to 0..1 even when the content is out of its range: with 600
    // to scroll and space->y at -300 it is 0.5.
    float p = fminf(space->h - widget->h, fmaxf(0.0f, -space->y)) / (space->h - widget->h);
    uint8_t knob[4] = {255, 255, 255, (uint8_t)(int)(opacity * 130)};
    video_draw_quad(nullptr, x + 1, y + 3 + p * (h - 6 - k), 2, k, 0, 0, 1, 1, knob);
}

void ui_draw_container(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity,
                       const UiClip *clip, int32_t *drawn, int32_t *not_drawn)
{
    // With no caller clip this is the all-zero value that also stands for no clip in
    // ui_draw_decoration.
    UiClip own = clip ? *clip : UiClip{0, 0, 0, 0, 0};
    int own_clip = 0;
    int select_box = ui_kind_is(widget, "SelectBox"), list_box = ui_kind_is(widget, "ListBox");
    float direction = (float)ui_node_number(widget->node, "direction", 0);
    // A vertical SelectBox gets a clip when at least two rows fit, so with row 36 and spacing 4
    // from a height of 80. In a lower one the selection's neighbours may show outside the box. The
    // child count is tested before children[0] is read.
    if (ui_node_number(widget->node, "clip", 0) != 0 || (list_box && direction == 1) ||
        (select_box && widget->child_count > 0 && direction == 1 &&
         h >= 2 * (ui_spacing(widget) + widget->children[0]->h))) {
        own = ui_clip_within(x, y, w, h, clip);
        own_clip = 1;
    }
    // These text boxes take the snapped clip in place of the one chosen above.
    if (ui_kind_is(widget, "FBox") && widget->parent && ui_kind_is(widget->parent, "MBox") &&
        (ui_widget_named(widget, "RegHeader") || ui_widget_named(widget, "RegDesc") ||
         ui_widget_named(widget, "RegDescLicense"))) {
        own = ui_snapped_clip(x, y, w, h, clip);
        own_clip = 1;
    }
    if (own_clip)
        ui_apply_clip(&own);

    UiDrawFrame f = {x, y, w, h, opacity};
    if (ui_kind_is(widget, "GraphFace"))
        ui_draw_graph(widget, x, y, w, h, opacity, drawn);
    else if (ui_kind_is(widget, "SliderBar") || ui_kind_is(widget, "ScaleBar"))
        ui_draw_slider(project, widget, &f, &own, drawn, not_drawn);
    else if (ui_kind_is(widget, "OptionMenu"))
        ui_draw_option_menu(project, widget, x, y, w, h, opacity, &own, drawn, not_drawn);
    else if (ui_is_carousel(widget))
        ui_draw_carousel(project, widget, x, y, w, h, opacity, &own, drawn, not_drawn);
    else if (select_box && ui_is_vertical_list(widget))
        ui_draw_vertical_select(project, widget, x, y, h, opacity, &own, drawn, not_drawn);
    else if (list_box && ui_is_vertical_list(widget))
        ui_draw_vertical_listbox(project, widget, x, y, h, opacity, &own, drawn, not_drawn);
    else if ((select_box || list_box) && widget->child_count > 0) {
        // A list that is neither a carousel nor vertical shows just its selected item, centred in
        // the box.
        UiWidget *item = widget->children[ui_selection_of(widget)];
        ui_draw_child_at(project, widget, item, x + (w - item->w) / 2, y + (h - item->h) / 2, opacity, &own, 1,
                         drawn, not_drawn);
    } else
        ui_draw_children_plain(project, widget, &f, &own, drawn, not_drawn);

    // Children not drawn in this frame still hold old rectangles, so the stamp is checked. A
    // scrolling clip area is left out because its content can reach far beyond it, and pointer
    // hits are tested against the drawn rectangle.
    if (ui_is_container_kind(widget->kind) && !(ui_widget_named(widget, "clip") && ui_find_child(widget, "space"))) {
        for (int32_t i = 0; i < widget->child_count; i++) {
            UiWidget *c = widget->children[i];
            if (c->drawn_stamp == project->frame_stamp)
                ui_merge_drawn_rect(widget, c);
        }
    }
    // Runs after the merge, since it passes on the merged rectangle. Lists are excluded because
    // their selected item is the target.
    if (opacity > 0 && widget->focused && !ui_kind_is(widget, "RootWindow") && !list_box && !select_box &&
        !(widget->parent && ui_kind_is(widget->parent, "SelectBox")))
        ui_set_cursor_target(project, widget, widget->drawn_x, widget->drawn_y, widget->drawn_w, widget->drawn_h);
    // Drawn after the children, so it lies over them, and before the container's own clip is
    // lifted.
    ui_draw_scroll_bar(widget, x, y, h, opacity);
    if (own_clip)
        ui_apply_clip(clip);
}

/* ---- the open option menu over the page ---- */

static void ui_draw_decoration(UiProject *project, UiWidget *part, float x, float y, float w, float h,
                               const UiDrawFrame *f, int32_t *drawn, int32_t *not_drawn, int place)
{
    if (!part)
        return;
    // Works on a copy, so the stretched size never reaches the tree. Without place the part keeps
    // its own offset, as the shadow does; with place it moves to the given position, as the
    // background does.
    UiWidget copy = *part;
    copy.prompt_text = nullptr;
    copy.prompt_source = nullptr;
    if (place) {
        copy.x = x;
        copy.y = y;
    }
    copy.w = w;
    copy.h = h;
    UiClip none = {0, 0, 0, 0, 0};
    ui_draw_widget(project, &copy, f, &none, drawn, not_drawn);
    ui_release_widget_copy(&copy, part);
}

void ui_draw_option_popup(UiProject *project, int32_t *drawn, int32_t *not_drawn)
{
    UiWidget *menu = project->popup_request;
    if (!menu)
        return;
    UiWidget **items = (UiWidget **)malloc(UI_POPUP_MAX_ITEMS * sizeof *items);
    if (!items)
        return;
    int32_t count = 0, cur = 0, hl = 0;
    UiWidget *current = ui_option_menu_item(menu, menu->selection);
    UiWidget *highlighted = ui_option_menu_item(menu, menu->popup_highlight);
    // Hidden items are skipped, so cur and hl are positions among the visible rows and not item
    // numbers: with item 1 hidden, item 3 is row 2. A hidden current or highlighted item leaves
    // its index at 0.
    for (int32_t n = 0; count < UI_POPUP_MAX_ITEMS; n++) {
        UiWidget *item = ui_option_menu_item(menu, n);
        if (!item)
            break;
        if (!item->visible)
            continue;
        if (item == current)
            cur = count;
        if (item == highlighted)
            hl = count;
        items[count++] = item;
    }
    float v = fmaxf(24.0f, menu->h);
    // The number of whole rows in 462 units: a row height of 30 gives 15.
    int32_t fit = (int32_t)(462.0f / v);
    fit = fit < 1 ? 1 : fit > UI_POPUP_MAX_ROWS ? UI_POPUP_MAX_ROWS : fit;
    int32_t rows = count < fit ? count : fit;
    float H = (float)rows * v, mw = menu->w;
    // The inner fmaxf keeps the upper limit from going negative for a menu wider than 640, which
    // then starts at 0.
    float X = fminf(fmaxf(0.0f, project->popup_request_x), fmaxf(0.0f, 640.0f - mw));
    // Places the current item's row over the collapsed menu, then keeps the popup on the screen. A
    // menu at y 200 with current row 3 and row height 30 starts at 110; ten rows could start no
    // lower than 166.
    float Y = fminf(fmaxf(4.0f, project->popup_request_y - (float)cur * v), fmaxf(4.0f, 466.0f - H));
    float opacity = project->popup_request_opacity;

    UiDrawFrame f = {X, Y, mw, H, opacity};
    UiWidget *popup = ui_find_child(menu, "popup");
    UiWidget *shadow = ui_find_child(popup, "shadow");
    if (shadow)
        ui_draw_decoration(project, shadow, 0, 0, mw, H, &f, drawn, not_drawn, 0);
    UiWidget *bg = ui_find_child(ui_find_child(popup, "vbox"), "bg");
    if (bg)
        ui_draw_decoration(project, bg, 0, 0, mw, H, &f, drawn, not_drawn, 1);

    // Built without a parent clip, so the areas that clip the menu do not cut the popup.
    UiClip clip = ui_clip_within(X, Y, mw, H, nullptr);
    // Once the highlight passes the last row, the list scrolls to keep it there: highlight 20 with
    // 15 rows starts at item 6.
    int32_t first = hl >= rows ? hl - rows + 1 : 0;
    int setting = ui_project_named(project, "setting");
    for (int32_t r = 0; r < rows && first + r < count; r++) {
        UiWidget *item = items[first + r];
        UiDrawFrame at = {X - item->x, Y + (float)r * v - item->y, mw, v,
                          opacity * (item->insensitive ? 0.4f : 1.0f)};
        // Set again for each row, so a clip changed while the previous item was drawn does not
        // carry over.
        ui_apply_clip(&clip);
        float item_w = item->w;
        if (setting)
            item->w = mw;
        ui_draw_widget(project, item, &at, &clip, drawn, not_drawn);
        item->w = item_w;
    }
    video_set_clip_rect(0, 0, 0, 0);
    ui_set_cursor_target(project, menu, X, Y + (float)(hl - first) * v, mw, v);
    free(items);
}
