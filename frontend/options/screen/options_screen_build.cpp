/*
 * options_screen_build.cpp: the options screen built into the option
 * project's "ScreenRoot" out of the page's own template widgets: its
 * pane widened into a body with a scroll area, one row per option made
 * from the page's "Wide" row, the preset file buttons made from "OK".
 */
#include "frontend/options/screen/options_screen_local.h"

#include "platform/video.h"

#include <stdio.h>
#include <string.h>

/* The pane and its rows, in virtual units. */
static const float pane_x = 40, pane_w = 560, pane_h = 370;
// The row width and x leave equal margins in the pane: 24 + 512 + 24 = 560. The marker bars in
// options_mark_field_row repeat the 512 and 22 as literals and must change with them.
static const float row_x = 24, row_w = 512, row_h = 22, menu_x = 256, label_gap = 8;
static const uint8_t popup_colour[4] = {150, 150, 155, 255};
static const uint8_t marker_colour[4] = {235, 54, 54, 255};

// The body leaves 2 units free at the left, right and bottom of the pane: 2 + 556 = 558 of 560,
// and 20 + 348 = 368 of 370.
static const char body_text[] =
    "ColorFace { name string {\"PCBody\"} geometry rectangle {2 20 556 348} color [1] { RGBA {150 150 155 255} } }";
static const char scroll_text[] = "Composite { name string {\"clip\"} geometry rectangle {0 38 560 204} clip digit {1} "
                                  "children [1] { Composite { name string {\"space\"} geometry rectangle {0 0 560 204} "
                                  "} } }";

AppSettings *options_screen_settings(void)
{
    return app_settings();
}

// Points into the front end's own record: callers must not free it, and options_build_screen wipes
// it in place.
OptionsScreenState *options_screen_state(void)
{
    OptionsFrontend *front = options_frontend(app_settings());
    return front ? &front->screen : nullptr;
}

int32_t options_screen_page_named(UiProject *project, const char *name)
{
    // A null project never enters the loop and gives -1, as does a name that no page has.
    for (int32_t page = 0; project && page < ui_page_count(project); page++)
        if (strcmp(ui_page_name(project, page), name) == 0)
            return page;
    return -1;
}

/* The first widget of that name below `root`, breadth first. */
static UiWidget *options_find(UiWidget *root, const char *name)
{
    if (!root)
        return nullptr;
    // Direct children are tried before descending, so a match right under the root beats a deeper
    // one inside an earlier child.
    UiWidget *direct = ui_find_child(root, name);
    if (direct)
        return direct;
    for (int32_t i = 0; i < root->child_count; i++) {
        UiWidget *found = options_find(root->children[i], name);
        if (found)
            return found;
    }
    return nullptr;
}

// A null widget is skipped, so callers can pass the result of a lookup unchecked.
static void options_bind(MenuHost *host, UiWidget *w, const char *handler, AdhocNativeFn fn, void *data)
{
    if (w)
        menu_bind_native(host, w, handler, fn, data);
}

/* One row container from the template: label on the left, the option
 * menu from x 256, its popup painted and its items the choices. */
