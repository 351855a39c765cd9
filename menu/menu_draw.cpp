/*
 * menu_draw.cpp: a host's page each frame (the page beneath a popup or
 * dialog first, the progress dialog last, over everything), the line that
 * tells when the boot splash or a cut-scene hides the touch overlay, the
 * career top page's model strip that scrolls while the pointer rests near
 * its edges, and the two widget dumps of the automated menu checks.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#define IS(a, b) (strcmp((a), (b)) == 0)

enum { MENU_FOCUSABLE_MAX = 512 };

/* The reason last printed; the texts are the literals below. */
static const char *g_touch_reason;

// Prefers the root widget's name, then the page's own name, then "". It never returns null, so
// callers can compare the result directly.
const char *menu_current_root_name(MenuHost *host)
{
    int32_t page = menu_get_current_page(host);
    if (page < 0)
        return "";
    const UiWidget *root = menu_page_root(host, page);
    if (root && root->name)
        return root->name;
    const char *name = ui_page_name(host->ui, page);
    return name ? name : "";
}

// Matches anywhere in the name and by case: "ConfirmDialog" counts, "dialogRoot" doesn't.
int menu_is_overlay_name(const char *name)
{
    return name && (strstr(name, "Popup") || strstr(name, "Dialog"));
}

static void menu_note_touch_overlay(MenuHost *host)
{
    const char *reason = nullptr;
    const char *layout = ui_node_string(ui_project_layout(host->ui), "name");
    if (layout && IS(layout, "BootProject")) {
        const char *page = menu_current_root_name(host);
        if (IS(page, "LoadRoot"))
            reason = "splash";
        else if (IS(page, "MovieRoot"))
            reason = "cutscene";
    }
    // Comparing pointers is enough because each reason comes from a single literal. A line is
    // printed when the reason changes, not on each frame; a frame without a reason resets it, so a
    // second cut-scene is reported again.
    if (reason && reason != g_touch_reason)
        fprintf(stderr, "touch overlay: hidden (%s)\n", reason);
    g_touch_reason = reason;
}

// The two counters cover only the host's current page; the page beneath a popup and the progress
// dialog are drawn without them.
void menu_draw(MenuHost *host, int32_t *drawn, int32_t *not_yet_drawn)
{
    if (!host)
        return;
    menu_note_touch_overlay(host);
    ui_set_scene_view_hook(host->ui, menu_draw_race_backdrop, host);
    const MainMenuFrontState *front = menu_front_state();
    // A popup needs a page below it on the stack, hence the depth test before reading depth - 2.
    // The background movie plays only when no such page is drawn.
    if (host->page_depth > 1 && menu_is_overlay_name(menu_current_root_name(host)))
        ui_draw_page(host->ui, host->page_stack[host->page_depth - 2]);
    else if (front->movie_state)
        menu_play_background_movie(host, menu_draw_background_movie, front->movie_state);
    ui_draw_frame(host->ui, menu_get_current_page(host), drawn, not_yet_drawn);
    int32_t progress_page = -1;
    if (menu_progress_dialog_shown(&progress_page))
        ui_draw_frame(front->dialog_project, progress_page, nullptr, nullptr);
}

/* ------------------------------------------------------------------ */
/* The career top page's model strip                                    */

static int menu_has_model_face(const UiWidget *widget)
{
    const UiWidget *bg = ui_find_child((UiWidget *)widget, "bg");
    return bg && bg->kind && IS(bg->kind, "ModelFace");
}

/* The scrolled "space" above the widget whose parent is the "clip". */
static UiWidget *menu_strip_space(UiWidget *widget)
{
    // The search starts at the parent and takes the nearest match. A result therefore has a
    // parent, which menu_update_top_models relies on when it reads the clip.
    for (UiWidget *a = widget->parent; a; a = a->parent)
        if (a->name && IS(a->name, "space") && a->parent && a->parent->name && IS(a->parent->name, "clip"))
            return a;
    return nullptr;
}

/* One axis: the new offset of the strip and the direction to show. */
static float menu_strip_axis(float pointer, float clip_pos, float extent, float space_extent, float current,
                             float dt, int32_t *direction)
{
    float pos = fminf(fmaxf(pointer - clip_pos, 0.0f), fmaxf(extent, 0.0f));
    // The outer tenth at either end scrolls. In a clip 400 wide the zones are 40 wide: a pointer
    // at 10 gives k = 0.75, one at 390 gives -0.75, and between 40 and 360 k stays 0. An extent of
    // 0 or less doesn't scroll.
    float edge = 0.1f * extent;
    float k = 0;
    if (edge > 0 && pos < edge)
        k = (edge - pos) / edge;
    else if (edge > 0 && pos > 0.9f * extent)
        k = (0.9f * extent - pos) / edge;
    // At the very edge the strip moves 1.5 clip lengths a second. With k = 0.75, extent 400 and dt
    // 0.016 the step is 7.2. The offset stays between extent - space_extent and 0, so a strip of
    // 1000 in a clip of 400 ends at -600, and one shorter than its clip stays at 0. Capping dt at
    // 0.1 keeps a slow frame from making a large jump.
    float offset = fminf(0.0f, fmaxf(fminf(0.0f, extent - space_extent), fminf(dt, 0.1f) * extent * k * 1.5f + current));
    *direction = offset != current ? (k > 0 ? -1 : 1) : 0;
    return offset;
}