static UiWidget *options_make_row(MenuHost *host, UiProject *project, const UiWidget *model, const char *name,
                                  const char *label, const char *const *choices, int32_t count)
{
    UiWidget *row = ui_clone_widget(project, model);
    // The search accepts a null root, so a failed clone also yields a null menu and the one test
    // below covers both.
    UiWidget *menu = options_find(row, "OptionMenu");
    if (!row || !menu || !ui_option_menu_set_choices(project, menu, choices, count))
        return nullptr;
    row->name = name;
    row->kind = "Composite";
    row->h = row_h;
    row->x = row_x;
    ui_widget_set_width_keep_right(row, row_w);
    // The right edge is taken after the row is widened but before the menu's x moves, so the menu
    // grows leftwards or shrinks and still ends there: an edge at 500 gives a width of 500 - 256 =
    // 244. An edge left of 256 keeps the old width.
    float right = menu->x + menu->w;
    menu->x = menu_x;
    ui_widget_set_width_keep_right(menu, right > menu_x ? right - menu_x : menu->w);
    UiWidget *text = ui_find_child(row, "label");
    if (text) {
        ui_set_widget_text(text, label);
        // The label ends 8 units before the menu: a label at x 10 gets 256 - 8 - 10 = 238. The
        // width must be set before the text is fitted to it.
        text->w = menu->x - label_gap - text->x;
        ui_fit_text_width(project, text);
    }
    UiWidget *bg = ui_find_child(ui_find_child(ui_find_child(menu, "popup"), "vbox"), "bg");
    if (bg) {
        bg->kind = "ColorFace";
        memcpy(bg->color_override, popup_colour, 4);
        bg->color_set = 1;
    }
    // The menu itself is the handler's data; both handlers turn it back into its slot number with
    // options_screen_slot_of.
    options_bind(host, menu, "onValueChanged", options_screen_value_changed, menu);
    options_bind(host, menu, "onFocusEnter", options_screen_focus_enter, menu);
    return row;
}

/* The four red bars around the Field Size row. */
static void options_mark_field_row(OptionsScreenState *s, UiProject *project, int32_t page, UiWidget *row)
{
    // Top, bottom, left and right, one unit thick and inside the row: the bottom bar sits at 22 -
    // 1 = 21, the right one at 512 - 1 = 511.
    static const float bars[4][4] = {{0, 0, 512, 1}, {0, 21, 512, 1}, {0, 0, 1, 22}, {511, 0, 1, 22}};
    s->widgets[SLOT_FIELD_ROW] = row;
    s->widgets[SLOT_FIELD_LABEL] = ui_find_child(row, "label");
    // Keeps the label's own scale as a reference, with 1 when the row has no label.
    s->field_label_scale = s->widgets[SLOT_FIELD_LABEL] ? s->widgets[SLOT_FIELD_LABEL]->scale_x : 1.0f;
    for (int32_t i = 0; i < 4; i++) {
        char text[160];
        snprintf(text, sizeof text,
                 "ColorFace { name string {\"Marker%d\"} geometry rectangle {%g %g %g %g} color [1] { RGBA {%d %d %d "
                 "%d} } }",
                 i, bars[i][0], bars[i][1], bars[i][2], bars[i][3], marker_colour[0], marker_colour[1],
                 marker_colour[2], marker_colour[3]);
        UiWidget *bar = ui_widget_from_text(project, page, text);
        if (!bar)
            continue;
        // The bars start hidden, so the row looks like the others until they are made visible.
        bar->visible = 0;
        ui_append_child(row, bar);
        s->widgets[SLOT_FIELD_BARS + i] = bar;
    }
}

static void options_add_rows(OptionsScreenState *s, MenuHost *host, UiProject *project, int32_t page,
                             const UiWidget *model, UiWidget *into)
{
    for (int32_t slot = 0; slot < SLOT_TABLE; slot++) {
        const OptionsSlot *o = options_slot(slot);
        UiWidget *row = options_make_row(host, project, model, o->name, o->label, o->choices, o->choice_count);
        // A row that could not be made leaves null in both rows and widgets, which is why other
        // code tests these entries before use.
        if (!row)
            continue;
        ui_append_child(into, row);
        s->rows[slot] = row;
        s->widgets[slot] = options_find(row, "OptionMenu");
        // The menu cannot be null here, because options_make_row fails without one. The selection
        // repeats the open state that options_build_screen carried over.
        if (slot == SLOT_SPEED)
            s->widgets[slot]->selection = s->speed_open;
        if (slot == SLOT_FIELD_SIZE)
            options_mark_field_row(s, project, page, row);
    }
    // Only the preset row is given its y here; the other rows still have the template's.
    if (s->rows[SLOT_PRESET_ROW])
        s->rows[SLOT_PRESET_ROW]->y = 60;
}

/* "Buttons" across the body, Cancel and OK centred 16 apart; the preset
 * file buttons made from OK. */
static void options_place_buttons(OptionsScreenState *s, MenuHost *host, UiProject *project)
{
    UiWidget *buttons = s->buttons, *ok = ui_find_child(buttons, "OK"), *cancel = ui_find_child(buttons, "Cancel");
    UiWidget *body = s->body;
    // Without a body the strip falls back to 2 and 556, the same x and width that body_text gives
    // it.
    buttons->x = body ? body->x : 2;
    buttons->w = body ? body->w : 556;
    UiWidget *bg = ui_find_child(buttons, "bg");
    if (bg) {
        bg->x = 0;
        bg->w = buttons->w;
    }
    if (ok && cancel) {
        // With both buttons 100 wide in a strip of 556, the total is 216, Cancel goes to 170 and
        // OK to 170 + 100 + 16 = 286.
        float total = cancel->w + 16 + ok->w, left = (buttons->w - total) / 2;
        cancel->x = left;
        ok->x = left + cancel->w + 16;
    }
    options_bind(host, ok, "onActivate", options_screen_ok, nullptr);
    options_bind(host, cancel, "onActivate", options_screen_cancel, nullptr);
    // The x values belong to the width of 160 used below: 104 + 160 = 264, which leaves 16 before
    // the second button at 280.
    static const struct {
        const char *name, *label;
        float x;
    } files[2] = {{"LoadPreset", "Import preset...", 104}, {"SavePreset", "Export preset...", 280}};
    // Without an OK button there is nothing to clone, and load_preset and save_preset stay null.
    for (int32_t i = 0; ok && i < 2; i++) {
        UiWidget *b = ui_clone_widget(project, ok);
        if (!b)
            continue;
        b->name = files[i].name;
        b->x = files[i].x;
        ui_widget_set_width_keep_right(b, 160);
        UiWidget *label = ui_find_child(b, "label");
        UiWidget *face = ui_find_child(b, "bg");
        if (face)
            face->w = 160;
        if (label) {
            label->w = 160;
            ui_set_widget_text(label, files[i].label);
            ui_fit_text_width(project, label);
        }
        ui_append_child(s->pane, b);
        // Each button is its own handler data, so the shared handlers can tell import from export
        // by comparing it with save_preset or load_preset.
        options_bind(host, b, "onActivate", options_screen_preset_button, b);
        options_bind(host, b, "onKeyPress", options_screen_preset_key, b);
        if (i == 0)
            s->load_preset = b;
        else
            s->save_preset = b;
    }
    buttons->y = 332;
    // options_prepare_pane took the strip out of the pane; without this step OK and Cancel would
    // be missing from the screen.
    ui_append_child(s->pane, buttons);
}

/* The pane becomes the body: centred where it was, the template row kept
 * and every other part but its background, buttons and title taken out. */