// Finds the strip through the first focusable widget with a model face and gives it a new target;
// the widget's own movement then carries it there.
void menu_update_top_models(MenuHost *host, int pointer_allowed, float dt)
{
    if (!host || !IS(host->name, "vxmode") || !IS(menu_current_root_name(host), "TopRoot"))
        return;
    // Cleared before the early returns, so no direction from an earlier frame stays on the pointer
    // once scrolling stops.
    ui_set_pointer_direction(host->ui, 0, 0);
    float px, py;
    // Writing the test as !(dt > 0) rejects NaN as well as zero and negative times.
    if (!pointer_allowed || !(dt > 0) || !ui_get_pointer(host->ui, &px, &py))
        return;
    UiWidget *root = menu_page_root(host, menu_get_current_page(host));
    UiWidget *focusable[MENU_FOCUSABLE_MAX];
    int32_t count = 0;
    menu_collect_focusable(root, focusable, &count);
    UiWidget *space = nullptr;
    for (int32_t i = 0; i < count && !space; i++)
        if (menu_has_model_face(focusable[i]))
            space = menu_strip_space(focusable[i]);
    if (!space || !ui_widget_hit(host->ui, root, px, py))
        return;
    const UiWidget *clip = space->parent;
    // While the strip is moving, its drawn position lags behind the target. Adding to the target
    // keeps the scroll speed steady; adding to the position would lose part of each step.
    float current_x = space->moving ? space->move_target_x : space->x;
    float current_y = space->moving ? space->move_target_y : space->y;
    int32_t dx, dy;
    space->move_target_x = menu_strip_axis(px, clip->drawn_x, clip->w, space->w, current_x, dt, &dx);
    space->move_target_y = menu_strip_axis(py, clip->drawn_y, clip->h, space->h, current_y, dt, &dy);
    space->moving = 1;
    ui_set_pointer_direction(host->ui, (float)dx, (float)dy);
}

/* ------------------------------------------------------------------ */
/* Widget dumps                                                         */

static const char *menu_trace_name(const UiWidget *widget)
{
    // A missing widget or name becomes "", so the comparisons and printf calls below get a valid
    // string.
    return widget && widget->name ? widget->name : "";
}

// Walks the tree depth first and prints only notices, model faces, cars with a code and option
// menus.
void menu_trace_widgets(UiWidget *widget)
{
    if (!widget)
        return;
    const char *kind = widget->kind ? widget->kind : "";
    const char *parent = menu_trace_name(widget->parent);
    if (IS(menu_trace_name(widget), "NoticeBase") || IS(parent, "Notice"))
        printf("notice %s visible=%d opacity=%.3f rect=%.1f,%.1f,%.1f,%.1f text=%s\n", menu_trace_name(widget),
               widget->visible, widget->opacity, widget->x, widget->y, widget->w, widget->h,
               widget->text ? widget->text : "");
    if (IS(kind, "ModelFace"))
        printf("model %s/%s mode=%d yaw=%.3f speed=%.3f\n", parent, menu_trace_name(widget), widget->target_mode,
               widget->model_rotate[1], widget->model_rotate_speed[1]);
    if (IS(kind, "CarFace") && widget->car_code)
        printf("car pose %s motion=%d explicit=%d yaw=%.3f speed=%.3f\n", widget->car_code, widget->car_state,
               widget->car_pose_dirty, widget->model_rotate[1], widget->car_follow_ratio);
    if (IS(kind, "OptionMenu")) {
        const UiWidget *item = ui_option_menu_item(widget, widget->selection);
        printf("choice %s/%s index=%d item=%s\n", parent, menu_trace_name(widget), widget->selection,
               item && item->name ? item->name : "<none>");
        // An option menu is reported by its selected item alone; its children aren't visited.
        return;
    }
    for (int32_t i = 0; i < widget->child_count; i++)
        menu_trace_widgets(widget->children[i]);
}

// Depth sets the indent and also ends the recursion: starting from 0, it prints 15 levels.
void menu_trace_tree(UiWidget *widget, int32_t depth)
{
    if (!widget || depth > 14)
        return;
    int has_text = widget->text != nullptr;
    // The empty string padded to 2 * depth makes the indent, six spaces at depth 3. A widget with
    // empty text prints " text=", while one with no text prints nothing there, so the two can be
    // told apart.
    printf("tree %*s%s %s vis=%d ins=%d geo=%d rect=%.0f,%.0f,%.0f,%.0f%s%s\n", 2 * depth, "",
           widget->kind ? widget->kind : "", widget->name ? widget->name : "-", widget->visible,
           widget->insensitive, widget->has_geometry, widget->x, widget->y, widget->w, widget->h,
           has_text ? " text=" : "", has_text ? widget->text : "");
    for (int32_t i = 0; i < widget->child_count; i++)
        menu_trace_tree(widget->children[i], depth + 1);
}