static UiWidget *options_prepare_pane(OptionsScreenState *s, UiProject *project, int32_t page)
{
    UiWidget *pane = s->pane;
    UiWidget *wide = ui_find_child(pane, "Wide");
    // Cloned before the loop below detaches "Wide", so options_add_rows has a template to copy for
    // each row.
    UiWidget *model = ui_clone_widget(project, wide);
    // The old centre must be read before y and h are overwritten. A pane at y 100 with height 200
    // has its centre at 200, so the new y is 200 - 185 = 15; a centre above 185 is held at 0.
    s->pane_centre = pane->y + pane->h / 2;
    pane->kind = "Composite";
    pane->x = pane_x;
    pane->w = pane_w;
    pane->h = pane_h;
    pane->y = s->pane_centre - pane_h / 2 > 0 ? s->pane_centre - pane_h / 2 : 0;
    s->title = ui_find_child(pane, "Title");
    s->bg = ui_find_child(pane, "bg");
    if (s->title) {
        s->title->w = pane_w;
        for (int32_t i = 0; i < s->title->child_count; i++)
            s->title->children[i]->w = pane_w;
    }
    if (s->bg) {
        s->bg->w = pane_w;
        s->bg->h = pane_h;
    }
    // Runs backwards because detaching shortens the child list; only children already looked at
    // can change place.
    for (int32_t i = pane->child_count - 1; i >= 0; i--) {
        UiWidget *c = pane->children[i];
        if (c != s->bg && c != s->title && c != s->buttons)
            ui_detach_widget(c);
    }
    // The loop spares the strip, and it is taken out here so that options_place_buttons can append
    // it after the body, the rows and the file buttons.
    ui_detach_widget(s->buttons);
    s->body = ui_widget_from_text(project, page, body_text);
    ui_append_child(pane, s->body);
    s->scroll = ui_widget_from_text(project, page, scroll_text);
    s->space = ui_find_child(s->scroll, "space");
    // Scroll and space are kept both or neither; with neither, options_build_screen puts the rows
    // straight into the pane.
    if (s->scroll && s->space)
        ui_append_child(pane, s->scroll);
    else
        s->scroll = s->space = nullptr;
    return model;
}

void options_build_screen(AppSettings *settings, MenuHost *host)
{
    OptionsFrontend *front = options_frontend(settings);
    UiProject *project = menu_get_ui_project(host);
    if (!front || !project)
        return;
    OptionsScreenState *s = &front->screen;
    // The speed group's open state is the one value that outlives the wipe, so a rebuilt screen
    // shows the group as it was left.
    int32_t speed_open = s->speed_open;
    memset(s, 0, sizeof *s);
    s->speed_open = speed_open;
    s->last_scrolled = -1;
    s->host = host;
    s->option_root_page = options_screen_page_named(project, "OptionRoot");
    s->screen_page = options_screen_page_named(project, "ScreenRoot");
    UiWidget *root = s->screen_page >= 0 ? ui_page_root(project, s->screen_page) : nullptr;
    s->pane = options_find(root, "Pane");
    s->buttons = ui_find_child(s->pane, "Buttons");
    // Every needed part is checked before a widget is touched. On failure the page stays as it was
    // and the state is blank again, with a null root.
    if (s->option_root_page < 0 || !root || !s->pane || !ui_find_child(s->pane, "Wide") || !s->buttons) {
        memset(s, 0, sizeof *s);
        s->speed_open = speed_open;
        s->last_scrolled = -1;
        return;
    }
    // Set only once the parts are known to exist; the key handlers take a null root as "no screen"
    // and do nothing.
    s->root = root;
    UiWidget *model = options_prepare_pane(s, project, s->screen_page);
    // Rows go into the scroll area's inner composite, or into the pane when there is none. The
    // body is already in place, so the rows come after it.
    options_add_rows(s, host, project, s->screen_page, model, s->space ? s->space : s->pane);
    options_place_buttons(s, host, project);
    if (!video_fsr_available()) {
        fprintf(stderr, "fsr: unavailable on this platform\n");
        // Items 1 to 4 are greyed out one by one, while item 0 stays selectable.
        for (int32_t i = 1; i <= 4; i++) {
            UiWidget *item = ui_option_menu_item(s->widgets[SLOT_UPSCALING], i);
            if (item)
                item->insensitive = 1;
        }
    }
    options_bind(host, root, "enter", options_screen_enter, nullptr);
    // Backing out of the page runs the same handler as the Cancel button, so both end the preview.
    options_bind(host, root, "onCancel", options_screen_cancel, nullptr);
    options_bind(host, root, "onFinalize", options_screen_finalize, nullptr);
    options_bind(host, root, "onLoad", options_screen_noop, nullptr);
    options_bind(host, root, "onInitialize", options_screen_noop, nullptr);
    options_bind(host, root, "onKeyPress", options_screen_key_press, nullptr);
}
